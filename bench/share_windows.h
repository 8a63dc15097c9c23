#pragma once

// Figures of the benchmarks that measure a running share in windows of time, one side against
// another: the process's CPU, and a figure's median and range over the windows of one side.

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/interleave.h"

namespace bench {

// This process's CPU time so far, user and system.
inline double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The median and range of value(window) over the windows.
template <class Window, class F>
Range RangeOf(const std::vector<Window>& windows, F value) {
  std::vector<double> values;
  for (const Window& window : windows) values.push_back(value(window));
  return RangeOf(std::move(values));
}

// "[low-high]"
inline std::string RangeText(const Range& range) {
  char text[64];
  std::snprintf(text, sizeof(text), "[%.2f-%.2f]", range.low, range.high);
  return text;
}

}  // namespace bench
