/* A window's pixels as the colours its colour map shows them, written as a
 * binary PPM: shared by the screenshot helpers of the tests. */
#ifndef XSHOT_H
#define XSHOT_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

struct xcolours {
    unsigned long masks[3];
    int shifts[3];
    unsigned char (*cells)[3]; /* by pixel value: colour-mapped visuals */
    unsigned char* ramp[3];    /* by component value: True/DirectColor */
};

static int shift_of(unsigned long mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        s++;
    }
    return s;
}

/* Reads the window's colour map: every cell of a PseudoColor (or static or
 * grey) visual, each component's ramp of a DirectColor one (SDL's choice at
 * depth 24); a TrueColor ramp is a plain scale. */
static void xcolours_init(Display* dpy, const XWindowAttributes* wa, struct xcolours* xc)
{
    Visual* vis = wa->visual;
    int cls = vis->class;
    xc->masks[0] = vis->red_mask;
    xc->masks[1] = vis->green_mask;
    xc->masks[2] = vis->blue_mask;
    xc->cells = NULL;
    if (cls == PseudoColor || cls == StaticColor || cls == GrayScale || cls == StaticGray) {
        int n = vis->map_entries;
        XColor* cells = calloc((size_t)n, sizeof *cells);
        for (int i = 0; i < n; i++)
            cells[i].pixel = (unsigned long)i;
        XQueryColors(dpy, wa->colormap, cells, n);
        xc->cells = calloc((size_t)n, sizeof *xc->cells);
        for (int i = 0; i < n; i++) {
            xc->cells[i][0] = (unsigned char)(cells[i].red >> 8);
            xc->cells[i][1] = (unsigned char)(cells[i].green >> 8);
            xc->cells[i][2] = (unsigned char)(cells[i].blue >> 8);
        }
        free(cells);
    }
    for (int c = 0; c < 3; c++) {
        xc->shifts[c] = shift_of(xc->masks[c]);
        xc->ramp[c] = NULL;
        if (xc->cells)
            continue;
        int n = (int)(xc->masks[c] >> xc->shifts[c]) + 1;
        XColor* cells = calloc((size_t)n, sizeof *cells);
        for (int i = 0; i < n; i++)
            cells[i].pixel = (unsigned long)i << xc->shifts[c];
        if (cls == DirectColor)
            XQueryColors(dpy, wa->colormap, cells, n);
        xc->ramp[c] = malloc((size_t)n);
        for (int i = 0; i < n; i++) {
            unsigned short v = c == 0 ? cells[i].red : c == 1 ? cells[i].green : cells[i].blue;
            xc->ramp[c][i] = cls == DirectColor ? (unsigned char)(v >> 8)
                                                : (unsigned char)(n > 1 ? i * 255 / (n - 1) : 0);
        }
        free(cells);
    }
}

/* Writes the w x h image to path as a binary PPM; 0 on success. */
static int write_ppm(const char* path, XImage* img, int w, int h, const struct xcolours* xc)
{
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
                fputc(
                    xc->cells ? xc->cells[p][c] : xc->ramp[c][(p & xc->masks[c]) >> xc->shifts[c]],
                    f);
        }
    }
    fclose(f);
    return 0;
}

#endif
