// The uncompressed PNG writer of builds without libpng: its files must read
// back through libpng with exactly the pixels written, in every size from
// one pixel to images that need several stored blocks and IDAT chunks.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vm/png_out.h"

namespace {

// A picture whose every pixel differs from its neighbours in all three
// colours; the top byte is set to show that it is ignored.
std::vector<uint32_t> pattern(int32_t w, int32_t h) {
  std::vector<uint32_t> px((size_t)w * h);
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++)
      px[(size_t)x + (size_t)y * w] = 0xAB000000u | (uint32_t)((x * 7) & 255) << 16 |
                                      (uint32_t)((y * 3) & 255) << 8 | (uint32_t)((x ^ y) & 255);
  return px;
}

TEST(PngOutStored, ReadsBackThroughLibpng) {
  struct Size { int32_t w, h; } sizes[] = {
      {1, 1}, {5, 4}, {256, 192},
      {21845, 1},   // one row of exactly 65536 bytes: a full stored block and one byte
      {1, 70000},   // many short rows across block edges
      {700, 600},   // more than one IDAT chunk
  };
  std::string path = testing::TempDir() + "/orka_png_stored.png";
  for (const Size &s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    std::vector<uint32_t> px = pattern(s.w, s.h);
    ASSERT_TRUE(PngOut_writeStored(path.c_str(), px.data(), s.w, s.h));
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, (png_uint_32)s.w);
    EXPECT_EQ(image.height, (png_uint_32)s.h);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    png_image_free(&image);
    size_t bad = 0;
    for (size_t i = 0; i < px.size(); i++) {
      uint32_t got = (uint32_t)rgb[3 * i] << 16 | (uint32_t)rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
      if (got != (px[i] & 0xFFFFFF)) bad++;
    }
    EXPECT_EQ(bad, 0u);
  }
  std::remove(path.c_str());
}

TEST(PngOutStored, RefusesWhatItCannotWrite) {
  uint32_t px[4] = {0};
  EXPECT_FALSE(PngOut_writeStored("no-such-dir/x/y.png", px, 2, 2));
  EXPECT_FALSE(PngOut_writeStored("", px, 2, 2));
  EXPECT_FALSE(PngOut_writeStored(nullptr, px, 2, 2));
  std::string path = testing::TempDir() + "/orka_png_stored_empty.png";
  EXPECT_FALSE(PngOut_writeStored(path.c_str(), px, 0, 2));
  EXPECT_FALSE(PngOut_writeStored(path.c_str(), px, 2, -1));
}

}  // namespace
