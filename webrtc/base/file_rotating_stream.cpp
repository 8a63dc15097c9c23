#include "webrtc/base/file_rotating_stream.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace rtc {
namespace {

constexpr char kPrefix[] = "webrtc_log_";
constexpr size_t kDefaultRotatingFileSize = 1024 * 1024;

// At least two rotating files; otherwise the rotating half is split into 1 MiB files.
size_t RotatingFileCount(size_t max_total_size) {
  return std::max<size_t>(2, (max_total_size / 2) / kDefaultRotatingFileSize);
}

bool IsOurFile(const char* name) {
  size_t prefix = strlen(kPrefix);
  if (strncmp(name, kPrefix, prefix) != 0 || name[prefix] == '\0') return false;
  for (const char* p = name + prefix; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

}  // namespace

CallSessionFileRotatingStream::CallSessionFileRotatingStream(std::string dir_path,
                                                             size_t max_total_size)
    : dir_path_(std::move(dir_path)),
      first_file_size_(max_total_size / 2),
      rotating_file_count_(RotatingFileCount(max_total_size)),
      rotating_file_size_((max_total_size - max_total_size / 2) /
                          RotatingFileCount(max_total_size)) {}

CallSessionFileRotatingStream::~CallSessionFileRotatingStream() = default;

std::string CallSessionFileRotatingStream::FilePath(size_t index) const {
  return dir_path_ + "/" + kPrefix + std::to_string(index);
}

bool CallSessionFileRotatingStream::Open() {
  DIR* dir = opendir(dir_path_.c_str());
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) {
    if (IsOurFile(entry->d_name)) unlink((dir_path_ + "/" + entry->d_name).c_str());
  }
  closedir(dir);
  in_first_file_ = true;
  return OpenCurrent();
}

bool CallSessionFileRotatingStream::OpenCurrent() {
  // "e": no child process (the archiver, the updater) inherits the open log.
  file_.reset(fopen(FilePath(in_first_file_ ? 0 : 1).c_str(), "wbe"));
  written_ = 0;
  return file_ != nullptr;
}

bool CallSessionFileRotatingStream::Rotate() {
  file_.reset();
  if (!in_first_file_) {
    unlink(FilePath(rotating_file_count_).c_str());
    for (size_t index = rotating_file_count_ - 1; index >= 1; --index) {
      rename(FilePath(index).c_str(), FilePath(index + 1).c_str());
    }
  }
  in_first_file_ = false;
  return OpenCurrent();
}

bool CallSessionFileRotatingStream::Write(const std::string& text) {
  if (!file_) return false;
  size_t limit = in_first_file_ ? first_file_size_ : rotating_file_size_;
  if (written_ > 0 && written_ + text.size() > limit) {
    if (!Rotate()) return false;
    limit = rotating_file_size_;
  }
  size_t length = std::min(text.size(), limit - written_);
  if (length == 0) return true;
  if (fwrite(text.data(), 1, length, file_.get()) != length) return false;
  fflush(file_.get());
  written_ += length;
  return true;
}

CallSessionFileRotatingLogSink::CallSessionFileRotatingLogSink(std::string dir_path,
                                                               size_t max_total_size)
    : stream_(std::move(dir_path), max_total_size) {}

bool CallSessionFileRotatingLogSink::Init() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stream_.Open();
}

void CallSessionFileRotatingLogSink::OnLogMessage(const std::string& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  stream_.Write(message);
}

}  // namespace rtc
