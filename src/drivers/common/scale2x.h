// Scale2x and Scale3x: pixel-art magnification by exact colour comparisons on each pixel's
// 3x3 neighbourhood (no blending, so the output holds only colours of the input).
#pragma once
#include <cstddef>

// Magnifies width by height pixels of pixel_bytes bytes (1, 2 or 4) from src (src_pitch bytes
// per row) by factor (2 or 3) into dst (dst_pitch bytes per row): factor*width by
// factor*height pixels. src must hold src_bytes readable bytes and dst dst_bytes writable ones;
// a picture that does not fit either buffer, overlapping rows or any other argument outside
// those ranges is refused (returns 0, nothing written). Border pixels see themselves beyond the
// edge, so a single line is magnified by plain repetition. Returns 1 when drawn.
int scale(unsigned factor, void *dst, unsigned dst_pitch, const void *src, unsigned src_pitch,
          unsigned pixel_bytes, unsigned width, unsigned height, size_t dst_bytes,
          size_t src_bytes);
