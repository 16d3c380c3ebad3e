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
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define KEEP 10

static int failed;

static int on_error(Display* dpy, XErrorEvent* e)
{
    (void)dpy;
    (void)e;
    failed = 1;
    return 0;
}

static int shift_of(unsigned long mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        s++;
    }
    return s;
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
        fprintf(stderr, "window 0x%lx: no such window, or not True/DirectColor\n",
                (unsigned long)win);
        return 1;
    }
    int w = wa.width, h = wa.height;
    unsigned long masks[3] = {wa.visual->red_mask, wa.visual->green_mask, wa.visual->blue_mask};
    int shifts[3];
    /* Each component's value through its ramp: read from the colour map
     * for DirectColor (SDL's choice at depth 24), scaled for TrueColor. */
    unsigned char* ramp[3];
    for (int c = 0; c < 3; c++) {
        shifts[c] = shift_of(masks[c]);
        int n = (int)(masks[c] >> shifts[c]) + 1;
        ramp[c] = malloc((size_t)n);
        XColor* cells = calloc((size_t)n, sizeof *cells);
        for (int i = 0; i < n; i++)
            cells[i].pixel = (unsigned long)i << shifts[c];
        if (wa.visual->class == DirectColor)
            XQueryColors(dpy, wa.colormap, cells, n);
        for (int i = 0; i < n; i++) {
            unsigned short v = c == 0 ? cells[i].red : c == 1 ? cells[i].green : cells[i].blue;
            ramp[c][i] = wa.visual->class == DirectColor ? (unsigned char)(v >> 8)
                                                         : (unsigned char)(i * 255 / (n - 1));
        }
        free(cells);
    }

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
        FILE* f = fopen(path, "wb");
        if (!f) {
            perror(path);
            return 1;
        }
        fprintf(f, "P6\n%d %d\n255\n", w, h);
        for (int j = 0; j < h; j++) {
            for (int i = 0; i < w; i++) {
                unsigned long p = XGetPixel(img, i, j);
                for (int c = 0; c < 3; c++)
                    fputc(ramp[c][(p & masks[c]) >> shifts[c]], f);
            }
        }
        fclose(f);
    }
    fprintf(stderr, "%ld screenshots\n", taken);
    XCloseDisplay(dpy);
    return taken > 0 ? 0 : 1;
}
