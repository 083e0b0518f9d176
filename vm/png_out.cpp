// The PNG copy of the graph window's picture, through libpng's simplified
// interface (no setjmp error handling to thread through C++).
#include "vm/png_out.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"

#ifdef ORKA_NO_PNG
// A build without libpng (the Windows one) has no PNG output.
bool PngOut_write(const char *, const uint32_t *, int32_t, int32_t) {
  std::fprintf(stderr, "png: this build of orka has no PNG output (made without libpng)\n");
  return false;
}
#else
#include <png.h>

bool PngOut_write(const char *path, const uint32_t *pixels, int32_t width, int32_t height) {
  if (!path || !*path || width <= 0 || height <= 0) return false;
  int64_t count = (int64_t)width * height;
  uint8_t *rgb = (uint8_t *)malloc_(count * 3);
  for (int64_t i = 0; i < count; i++) {
    uint32_t p = pixels[i];
    rgb[3 * i] = (uint8_t)(p >> 16);
    rgb[3 * i + 1] = (uint8_t)(p >> 8);
    rgb[3 * i + 2] = (uint8_t)p;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = (png_uint_32)width;
  image.height = (png_uint_32)height;
  image.format = PNG_FORMAT_RGB;
  int ok = png_image_write_to_file(&image, path, 0, rgb, 0, nullptr);
  png_image_free(&image);
  std::free(rgb);
  return ok != 0;
}
#endif
