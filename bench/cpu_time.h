#pragma once

// CPU time of this process and of the X server, for benchmarks that count the drawing work the
// server does for either side (it composites and uploads what both sides push).

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

inline double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The X server's pid from the display's lock file; 0 when unknown.
inline int ServerPid() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] != ':') return 0;
  std::ifstream lock(std::string("/tmp/.X") + std::to_string(std::atoi(display + 1)) + "-lock");
  int pid = 0;
  lock >> pid;
  return pid;
}

inline double ServerCpuSeconds(int pid) {
  if (pid == 0) return 0;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  if (line.rfind(')') == std::string::npos) return 0;
  // Fields after the command name in parentheses: utime and stime are the 12th and 13th.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 1; i <= 13 && rest >> field; ++i) {
    if (i == 12) utime = std::stoull(field);
    if (i == 13) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// This process and the X server together.
inline double CpuSeconds(int server) { return ProcessCpuSeconds() + ServerCpuSeconds(server); }

}  // namespace bench
