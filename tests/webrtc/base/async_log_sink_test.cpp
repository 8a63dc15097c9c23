#include "webrtc/base/async_log_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace rtc {
namespace {

using namespace std::chrono_literals;

// A sink that stands still (like a file on a stuck disk) until it is let go.
class StuckSink : public LogSink {
 public:
  void OnLogMessage(const std::string& message) override {
    std::unique_lock<std::mutex> lock(mutex_);
    let_go_.wait(lock, [&] { return free_; });
    lines_.push_back(message);
  }
  void LetGo() {
    std::lock_guard<std::mutex> lock(mutex_);
    free_ = true;
    let_go_.notify_all();
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable let_go_;
  bool free_ = false;
  std::vector<std::string> lines_;
};

std::string Line(int number) { return "line " + std::to_string(number) + std::string(90, '.'); }

TEST(AsyncLogSinkTest, AStuckWriterNeverHoldsUpTheCallerAndTheDropsAreCounted) {
  StuckSink target;
  constexpr int kLines = 10000;
  {
    AsyncLogSink writer(64 * 1024);
    writer.Start(&target);
    LogMessage::AddLogToStream(&writer, LS_INFO);
    auto caller = std::async(std::launch::async, [] {
      for (int i = 0; i < kLines; ++i) RTC_LOG(LS_INFO) << Line(i);
    });
    EXPECT_EQ(caller.wait_for(30s), std::future_status::ready)
        << "a caller waited for the stuck writer";
    LogMessage::RemoveLogToStream(&writer);
    target.LetGo();
    EXPECT_TRUE(writer.Flush(30s));
  }
  const std::vector<std::string> lines = target.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines.front().find(Line(0)), std::string::npos) << lines.front();
  // A writer that woke late may have taken a full queue and a count before it got stuck, so
  // there can be a count after each batch; the last line is always one.
  const std::regex count_line(R"((\d+) log lines left out: the log could not keep up)");
  std::smatch count;
  EXPECT_TRUE(std::regex_search(lines.back(), count, count_line)) << lines.back();
  size_t written = 0;
  size_t counted = 0;
  for (const std::string& line : lines) {
    if (std::regex_search(line, count, count_line))
      counted += std::stoul(count[1]);
    else
      ++written;
  }
  EXPECT_EQ(written + counted, static_cast<size_t>(kLines))
      << "every line is either written or counted";
  // What the writer held when it got stuck, and a full queue.
  EXPECT_LE(written * Line(0).size(), 2u * 64 * 1024) << "no more waited than the limit";
}

TEST(AsyncLogSinkTest, LinesWaitUntilStartedAndGoOnInTheirOrder) {
  StuckSink target;
  target.LetGo();
  AsyncLogSink writer(1024 * 1024);
  LogMessage::AddLogToStream(&writer, LS_INFO);
  for (int i = 0; i < 3; ++i) RTC_LOG(LS_WARNING) << Line(i);
  EXPECT_FALSE(writer.Flush(50ms)) << "nothing is written before the start";
  EXPECT_TRUE(target.lines().empty());
  writer.Start(&target);
  RTC_LOG(LS_INFO) << Line(3);
  EXPECT_TRUE(writer.Flush(30s));
  LogMessage::RemoveLogToStream(&writer);
  const std::vector<std::string> lines = target.lines();
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NE(lines[i].find(Line(i)), std::string::npos) << lines[i];
}

}  // namespace
}  // namespace rtc
