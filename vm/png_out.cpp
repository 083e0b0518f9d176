// The PNG copy of the graph window's picture, through libpng's simplified
// interface (no setjmp error handling to thread through C++), or through a
// small writer of uncompressed PNG files where libpng is not available.
#include "vm/png_out.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"

// Without libpng (the Windows build) the file is written here: the image
// data goes into a zlib stream of stored (uncompressed) deflate blocks, cut
// into IDAT chunks of at most 1 MiB. Bigger files, the same pixels.

namespace {

struct PngFile {
  FILE *f;
  uint32_t crcTable[256];
  uint8_t *chunk;      // the data of the IDAT chunk being filled
  int32_t chunkLen;
  uint8_t block[65535];  // the data of the stored block being filled
  int32_t blockLen;
  uint32_t adlerA, adlerB;
  bool ok;
};

const int32_t kChunkMax = 1 << 20;

uint32_t crcOf(const PngFile *p, uint32_t crc, const uint8_t *data, size_t n) {
  for (size_t i = 0; i < n; i++) crc = p->crcTable[(crc ^ data[i]) & 255] ^ (crc >> 8);
  return crc;
}

void putBe(uint8_t *at, uint32_t v) {
  for (int i = 0; i < 4; i++) at[i] = (uint8_t)(v >> (24 - 8 * i));
}

void writeChunk(PngFile *p, const char *type, const uint8_t *data, int32_t n) {
  uint8_t head[8], tail[4];
  putBe(head, (uint32_t)n);
  std::memcpy(head + 4, type, 4);
  uint32_t crc = crcOf(p, 0xFFFFFFFFu, head + 4, 4);
  crc = crcOf(p, crc, data, (size_t)n);
  putBe(tail, crc ^ 0xFFFFFFFFu);
  if (std::fwrite(head, 1, 8, p->f) != 8 || (n > 0 && std::fwrite(data, 1, (size_t)n, p->f) != (size_t)n) ||
      std::fwrite(tail, 1, 4, p->f) != 4)
    p->ok = false;
}

// Appends bytes of the zlib stream, emitting full IDAT chunks.
void streamBytes(PngFile *p, const uint8_t *data, int32_t n) {
  while (n > 0) {
    int32_t room = kChunkMax - p->chunkLen, take = n < room ? n : room;
    std::memcpy(p->chunk + p->chunkLen, data, (size_t)take);
    p->chunkLen += take;
    data += take;
    n -= take;
    if (p->chunkLen == kChunkMax) {
      writeChunk(p, "IDAT", p->chunk, p->chunkLen);
      p->chunkLen = 0;
    }
  }
}

void endBlock(PngFile *p, bool last) {
  uint8_t head[5] = {(uint8_t)(last ? 1 : 0), (uint8_t)p->blockLen, (uint8_t)(p->blockLen >> 8),
                     (uint8_t)~p->blockLen, (uint8_t)(~p->blockLen >> 8)};
  streamBytes(p, head, 5);
  streamBytes(p, p->block, p->blockLen);
  p->blockLen = 0;
}

// Appends one byte of image data (filter bytes included).
void imageByte(PngFile *p, uint8_t b) {
  p->adlerA = (p->adlerA + b) % 65521;
  p->adlerB = (p->adlerB + p->adlerA) % 65521;
  p->block[p->blockLen++] = b;
  if (p->blockLen == (int32_t)sizeof p->block) endBlock(p, false);
}

}  // namespace

bool PngOut_writeStored(const char *path, const uint32_t *pixels, int32_t width, int32_t height) {
  if (!path || !*path || width <= 0 || height <= 0) return false;
  PngFile *p = (PngFile *)malloc_(sizeof(PngFile));
  p->f = std::fopen(path, "wb");
  if (!p->f) {
    std::free(p);
    return false;
  }
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    p->crcTable[n] = c;
  }
  p->chunk = (uint8_t *)malloc_(kChunkMax);
  p->chunkLen = p->blockLen = 0;
  p->adlerA = 1;
  p->adlerB = 0;
  p->ok = std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, p->f) == 8;

  uint8_t ihdr[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0};  // 8-bit RGB
  putBe(ihdr, (uint32_t)width);
  putBe(ihdr + 4, (uint32_t)height);
  writeChunk(p, "IHDR", ihdr, 13);

  const uint8_t zlibHead[2] = {0x78, 0x01};
  streamBytes(p, zlibHead, 2);
  for (int32_t y = 0; y < height; y++) {
    imageByte(p, 0);  // filter: none
    const uint32_t *row = pixels + (int64_t)y * width;
    for (int32_t x = 0; x < width; x++) {
      imageByte(p, (uint8_t)(row[x] >> 16));
      imageByte(p, (uint8_t)(row[x] >> 8));
      imageByte(p, (uint8_t)row[x]);
    }
  }
  endBlock(p, true);
  uint8_t adler[4];
  putBe(adler, p->adlerB << 16 | p->adlerA);
  streamBytes(p, adler, 4);
  if (p->chunkLen > 0) writeChunk(p, "IDAT", p->chunk, p->chunkLen);
  writeChunk(p, "IEND", nullptr, 0);

  bool ok = p->ok;
  if (std::fclose(p->f) != 0) ok = false;
  std::free(p->chunk);
  std::free(p);
  return ok;
}

#ifdef ORKA_NO_PNG
bool PngOut_write(const char *path, const uint32_t *pixels, int32_t width, int32_t height) {
  return PngOut_writeStored(path, pixels, width, height);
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
