/*
 * Thins out floods of one library message to its first line and a later count. AdmitLibraryLine
 * asks the process-wide collapser, which keeps one time window per origin and hands back windows
 * that ended with lines left out. Their counts are logged before the caller learns whether to
 * write its own line. WriteLibraryRepeatCounts collects the remaining windows.
 */
#include "webrtc/base/log_repeats.h"

#include <functional>

namespace rtc {
namespace {

constexpr size_t kMaxLibraryOrigins = 1024;

// At most `bytes`, cut at a character boundary so that the log stays valid UTF-8.
void CutUtf8(std::string& text, size_t bytes) {
  if (text.size() <= bytes) return;
  // text[cut] is the first byte dropped; while it is a continuation byte, the cut moves back. A
  // two-byte character at offsets 255 and 256 under a limit of 256 is cut at 255.
  size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}

LogRepeatCollapser& LibraryCollapser() {
  // Outlives every thread that may still log at exit.
  static auto* collapser = new LogRepeatCollapser(kLibraryRepeatWindow, kMaxLibraryOrigins);
  return *collapser;
}

void WriteCounts(const std::vector<LogRepeatCollapser::Omitted>& counts) {
  for (const LogRepeatCollapser::Omitted& omitted : counts) {
    const LogOrigin& origin = omitted.origin;
    LogMessage(origin.file.empty() ? nullptr : origin.file.c_str(), origin.line, origin.severity)
            .stream()
        << origin.label << " … repeated " << omitted.count << " times";
  }
}

}  // namespace

size_t LogRepeatCollapser::OriginHash::operator()(const LogOrigin& origin) const {
  size_t hash = std::hash<std::string>()(origin.file);
  hash = hash * 31 + std::hash<int>()(origin.line);
  hash = hash * 31 + std::hash<int>()(origin.severity);
  return hash * 31 + std::hash<std::string>()(origin.label);
}

LogRepeatCollapser::LogRepeatCollapser(Clock::duration window, size_t max_origins)
    : window_(window), max_origins_(max_origins) {}

bool LogRepeatCollapser::Admit(LogOrigin origin, Clock::time_point now,
                               std::vector<Omitted>* ended) {
  // Cut before the lookup, so labels that differ only past the limit share one window.
  CutUtf8(origin.label, kMaxLabelBytes);
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = windows_.find(origin);
  if (found != windows_.end()) {
    Window& window = found->second;
    // With a 5 s window, a line at 0 s is written, those at 1 s and 4 s are counted, and one at 6
    // s reports 2 and opens a window until 11 s.
    if (now < window.end) {
      ++window.omitted;
      return false;
    }
    if (window.omitted > 0) ended->push_back({origin, window.omitted});
    window = Window{now + window_, 0};
    return true;
  }
  // Ended windows are swept here only when the map is full. If none has ended, the line is written
  // unwatched.
  if (windows_.size() >= max_origins_) TakeEndedLocked(now, ended);
  if (windows_.size() < max_origins_) windows_.emplace(std::move(origin), Window{now + window_, 0});
  return true;
}

std::vector<LogRepeatCollapser::Omitted> LogRepeatCollapser::TakeEnded(Clock::time_point now) {
  std::vector<Omitted> ended;
  std::lock_guard<std::mutex> lock(mutex_);
  TakeEndedLocked(now, &ended);
  return ended;
}

void LogRepeatCollapser::TakeEndedLocked(Clock::time_point now, std::vector<Omitted>* ended) {
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (now == Clock::time_point::max() || it->second.end <= now) {
      if (it->second.omitted > 0) ended->push_back({it->first, it->second.omitted});
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
}

bool AdmitLibraryLine(LogOrigin origin) {
  std::vector<LogRepeatCollapser::Omitted> ended;
  const bool admitted =
      LibraryCollapser().Admit(std::move(origin), LogRepeatCollapser::Clock::now(), &ended);
  // The collapser's lock is already released here, so logging the counts does not hold up other
  // threads in Admit.
  WriteCounts(ended);
  return admitted;
}

void WriteLibraryRepeatCounts(bool all) {
  WriteCounts(LibraryCollapser().TakeEnded(all ? LogRepeatCollapser::Clock::time_point::max()
                                               : LogRepeatCollapser::Clock::now()));
}

}  // namespace rtc
