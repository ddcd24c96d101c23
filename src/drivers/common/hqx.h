// hq2x and hq3x: magnification filters for pixel art. Each pixel's eight neighbours are
// compared with it in YUV space; the pattern of the ones that differ chooses, for every output
// sub-pixel, a blend of the pixel with the neighbours next to that sub-pixel, so edges are
// smoothed and flat areas and straight lines stay sharp.
//
// Input: 16-bit pixels in the 5-6-5 layout (red in the top five bits), in host byte order,
// 2*xres bytes per row. Output: 32-bit pixels 0x00RRGGBB in host byte order.
#pragma once
#include <cstddef>
#include "types.h"

// The widest picture the filters take.
enum { HQ_MAX_WIDTH = 1024 };

// Build the colour tables (shared by both filters); 0 when they cannot be allocated.
int hq2x_InitLUTs(void);
int hq3x_InitLUTs(void);
// Release them once neither filter holds them any more.
void hq2x_Kill(void);
void hq3x_Kill(void);

// Filter xres by yres pixels from in (inlen bytes) into 2*xres by 2*yres (hq3x: 3*xres by
// 3*yres) pixels at out, out_bytes_per_line bytes per row within outlen bytes. Refused
// (returns 0, nothing written) without the tables, with xres outside 1..HQ_MAX_WIDTH, yres
// below 1, an input shorter than the picture, rows that overlap, or an output that does not
// fit. Returns 1 when drawn.
int hq2x_32(const uint8 *in, uint8 *out, int xres, int yres, int out_bytes_per_line,
            size_t inlen, size_t outlen);
int hq3x_32(const uint8 *in, uint8 *out, int xres, int yres, int out_bytes_per_line,
            size_t inlen, size_t outlen);
