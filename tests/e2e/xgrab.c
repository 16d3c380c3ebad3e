/* Writes the contents of a window as a binary PPM (P6), colours as its
 * colour map shows them: quicker than ImageMagick's import when a test
 * polls the screen, and exact at every depth the tests use.
 * Usage: xgrab WINDOW-ID|root OUT.ppm [X Y W H] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "xshot.h"

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 7) {
        fprintf(stderr, "usage: %s WINDOW-ID|root OUT.ppm [X Y W H]\n", argv[0]);
        return 2;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "cannot open display\n");
        return 1;
    }
    Window win
        = strcmp(argv[1], "root") ? (Window)strtoul(argv[1], NULL, 0) : DefaultRootWindow(dpy);
    XWindowAttributes wa;
    if (!XGetWindowAttributes(dpy, win, &wa)) {
        fprintf(stderr, "no such window\n");
        return 1;
    }
    int x = 0, y = 0, w = wa.width, h = wa.height;
    if (argc == 7) {
        x = atoi(argv[3]);
        y = atoi(argv[4]);
        w = atoi(argv[5]);
        h = atoi(argv[6]);
    }
    XImage* img = XGetImage(dpy, win, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!img) {
        fprintf(stderr, "XGetImage failed\n");
        return 1;
    }

    struct xcolours xc;
    xcolours_init(dpy, &wa, &xc);
    if (write_ppm(argv[2], img, w, h, &xc))
        return 1;
    XDestroyImage(img);
    XCloseDisplay(dpy);
    return 0;
}
