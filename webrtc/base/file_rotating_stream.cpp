/*
 * Writes a size-limited log as numbered files in one folder. File 0 takes the first half of the
 * size budget and is never rotated, so the start of a session survives; after it, file 1 is the
 * one being written and higher numbers are older. Open clears earlier logs and must succeed before
 * Write, which calls Rotate when a text does not fit. The log sink puts a mutex around the stream,
 * which has no locking of its own.
 */
#include "webrtc/base/file_rotating_stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace rtc {
namespace {

constexpr char kPrefix[] = "webrtc_log_";
constexpr size_t kDefaultRotatingFileSize = 1024 * 1024;

// At least two rotating files; otherwise the rotating half is split into 1 MiB files.
size_t RotatingFileCount(size_t max_total_size) {
  // For 10 MiB in total, half is 5 MiB, giving 5 files of 1 MiB. For 1 MiB the division gives 0,
  // so the minimum of 2 applies and each file gets 256 KiB.
  return std::max<size_t>(2, (max_total_size / 2) / kDefaultRotatingFileSize);
}

bool IsOurFile(const char* name) {
  size_t prefix = strlen(kPrefix);
  // The bare prefix without a number is not ours. Reading name[prefix] stays inside the string,
  // because the whole prefix has just matched.
  if (strncmp(name, kPrefix, prefix) != 0 || name[prefix] == '\0') return false;
  for (const char* p = name + prefix; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

// The folder as spelled, without trailing slashes: with one, a link in the folder's place would
// be followed.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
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
  return dir_path_ + "/" + FileName(index);
}

std::string CallSessionFileRotatingStream::FileName(size_t index) {
  return kPrefix + std::to_string(index);
}

bool CallSessionFileRotatingStream::Open() {
  // Every file is reached through the folder's descriptor, never through a link: the folder
  // itself, or a file of ours that is a link, is not followed.
  file_.reset();
  const int fd = open(WithoutTrailingSlashes(dir_path_).c_str(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  dir_.reset(fdopendir(fd));
  if (!dir_) {
    // fdopendir takes over the descriptor only on success; after a failure it is still ours to
    // close.
    close(fd);
    return false;
  }
  // Goes by name rather than by the current file count, so files left by a run with a larger
  // budget are removed too.
  while (dirent* entry = readdir(dir_.get())) {
    if (IsOurFile(entry->d_name)) unlinkat(dirfd(dir_.get()), entry->d_name, 0);
  }
  in_first_file_ = true;
  return OpenCurrent();
}

bool CallSessionFileRotatingStream::OpenCurrent() {
  // O_CLOEXEC: no child process (the archiver, the updater) inherits the open log.
  const int fd = openat(dirfd(dir_.get()), FileName(in_first_file_ ? 0 : 1).c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  // Reset even if the open failed, so the count never carries over from the previous file.
  written_ = 0;
  if (fd < 0) return false;
  file_.reset(fdopen(fd, "wb"));
  if (!file_) close(fd);
  return file_ != nullptr;
}

bool CallSessionFileRotatingStream::Rotate() {
  file_.reset();
  // Leaving file 0 needs no shift: Open removed the old numbered files, and file 0 itself stays as
  // it is.
  if (!in_first_file_) {
    const int dir = dirfd(dir_.get());
    unlinkat(dir, FileName(rotating_file_count_).c_str(), 0);
    // Runs from the highest number down so that no rename overwrites a file still to be moved.
    // With 3 files, 3 is deleted, 2 becomes 3, 1 becomes 2, and number 1 is free for the new file.
    for (size_t index = rotating_file_count_ - 1; index >= 1; --index) {
      renameat(dir, FileName(index).c_str(), dir, FileName(index + 1).c_str());
    }
  }
  in_first_file_ = false;
  // If this fails, file_ stays null and every later Write returns false until Open succeeds again.
  return OpenCurrent();
}

bool CallSessionFileRotatingStream::Write(const std::string& text) {
  if (!file_) return false;
  size_t limit = in_first_file_ ? first_file_size_ : rotating_file_size_;
  // An empty file is never rotated away, since a text above the limit would not fit the next one
  // either. With a limit of 1000 and 900 written, a text of 200 rotates first.
  if (written_ > 0 && written_ + text.size() > limit) {
    if (!Rotate()) return false;
    limit = rotating_file_size_;
  }
  // Cuts a text that is larger than a whole file: 1500 bytes against a limit of 1000 keep the
  // first 1000, and the rest is dropped.
  size_t length = std::min(text.size(), limit - written_);
  if (length == 0) return true;
  if (fwrite(text.data(), 1, length, file_.get()) != length) return false;
  // Hands the text to the kernel at once, so it is not lost in the stdio buffer if the process
  // crashes.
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
  // Before Init has succeeded there is no open file, so the line is not kept.
  stream_.Write(message);
}

}  // namespace rtc
