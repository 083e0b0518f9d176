// Runs the real orka binary in a scratch folder and captures what it says.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct RunResult {
  std::string out, err;
  int status = -1;        // exit status, or -1 when killed or not started
  bool timedOut = false;
};

// Files are written into a fresh temporary folder, which becomes the working
// directory of the run. ORKA_BIN in the environment overrides the binary,
// and ORKA_WRAPPER (for example "wine") is put in front of it.
RunResult Orka_run(const std::vector<std::string> &args,
                   const std::vector<std::pair<std::string, std::string>> &files,
                   double timeoutSeconds = 60, std::string *dirOut = nullptr);
std::string Orka_binary();
