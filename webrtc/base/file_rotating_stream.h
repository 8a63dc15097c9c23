#pragma once

// Log files of one call session in one folder, limited in total size: the first half of the
// limit keeps the start of the session in "webrtc_log_0"; the rest rotates through
// "webrtc_log_1" (newest) to "webrtc_log_N" (oldest), the oldest dropped when a new one starts.

#include <dirent.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "webrtc/base/logging.h"

namespace rtc {

class CallSessionFileRotatingStream {
 public:
  // dir_path must exist; max_total_size is the limit of all files together, in bytes.
  CallSessionFileRotatingStream(std::string dir_path, size_t max_total_size);
  ~CallSessionFileRotatingStream();
  CallSessionFileRotatingStream(const CallSessionFileRotatingStream&) = delete;
  CallSessionFileRotatingStream& operator=(const CallSessionFileRotatingStream&) = delete;

  // Deletes earlier files of this naming in the folder and opens the first file. False when
  // the folder is missing, not writable or a link; a file of ours that is a link is removed,
  // never written through.
  bool Open();
  // Appends; text longer than a whole file keeps only its start. False when writing failed.
  bool Write(const std::string& text);

  size_t first_file_size() const { return first_file_size_; }
  size_t rotating_file_size() const { return rotating_file_size_; }
  size_t rotating_file_count() const { return rotating_file_count_; }
  std::string FilePath(size_t index) const;

 private:
  struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
  };
  struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
  };
  static std::string FileName(size_t index);
  bool OpenCurrent();
  bool Rotate();

  const std::string dir_path_;
  const size_t first_file_size_;
  const size_t rotating_file_count_;
  const size_t rotating_file_size_;
  std::unique_ptr<DIR, DirCloser> dir_;
  std::unique_ptr<FILE, FileCloser> file_;
  size_t written_ = 0;
  // Still writing the first file, which is kept for the whole session.
  bool in_first_file_ = true;
};

// A LogSink over CallSessionFileRotatingStream. Register it with LogMessage::AddLogToStream.
class CallSessionFileRotatingLogSink : public LogSink {
 public:
  CallSessionFileRotatingLogSink(std::string dir_path, size_t max_total_size);

  // Calling thread, before registering. False when the files cannot be opened.
  bool Init();
  // Any thread (serialised by the sink's own lock).
  void OnLogMessage(const std::string& message) override;

 private:
  std::mutex mutex_;
  CallSessionFileRotatingStream stream_;
};

}  // namespace rtc
