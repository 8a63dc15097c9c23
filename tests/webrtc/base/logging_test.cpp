/*
 * Covers log lines as a sink receives them, and the log files that keep a session within a size
 * limit. The sink tests register a CaptureSink, log, remove it while it is still alive, and then
 * inspect the lines. The file tests that write use a temporary folder with the process id in its
 * name, so runs side by side do not meet, and clear it before and after.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "webrtc/base/file_rotating_stream.h"
#include "webrtc/base/log_secrets.h"
#include "webrtc/base/logging.h"

namespace rtc {
namespace {

// There is no lock: lines must be logged and read on the same thread.
struct CaptureSink : LogSink {
  void OnLogMessage(const std::string& message) override { lines.push_back(message); }
  std::vector<std::string> lines;
};

// A file that cannot be opened reads as an empty string, so a comparison with expected content
// fails rather than throws.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(LoggingTest, LinesStartWithLocalTimeAndMaskIcePasswords) {
  CaptureSink sink;
  LogMessage::AddLogToStream(&sink, LS_INFO);
  RTC_LOG(LS_VERBOSE) << "not taken";
  RTC_LOG(LS_INFO) << "offer v=0\r\na=ice-ufrag:abcd\r\na=ice-pwd:SeCrEt+/123\r\n";
  LogMessage::RemoveLogToStream(&sink);
  RTC_LOG(LS_ERROR) << "after removal";
  // The verbose line is below the sink's level and the error came after its removal, which leaves
  // the offer.
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_TRUE(std::regex_search(
      sink.lines[0],
      std::regex(
          R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\]\[\d+\] \(logging_test\.cpp:\d+\): offer v=0)")))
      << sink.lines[0];
  EXPECT_EQ(sink.lines[0].find("SeCrEt"), std::string::npos);
  EXPECT_NE(sink.lines[0].find("a=ice-pwd:***"), std::string::npos);
  EXPECT_NE(sink.lines[0].find("a=ice-ufrag:abcd"), std::string::npos);
}

TEST(LoggingTest, LinesWithoutASourceFileLeaveOutTheSourcePart) {
  CaptureSink sink;
  LogMessage::AddLogToStream(&sink, LS_WARNING);
  // The temporary ends with the statement, and that hands the line to the sinks.
  LogMessage(nullptr, 0, LS_WARNING).stream() << "GStreamer: from elsewhere";
  // An empty name counts as no file even with a line number.
  LogMessage("", 7, LS_ERROR).stream() << "no file either";
  LogMessage::RemoveLogToStream(&sink);
  ASSERT_EQ(sink.lines.size(), 2u);
  // The time, as in 2024-03-05 07:08:09.042, has 23 characters. After the second bracket the text
  // must not start with a parenthesis, which would open the source part.
  const std::regex bare(R"(^\[[-\d: .]{23}\]\[\d+\] [^(])");
  EXPECT_TRUE(std::regex_search(sink.lines[0], bare)) << sink.lines[0];
  EXPECT_TRUE(std::regex_search(sink.lines[1], bare)) << sink.lines[1];
  EXPECT_NE(sink.lines[0].find("] GStreamer: from elsewhere\n"), std::string::npos);
}

TEST(LoggingTest, MasksPasswordsInsideJsonText) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {R"({"sdp":"a=ice-pwd:abc123\r\nx"})", R"({"sdp":"a=ice-pwd:***\r\nx"})"},
      {"a=ice-pwd:", "a=ice-pwd:"},
      {"a=ice-pwd:x a=ice-pwd:y", "a=ice-pwd:*** a=ice-pwd:***"},
      {"nothing here", "nothing here"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskCredentials(c.in), c.out);
  EXPECT_EQ(FormatLogTime(2024, 3, 5, 7, 8, 9, 42), "[2024-03-05 07:08:09.042]");
}

TEST(FileRotatingStreamTest, KeepsTheStartAndTheNewestWithinTheTotalLimit) {
  auto dir = std::filesystem::temp_directory_path() / ("rotating-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // A leftover with a number of its own shows that Open clears old logs and does not merely
  // overwrite the ones it needs.
  std::ofstream(dir / "webrtc_log_9") << "stale";
  const size_t limit = 40000;
  CallSessionFileRotatingStream stream(dir.string(), limit);
  ASSERT_TRUE(stream.Open());
  EXPECT_FALSE(std::filesystem::exists(dir / "webrtc_log_9"));
  // The lines add up to 140890 bytes, over three times the limit, so old files must be dropped on
  // the way.
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(stream.Write("line " + std::to_string(i) + " " + std::string(60, 'x') + "\n"));
  }
  size_t total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    total += entry.file_size();
  }
  EXPECT_LE(total, limit);
  EXPECT_GT(total, limit / 2);
  // File 0 still begins with the very first line, and file 1 holds the newest one.
  EXPECT_EQ(ReadFile(dir / "webrtc_log_0").rfind("line 0 ", 0), 0u);
  EXPECT_NE(ReadFile(dir / "webrtc_log_1").find("line 1999 "), std::string::npos);
  // Rotating files are numbered from 1 up to the count, so the next number must not exist.
  EXPECT_FALSE(std::filesystem::exists(
      dir / ("webrtc_log_" + std::to_string(stream.rotating_file_count() + 1))));
  // Open fails on a missing folder instead of creating it.
  EXPECT_FALSE(CallSessionFileRotatingStream((dir / "missing").string(), limit).Open());
  std::filesystem::remove_all(dir);
}

// True when some descriptor of this process is open on path and marked close-on-exec; false when
// one is open without it.
std::optional<bool> OpenCloseOnExec(const std::filesystem::path& path) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // With an error code, an entry that cannot be read gives an empty path, which never matches,
    // instead of an exception.
    if (std::filesystem::read_symlink(entry.path(), error) != path) continue;
    const int flags = fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
  }
  // No value means the file is not open at all, which the caller's comparison with true rejects as
  // well.
  return std::nullopt;
}

// The archiver and the updater are started while the log is open: they must not inherit it.
TEST(FileRotatingStreamTest, TheOpenLogIsClosedOnExec) {
  auto dir = std::filesystem::temp_directory_path() / ("rotating-exec-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  CallSessionFileRotatingStream stream(dir.string(), 40000);
  ASSERT_TRUE(stream.Open());
  EXPECT_EQ(OpenCloseOnExec(dir / "webrtc_log_0"), std::optional<bool>(true));
  std::filesystem::remove_all(dir);
}

// A link where the run folder or one of its files should be is never written through: what
// it points at keeps its content.
TEST(FileRotatingStreamTest, NeverWritesThroughALink) {
  namespace fs = std::filesystem;
  const fs::path temp = fs::temp_directory_path() / ("rotating-link-" + std::to_string(getpid()));
  struct Case {
    const char* what;
    std::string folder;  // relative to temp
    bool opens;
  };
  // A trailing slash makes the system follow the link, so a check on the path as spelled would see
  // a real folder.
  const Case cases[] = {{"linked folder", "run", false},
                        {"linked folder spelled with a slash", "run/", false},
                        {"linked files in a real folder", "real", true}};
  for (const Case& c : cases) {
    fs::remove_all(temp);
    fs::create_directories(temp / "outside");
    fs::create_directories(temp / "real");
    std::ofstream(temp / "outside" / "webrtc_log_0") << "kept";
    std::ofstream(temp / "outside" / "webrtc_log_1") << "kept";
    fs::create_directory_symlink(temp / "outside", temp / "run");
    fs::create_symlink(temp / "outside" / "webrtc_log_0", temp / "real" / "webrtc_log_0");
    fs::create_symlink(temp / "outside" / "webrtc_log_1", temp / "real" / "webrtc_log_1");

    CallSessionFileRotatingStream stream((temp / c.folder).string(), 40000);
    EXPECT_EQ(stream.Open(), c.opens) << c.what;
    // 2000 lines of 61 bytes make 122000, far over the limit, so the writing also gets to the
    // rotating files and their links.
    for (int i = 0; c.opens && i < 2000; ++i)
      ASSERT_TRUE(stream.Write(std::string(60, 'x') + "\n"));
    EXPECT_EQ(ReadFile(temp / "outside" / "webrtc_log_0"), "kept") << c.what;
    EXPECT_EQ(ReadFile(temp / "outside" / "webrtc_log_1"), "kept") << c.what;
    if (c.opens) {
      // The link itself was replaced by a real file.
      EXPECT_FALSE(fs::is_symlink(temp / "real" / "webrtc_log_0")) << c.what;
    }
  }
  fs::remove_all(temp);
}

TEST(FileRotatingStreamTest, TheProgramsLimitSplitsIntoHalfAndFiveFiles) {
  // Half of 10485760 is 5242880 for the first file, and a fifth of the other half is 1048576. The
  // sizes are known without Open, so the folder need not exist.
  CallSessionFileRotatingStream stream("/nonexistent", 10485760);
  EXPECT_EQ(stream.first_file_size(), 5242880u);
  EXPECT_EQ(stream.rotating_file_count(), 5u);
  EXPECT_EQ(stream.rotating_file_size(), 1048576u);
}

}  // namespace
}  // namespace rtc
