/* Writes the contents of a window as a binary PPM (P6), colours as its
 * colour map shows them: quicker than ImageMagick's import when a test
 * polls the screen, and exact at every depth the tests use.
 * Usage: xgrab WINDOW-ID OUT.ppm [X Y W H] */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

static int shift_of(unsigned long mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        s++;
    }
    return s;
}

/* The 8-bit value of every entry of one component's ramp (DirectColor) or
 * of every cell (PseudoColor), read from the window's colour map. */
static void read_cells(Display* dpy, Colormap cmap, int n, unsigned long (*pixel)(int, void*),
                       void* arg, unsigned char (*out)[3])
{
    XColor* cells = calloc((size_t)n, sizeof *cells);
    for (int i = 0; i < n; i++)
        cells[i].pixel = pixel(i, arg);
    XQueryColors(dpy, cmap, cells, n);
    for (int i = 0; i < n; i++) {
        out[i][0] = (unsigned char)(cells[i].red >> 8);
        out[i][1] = (unsigned char)(cells[i].green >> 8);
        out[i][2] = (unsigned char)(cells[i].blue >> 8);
    }
    free(cells);
}

static unsigned long plain(int i, void* arg)
{
    (void)arg;
    return (unsigned long)i;
}

static unsigned long shifted(int i, void* arg)
{
    return (unsigned long)i << *(int*)arg;
}

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 7) {
        fprintf(stderr, "usage: %s WINDOW-ID OUT.ppm [X Y W H]\n", argv[0]);
        return 2;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "cannot open display\n");
        return 1;
    }
    Window win = (Window)strtoul(argv[1], NULL, 0);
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

    Visual* vis = wa.visual;
    int cls = vis->class;
    unsigned char (*cells)[3] = NULL;
    unsigned char (*ramp[3])[3] = {NULL, NULL, NULL};
    unsigned long masks[3] = {vis->red_mask, vis->green_mask, vis->blue_mask};
    int shifts[3];
    for (int c = 0; c < 3; c++)
        shifts[c] = shift_of(masks[c]);

    if (cls == PseudoColor || cls == StaticColor || cls == GrayScale || cls == StaticGray) {
        int n = vis->map_entries;
        cells = calloc((size_t)n, sizeof *cells);
        read_cells(dpy, wa.colormap, n, plain, NULL, cells);
    } else if (cls == DirectColor) {
        for (int c = 0; c < 3; c++) {
            int n = (int)(masks[c] >> shifts[c]) + 1;
            ramp[c] = calloc((size_t)n, sizeof *ramp[c]);
            read_cells(dpy, wa.colormap, n, shifted, &shifts[c], ramp[c]);
        }
    }

    FILE* f = fopen(argv[2], "wb");
    if (!f) {
        perror(argv[2]);
        return 1;
    }
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int j = 0; j < h; j++) {
        for (int i = 0; i < w; i++) {
            unsigned long p = XGetPixel(img, i, j);
            unsigned char rgb[3];
            if (cells) {
                rgb[0] = cells[p][0];
                rgb[1] = cells[p][1];
                rgb[2] = cells[p][2];
            } else {
                for (int c = 0; c < 3; c++) {
                    unsigned long v = (p & masks[c]) >> shifts[c];
                    if (ramp[c]) {
                        rgb[c] = ramp[c][v][c];
                    } else {
                        unsigned long max = masks[c] >> shifts[c];
                        rgb[c] = (unsigned char)(v * 255 / max);
                    }
                }
            }
            fwrite(rgb, 1, 3, f);
        }
    }
    fclose(f);
    XDestroyImage(img);
    XCloseDisplay(dpy);
    return 0;
}
