#pragma once

// Figures of the benchmarks that measure a running share in windows of time, one side against
// another: the process's CPU, the machine's load, and a figure's median and range over the
// windows of one side.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// This process's CPU time so far, user and system.
inline double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// "/proc/loadavg"'s three averages: the load a figure was taken under.
inline std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

struct Spread {
  double median, low, high;
};

// The median, lowest and highest of value(window) over the windows.
template <class Window, class F>
Spread SpreadOf(const std::vector<Window>& windows, F value) {
  std::vector<double> values;
  for (const Window& window : windows) values.push_back(value(window));
  std::sort(values.begin(), values.end());
  if (values.empty()) return {0, 0, 0};
  return {values[values.size() / 2], values.front(), values.back()};
}

// "[low-high]"
inline std::string Range(const Spread& s) {
  char text[64];
  std::snprintf(text, sizeof(text), "[%.2f-%.2f]", s.low, s.high);
  return text;
}

}  // namespace bench
