// Writes the graph window's picture to a PNG file.
#pragma once
#include <cstdint>

// pixels: width * height values 0x00RRGGBB, top row first. Returns false
// when the file cannot be written.
bool PngOut_write(const char *path, const uint32_t *pixels, int32_t width, int32_t height);

// The same picture as an uncompressed PNG file, written without libpng;
// PngOut_write uses it in builds made without libpng (the Windows one).
bool PngOut_writeStored(const char *path, const uint32_t *pixels, int32_t width, int32_t height);
