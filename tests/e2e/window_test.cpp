// The orka binary drawing into a real window in a private Xvfb: a C-subset
// program opens the graph window, draws, prints and waits in waitInf. The
// screenshot shows its picture, a close request leaves the window (and the
// program) as they were, and what it printed reached the pipe before the
// wait. Programs that end by themselves end cleanly with a window open.
#include <gtest/gtest.h>

#if ORKA_GRAPH_X11
#include <filesystem>
#include <fstream>

#include "runner.h"
#include "tests/x11/x11_support.h"

namespace fs = std::filesystem;
using namespace x11test;

namespace {

const char *const drawProgram =
    "printf(\"drawing\\n\");\n"
    "openWin(64, 48);\n"
    "setPix(0, 0, 0xFF0000);\n"
    "setPix(63, 47, 0x00FF00);\n"
    "setPix(20, 10, 0x0000FF);\n"
    "flushWin();\n"
    "printf(\"waiting %d\\n\", 7);\n"
    "waitInf();\n"
    "printf(\"never\\n\");\n";

class OrkaWindow : public ::testing::Test {
 protected:
  Xvfb xvfb;
  std::string xwd, dir;
  Display *dpy = nullptr;

  void SetUp() override {
    std::string server = findProgram("Xvfb");
    if (server.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    xwd = findProgram("xwd");
    if (xwd.empty()) GTEST_SKIP() << "xwd is not installed (Debian package x11-apps)";
    ASSERT_TRUE(xvfb.start(server)) << xvfb.error;
    dpy = XOpenDisplay(xvfb.name().c_str());
    ASSERT_NE(dpy, nullptr) << "cannot connect to " << xvfb.name();
    char tmpl[] = "/tmp/orka-window-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }

  void TearDown() override {
    if (dpy) XCloseDisplay(dpy);
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Starts orka on a source file in the binary's folder, where the headers
  // it includes by name are.
  // Starts orka on a source file (a path, or the text itself when it holds
  // a newline) in the binary's folder, where the headers it includes by name
  // are.
  void startOrka(Child *c, const std::string &source, std::vector<std::string> args = {},
                 std::vector<std::string> env = {}) {
    std::string src = source;
    if (source.find('\n') != std::string::npos) {
      src = dir + "/prog.c";
      std::ofstream(src, std::ios::binary) << source;
    }
    std::string bin = Orka_binary();
    args.insert(args.begin(), {bin, "clang:1", "src:" + src});
    if (env.empty()) env = {"DISPLAY=" + xvfb.name()};
    c->cwd = fs::path(bin).parent_path().string();
    ASSERT_TRUE(c->start([] { return 0; }, args, env));
  }

  Window waitViewable(int ms = 10000) {
    auto t0 = std::chrono::steady_clock::now();
    while (msSince(t0) < ms) {
      Window win = findWindow(dpy, "graph");
      XWindowAttributes a;
      if (win && XGetWindowAttributes(dpy, win, &a) && a.map_state == IsViewable) return win;
      sleepMs(20);
    }
    return 0;
  }
};

// The drawing program's picture is on the screen, at its size; a close
// request changes nothing; standard output was flushed before the wait.
TEST_F(OrkaWindow, ShowsTheProgramsPictureAndSurvivesACloseRequest) {
  Child orka;
  startOrka(&orka, drawProgram);
  EXPECT_TRUE(orka.readUntil("waiting 7\n", 20000))
      << "stdout: " << orka.outText << "\nstderr: " << orka.errText;
  EXPECT_EQ(orka.outText, "drawing\nwaiting 7\n");
  Window win = waitViewable();
  ASSERT_NE(win, 0u) << "no graph window; stderr: " << orka.errText;
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round ? "after the close request" : "before the close request");
    Shot s;
    ASSERT_EQ(captureWindow(xwd, xvfb.name(), "graph", &s), "");
    ASSERT_EQ(s.width, 64);
    ASSERT_EQ(s.height, 48);
    EXPECT_EQ(s.at(0, 0), 0xFF0000u);
    EXPECT_EQ(s.at(63, 47), 0x00FF00u);
    EXPECT_EQ(s.at(20, 10), 0x0000FFu);
    EXPECT_EQ(s.at(1, 0), 0u);
    EXPECT_EQ(s.at(32, 24), 0u);
    if (round == 0) {
      EXPECT_TRUE(hasDeleteProtocol(dpy, win));
      sendDeleteRequest(dpy, win);
      sleepMs(300);
      EXPECT_TRUE(orka.alive()) << "the close request ended the program";
      EXPECT_EQ(waitViewable(1000), win);
    }
  }
  EXPECT_TRUE(orka.alive());
  orka.kill();
  orka.readUntil("", 1000);
  EXPECT_EQ(orka.status, -1);  // it was still waiting
  EXPECT_EQ(orka.outText, "drawing\nwaiting 7\n");
  EXPECT_EQ(orka.errText, "");
}

// The drawing example, whole: every pixel of the window is the example's.
TEST_F(OrkaWindow, ShowsThePictureExample) {
  Child orka;
  startOrka(&orka, ORKA_SOURCE_DIR "/examples/picture.c");
  ASSERT_NE(waitViewable(20000), 0u) << "no graph window; stderr: " << orka.errText;
  // The window exists before the program has drawn everything: wait for
  // the repaint of waitInf, after the last pixel.
  Shot s;
  auto expected = [](int x, int y) {
    int d = x - y;
    return (uint32_t)(x << 16 | y << 8 | (d >= -8 && d <= 8 ? 255 : 0));
  };
  auto t0 = std::chrono::steady_clock::now();
  do {
    ASSERT_EQ(captureWindow(xwd, xvfb.name(), "graph", &s), "");
    ASSERT_EQ(s.width, 256);
    ASSERT_EQ(s.height, 192);
  } while (s.at(255, 191) != expected(255, 191) && msSince(t0) < 20000 && (sleepMs(50), true));
  int wrong = 0;
  for (int y = 0; y < 192; y++)
    for (int x = 0; x < 256; x++)
      if (s.at(x, y) != expected(x, y) && wrong++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << s.at(x, y)
                      << " instead of " << expected(x, y);
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(orka.alive());
}

// With png: the program ends by itself after writing the picture, though
// its window thread is still running; without a display png: still works.
TEST_F(OrkaWindow, PngEndsTheProgramWithOrWithoutADisplay) {
  std::string unset = "DISPLAY";
  for (const std::string &display : {"DISPLAY=" + xvfb.name(), unset}) {
    SCOPED_TRACE(display);
    std::string png = dir + "/out.png";
    fs::remove(png);
    Child orka;
    startOrka(&orka, drawProgram, {"png:" + png}, {display});
    orka.readUntil("", 20000);
    ASSERT_TRUE(orka.wait(2000));
    EXPECT_EQ(orka.status, 0) << orka.errText;
    EXPECT_EQ(orka.outText, "drawing\nwaiting 7\n");
    EXPECT_EQ(orka.errText, "");
    EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 0u);
  }
}

// Without a display the picture cannot be seen: waitInf does not wait,
// but says so and ends the program with status 1, after what it printed.
TEST_F(OrkaWindow, WaitInfWithoutADisplaySaysSoAndExits) {
  struct Case {
    std::string env, why;
  } cases[] = {
      {"DISPLAY", "DISPLAY is not set"},
      {"DISPLAY=:" + std::to_string(xvfb.display + 37),
       "cannot open display \":" + std::to_string(xvfb.display + 37) + "\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.env);
    Child orka;
    startOrka(&orka, drawProgram, {}, {c.env});
    orka.readUntil("", 20000);
    ASSERT_TRUE(orka.wait(2000)) << "still waiting";
    EXPECT_EQ(orka.status, 1);
    EXPECT_EQ(orka.outText, "drawing\nwaiting 7\n");
    EXPECT_EQ(orka.errText, "vm: waitInf: no graph window (" + c.why +
                                "); png:FILE writes the picture to a file\n");
  }
}

// A display that goes away while the program waits ends the wait too.
TEST_F(OrkaWindow, TheDisplayGoingAwayEndsTheWait) {
  Child orka;
  startOrka(&orka, drawProgram);
  ASSERT_TRUE(orka.readUntil("waiting 7\n", 20000)) << orka.errText;
  ASSERT_NE(waitViewable(), 0u);
  XCloseDisplay(dpy);
  dpy = nullptr;
  xvfb.stop();
  orka.readUntil("", 10000);
  ASSERT_TRUE(orka.wait(2000)) << "still waiting";
  EXPECT_EQ(orka.status, 1);
  EXPECT_EQ(orka.outText, "drawing\nwaiting 7\n");
  EXPECT_EQ(orka.errText,
            "vm: waitInf: no graph window (the display went away); png:FILE writes the picture to "
            "a file\n");
}

}  // namespace
#endif
