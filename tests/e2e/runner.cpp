// Process runner for the end-to-end tests.
#include "runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Runs one child process per call and turns what it did into a RunResult. The caller's files are
// laid out in a scratch folder, the child is forked into it with both output streams on pipes, and
// a poll loop drains them until they close, the child has exited and gone quiet, or the deadline
// passes. The child is then reaped, once, and its wait status is decoded.
std::string Orka_binary() {
  const char *env = std::getenv("ORKA_BIN");
  return env && *env ? env : ORKA_BIN;
}

RunResult Orka_run(const std::vector<std::string> &args,
                   const std::vector<std::pair<std::string, std::string>> &files,
                   double timeoutSeconds, std::string *dirOut) {
  RunResult r;
  char tmpl[] = "/tmp/orka-e2e-XXXXXX";
  if (!mkdtemp(tmpl)) return r;
  fs::path dir = tmpl;
  for (auto &[name, content] : files) {
    fs::path p = dir / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  std::vector<std::string> argv;
  if (const char *w = std::getenv("ORKA_WRAPPER"); w && *w) argv.push_back(w);
  argv.push_back(Orka_binary());
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char *> cargv;
  // These pointers reach into the strings of argv, so argv must not change before execvp.
  for (auto &a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  int outPipe[2], errPipe[2];
  if (pipe(outPipe) || pipe(errPipe)) return r;
  pid_t pid = fork();
  if (pid == 0) {
    // Its own process group lets the kill(-pid) at the deadline reach helpers the child started as
    // well.
    setpgid(0, 0);
    if (chdir(dir.c_str()) != 0) _exit(127);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    execvp(cargv[0], cargv.data());
    _exit(127);
  }
  // While the parent held a write end, read would never report the end of the stream.
  close(outPipe[1]);
  close(errPipe[1]);
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds((long)(timeoutSeconds * 1000));
  // Both pipes are polled together: draining one first could leave the child blocked on the other
  // once it is full.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string *sinks[2] = {&r.out, &r.err};
  int open = 2;
  int st = 0;
  bool exited = false;
  while (open > 0) {
    long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  deadline - std::chrono::steady_clock::now()).count();
    if (ms <= 0) {
      r.timedOut = true;
      kill(-pid, SIGKILL);
      break;
    }
    // Once the program has ended, all it wrote is in the pipes. A helper
    // process it left behind may still hold their write ends (Wine starts
    // some), so after the exit the reading stops as soon as nothing more is
    // there instead of waiting for the end of the stream.
    int ready = poll(fds, 2, exited ? 0 : (int)std::min(ms, 100L));
    if (ready < 0) break;
    if (ready == 0) {
      if (exited) break;
      // Reaping here sets exited, which turns the next poll timeout to 0 and skips the final
      // waitpid.
      if (waitpid(pid, &st, WNOHANG) == pid) exited = true;
      continue;
    }
    for (int i = 0; i < 2; i++) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, (size_t)n);
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so a finished stream stays in its slot.
        fds[i].fd = -1;
        open--;
      }
    }
  }
  for (auto &f : fds)
    if (f.fd >= 0) close(f.fd);
  if (!exited) waitpid(pid, &st, 0);
  // Death by a signal, including the SIGKILL above, gives -1.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  // A caller that passes dirOut takes over removing the folder.
  if (dirOut) *dirOut = dir.string();
  else fs::remove_all(dir);
  return r;
}
