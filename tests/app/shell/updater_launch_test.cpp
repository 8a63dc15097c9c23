/*
 * Runs the updater launch code against a shell script that records its arguments in files, so a
 * test can read afterwards which runs happened and what they were given. CheckForUpdate reports
 * the check run in its return value, after waiting at most the given milliseconds, and the
 * automatic run through its pointer. The tests wait for the automatic run's file themselves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/shell/file_version.h"
#include "app/shell/updater_launch.h"
#include "tests/app/shell/shell_test_folders.h"

namespace {

namespace fs = std::filesystem;
using shell_testing::ReadText;
using shell_testing::TempFolder;
using shell_testing::WriteText;

// A stand-in updater: writes each argument on a line of "<4th argument>.args" beside itself,
// after sleeping as long as its folder's "sleep-<4th argument>" file says.
void WriteFakeUpdater(const fs::path& folder) {
  // The 4th argument is check=true or auto=true, so the two runs write separate files. The rename
  // at the end makes the .args file appear complete, so WaitForFile cannot find it half written.
  WriteText(folder / "OrvaneUpDate",
            "#!/bin/sh\n"
            "here=$(dirname \"$0\")\n"
            "[ -f \"$here/sleep-$4\" ] && sleep \"$(cat \"$here/sleep-$4\")\"\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$here/$4.tmp\"\n"
            "mv \"$here/$4.tmp\" \"$here/$4.args\"\n");
  fs::permissions(folder / "OrvaneUpDate", fs::perms::owner_all);
}

bool WaitForFile(const fs::path& file, std::chrono::seconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string Lines(const std::vector<std::string>& arguments) {
  std::string text;
  // Matches the script's output of one line per argument, so an argument split or joined on the
  // way changes the text.
  for (const std::string& argument : arguments) text += argument + "\n";
  return text;
}

TEST(UpdaterLaunch, TheTwoRunsDifferOnlyInCheckAndAuto) {
  const std::vector<std::string> check = UpdaterArguments(true);
  const std::vector<std::string> automatic = UpdaterArguments(false);
  ASSERT_EQ(check.size(), 6u);
  ASSERT_EQ(automatic.size(), 6u);
  // rfind with position 0 tests for a prefix: it gives 0 only if the text begins with it.
  EXPECT_EQ(check[0].rfind("server=", 0), 0u);
  EXPECT_EQ(check[1], "dev=OrvaneTessaro.Windows");
  EXPECT_EQ(check[2], "version=1.0.6.58");
  EXPECT_EQ(GetFileVersionText(), L"1.0.6.58") << "the about window shows what the updater gets";
  EXPECT_EQ(check[3], "check=true");
  EXPECT_EQ(automatic[3], "auto=true");
  EXPECT_EQ(check[4], "LANG=#533");
  EXPECT_EQ(check[5], "title=Orvane无线投屏");
  for (size_t i = 0; i < check.size(); ++i) {
    if (i != 3) {
      EXPECT_EQ(check[i], automatic[i]) << i;
    }
  }
  EXPECT_EQ(UpdaterPath().substr(UpdaterPath().rfind('/')), "/OrvaneUpDate");
}

TEST(UpdaterLaunch, BothRunsGetTheirArgumentsAsSeparateEntries) {
  TempFolder folder;
  WriteFakeUpdater(folder.path());
  // Starts as the opposite of the expected result, so kStarted must come from the call.
  UpdaterLaunch automatic = UpdaterLaunch::kNotStarted;
  EXPECT_EQ(CheckForUpdate(folder.path().string(), 60000, &automatic), UpdaterLaunch::kEnded);
  EXPECT_EQ(automatic, UpdaterLaunch::kStarted);
  // kEnded means the script has finished, so its file is read without waiting.
  EXPECT_EQ(ReadText(folder.path() / "check=true.args"), Lines(UpdaterArguments(true)));
  ASSERT_TRUE(WaitForFile(folder.path() / "auto=true.args", std::chrono::seconds(30)));
  EXPECT_EQ(ReadText(folder.path() / "auto=true.args"), Lines(UpdaterArguments(false)));
}

TEST(UpdaterLaunch, ACheckRunPastTheWaitLeavesItRunningAndStartsTheAutomaticRun) {
  TempFolder folder;
  WriteFakeUpdater(folder.path());
  // The script sleeps 2 seconds against a wait of 100 ms, so the check run is still going when the
  // call returns.
  WriteText(folder.path() / "sleep-check=true", "2");
  UpdaterLaunch automatic = UpdaterLaunch::kNotStarted;
  EXPECT_EQ(CheckForUpdate(folder.path().string(), 100, &automatic), UpdaterLaunch::kStillRunning);
  EXPECT_EQ(automatic, UpdaterLaunch::kStarted);
  EXPECT_TRUE(WaitForFile(folder.path() / "auto=true.args", std::chrono::seconds(30)));
  // The file is written only after the sleep, so its presence shows the run was not ended with the
  // wait.
  EXPECT_TRUE(WaitForFile(folder.path() / "check=true.args", std::chrono::seconds(30)))
      << "the check run went on after the wait";
}

TEST(UpdaterLaunch, MissingOrUnsafeUpdaterIsNotRunAndStartUpGoesOn) {
  TempFolder folder;
  UpdaterLaunch automatic = UpdaterLaunch::kStarted;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(CheckForUpdate(folder.path().string(), 60000, &automatic), UpdaterLaunch::kNotStarted);
  EXPECT_EQ(automatic, UpdaterLaunch::kNotStarted);
  // The allowed wait is 60 seconds, so returning within 30 shows it was skipped.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30))
      << "no wait for an updater that is not there";

  WriteFakeUpdater(folder.path());
  fs::permissions(folder.path(), fs::perms::all);  // anyone could swap the updater
  EXPECT_EQ(CheckForUpdate(folder.path().string(), 60000, &automatic), UpdaterLaunch::kRefused);
  EXPECT_EQ(automatic, UpdaterLaunch::kRefused);
  // The script itself is runnable, so a run would have left this file.
  EXPECT_FALSE(fs::exists(folder.path() / "check=true.args"));
}

}  // namespace
