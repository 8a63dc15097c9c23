#pragma once

// The stage of the benchmarks that share: two network namespaces and an Xvfb of their own in
// side A, where the engine runs, the simulated receiver going in side B.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/base/language_table.h"
#include "tests/app/engine/share/share_harness.h"
#include "tests/support/netns.h"

namespace bench {

struct ShareStage {
  std::unique_ptr<testsupport::NetnsPair> pair;
  std::unique_ptr<sharetest::XvfbScreen> screen;
};

// Makes the namespaces and the screen, with these Xvfb options besides its own, and points
// DISPLAY at it. 0 when all is up; else the exit status, having printed why after the program's
// name: 2 where shares cannot run here, 1 when a piece failed.
inline int SetUpShareStage(const char* program, ShareStage* stage,
                           const std::vector<std::string>& screen_options = {}) {
  std::string reason = sharetest::ShareUnavailableReason();
  if (!reason.empty()) return std::fprintf(stderr, "%s: %s\n", program, reason.c_str()), 2;
  g_LanguageTable.Load("#532", "assistant");
  std::string error;
  stage->pair = testsupport::NetnsPair::Create(&error);
  if (stage->pair) {
    stage->screen = sharetest::XvfbScreen::Start(*stage->pair, testsupport::NetnsPair::Side::kA,
                                                 &error, screen_options);
  }
  if (!stage->screen) return std::fprintf(stderr, "%s: %s\n", program, error.c_str()), 1;
  setenv("DISPLAY", stage->screen->display().c_str(), 1);
  return 0;
}

inline double Seconds(sharetest::Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Processes spinning in busy loops while it lives: a machine loaded the same way for both sides
// of a comparison.
class BusyLoad {
 public:
  explicit BusyLoad(int processes) {
    for (int i = 0; i < processes; ++i) {
      const pid_t child = fork();
      if (child == 0) {
        volatile unsigned long spins = 0;
        while (true) spins = spins + 1;
      }
      if (child > 0) children_.push_back(child);
    }
  }
  ~BusyLoad() {
    for (pid_t child : children_) kill(child, SIGKILL);
    for (pid_t child : children_) waitpid(child, nullptr, 0);
  }
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

 private:
  std::vector<pid_t> children_;
};

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
inline std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace bench
