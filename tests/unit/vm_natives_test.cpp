// The natives: printf's formatting, the word resolver, and the graph
// window's logic with its PNG copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lex/calc.h"
#include "vm/graph_win.h"
#include "vm/natives.h"
#include "vm/opcodes.h"
#include "vm/resolver.h"
#include "vm/vm.h"
#include "unit_support.h"
#include "vm_program.h"

namespace {

std::string format(VmTestHost &host, const char *fmt, std::vector<int32_t> values) {
  values.insert(values.begin(), host.text(fmt));
  Buf out = Buf_empty;
  int32_t n = Vm_formatPrintf(&host.h, &out, values.data(), (int32_t)values.size());
  std::string s(out, (size_t)Buf_len(out));
  EXPECT_EQ(n, (int32_t)s.size());
  Buf_free(&out);
  return s;
}

TEST(VmPrintf, ConversionsBehaveAsTheCLibrary) {
  VmTestHost host;
  int32_t abc = host.text("abc");
  struct Case { const char *fmt; std::vector<int32_t> values; std::string expect; } cases[] = {
      {"plain text", {}, "plain text"},
      {"%d %i", {5, -5}, "5 -5"},
      {"%d", {INT32_MIN}, "-2147483648"},
      {"%u", {-1}, "4294967295"},
      {"%x %X %o", {255, 255, 8}, "ff FF 10"},
      {"%#x %#o", {255, 8}, "0xff 010"},
      {"%5d|%-5d|%05d", {42, 42, 42}, "   42|42   |00042"},
      {"%+d % d", {5, 5}, "+5  5"},
      {"%.3d|%8.3x", {7, 255}, "007|     0ff"},
      {"%*d|%-*d|", {4, 7, 3, 8}, "   7|8  |"},
      {"%*d|", {-4, 7}, "7   |"},
      {"%.*d|%.*d", {-1, 7, 0, 0}, "7|"},
      {"%hhd %hd %hhu", {257, 65537, -1}, "1 1 255"},
      {"%ld %lx %lld %zu %jd", {-1, -1, 3, 4, 5}, "-1 ffffffff 3 4 5"},
      {"%'d", {1000}, "1000"},
      {"%c%c", {'h', 'i'}, "hi"},
      {"a%cb", {0}, std::string("a\0b", 3)},
      {"%3c|%-3c|", {'x', 'y'}, "  x|y  |"},
      {"%s!", {abc}, "abc!"},
      {"%.2s|%5s|%-5s|", {abc, abc, abc}, "ab|  abc|abc  |"},
      {"%s", {12345}, "(null)"},
      {"%s", {Vm_nativeWord(0)}, "(null)"},
      {"100%%", {}, "100%"},
      {"%n%d", {5, 6}, "6"},
      {"%d %d %s|", {9}, "9 0 (null)|"},
      {"%f %e %p %d", {7}, "%f %e %p 7"},
      {"abc%", {}, "abc%"},
      {"%-5", {1}, "%-5"},
  };
  for (const Case &t : cases) EXPECT_EQ(format(host, t.fmt, t.values), t.expect) << t.fmt;
}

TEST(VmPrintf, HostileFormatsStayBounded) {
  // A format that is not a text prints nothing.
  VmTestHost host;
  Buf out = Buf_empty;
  int32_t bad[2] = {42, 1};
  EXPECT_EQ(Vm_formatPrintf(&host.h, &out, bad, 2), 0);
  EXPECT_EQ(Vm_formatPrintf(&host.h, &out, bad, 0), 0);
  Buf_free(&out);
  // Fields wider than a mebibyte are cut to one.
  EXPECT_EQ(format(host, "%2000000000d", {1}).size(), (size_t)1 << 20);
  EXPECT_EQ(format(host, "%.99999999999d", {1}).size(), (size_t)1 << 20);
  EXPECT_EQ(format(host, "%*d", {INT32_MIN, 1}).size(), (size_t)1 << 20);
}

struct Resolver {
  VmTestHost host;
  VmCalc vc;
  Resolver() {
    VmCalc_init(&vc, &host.h);
  }
  ~Resolver() { Buf_free(&vc.calc.scratch); }
  const char *text(int32_t word) const { return VmHost_wordText(&host.h, word); }
  // Offers the first token of text to the resolver.
  int32_t resolve(const char *text, int32_t *value) {
    Lexer lx = Unit_lexer();
    Lexer_set(&lx, text, text + std::strlen(text));
    const char *tok = Lexer_next(&lx);
    return Vm_resolveWord(&vc.calc, &lx, CALC_WHOLE, tok, value);
  }
};

TEST(VmResolver, StringLiteralsBecomeTextWords) {
  Resolver r;
  struct Case { const char *token; std::string text; } cases[] = {
      {"\"a\\tb\"", "a\tb"},
      {"\"\"", ""},
      {"\"x\\n\\\\y\"", "x\n\\y"},
  };
  for (const Case &t : cases) {
    int32_t word = 0;
    ASSERT_EQ(r.resolve(t.token, &word), 1) << t.token;
    const char *text = r.text(word);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), t.text);
  }
  // Two literals get two words; a lone double quote is not a string.
  int32_t w1 = 0, w2 = 0;
  r.resolve("\"same\"", &w1);
  r.resolve("\"same\"", &w2);
  EXPECT_NE(w1, w2);
  Lexer lx = Unit_lexer();
  const char *quote = "\"";
  Lexer_set(&lx, quote, quote + 1);
  lx.len = 1;
  int32_t v = 0;
  EXPECT_EQ(Vm_resolveWord(&r.vc.calc, &lx, CALC_WHOLE, quote, &v), 0);
}

TEST(VmResolver, NativeNamesExactly) {
  Resolver r;
  const char *names[] = {"printf", "openWin", "setPix", "flushWin", "waitInf"};
  for (int i = 0; i < 5; i++) {
    int32_t word = 0;
    ASSERT_EQ(r.resolve(names[i], &word), 1) << names[i];
    EXPECT_EQ(Vm_nativeIndex(word), i);
    EXPECT_EQ(r.text(word), nullptr);
  }
  for (const char *other : {"Printf", "PRINTF", "printfx", "print", "setpix", "waitInfo", "x"}) {
    int32_t word = 0;
    EXPECT_EQ(r.resolve(other, &word), 0) << other;
  }
}

TEST(VmResolver, EvaluatesThroughTheCalculatorAndForgets) {
  Resolver r;
  const char *text = "printf + 1";
  Lexer lx = Unit_lexer();
  Lexer_set(&lx, text, text + std::strlen(text));
  EXPECT_EQ(Calc_eval(&r.vc.calc, &lx, CALC_WHOLE), VM_NATIVE_BASE + 1);
  int32_t word = 0;
  r.resolve("\"gone\"", &word);
  EXPECT_NE(r.text(word), nullptr);
  VmCalc_releaseTexts(&r.vc);
  EXPECT_EQ(r.text(word), nullptr);
  // The host goes on: new texts start again at the first text word.
  r.resolve("\"again\"", &word);
  EXPECT_EQ(word, VM_TEXT_BASE);
  EXPECT_STREQ(r.text(word), "again");
}

// A build without libpng (possible on Windows) has no PNG output to test.
#if __has_include(<png.h>)
#include <png.h>

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const {
    const uint8_t *p = &rgb[3 * (size_t)(x + y * width)];
    return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
  }
};

bool readPng(const std::string &path, Picture *pic) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  pic->width = (int32_t)image.width;
  pic->height = (int32_t)image.height;
  pic->rgb.resize(PNG_IMAGE_SIZE(image));
  bool ok = png_image_finish_read(&image, nullptr, pic->rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

VmHost *windowHost;  // the host of the window test below

void callNative(int native, std::vector<int32_t> values, bool bounded = true) {
  int fault = VM_OK;
  Vm_callNative(windowHost, native, values.data(), (int32_t)values.size(), bounded, &fault);
}

// The window's whole life is one test.
TEST(VmGraphWinDeathTest, WindowLogicAndPngCopy) {
  VmTestHost host;
  windowHost = &host.h;
  std::string dir = testing::TempDir();
  std::string path = dir + "/orka_vm_window.png";
  std::string later = dir + "/orka_vm_window_wait.png";
  std::remove(path.c_str());
  std::remove(later.c_str());
  VmHost_setPngPath(&host.h, path.c_str());

  // Before openWin, setPix and flushWin are ignored; bad sizes open nothing.
  callNative(VM_SET_PIX, {0, 0, 0xFFFFFF});
  callNative(VM_FLUSH_WIN, {});
  EXPECT_FALSE(std::filesystem::exists(path));
  for (auto size : std::vector<std::vector<int32_t>>{{0, 5}, {5, 0}, {-4, 3}, {40000, 40000}, {}})
    callNative(VM_OPEN_WIN, size);
  EXPECT_EQ(host.h.window, nullptr);
  callNative(VM_OPEN_WIN, {4, 3});
  ASSERT_NE(host.h.window, nullptr);
  GraphWin *w = host.h.window;
  callNative(VM_OPEN_WIN, {8, 8});  // a second window is ignored
  EXPECT_EQ(host.h.window, w);
  ASSERT_EQ(w->width, 4);
  ASSERT_EQ(w->height, 3);
  EXPECT_STREQ(w->name, "graph");
  const uint8_t header[16] = {40, 0, 0, 0, 4, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 1, 0, 32, 0};
  EXPECT_EQ(std::memcmp(w->bitmapInfo, header, 16), 0);
  for (int i = 16; i < 44; i++) EXPECT_EQ(w->bitmapInfo[i], 0) << i;

  callNative(VM_SET_PIX, {0, 0, 0xFF0000});
  callNative(VM_SET_PIX, {3, 2, 0x00FF00});
  callNative(VM_SET_PIX, {1, 1, (int32_t)0xFF0000FF});  // bits 24 to 31 are ignored
  for (auto out : std::vector<std::vector<int32_t>>{{4, 0, 1}, {0, 3, 1}, {-1, 0, 1}, {0, -1, 1}})
    callNative(VM_SET_PIX, out);
  EXPECT_EQ(w->pixels[0], 0xFF0000u);
  EXPECT_EQ(w->pixels[5], 0xFF0000FFu);
  EXPECT_EQ(w->pixels[11], 0x00FF00u);
  callNative(VM_FLUSH_WIN, {});
  Picture pic;
  ASSERT_TRUE(readPng(path, &pic));
  ASSERT_EQ(pic.width, 4);
  ASSERT_EQ(pic.height, 3);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++) {
      uint32_t expect = x == 0 && y == 0 ? 0xFF0000 : x == 3 && y == 2 ? 0x00FF00
                        : x == 1 && y == 1 ? 0x0000FF : 0;
      EXPECT_EQ(pic.at(x, y), expect) << x << "," << y;
    }

  // An unwritable file is reported and the run goes on; waitInf then ends
  // the program with status 1.
  std::string bad = dir + "/no-such-dir/x.png";
  VmHost_setPngPath(&host.h, bad.c_str());
  EXPECT_EXIT(callNative(VM_WAIT_INF, {}, false), testing::ExitedWithCode(1),
              "^png: cannot write \"" + bad + "\"\n$");
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; i++) callNative(VM_FLUSH_WIN, {});  // told once
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "png: cannot write \"" + bad + "\"\n");
  EXPECT_EXIT(callNative(VM_WAIT_INF, {}, false), testing::ExitedWithCode(1), "^$");

  // waitInf writes the picture and ends the program with status 0.
  VmHost_setPngPath(&host.h, later.c_str());
  callNative(VM_SET_PIX, {2, 0, 0x123456});
  EXPECT_EXIT(callNative(VM_WAIT_INF, {}, false), testing::ExitedWithCode(0), "");
  ASSERT_TRUE(readPng(later, &pic));
  EXPECT_EQ(pic.at(2, 0), 0x123456u);

  // The same from a word program: the run's memory is released or still
  // reachable when waitInf ends the process.
  std::vector<int32_t> program = {
      Ent_III, 4, 0, 0, 0, 0, 0, 0,
      Let_RI, 0, 4, 0, Let_RI, 1, 3, 0, CallNative_NIR, Vm_nativeWord(VM_OPEN_WIN), 2, 3, 0, 0, 1, 0,
      Let_RI, 0, 1, 0, Let_RI, 1, 2, 0, Let_RI, 2, 0xABCDEF, 0,
      CallNative_NIR, Vm_nativeWord(VM_SET_PIX), 3, 3, 0, 0, 1, 2,
      CallNative_NIR, Vm_nativeWord(VM_WAIT_INF), 0, 3,
      Lev_III, 0, 0, 0};
  std::remove(later.c_str());
  int32_t args[1] = {0};
  EXPECT_EXIT(Vm_run(program.data(), (int32_t)program.size(), 1, args, &host.h),
              testing::ExitedWithCode(0), "");
  ASSERT_TRUE(readPng(later, &pic));
  EXPECT_EQ(pic.at(1, 2), 0xABCDEFu);
  EXPECT_EQ(pic.at(2, 0), 0x123456u);

  // A bounded run stops at waitInf instead of ending the program.
  int fault = VM_OK;
  Vm_callNative(&host.h, VM_WAIT_INF, nullptr, 0, true, &fault);
  EXPECT_EQ(fault, VM_FAULT_WAIT_INF);

  // Without a window waitInf has no picture to write.
  std::remove(later.c_str());
  EXPECT_EXIT(
      {
        host.h.window = nullptr;
        callNative(VM_WAIT_INF, {}, false);
      },
      testing::ExitedWithCode(1), "png: no window was opened");
  windowHost = nullptr;
}
#endif

// A window that cannot show, because no display can be reached (or there is
// no window system at all), leaves waitInf nothing to wait for: what was
// printed stays printed, one line tells why, and the status is 1.
void openAndWaitWithoutDisplay() {
  unsetenv("DISPLAY");
  VmTestHost host;
  int fault = VM_OK;
  int32_t size[2] = {4, 3};
  Vm_callNative(&host.h, VM_OPEN_WIN, size, 2, false, &fault);
  Vm_callNative(&host.h, VM_WAIT_INF, nullptr, 0, false, &fault);
}

TEST(VmGraphWinDeathTest, WaitInfWithoutADisplaySaysSoAndExits) {
  // A fresh process: a test earlier in this one may hold the window.
  std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(openAndWaitWithoutDisplay(), testing::ExitedWithCode(1),
      "^vm: waitInf: no graph window \\((DISPLAY is not set|built without a window system)\\); "
      "png:FILE writes the picture to a file\n$");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
