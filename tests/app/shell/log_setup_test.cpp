/*
 * Checks where a run's log goes and what ends up in it. The folder tests build numbered folders
 * and links in a temporary place, let PrepareRunLogFolder choose among them, and then inspect the
 * disk. The later tests send lines through the program's, engine's, socket, GStreamer and GLib
 * routes, flush the asynchronous writer and read the files back. Log sinks and routes belong to
 * the whole process, so a second request for a sink returns the first one's folder, and a sink
 * added by a test has to be removed before it is destroyed. The crash test needs a process of its
 * own and starts this same binary again.
 */
#include <glib.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <regex>
#include <thread>
#include <vector>

#include "app/base/folders.h"
#include "app/engine/engine_log.h"
#include "app/shell/glib_log_route.h"
#include "app/shell/log_folders.h"
#include "app/shell/log_setup.h"
#include "uilib/base/text_convert.h"
#include "webrtc/base/async_log_sink.h"
#include "webrtc/base/file_rotating_stream.h"
#include "webrtc/base/log_repeats.h"
#include "webrtc/gst_log_route.h"
#include "multicast/talk_log.h"
#include "tests/app/shell/shell_test_folders.h"

namespace {

namespace fs = std::filesystem;
using shell_testing::ReadText;
using shell_testing::TempFolder;
using shell_testing::WriteText;

// The next number is one above the highest folder present, so {2} gives 3 and {0, 3} gives 4
// although lower numbers are free. Once 4 exists the plan is 0 with a full removal, even when
// others are missing, as in {1, 4}.
TEST(RunLogFolder, PlanTakesTheNextNumberAndWrapsAfterFour) {
  struct Case {
    std::initializer_list<int> existing;
    int number;
    bool remove_all;
  };
  const Case cases[] = {
      {{}, 0, false},     {{0}, 1, false},          {{0, 1, 2}, 3, false},      {{2}, 3, false},
      {{0, 3}, 4, false}, {{0, 1, 2, 3}, 4, false}, {{0, 1, 2, 3, 4}, 0, true}, {{4}, 0, true},
      {{1, 4}, 0, true},
  };
  for (const Case& c : cases) {
    bool exists[kRunLogFolderCount] = {};
    for (int i : c.existing) exists[i] = true;
    const RunLogFolderPlan plan = PlanRunLogFolder(exists);
    EXPECT_EQ(plan.number, c.number) << "with " << c.existing.size() << " folders";
    EXPECT_EQ(plan.remove_all, c.remove_all) << "with " << c.existing.size() << " folders";
  }
}

TEST(RunLogFolder, SixthStartRemovesAllFiveWithoutFollowingLinks) {
  TempFolder temp;
  const fs::path root = temp.path() / "log";
  const fs::path outside = temp.path() / "elsewhere";
  WriteText(outside / "keep.txt", "not a log");
  for (int i = 0; i < 4; ++i) WriteText(root / std::to_string(i) / "webrtc_log_0", "old run");
  // The link takes the place of folder 4, so it has to count as an existing run for the plan to
  // wrap round to 0.
  fs::create_directory_symlink(outside, root / "4");

  const auto run_folder = PrepareRunLogFolder(root);
  ASSERT_TRUE(run_folder);
  EXPECT_EQ(*run_folder, root / "0");
  // Folder 0 held a log before the call; being empty now shows that it was cleared and not merely
  // reused.
  EXPECT_TRUE(fs::is_empty(*run_folder));
  // symlink_status looks at the entry itself, so a link left at 4 would be noticed even if its
  // target had gone.
  for (int i = 1; i < kRunLogFolderCount; ++i)
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / std::to_string(i)))) << i;
  EXPECT_EQ(ReadText(outside / "keep.txt"), "not a log");
}

TEST(RunLogFolder, FoldersAreCreatedPrivateAndAGapIsNotFilled) {
  TempFolder temp;
  const fs::path root = temp.path() / "a" / "log";
  // This also creates the root before the call, so the mode check below covers a root that was
  // already there as well as the new run folder.
  WriteText(root / "2" / "webrtc_log_0", "earlier");
  const auto run_folder = PrepareRunLogFolder(root);
  ASSERT_TRUE(run_folder);
  EXPECT_EQ(*run_folder, root / "3");
  for (const fs::path& folder : {root, *run_folder}) {
    // The word struct is required because stat is also the name of the function called on the next
    // line.
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
  EXPECT_EQ(ReadText(root / "2" / "webrtc_log_0"), "earlier");
}

TEST(RunLogFolder, ARootThatIsAFileGivesNoFolder) {
  TempFolder temp;
  WriteText(temp.path() / "log", "a file in the way");
  EXPECT_FALSE(PrepareRunLogFolder(temp.path() / "log"));
}

// A linked log root is refused: its target keeps its mode and its numbered folders, which the
// start-up clean-up would otherwise delete.
TEST(RunLogFolder, ALinkedRootIsNeverFollowed) {
  TempFolder temp;
  const fs::path root = temp.path() / "log";
  const fs::path outside = temp.path() / "elsewhere";
  // With the full set of folders behind the link, a clean-up that followed it would have something
  // to delete.
  for (int i = 0; i < kRunLogFolderCount; ++i)
    WriteText(outside / std::to_string(i) / "keep.txt", "not a log");
  // The bits add up to 0744 (0700 + 0040 + 0004), which differs from the 0700 given to log
  // folders, so a mode change made through the link would show.
  fs::permissions(outside, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::replace);
  fs::create_directory_symlink(outside, root);

  EXPECT_FALSE(PrepareRunLogFolder(root));
  for (int i = 0; i < kRunLogFolderCount; ++i)
    EXPECT_EQ(ReadText(outside / std::to_string(i) / "keep.txt"), "not a log") << i;
  struct stat info {};
  ASSERT_EQ(stat(outside.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0744u);
}

// Follows links, and keeps the set-id and sticky bits in the result. A path that cannot be read
// gives 0, which matches neither 0700 nor 0744.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Links at every level under the log root as the program spells it ("…/log/", trailing slash
// and all): the root, an old run folder, one in the middle, a file in an old run. Whatever a
// link points at keeps its mode and its files.
TEST(RunLogFolder, LinksUnderTheProgramsOwnRootAreNeverFollowed) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& root, const fs::path& outside)> arrange;
    // The name of the folder the run should get, or nothing when the root must be refused.
    std::optional<std::string> run_folder;
  };
  const auto runs = [](const fs::path& root, std::initializer_list<int> numbers) {
    for (int i : numbers) WriteText(root / std::to_string(i) / "webrtc_log_0", "old run");
  };
  const Case cases[] = {
      {"the root",
       [](const fs::path& root, const fs::path& outside) {
         // Creating a link makes no parent folders, so the root's parent has to be there first.
         fs::create_directories(root.parent_path());
         fs::create_directory_symlink(outside, root);
       },
       std::nullopt},
      {"the oldest run folder",
       [&](const fs::path& root, const fs::path& outside) {
         runs(root, {0, 1, 2, 3});
         fs::create_directory_symlink(outside, root / "4");
       },
       "0"},
      {"a run folder in the middle",
       [&](const fs::path& root, const fs::path& outside) {
         // The link at 1 counts as a taken number: the run gets 2, and does not write through 1
         // into the outside folder.
         runs(root, {0});
         fs::create_directory_symlink(outside, root / "1");
       },
       "2"},
      {"a file in an old run",
       [&](const fs::path& root, const fs::path& outside) {
         // Together with folder 2 below, the five numbers are taken and the old runs are cleared.
         // Removing the file link must leave the keep.txt it points at.
         runs(root, {0, 1, 3, 4});
         fs::create_directories(root / "2");
         fs::create_symlink(outside / "0" / "keep.txt", root / "2" / "webrtc_log_0");
       },
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    // Set before GetLogFolder is asked, so that the program's own path lies inside this case's
    // temporary folder.
    shell_testing::ScopedEnv data("XDG_DATA_HOME", (temp.path() / "data").string());
    const std::string spelled = WideToUtf8(GetLogFolder());
    ASSERT_EQ(spelled.back(), '/');
    // For a path ending in a slash, parent_path only drops the slash: "x/log/" becomes "x/log".
    // The links are made at this form, while the call below gets the slashed one, which the system
    // would resolve through a link to its target.
    const fs::path root = fs::path(spelled).parent_path();
    const fs::path outside = temp.path() / "elsewhere";
    for (int i = 0; i < kRunLogFolderCount; ++i)
      WriteText(outside / std::to_string(i) / "keep.txt", "not a log");
    fs::permissions(outside, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    c.arrange(root, outside);

    const auto run_folder = PrepareRunLogFolder(spelled);
    if (c.run_folder) {
      ASSERT_TRUE(run_folder);
      EXPECT_EQ(*run_folder, root / *c.run_folder);
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(*run_folder)));
      EXPECT_EQ(ModeOf(*run_folder), 0700u);
    } else {
      EXPECT_FALSE(run_folder);
    }
    EXPECT_EQ(ModeOf(outside), 0744u);
    for (int i = 0; i < kRunLogFolderCount; ++i) {
      EXPECT_EQ(ReadText(outside / std::to_string(i) / "keep.txt"), "not a log") << i;
      // Compared with folder 0 and not with a fixed number, because the mode they were created
      // with depends on the umask.
      EXPECT_EQ(ModeOf(outside / std::to_string(i)), ModeOf(outside / "0")) << i;
    }
  }
}

TEST(LogSeverity, KeysMapOntoTheScale) {
  EXPECT_EQ(SeverityForKey(1), rtc::LS_VERBOSE);
  EXPECT_EQ(SeverityForKey(2), rtc::LS_VERBOSE);
  EXPECT_EQ(SeverityForKey(3), rtc::LS_INFO);
  EXPECT_EQ(SeverityForKey(4), rtc::LS_WARNING);
  EXPECT_EQ(SeverityForKey(5), rtc::LS_ERROR);
  EXPECT_EQ(SeverityForKey(6), rtc::LS_NONE);
  EXPECT_FALSE(SeverityForKey(0));
  EXPECT_FALSE(SeverityForKey(7));
}

// The whole set-up once in this process: the run folder under the data folder, then the
// program's, the engine's, the sockets' and GStreamer's lines in the same file.
TEST(InitLogging, EveryLogOfTheProgramEndsInThisRunsFile) {
  TempFolder temp;
  shell_testing::ScopedEnv data("XDG_DATA_HOME", temp.path().string());
  const fs::path root = temp.path() / "OrvaneTessaro" / "log";
  // Empty folders count as earlier runs too: with 0 and 1 present this run gets 2.
  fs::create_directories(root / "0");
  fs::create_directories(root / "1");

  const std::string folder = InitLogging();
  RouteGStreamerLogToRtcLog();  // as the engine does when it is made
  ASSERT_EQ(fs::path(folder), root / "2");
  EXPECT_EQ(StartLogSink(5, (temp.path() / "other").string(), 100), folder)
      << "a later request gets the same sink";

  RTC_LOG(LS_INFO) << "shell line";
  RTC_LOG(LS_VERBOSE) << "verbose line";
  EngineLogInfo("manager line");
  TalkLogInfo("socket line");
  TalkDebugOutput("socket trace");
  gst_init(nullptr, nullptr);
  GST_DEBUG_CATEGORY_STATIC(test_category);
  GST_DEBUG_CATEGORY_INIT(test_category, "shelltest", 0, "shell log test");
  GST_CAT_WARNING(test_category, "pipeline warning");
  GST_CAT_ERROR(test_category, "pipeline error");
  GST_CAT_INFO(test_category, "pipeline info");
  // Lines reach the file through a queue, so the file is read only after the flush. Without it,
  // the checks for missing lines could also pass on lines still waiting.
  FlushLog(std::chrono::seconds(10));

  const std::string log = ReadText(fs::path(folder) / "webrtc_log_0");
  const std::string stamp = R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\]\[\d+\] )";
  EXPECT_TRUE(
      std::regex_search(log, std::regex(stamp + R"(\(log_setup_test\.cpp:\d+\): shell line\n)")))
      << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(stamp + "Engine: manager line\n"))) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(stamp + "CGroupTalk: socket line\n"))) << log;
  // A GStreamer line carries the source file and line of the GST_ call itself, not those of the
  // code that passes it on.
  EXPECT_TRUE(std::regex_search(
      log, std::regex(stamp +
                      R"(\(log_setup_test\.cpp:\d+\): GStreamer shelltest: pipeline warning\n)")))
      << log;
  EXPECT_NE(log.find("GStreamer shelltest: pipeline error\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("verbose line"), std::string::npos);
  EXPECT_EQ(log.find("socket trace"), std::string::npos);
  // GStreamer's info line stays out although the program's own info line is kept.
  EXPECT_EQ(log.find("pipeline info"), std::string::npos);
}

// Every file of a run's log, oldest first.
std::string RunLog(const fs::path& folder) {
  // File 0 holds the start of the run; after it a higher number is older, so reading goes from 5
  // down to 1.
  std::string text = ReadText(folder / "webrtc_log_0");
  for (int i = 5; i >= 1; --i) text += ReadText(folder / ("webrtc_log_" + std::to_string(i)));
  return text;
}

size_t RunLogBytes(const fs::path& folder) {
  size_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder)) bytes += entry.file_size();
  return bytes;
}

// This only declares the category; the test initialises it after gst_init and before the threads
// use it.
GST_DEBUG_CATEGORY_STATIC(flood_category);

// A per-packet warning from several streaming threads: the log keeps its first line, a count
// of the rest, and a line that came in the middle, in little room.
TEST(LibraryLogFlood, RepeatsAreCountedAndALineInTheMiddleStays) {
  struct Case {
    const char* what;
    std::function<void()> warn;  // the flood
    std::function<void()> tell;  // another message, from another place
    const char* repeated_label;
  };
  gst_init(nullptr, nullptr);
  RouteGStreamerLogToRtcLog();
  RouteGLibLogToRtcLog();
  GST_DEBUG_CATEGORY_INIT(flood_category, "floodtest", 0, "log flood test");
  const Case cases[] = {
      {"GStreamer", [] { GST_CAT_WARNING(flood_category, "invalid packet, dropped"); },
       [] { GST_CAT_WARNING(flood_category, "the one line that tells what happened"); },
       "GStreamer floodtest:"},
      {"GLib", [] { g_log("FloodTest", G_LOG_LEVEL_WARNING, "invalid packet, dropped"); },
       [] { g_log("FloodTest", G_LOG_LEVEL_WARNING, "the one line that tells what happened"); },
       "FloodTest: invalid packet, dropped"},
  };
  constexpr int kThreads = 4;
  constexpr int kPerThread = 25000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    rtc::CallSessionFileRotatingLogSink file(temp.path().string(), kRunLogBytes);
    ASSERT_TRUE(file.Init());
    // Declared after the file it writes to, so it is destroyed first.
    rtc::AsyncLogSink writer(1 << 20);
    writer.Start(&file);
    rtc::LogMessage::AddLogToStream(&writer, rtc::LS_INFO);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kPerThread; ++i) {
          c.warn();
          // One thread sends the other message once, at its 12500th step, while the flood is still
          // running.
          if (t == 0 && i == kPerThread / 2) c.tell();
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    // Called after the threads have joined, so the count is final, and before the flush and
    // removal, so the count line still reaches this file.
    rtc::WriteLibraryRepeatCounts(true);
    EXPECT_TRUE(writer.Flush(std::chrono::seconds(30)));
    // The writer is local to this pass of the loop; left registered, later log lines would go to a
    // destroyed object.
    rtc::LogMessage::RemoveLogToStream(&writer);

    const std::string log = RunLog(temp.path());
    // Written out in full, 100000 repeats of the 23-character message would take 2.3 million bytes
    // before any stamps.
    EXPECT_LT(RunLogBytes(temp.path()), 4096u) << log.substr(0, 2000);
    EXPECT_NE(log.find("the one line that tells what happened"), std::string::npos);
    // Four threads of 25000 make 100000 warnings; the first is written in full, so the count reads
    // 99999.
    EXPECT_NE(log.find(c.repeated_label + std::string(" … repeated ") +
                       std::to_string(kThreads * kPerThread - 1) + " times\n"),
              std::string::npos)
        << log;
  }
}

// A crash right after a burst still leaves the burst in the file: the writer gets a moment.
TEST(ProgramLog, AFatalSignalStillGetsTheQueuedLinesOut) {
  TempFolder folder;
  const pid_t child = fork();
  if (child == 0) {
    // Set only in the child; the variable survives the exec and reaches the new process, while the
    // parent's environment stays as it was.
    setenv(shell_testing::kCrashingLogVariable, folder.path().c_str(), 1);
    const std::string self = fs::read_symlink("/proc/self/exe");
    execl(self.c_str(), self.c_str(), static_cast<char*>(nullptr));
    // Reached only if the exec fails. The parent then sees a normal exit instead of a signal, and
    // the assertion prints the raw status 32512 (127 times 256).
    _exit(127);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT) << "the crash ends the process as before";
  const std::string log = RunLog(folder.path());
  // Lines are numbered from 0, so this is the last one queued. The newline in the search keeps a
  // longer number with the same first digits from matching.
  EXPECT_NE(log.find("queued line " + std::to_string(shell_testing::kCrashingLogLines - 1) + "\n"),
            std::string::npos)
      << log.size() << " bytes, ending " << log.substr(log.size() > 200 ? log.size() - 200 : 0);
}

}  // namespace
