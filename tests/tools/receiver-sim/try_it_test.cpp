// tools/receiver-sim/try-it as a user runs it, inside a namespace of the test's own so that its
// veth end and address never reach the host's network.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/netns.h"

namespace {

using testsupport::NetnsPair;
using Side = testsupport::NetnsPair::Side;
using namespace std::chrono_literals;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitForText(const std::string& path, const std::string& text,
                 std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReadFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// The processes inside a named namespace, one pid a line.
std::string NamespacePids(const std::string& name) {
  std::string pids;
  testsupport::RunCommand({"ip", "netns", "pids", name}, &pids);
  return pids;
}

bool NamespaceExists(const std::string& name) {
  std::string list;
  testsupport::RunCommand({"ip", "netns", "list"}, &list);
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    if (line.substr(0, line.find(' ')) == name) return true;
  }
  return false;
}

// Whatever the script left behind after a failure: its receiver and its namespace.
void RemoveLeftovers(const std::string& ns) {
  std::istringstream pids(NamespacePids(ns));
  for (pid_t pid = 0; pids >> pid;) kill(pid, SIGKILL);
  testsupport::RunCommand({"ip", "netns", "del", ns});
}

// A SIGINT sent to the script's own process id, not Ctrl+C to the terminal's whole group, ends
// the receiver and removes the namespace.
TEST(TryItTest, ASignalToTheScriptAloneEndsTheReceiverAndRemovesItsNamespace) {
  SKIP_WITHOUT_NETNS();
  std::string error;
  auto pair = NetnsPair::Create(&error);
  ASSERT_TRUE(pair) << error;
  char dir[] = "/tmp/try-it-test-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string output = std::string(dir) + "/output";
  setenv("BUILD_DIR", TEST_BINARY_ROOT, 1);
  auto script =
      pair->Spawn(Side::kB, {"/bin/sh", "-c", "exec \"$0\" 2>&1", TRY_IT_PATH}, &error, output);
  ASSERT_TRUE(script) << error;
  const std::string ns = "try-rx-" + std::to_string(script->pid());

  ASSERT_TRUE(WaitForText(output, "is up at", 120s)) << ReadFile(output);
  std::istringstream pids(NamespacePids(ns));
  pid_t receiver = 0;
  for (int waited = 0; !(pids >> receiver) && waited < 50; ++waited) {
    std::this_thread::sleep_for(100ms);
    pids = std::istringstream(NamespacePids(ns));
  }
  ASSERT_GT(receiver, 0) << "no receiver runs in " << ns;

  kill(script->pid(), SIGINT);
  int status = 0;
  const bool ended = script->Wait(10000, &status);
  EXPECT_TRUE(ended) << "the script went on after a SIGINT of its own";
  if (ended) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    EXPECT_FALSE(NamespaceExists(ns));
    EXPECT_NE(kill(receiver, 0), 0) << "the receiver outlived the script";
  }
  script->Terminate();
  RemoveLeftovers(ns);
  unlink(output.c_str());
  rmdir(dir);
}

}  // namespace
