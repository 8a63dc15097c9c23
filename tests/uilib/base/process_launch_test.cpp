/*
 * Starts real programs and checks how a parameter string becomes arguments and how the outcome
 * gets back to the caller. A waited LaunchProcess returns the program's exit code; an unwaited one
 * returns 0 once the program has started, and the caller waits on the ProcessHandle instead. A
 * failed start and a wait that ran out have results of their own. A shell takes part only where a
 * test names /bin/sh as the program.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "uilib/base/process_launch.h"
#include "uilib/base/text_convert.h"

namespace {

// Blanks separate words and a run of them counts once. Quotes group text, may open in the middle
// of a word and are dropped, so ab"c d"e is the one word abc de, and an empty pair gives an empty
// word. A backslash is special only before a quote: a\"b gives a"b, while a\b stays as it is.
TEST(ProcessLaunchTest, SplitsParametersLikeACommandLine) {
  struct Case {
    std::wstring parameters;
    std::vector<std::wstring> arguments;
  };
  const Case cases[] = {
      {L"", {}},
      {L"   ", {}},
      {L"check=true", {L"check=true"}},
      {L"server=a  dev=b\tauto=true", {L"server=a", L"dev=b", L"auto=true"}},
      {L"a \"/tmp/日志 - 1.7z\" \"/tmp/[LOG]x\"", {L"a", L"/tmp/日志 - 1.7z", L"/tmp/[LOG]x"}},
      {L"\"\" x", {L"", L"x"}},
      {L"ab\"c d\"e", {L"abc de"}},
      {L"a\\\\\"b c\"", {L"a\\b c"}},
      {L"a\\\"b", {L"a\"b"}},
      {L"a\\b", {L"a\\b"}},
      {L"$(rm -rf x) `id` ;|&", {L"$(rm", L"-rf", L"x)", L"`id`", L";|&"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.parameters), c.arguments) << WideToUtf8(c.parameters);
  }
}

// A program ended by a signal answers 128 plus the signal number, the convention of shells, so
// SIGTERM (15) gives 143.
TEST(ProcessLaunchTest, WaitedProgramsAnswerTheirExitCode) {
  struct Case {
    std::wstring parameters;
    int result;
  };
  const Case cases[] = {
      {L"-c \"exit 0\"", 0},
      {L"-c \"exit 3\"", 3},
      {L"-c \"exit 255\"", 255},
      {L"-c \"kill -TERM $$\"", 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LaunchProcess(L"/bin/sh", c.parameters, false, false, true), c.result)
        << WideToUtf8(c.parameters);
  }
}

TEST(ProcessLaunchTest, ArgumentsReachTheProgramUnchangedWithoutAShell) {
  // A writable array, because mkdtemp puts the name it made in place of the X characters.
  char pattern[] = "/tmp/base1-args-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string out = dir + "/out";
  // printf gets each argument as one word; $(...) and ; stay text because no shell splits them.
  const std::wstring parameters =
      L"-c \"printf '%s|' \\\"$@\\\" > " + Utf8ToWide(out) + L"\" sh \"two words\" '$(id)' ;x";
  // The shell takes the word after its script, sh, as $0, which leaves three words in "$@". printf
  // repeats its format for each of them, so each ends in a bar. Single quotes mean nothing to the
  // splitter and therefore show up in the output.
  EXPECT_EQ(LaunchProcess(L"/bin/sh", parameters, false, false, true), 0);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "two words|'$(id)'|;x|");
  ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(ProcessLaunchTest, MissingProgramFails) {
  EXPECT_EQ(LaunchProcess(L"/no/such/program", L"x", false, false, true), kLaunchFailed);
  // Dropping the .exe suffix finds no program either, so the start still fails.
  EXPECT_EQ(LaunchProcess(L"/no/such/program.exe", L"", false, false, false), kLaunchFailed);
  EXPECT_EQ(LaunchProcessAsync(L"/no/such/TabTip.exe", L"", 4), kLaunchFailed);
}

TEST(ProcessLaunchTest, ExeSuffixIsDroppedWhenOnlyThePlainNameExists) {
  EXPECT_EQ(LaunchProcess(L"/bin/true.exe", L"", false, false, true), 0);
  // The exit code 1 shows that the plain-named program really ran.
  EXPECT_EQ(LaunchProcess(L"/bin/false.exe", L"", false, false, true), 1);
}

TEST(ProcessLaunchTest, UnwaitedStartHandsTheProcessToTheCaller) {
  ProcessHandle process;
  // The 0 says only that the program started; its exit code 7 comes from the handle.
  EXPECT_EQ(LaunchProcess(L"/bin/sh", L"-c \"exit 7\"", false, false, false, &process), 0);
  ASSERT_TRUE(process.IsValid());
  int exitCode = -1;
  EXPECT_EQ(process.WaitForExit(5000, &exitCode), ProcessHandle::WaitResult::kExited);
  EXPECT_EQ(exitCode, 7);
  // An exit code can be collected once; a further wait on the same handle fails.
  EXPECT_EQ(process.WaitForExit(0, &exitCode), ProcessHandle::WaitResult::kFailed);
  EXPECT_EQ(LaunchProcessAsync(L"/bin/true", L"", 4), 0);
}

TEST(ProcessLaunchTest, WaitTimeOutIsReportedDistinctlyAndLeavesTheProgramRunning) {
  ProcessHandle process;
  // The program sleeps for 30 seconds, longer than the launch is willing to wait. The caller gets
  // the handle in this case too and can go on waiting or end the program.
  EXPECT_EQ(LaunchProcess(L"/bin/sleep", L"30", false, false, true, &process), kLaunchTimedOut);
  ASSERT_TRUE(process.IsValid());
  // Signal 0 delivers nothing and only checks that the process exists.
  EXPECT_EQ(kill(process.GetPid(), 0), 0);  // still running
  kill(process.GetPid(), SIGKILL);
  int exitCode = 0;
  EXPECT_EQ(process.WaitForExit(5000, &exitCode), ProcessHandle::WaitResult::kExited);
  EXPECT_EQ(exitCode, 128 + SIGKILL);
}

TEST(ProcessLaunchTest, ShortWaitOnAHandleTimesOut) {
  int error = -1;
  ProcessHandle process = SpawnProcess("/bin/sleep", {"5"}, false, &error);
  ASSERT_TRUE(process.IsValid());
  EXPECT_EQ(error, 0);
  int exitCode = 0;
  // The 50 ms run out long before the 5 second sleep does.
  EXPECT_EQ(process.WaitForExit(50, &exitCode), ProcessHandle::WaitResult::kTimedOut);
  kill(process.GetPid(), SIGKILL);
}

}  // namespace
