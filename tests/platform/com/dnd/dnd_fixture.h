#pragma once

// Windows, a second program and slow real drags for the drag-and-drop tests under Xvfb.

#include "platform/com/clipboard_formats.h"
#include "platform/com/data_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dndtest {

// A plain shown top-level window at (x, y), 200 x 150.
HWND ShowPlainWindow(int x, int y);

// The test program on the display (its own process, ended by its id at destruction).
class Peer {
 public:
  // Starts it with these arguments and waits until it reports "ready".
  explicit Peer(const std::vector<std::string>& args);
  ~Peer();
  bool ready() const { return ready_; }
  // The first line it printed that starts with `prefix` ("end ", "got "), after the prefix;
  // turns the loop until there is one or the wait gives up (empty then).
  std::string WaitForLine(const std::string& prefix);
  std::string Output() const;

 private:
  void* process_ = nullptr;
  std::string out_path_;
  bool ready_ = false;
};

std::string Hex(const std::string& bytes);
std::string Hex(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> WideBytes(const std::wstring& text);
// A folder of its own under the temp folder ($TMPDIR), removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file of that name into the folder and answers its path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

}  // namespace dndtest
