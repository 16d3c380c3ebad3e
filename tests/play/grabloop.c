/* Screenshots of a window, taken as fast as the X server gives them, for as
 * long as a process lives; the last ones are written out when it is gone.
 * For pictures that stay on the screen only a moment, such as the last
 * frame of the round when the game's clock runs fast: a shell loop of
 * screenshots may miss them on a busy machine.
 *
 * Usage: grabloop WINDOW-ID PID PREFIX
 * Writes PREFIX.0.ppm ... PREFIX.9.ppm (binary PPM), the last ten window
 * contents taken while PID ran, in no particular order. TrueColor and
 * DirectColor visuals only (the playthroughs run at depth 24). Exits 0 when
 * at least one was taken. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "../e2e/xshot.h"

#define KEEP 10

static int failed;

static int on_error(Display* dpy, XErrorEvent* e)
{
    (void)dpy;
    (void)e;
    failed = 1;
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: grabloop WINDOW-ID PID PREFIX\n");
        return 2;
    }
    Window win = (Window)strtoul(argv[1], NULL, 0);
    pid_t pid = (pid_t)atol(argv[2]);
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(on_error);
    XWindowAttributes wa;
    if (!XGetWindowAttributes(dpy, win, &wa)
        || (wa.visual->class != TrueColor && wa.visual->class != DirectColor)) {
        fprintf(
            stderr, "window 0x%lx: no such window, or not True/DirectColor\n", (unsigned long)win);
        return 1;
    }
    int w = wa.width, h = wa.height;
    struct xcolours xc;
    xcolours_init(dpy, &wa, &xc);

    XImage* ring[KEEP] = {0};
    long taken = 0;
    struct timespec pause = {0, 5000000};
    while (kill(pid, 0) == 0) {
        failed = 0;
        XImage* img = XGetImage(dpy, win, 0, 0, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
        XSync(dpy, False);
        if (!img || failed) {
            if (img)
                XDestroyImage(img);
            break; /* the window is gone */
        }
        if (ring[taken % KEEP])
            XDestroyImage(ring[taken % KEEP]);
        ring[taken % KEEP] = img;
        taken++;
        nanosleep(&pause, NULL);
    }

    size_t len = strlen(argv[3]) + 16;
    char* path = malloc(len);
    for (int k = 0; k < KEEP; k++) {
        XImage* img = ring[k];
        if (!img)
            continue;
        snprintf(path, len, "%s.%d.ppm", argv[3], k);
        if (write_ppm(path, img, w, h, &xc))
            return 1;
    }
    fprintf(stderr, "%ld screenshots\n", taken);
    XCloseDisplay(dpy);
    return taken > 0 ? 0 : 1;
}
