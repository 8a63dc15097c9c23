#pragma once

#include <fstream>
#include <string>

// This process's resident memory in megabytes (VmRSS), 0 when it cannot be read.
inline double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}
