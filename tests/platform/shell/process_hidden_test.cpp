#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/shell/process.h"

namespace {

// Runs the shell command as a child with this process's standard output and error sent to a
// file, and returns what reached the file.
std::string ChildOutput(const char* command, bool hidden) {
  char name[] = "/tmp/spawn-output-XXXXXX";
  const int file = mkstemp(name);
  if (file < 0) return "no file";
  fflush(stdout);
  fflush(stderr);
  const int saved_out = dup(1);
  const int saved_err = dup(2);
  dup2(file, 1);
  dup2(file, 2);
  ProcessHandle child = SpawnProcess("/bin/sh", {"-c", command}, false, nullptr, hidden);
  int code = -1;
  const bool ended =
      child.IsValid() && child.WaitForExit(60000, &code) == ProcessHandle::WaitResult::kExited;
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  std::string text;
  char buffer[256];
  lseek(file, 0, SEEK_SET);
  for (ssize_t n; (n = read(file, buffer, sizeof(buffer))) > 0;) text.append(buffer, n);
  close(file);
  unlink(name);
  return ended ? text : "did not end";
}

TEST(SpawnProcessHidden, AHiddenChildShowsNothingAndReadsNothing) {
  // "cat" ends at once on an empty standard input; an inherited terminal would keep it waiting.
  EXPECT_EQ(ChildOutput("echo out; echo err >&2; cat", true), "");
  EXPECT_EQ(ChildOutput("echo out; echo err >&2", false), "out\nerr\n");
}

// A descriptor this process left open across exec (the log, a socket) never reaches a child.
TEST(SpawnProcessHidden, AChildInheritsOnlyTheStandardStreams) {
  const int leaky = open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
  ASSERT_GE(leaky, 3);
  const std::string probe = "test -e /proc/self/fd/" + std::to_string(leaky) + " && echo open";
  EXPECT_EQ(ChildOutput(probe.c_str(), false), "");
  close(leaky);
}

}  // namespace
