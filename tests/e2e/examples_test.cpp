// The programs in examples/ run through clang mode and print what their
// comments promise; the drawing one writes its picture as a PNG through the
// png: word, which is read back and checked pixel by pixel. Programs too
// large for a case table are generated here too.
#include <gtest/gtest.h>

// A build without libpng (possible on Windows) cannot write or read the
// picture; the drawing example is then skipped.
#if __has_include(<png.h>)
#include <png.h>
#define ORKA_TEST_PNG 1
#endif

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "runner.h"
#include "vm/interp.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string readExample(const std::string &name) {
  std::ifstream in(std::string(ORKA_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

RunResult runExample(const std::string &name, std::vector<std::string> extra = {},
                     std::string *dir = nullptr) {
  std::string src = readExample(name);
  EXPECT_FALSE(src.empty()) << name;
  std::vector<std::string> args = {"clang:1", "src:" + name};
  args.insert(args.end(), extra.begin(), extra.end());
  return Orka_run(args, {{name, src}}, 60, dir);
}

TEST(Examples, PrintWhatTheyPromise) {
  struct { const char *name, *out; } cases[] = {
      {"hello.c", "Hello, world!\n2 + 3 = 5\n"},
      {"loop.c",
       "sum of squares 1..10 = 385\n1! = 1\n2! = 2\n3! = 6\n4! = 24\n5! = 120\n6! = 720\n"
       "7! = 5040\n8! = 40320\n9! = 362880\n10! = 3628800\n3...\n2...\n1...\nliftoff\n"},
      {"fixed.c", "e   = 2.7182\ne*e = 7.3888\n"},
  };
  for (auto &c : cases) {
    RunResult r = runExample(c.name);
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
  }
}

TEST(Examples, PictureIsDrawn) {
#ifndef ORKA_TEST_PNG
  GTEST_SKIP() << "built without libpng";
#else
  std::string dir;
  RunResult r = runExample("picture.c", {"png:picture.png"}, &dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  std::string path = dir + "/picture.png";
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  fs::remove_all(dir);
  EXPECT_EQ(image.width, 256u);
  EXPECT_EQ(image.height, 192u);
  // Red follows x, green follows y, and blue marks the band |x - y| <= 8.
  struct { int x, y, r, g, b; } pixels[] = {
      {0, 0, 0, 0, 255},     {10, 12, 10, 12, 255}, {100, 50, 100, 50, 0},
      {30, 39, 30, 39, 0},   {30, 38, 30, 38, 255}, {255, 191, 255, 191, 0},
      {180, 180, 180, 180, 255},
  };
  for (auto &p : pixels) {
    const png_byte *px = &rgb[((size_t)p.y * image.width + p.x) * 3];
    EXPECT_EQ(px[0], p.r) << p.x << "," << p.y;
    EXPECT_EQ(px[1], p.g) << p.x << "," << p.y;
    EXPECT_EQ(px[2], p.b) << p.x << "," << p.y;
  }
#endif
}

// The plasma, pixel by pixel, against the machine's own 16.16 functions
// applied to the formula of examples/plasma.c.
TEST(Examples, PlasmaIsDrawn) {
#ifndef ORKA_TEST_PNG
  GTEST_SKIP() << "built without libpng";
#else
  std::string dir;
  RunResult r = runExample("plasma.c", {"png:plasma.png"}, &dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "plasma 160x120, checksum 1906665890\n");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  std::string path = dir + "/plasma.png";
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  fs::remove_all(dir);
  ASSERT_EQ(image.width, 160u);
  ASSERT_EQ(image.height, 120u);
  auto channel = [](int32_t angle) { return (Vm_fixSin(angle) + 65536) * 255 / 131072; };
  int wrong = 0;
  for (int y = 0; y < 120; y++)
    for (int x = 0; x < 160; x++) {
      int dx = x - 80, dy = y - 60;
      int32_t distance = Vm_fixSqrt((dx * dx + dy * dy) << 16);
      int32_t v = Vm_fixSin(x * 640) + Vm_fixSin(y * 900) + Vm_fixSin((x + y) * 420) +
                  Vm_fixCos(distance / 28);
      int32_t level = (v + 262144) >> 2;
      int want[3] = {channel(level), channel(level + 21845), channel(level + 43691)};
      const png_byte *px = &rgb[((size_t)y * 160 + x) * 3];
      for (int k = 0; k < 3; k++)
        if (px[k] != want[k] && wrong++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << (int)px[k]
                        << ", not " << want[k];
    }
  EXPECT_EQ(wrong, 0);
#endif
}

// 300 loops use the generated labels LT0000 to LT1199: every width of
// leading zeros, LT0008 and LT0009 (not octal numbers), and past LT1000.
// User labels between them keep numbers of their own.
TEST(ClangPrograms, GeneratedLabelsOfEveryWidth) {
  std::string src = "int i, c, u;\nc = 0;\nu = 0;\n";
  for (int k = 0; k < 300; k++) {
    src += "for (i = 0; i < 2; i++) c++;\n";
    if (k % 50 == 0) {
      std::string l = "U" + std::to_string(k);
      src += "if (1) goto " + l + ";\nu = u + 1000;\n" + l + ": u++;\n";
    }
  }
  src += "printf(\"%d %d\\n\", c, u);\n";
  RunResult r = Orka_run({"clang:1", "src:many.c"}, {{"many.c", src}});
  EXPECT_EQ(r.out, "600 6\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Points the runner at another binary (ORKA_BIN), or back at the default.
void setBinary(const char *path) {
#ifdef _WIN32
  _putenv_s("ORKA_BIN", path ? path : "");
#else
  if (path) setenv("ORKA_BIN", path, 1);
  else unsetenv("ORKA_BIN");
#endif
}

// The layout "cmake --install" makes: bin/orka and
// share/orka/headers/orka-clang-v0.h. Run from a scratch folder, the
// program finds the header through its own location.
TEST(Examples, InstalledLayoutFindsTheHeader) {
  fs::path root = fs::temp_directory_path() / ("orka-install-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  fs::create_directories(root / "share/orka/headers");
  std::string bin = Orka_binary();
  fs::path exe = root / "bin" / fs::path(bin).filename();
  fs::copy_file(bin, exe);
  fs::copy_file(fs::path(ORKA_SOURCE_DIR) / "headers/orka-clang-v0.h",
                root / "share/orka/headers/orka-clang-v0.h");
  const char *old = std::getenv("ORKA_BIN");
  std::string saved = old ? old : "";
  setBinary(exe.string().c_str());
  RunResult r = Orka_run({"clang:1", "src:hello.c"}, {{"hello.c", readExample("hello.c")}});
  setBinary(old ? saved.c_str() : nullptr);
  fs::remove_all(root);
  EXPECT_EQ(r.out, "Hello, world!\n2 + 3 = 5\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
