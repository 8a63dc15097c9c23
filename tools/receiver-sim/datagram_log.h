#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

// The simulator's machine-readable record: one JSON object per line, flushed at once so a test
// can read it while the simulator runs. Times are milliseconds of the monotonic clock since the
// log was opened. Simulator thread only.
class DatagramLog {
 public:
  // path "-" is standard output. False with *error when the file cannot be created.
  bool Open(const std::string& path, std::string* error);
  // The first line: the simulator is listening.
  void RecordStart(const std::string& guid, uint16_t port);
  // dir is "in", "out" or "drop" (a datagram the simulator lost on purpose).
  void Record(const char* dir, const sockaddr_in& peer, const std::string& data);
  // dir "session": the session with this SID has been "accepted" or has "ended".
  void RecordSession(const char* event, const std::string& sid);

 private:
  struct FileCloser {
    void operator()(FILE* file) const;
  };
  void WriteLine(const std::string& line);

  std::unique_ptr<FILE, FileCloser> file_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
