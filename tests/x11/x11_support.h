// Helpers for the tests that need a real X server: a private Xvfb on a free
// display, child processes with bounded waits, screenshots with xwd (parsed
// here), and a few Xlib queries about the graph window. Header only, since
// the test build compiles the unit and e2e folders alone.
#pragma once
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace x11test {

inline long msSince(std::chrono::steady_clock::time_point t0) {
  return (long)std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - t0).count();
}

inline void sleepMs(int ms) { usleep((useconds_t)ms * 1000); }

// The full path of a program found on PATH, or "" when it is not installed.
inline std::string findProgram(const char *name) {
  const char *path = std::getenv("PATH");
  std::string all = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string cand = all.substr(start, end - start) + "/" + name;
    if (end > start && access(cand.c_str(), X_OK) == 0) return cand;
    start = end + 1;
  }
  return "";
}

// A child process with its standard input, output and error on pipes. Its
// own process group lets kill() take down whatever it started.
struct Child {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
  std::string outText, errText;
  int status = -2;  // exit status once reaped; -1 when ended by a signal
  std::string cwd;  // working directory of the child, when set

  // Runs fn() in the child (then _exit with its result), or execs argv when
  // fn is empty. extraEnv entries are "NAME=value", or "NAME" to unset.
  template <class Fn>
  bool start(Fn fn, const std::vector<std::string> &argv,
             const std::vector<std::string> &extraEnv) {
    int pi[2], po[2], pe[2];
    if (pipe(pi) || pipe(po) || pipe(pe)) return false;
    // A command sent to a child that has already ended must fail, not end
    // the test run.
    signal(SIGPIPE, SIG_IGN);
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      signal(SIGPIPE, SIG_DFL);
      setpgid(0, 0);
      dup2(pi[0], 0);
      dup2(po[1], 1);
      dup2(pe[1], 2);
      for (int fd : {pi[0], pi[1], po[0], po[1], pe[0], pe[1]}) close(fd);
      for (auto &e : extraEnv) {
        size_t eq = e.find('=');
        if (eq == std::string::npos) unsetenv(e.c_str());
        else setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
      }
      if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
      if (argv.empty()) _exit(fn());
      std::vector<char *> cargv;
      for (auto &a : argv) cargv.push_back(const_cast<char *>(a.c_str()));
      cargv.push_back(nullptr);
      execv(cargv[0], cargv.data());
      _exit(127);
    }
    close(pi[0]);
    close(po[1]);
    close(pe[1]);
    in = pi[1];
    out = po[0];
    err = pe[0];
    fcntl(out, F_SETFL, O_NONBLOCK);
    fcntl(err, F_SETFL, O_NONBLOCK);
    return true;
  }

  void send(const std::string &line) {
    if (in >= 0 && write(in, line.data(), line.size()) < 0) {
    }
  }

  // Collects output for up to ms milliseconds; stops early once the
  // standard output holds `want` (when given) or both streams are closed.
  bool readUntil(const std::string &want, int ms) {
    auto t0 = std::chrono::steady_clock::now();
    for (;;) {
      if (!want.empty() && outText.find(want) != std::string::npos) return true;
      long left = ms - msSince(t0);
      if (left <= 0 || (out < 0 && err < 0)) return want.empty();
      pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
      if (poll(fds, 2, (int)left) <= 0) continue;
      int *fdp[2] = {&out, &err};
      std::string *sink[2] = {&outText, &errText};
      for (int i = 0; i < 2; i++) {
        if (*fdp[i] < 0 || !fds[i].revents) continue;
        char buf[4096];
        ssize_t n = read(*fdp[i], buf, sizeof buf);
        if (n > 0) sink[i]->append(buf, (size_t)n);
        else if (n == 0 || errno != EAGAIN) close(*fdp[i]), *fdp[i] = -1;
      }
    }
  }

  bool alive() {
    if (pid <= 0 || status != -2) return false;
    int st;
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == 0) return true;
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return false;
  }

  // Waits up to ms for the child to end by itself; true when it did.
  bool wait(int ms) {
    auto t0 = std::chrono::steady_clock::now();
    while (alive()) {
      if (msSince(t0) > ms) return false;
      sleepMs(10);
    }
    return true;
  }

  void kill(int sig = SIGKILL) {
    if (alive()) {
      ::kill(-pid, sig);
      ::kill(pid, sig);
      wait(5000);
    }
  }

  ~Child() {
    kill();
    readUntil("", 0);
    for (int fd : {in, out, err})
      if (fd >= 0) close(fd);
  }
};

// A private Xvfb: -displayfd makes it choose a free display number and tell
// it once it accepts clients.
struct Xvfb {
  pid_t pid = -1;
  int display = -1;
  std::string error;

  std::string name() const { return ":" + std::to_string(display); }

  bool start(const std::string &program, const char *screen = "640x480x24") {
    int fds[2];
    if (pipe(fds)) return error = "pipe failed", false;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execl(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset", (char *)nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string got;
    auto t0 = std::chrono::steady_clock::now();
    while (got.find('\n') == std::string::npos && msSince(t0) < 15000) {
      pollfd p = {fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char buf[32];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, (size_t)n);
    }
    close(fds[0]);
    if (got.find('\n') == std::string::npos) {
      stop();
      return error = "Xvfb did not report a display within 15 s", false;
    }
    display = std::atoi(got.c_str());
    return true;
  }

  void stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    auto t0 = std::chrono::steady_clock::now();
    int st;
    while (waitpid(pid, &st, WNOHANG) == 0) {
      if (msSince(t0) > 5000) {
        ::kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        break;
      }
      sleepMs(10);
    }
    pid = -1;
  }

  ~Xvfb() { stop(); }
};

// A screenshot as 0xRRGGBB values, row by row.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[(size_t)y * (size_t)width + (size_t)x]; }
};

inline uint32_t readBE32(const unsigned char *p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// Scales a pixel's channel given by mask to 8 bits.
inline uint32_t channel(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!(mask >> shift & 1)) shift++;
  uint32_t max = mask >> shift, v = (pixel & mask) >> shift;
  return max == 255 ? v : v * 255 / max;
}

// Decodes an XWD dump (header in big-endian order, 32-bit ZPixmap data in
// the byte order the header names). Returns "" or what is wrong.
inline std::string parseXwd(const std::string &data, Shot *shot) {
  const unsigned char *p = (const unsigned char *)data.data();
  if (data.size() < 100) return "xwd output too short";
  uint32_t h[25];
  for (int i = 0; i < 25; i++) h[i] = readBE32(p + 4 * i);
  uint32_t headerSize = h[0], version = h[1], format = h[2], width = h[4], height = h[5],
           byteOrder = h[7], bpp = h[11], bytesPerLine = h[12], redMask = h[14],
           greenMask = h[15], blueMask = h[16], ncolors = h[19];
  if (version != 7) return "xwd file version " + std::to_string(version);
  if (format != 2 || bpp != 32) return "xwd image is not a 32-bit ZPixmap";
  size_t start = (size_t)headerSize + (size_t)ncolors * 12;
  if (width > 65535 || height > 65535 || bytesPerLine < width * 4 ||
      data.size() < start + (size_t)bytesPerLine * height)
    return "xwd image data truncated";
  shot->width = (int)width;
  shot->height = (int)height;
  shot->rgb.assign((size_t)width * height, 0);
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      const unsigned char *q = p + start + (size_t)y * bytesPerLine + x * 4;
      uint32_t v = byteOrder ? readBE32(q)
                             : (uint32_t)q[3] << 24 | (uint32_t)q[2] << 16 |
                                   (uint32_t)q[1] << 8 | q[0];
      shot->rgb[(size_t)y * width + x] = channel(v, redMask) << 16 |
                                         channel(v, greenMask) << 8 | channel(v, blueMask);
    }
  return "";
}

// Takes a screenshot of the window titled `title` with xwd; "" or the fault.
inline std::string captureWindow(const std::string &xwd, const std::string &display,
                                 const std::string &title, Shot *shot) {
  Child c;
  if (!c.start([] { return 0; }, {xwd, "-silent", "-display", display, "-name", title}, {}))
    return "cannot start xwd";
  c.readUntil("", 10000);
  if (!c.wait(2000)) return "xwd did not finish";
  if (c.status != 0) return "xwd failed: " + c.errText;
  return parseXwd(c.outText, shot);
}

// The top-level windows whose WM_NAME is title.
inline std::vector<Window> findWindows(Display *dpy, const char *title) {
  std::vector<Window> found;
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return found;
  for (unsigned i = 0; i < n; i++) {
    char *name = nullptr;
    if (XFetchName(dpy, kids[i], &name) && name) {
      if (std::strcmp(name, title) == 0) found.push_back(kids[i]);
      XFree(name);
    }
  }
  if (kids) XFree(kids);
  return found;
}

inline Window findWindow(Display *dpy, const char *title) {
  std::vector<Window> all = findWindows(dpy, title);
  return all.empty() ? 0 : all[0];
}

// What a window manager would send when the user clicks the close button.
inline void sendDeleteRequest(Display *dpy, Window win) {
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = win;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, win, False, NoEventMask, &e);
  XSync(dpy, False);
}

inline bool hasDeleteProtocol(Display *dpy, Window win) {
  Atom *protocols = nullptr;
  int n = 0;
  bool found = false;
  if (XGetWMProtocols(dpy, win, &protocols, &n)) {
    Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    for (int i = 0; i < n; i++) found |= protocols[i] == del;
    XFree(protocols);
  }
  return found;
}

}  // namespace x11test
