#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

// Runs call on a thread of its own and answers whether it came back within 10 s. A call that
// is stuck opening or reading the FIFO at fifo is set free (a writer comes and goes, so the
// reader sees the end) before the answer, so a fault fails the test instead of hanging it.
inline bool ReturnsPromptly(const std::function<void()>& call, const std::string& fifo) {
  std::packaged_task<void()> task(call);
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  const bool prompt = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) close(writer);
  }
  runner.join();
  return prompt;
}

// Makes a FIFO at path; true on success.
inline bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

// Makes a sparse regular file of size bytes at path; true on success.
inline bool MakeSparseFile(const std::string& path, off_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool sized = ftruncate(fd, size) == 0;
  return close(fd) == 0 && sized;
}
