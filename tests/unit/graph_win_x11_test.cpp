// The X11 graph window backend in a private Xvfb, driven through its two
// calls from a child process (each child is one program with one window):
// the picture and its repaints, the window's size and hints, the ignored
// close request, and the cases where no window can be made.
#include <gtest/gtest.h>

#if ORKA_GRAPH_X11
#include <cstdio>
#include <cstdlib>

#include "tests/x11/x11_support.h"
#include "vm/graph_win.h"
#include "vm/natives.h"

using namespace x11test;

namespace {

// The child: makes a record as openWin does, starts the window and then
// obeys one command a line on standard input:
//   p X Y COLOUR   store a pixel        f   repaint, answer "flushed N"
//   h              answer "handle" or "no handle"     q   exit 0
//   n              start a second record and repaint it, answer "second"
int driveWindow(int width, int height) {
  static GraphWin w;
  std::snprintf(w.name, sizeof w.name, "graph");
  w.width = width;
  w.height = height;
  if (width > 0 && height > 0)
    w.pixels = (uint32_t *)std::calloc((size_t)width * (size_t)height, 4);
  GraphWin_start(&w);
  sleepMs(128);
  char line[128];
  int flushes = 0;
  while (std::fgets(line, sizeof line, stdin)) {
    unsigned x, y, c;
    if (std::sscanf(line, "p %u %u %i", &x, &y, (int *)&c) == 3) {
      if (w.pixels && x < (unsigned)width && y < (unsigned)height) w.pixels[x + y * (unsigned)width] = c;
    } else if (line[0] == 'f') {
      GraphWin_repaint(&w);
      std::printf("flushed %d\n", ++flushes);
    } else if (line[0] == 'h') {
      std::printf(__atomic_load_n(&w.windowHandle, __ATOMIC_ACQUIRE) ? "handle\n"
                                                                      : "no handle\n");
    } else if (line[0] == 'n') {
      static GraphWin second;
      second = w;
      second.pixels = (uint32_t *)std::calloc((size_t)width * (size_t)height, 4);
      second.windowHandle = nullptr;
      GraphWin_start(&second);
      sleepMs(128);
      GraphWin_repaint(&second);
      std::printf("second\n");
    } else if (line[0] == 'q') {
      std::fflush(stdout);
      _exit(0);
    }
    std::fflush(stdout);
  }
  _exit(0);
}

// The child of the natives test: what a word program does through opcode 61.
int drawWithNatives() {
  int fault = 0;
  static VmHost host;
  VmHost_init(&host);
  auto call = [&](int native, std::vector<int32_t> values) {
    int32_t count = (int32_t)values.size();
    values.resize(9, 0);
    Vm_callNative(&host, native, values.data(), count, false, &fault);
  };
  call(VM_OPEN_WIN, {64, 48});
  call(VM_SET_PIX, {0, 0, 0xFF0000});
  call(VM_SET_PIX, {63, 0, 0x00FF00});
  call(VM_FLUSH_WIN, {});
  call(VM_PRINTF, {VmHost_textWord(&host, "drawn %d\n"), 5});
  call(VM_WAIT_INF, {});
  return 3;  // never reached
}

class GraphWinX11 : public ::testing::Test {
 protected:
  Xvfb xvfb;
  std::string xwd;
  Display *dpy = nullptr;
  Child child;

  void SetUp() override {
    std::string server = findProgram("Xvfb");
    if (server.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    xwd = findProgram("xwd");
    if (xwd.empty()) GTEST_SKIP() << "xwd is not installed (Debian package x11-apps)";
    ASSERT_TRUE(xvfb.start(server)) << xvfb.error;
    dpy = XOpenDisplay(xvfb.name().c_str());
    ASSERT_NE(dpy, nullptr) << "cannot connect to " << xvfb.name();
  }

  void TearDown() override {
    child.kill();
    if (dpy) XCloseDisplay(dpy);
  }

  void startWindow(int width, int height, std::vector<std::string> env = {},
                   Child *c = nullptr) {
    if (env.empty()) env = {"DISPLAY=" + xvfb.name()};
    ASSERT_TRUE((c ? c : &child)->start([=] { return driveWindow(width, height); }, {}, env));
  }

  // Waits until the graph window is mapped and viewable.
  Window waitViewable() {
    auto t0 = std::chrono::steady_clock::now();
    while (msSince(t0) < 10000) {
      Window win = findWindow(dpy, "graph");
      XWindowAttributes a;
      if (win && XGetWindowAttributes(dpy, win, &a) && a.map_state == IsViewable) return win;
      sleepMs(20);
    }
    return 0;
  }

  void flush(int n) {
    child.send("f\n");
    ASSERT_TRUE(child.readUntil("flushed " + std::to_string(n) + "\n", 5000))
        << "no answer to a repaint; stderr: " << child.errText;
  }

  Shot shoot() {
    Shot s;
    std::string fault = captureWindow(xwd, xvfb.name(), "graph", &s);
    EXPECT_EQ(fault, "");
    return s;
  }
};

TEST_F(GraphWinX11, ShowsPixelsAtTheirSizeAndRepaintsOnFlush) {
  startWindow(64, 48);
  ASSERT_NE(waitViewable(), 0u) << "no graph window; stderr: " << child.errText;
  // Bits 24 to 31 are not part of the colour.
  child.send("p 0 0 0xFF0000\np 63 47 0x00FF00\np 10 5 0xAB123456\n");
  flush(1);
  Shot s = shoot();
  ASSERT_EQ(s.width, 64);
  ASSERT_EQ(s.height, 48);
  struct {
    int x, y;
    uint32_t rgb;
  } want[] = {{0, 0, 0xFF0000}, {63, 47, 0x00FF00}, {10, 5, 0x123456},
              {1, 0, 0}, {0, 1, 0}, {32, 24, 0}, {63, 0, 0}, {0, 47, 0}};
  for (auto &p : want) EXPECT_EQ(s.at(p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;

  // A later flush shows what changed since.
  child.send("p 1 0 0x0000FF\np 0 0 0\n");
  flush(2);
  s = shoot();
  EXPECT_EQ(s.at(1, 0), 0x0000FFu);
  EXPECT_EQ(s.at(0, 0), 0u);
}

TEST_F(GraphWinX11, RepaintsExposedParts) {
  startWindow(40, 30);
  Window win = waitViewable();
  ASSERT_NE(win, 0u);
  child.send("p 5 5 0xFF0000\np 39 29 0xFFFFFF\n");
  flush(1);
  // Clearing the window to its background makes the server ask the owner
  // to paint the whole area again.
  XClearArea(dpy, win, 0, 0, 0, 0, True);
  XSync(dpy, False);
  Shot s;
  auto t0 = std::chrono::steady_clock::now();
  do {
    s = shoot();
  } while (s.width == 40 && s.at(5, 5) != 0xFF0000 && msSince(t0) < 5000 &&
           (sleepMs(20), true));
  ASSERT_EQ(s.width, 40);
  EXPECT_EQ(s.at(5, 5), 0xFF0000u);
  EXPECT_EQ(s.at(39, 29), 0xFFFFFFu);
}

TEST_F(GraphWinX11, IsAFixedSizeWindowTitledGraph) {
  startWindow(64, 48);
  Window win = waitViewable();
  ASSERT_NE(win, 0u);
  child.send("h\n");
  EXPECT_TRUE(child.readUntil("handle\n", 5000)) << child.outText;
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(dpy, win, &a));
  EXPECT_EQ(a.width, 64);
  EXPECT_EQ(a.height, 48);
  XSizeHints hints;
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(dpy, win, &hints, &supplied));
  ASSERT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
  EXPECT_EQ(hints.min_width, 64);
  EXPECT_EQ(hints.max_width, 64);
  EXPECT_EQ(hints.min_height, 48);
  EXPECT_EQ(hints.max_height, 48);
  XClassHint cls;
  ASSERT_TRUE(XGetClassHint(dpy, win, &cls));
  EXPECT_STREQ(cls.res_name, "graph");
  EXPECT_STREQ(cls.res_class, "graph");
  XFree(cls.res_name);
  XFree(cls.res_class);
}

TEST_F(GraphWinX11, IgnoresTheCloseRequest) {
  startWindow(32, 32);
  Window win = waitViewable();
  ASSERT_NE(win, 0u);
  // The protocol must be registered: otherwise a window manager kills the
  // client when the user clicks the close button.
  EXPECT_TRUE(hasDeleteProtocol(dpy, win));
  sendDeleteRequest(dpy, win);
  sendDeleteRequest(dpy, win);
  sleepMs(300);
  EXPECT_TRUE(child.alive());
  EXPECT_EQ(waitViewable(), win);
  // The window thread still serves repaints.
  child.send("p 31 31 0x00FF00\n");
  flush(1);
  Shot s = shoot();
  ASSERT_EQ(s.width, 32);
  EXPECT_EQ(s.at(31, 31), 0x00FF00u);
}

// One window per process: a second record gets none, and repainting it
// leaves the first window's picture alone.
TEST_F(GraphWinX11, ASecondRecordGetsNoWindow) {
  startWindow(16, 16);
  ASSERT_NE(waitViewable(), 0u);
  child.send("p 3 3 0xFF0000\nf\nn\n");
  ASSERT_TRUE(child.readUntil("second\n", 5000)) << child.outText;
  EXPECT_EQ(findWindows(dpy, "graph").size(), 1u);
  child.send("p 4 4 0xFFFF00\nf\n");
  ASSERT_TRUE(child.readUntil("flushed 2\n", 5000));
  Shot s = shoot();
  ASSERT_EQ(s.width, 16);
  EXPECT_EQ(s.at(3, 3), 0xFF0000u);
  EXPECT_EQ(s.at(4, 4), 0xFFFF00u);
}

TEST_F(GraphWinX11, GoesOnWhenTheServerGoesAway) {
  startWindow(32, 32);
  ASSERT_NE(waitViewable(), 0u);
  XCloseDisplay(dpy);
  dpy = nullptr;
  xvfb.stop();
  sleepMs(300);  // time for the window thread to find the connection closed
  child.send("p 1 1 0xFF\nf\nf\nh\nq\n");
  // The window once existed, so its handle stays set.
  child.readUntil("", 5000);
  ASSERT_TRUE(child.wait(1000));
  EXPECT_EQ(child.status, 0) << child.errText;
  EXPECT_EQ(child.outText, "flushed 1\nflushed 2\nhandle\n");
  EXPECT_EQ(child.errText, "");
}

// The natives on top of the backend: the picture shows, and what the
// program printed reaches the pipe before waitInf waits.
TEST_F(GraphWinX11, NativesDrawAndWaitInfFlushesOutputFirst) {
  ASSERT_TRUE(child.start(drawWithNatives, {}, {"DISPLAY=" + xvfb.name()}));
  EXPECT_TRUE(child.readUntil("drawn 5\n", 10000)) << child.outText << child.errText;
  ASSERT_NE(waitViewable(), 0u);
  Shot s = shoot();
  ASSERT_EQ(s.width, 64);
  ASSERT_EQ(s.height, 48);
  EXPECT_EQ(s.at(0, 0), 0xFF0000u);
  EXPECT_EQ(s.at(63, 0), 0x00FF00u);
  EXPECT_EQ(s.at(1, 1), 0u);
  EXPECT_TRUE(child.alive()) << "waitInf returned";
}

// No window: the program goes on, repaints return at once and nothing
// appears on the server.
TEST_F(GraphWinX11, WithoutAWindowTheProgramGoesOn) {
  struct Case {
    const char *what;
    int width, height;
    std::vector<std::string> env;
  } cases[] = {
      {"no DISPLAY", 16, 16, {"DISPLAY"}},
      {"a display nobody serves", 16, 16, {"DISPLAY=:" + std::to_string(xvfb.display + 37)}},
      {"too wide for X", 32768, 1, {}},
      {"zero height", 16, 0, {}},
      {"negative width", -4, 4, {}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    Child run;
    startWindow(c.width, c.height, c.env, &run);
    run.send("p 0 0 0xFF0000\nf\nf\nh\nq\n");
    run.readUntil("", 5000);
    ASSERT_TRUE(run.wait(1000));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.outText, "flushed 1\nflushed 2\nno handle\n");
    EXPECT_EQ(run.errText, "");
    EXPECT_EQ(findWindow(dpy, "graph"), 0u);
  }
}

// A server without a 24-bit TrueColor visual gets no window either.
TEST_F(GraphWinX11, NoWindowWithoutA24BitVisual) {
  Xvfb shallow;
  ASSERT_TRUE(shallow.start(findProgram("Xvfb"), "320x200x16")) << shallow.error;
  startWindow(16, 16, {"DISPLAY=" + shallow.name()});
  child.send("p 0 0 0xFF0000\nf\nh\nq\n");
  child.readUntil("", 5000);
  ASSERT_TRUE(child.wait(1000));
  EXPECT_EQ(child.status, 0);
  EXPECT_EQ(child.outText, "flushed 1\nno handle\n");
  Display *other = XOpenDisplay(shallow.name().c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(findWindow(other, "graph"), 0u);
  XCloseDisplay(other);
}

}  // namespace

#else
TEST(GraphWinX11, NeedsTheX11Backend) {
  GTEST_SKIP() << "built without the X11 graph window backend";
}
#endif
