#pragma once

// Where the time from a click on start to the receiver's first decoded frame goes: the moments
// of a share's set-up as the receiver saw them (its datagram log) and as the sender logged them
// (its log lines), set on this machine's steady clock, and printed stage by stage.

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "tests/app/engine/share/share_harness.h"
#include "webrtc/base/logging.h"

namespace bench {

// A line of the sender's log and when it was written, on the steady clock.
struct SenderLogLine {
  sharetest::Clock::time_point at;
  std::string text;
};

// "[YYYY-MM-DD HH:MM:SS.mmm][thread] ...": the line's moment (the log writes local time to the
// millisecond) on the steady clock, the wall clock's offset taken now; empty when the line has
// no such prefix.
inline std::optional<sharetest::Clock::time_point> SenderLogTime(const std::string& line) {
  std::tm local{};
  int milliseconds = 0;
  if (std::sscanf(line.c_str(), "[%d-%d-%d %d:%d:%d.%d]", &local.tm_year, &local.tm_mon,
                  &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec,
                  &milliseconds) != 7) {
    return std::nullopt;
  }
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  local.tm_isdst = -1;
  const auto wall = std::chrono::system_clock::from_time_t(std::mktime(&local)) +
                    std::chrono::milliseconds(milliseconds);
  const auto wall_minus_steady = std::chrono::system_clock::now().time_since_epoch() -
                                 sharetest::Clock::now().time_since_epoch();
  return sharetest::Clock::time_point(std::chrono::duration_cast<sharetest::Clock::duration>(
      wall.time_since_epoch() - wall_minus_steady));
}

// Every log line in the files under folder (a program's log folder).
inline std::vector<SenderLogLine> ReadSenderLog(const std::filesystem::path& folder) {
  std::vector<SenderLogLine> lines;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      if (auto at = SenderLogTime(line)) lines.push_back({*at, line});
    }
  }
  return lines;
}

// This process's log lines while it lives (the engine driven directly logs here).
class SenderLogRecorder : public rtc::LogSink {
 public:
  SenderLogRecorder() { rtc::LogMessage::AddLogToStream(this, rtc::LS_INFO); }
  ~SenderLogRecorder() override { rtc::LogMessage::RemoveLogToStream(this); }
  SenderLogRecorder(const SenderLogRecorder&) = delete;
  SenderLogRecorder& operator=(const SenderLogRecorder&) = delete;

  void OnLogMessage(const std::string& message) override {
    const auto at = SenderLogTime(message);
    if (!at) return;
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back({*at, message});
  }
  std::vector<SenderLogLine> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<SenderLogLine> lines_;
};

// The moments of one share's set-up, each after the one before it.
class ShareTimeline {
 public:
  enum Stage {
    kRequest,     // the receiver has the share request
    kOffer,       // the receiver has the offer
    kAnswer,      // the receiver's answer leaves
    kCandidate,   // the receiver has the sender's first candidate
    kIceUp,       // the sender's ICE is connected
    kDtlsUp,      // the sender's DTLS handshake is done
    kFrameSent,   // the sender's first video packets leave its encoder chain
    kFrameShown,  // the receiver has decoded the first frame
    kStageCount
  };
  static constexpr std::array<const char*, kStageCount> kNames = {
      "click -> request", "-> offer",          "-> answer",           "-> sender's candidate",
      "-> ICE connected", "-> DTLS connected", "-> first frame sent", "-> first frame decoded"};

  // The share that began at `start` and whose first frame the receiver decoded at `shown`: the
  // first of each moment after start in the receiver's records and the sender's log lines.
  ShareTimeline(sharetest::Clock::time_point start, sharetest::Clock::time_point shown,
                const std::vector<sharetest::ReceiverProcess::Record>& records,
                const std::vector<SenderLogLine>& sender_log)
      : start_(start) {
    auto received = [&](const char* dir, const char* cmd, sharetest::Clock::time_point after) {
      for (const auto& record : records) {
        if (record.at >= after && record.dir == dir && record.cmd == cmd) return record.at;
      }
      return sharetest::Clock::time_point{};
    };
    auto logged = [&](const char* text) {
      sharetest::Clock::time_point first{};
      for (const SenderLogLine& line : sender_log) {
        // Whole milliseconds: a line of the start's own millisecond counts.
        if (line.at + std::chrono::milliseconds(1) < start ||
            line.text.find(text) == std::string::npos)
          continue;
        if (first == sharetest::Clock::time_point{} || line.at < first) first = line.at;
      }
      return first;
    };
    at_[kRequest] = received("in", "ScreenSharedRQ", start);
    at_[kOffer] = received("in", "offer", at_[kRequest]);
    at_[kAnswer] = received("out", "answer", at_[kOffer]);
    at_[kCandidate] = received("in", "ICECandidate", at_[kAnswer]);
    at_[kIceUp] = logged("ICE connection state 2");
    at_[kDtlsUp] = logged("DTLS connected");
    at_[kFrameSent] = logged("First video packets sent");
    at_[kFrameShown] = shown;
  }

  // Whether the moment was found (a sender that logs no such line leaves it out).
  bool Has(int stage) const { return at_[stage] != sharetest::Clock::time_point{}; }
  // Seconds from the start to the stage, and from the stage before it (the start for the first).
  double FromStart(int stage) const { return Seconds(at_[stage] - start_); }
  bool HasStep(int stage) const { return Has(stage) && (stage == 0 || Has(stage - 1)); }
  double Step(int stage) const {
    return Seconds(at_[stage] - (stage == 0 ? start_ : at_[stage - 1]));
  }

 private:
  static double Seconds(sharetest::Clock::duration d) {
    return std::chrono::duration<double>(d).count();
  }
  sharetest::Clock::time_point start_;
  std::array<sharetest::Clock::time_point, kStageCount> at_{};
};

// The stages of many shares of one kind, printed as medians and spreads.
class StageTable {
 public:
  void Add(const ShareTimeline& timeline) {
    ++shares_;
    for (int stage = 0; stage < ShareTimeline::kStageCount; ++stage) {
      if (timeline.HasStep(stage)) steps_[stage].values.push_back(timeline.Step(stage));
      if (timeline.Has(stage)) totals_[stage].values.push_back(timeline.FromStart(stage));
    }
  }
  // Each stage's step from the one before and its time from the start, median and spread over
  // the shares that have it. Stages that run side by side (the frame is encoded while the
  // handshake goes on) may come out of order: a step is then negative.
  void Print(const char* title) const {
    std::printf("  %s: stages over %d shares, step from the one before and time from the start\n",
                title, shares_);
    for (int stage = 0; stage < ShareTimeline::kStageCount; ++stage) {
      const Series& step = steps_[stage];
      const Series& total = totals_[stage];
      if (total.values.empty()) {
        std::printf("    %-24s not seen\n", ShareTimeline::kNames[stage]);
        continue;
      }
      char step_text[64] = "     (the stage before not seen)";
      if (!step.values.empty()) {
        std::snprintf(step_text, sizeof(step_text), "%7.1f ms (%6.1f .. %6.1f)",
                      step.Median() * 1e3, step.Low() * 1e3, step.High() * 1e3);
      }
      std::printf("    %-24s step %s   at %7.1f ms (%6.1f .. %6.1f)  [%zu]\n",
                  ShareTimeline::kNames[stage], step_text, total.Median() * 1e3, total.Low() * 1e3,
                  total.High() * 1e3, total.values.size());
    }
  }

 private:
  std::array<Series, ShareTimeline::kStageCount> steps_;
  std::array<Series, ShareTimeline::kStageCount> totals_;
  int shares_ = 0;
};

}  // namespace bench
