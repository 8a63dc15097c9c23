/*
 * Supplies the drag-and-drop tests with a plain window, a helper process, byte conversions and a
 * scratch folder. Peer starts the program at DND_PEER_PATH with its standard output going to a
 * temporary file, and WaitForLine rereads that file under PumpUntil until a line with the wanted
 * prefix appears. Peer and TempFolder clean up in their destructors, so their files last only as
 * long as the objects.
 */
#include "tests/platform/com/dnd/dnd_fixture.h"

#include "platform/win/win.h"
#include "tests/support/xtest_input.h"

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace dndtest {

namespace {

LPCWSTR PlainClass() {
  // The static runs the registration once per process, since registering the same class name again
  // would fail. A failure is remembered as well, and each later call then returns null.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"DndTestWindow";
    return RegisterClassExW(&wc) != 0;
  }();
  return registered ? L"DndTestWindow" : nullptr;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

HWND ShowPlainWindow(int x, int y) {
  HWND hwnd = CreateWindowExW(0, PlainClass(), L"dnd-test", WS_POPUP, x, y, 200, 150, nullptr,
                              nullptr, nullptr, nullptr);
  if (!hwnd) return nullptr;
  ShowWindow(hwnd, SW_SHOW);
  // Showing a window takes effect through events, so they are pumped for 300 ms before the handle
  // is given out.
  PumpFor(std::chrono::milliseconds(300));
  return hwnd;
}

Peer::Peer(const std::vector<std::string>& args) {
  gchar* out_path = nullptr;
  int fd = g_file_open_tmp("dnd-peer-XXXXXX", &out_path, nullptr);
  if (fd < 0) return;
  // Only the name is needed; the launcher opens the file again by its path.
  close(fd);
  out_path_ = out_path;
  g_free(out_path);
  std::vector<const gchar*> argv{DND_PEER_PATH};
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE);
  g_subprocess_launcher_set_stdout_file_path(launcher, out_path_.c_str());
  process_ = g_subprocess_launcher_spawnv(launcher, argv.data(), nullptr);
  g_object_unref(launcher);
  // Stays false if the spawn fails or no "ready" line arrives within the 20 seconds of
  // WaitForLine.
  ready_ = process_ && !WaitForLine("ready").empty();
}

Peer::~Peer() {
  if (process_) {
    auto* process = static_cast<GSubprocess*>(process_);
    // The process is killed and waited for before its output file is removed, so it cannot still
    // be writing.
    g_subprocess_force_exit(process);
    g_subprocess_wait(process, nullptr, nullptr);
    g_object_unref(process);
  }
  if (!out_path_.empty()) g_unlink(out_path_.c_str());
}

std::string Peer::Output() const { return out_path_.empty() ? "" : ReadFile(out_path_); }

// Returns what follows the prefix, or an empty string on timeout. A line equal to the prefix gives
// a single space, so "ready" alone still counts as found.
std::string Peer::WaitForLine(const std::string& prefix) {
  std::string found;
  auto seek = [&] {
    std::istringstream lines(Output());
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(prefix, 0) == 0 || line == prefix) {
        found = line.size() > prefix.size() ? line.substr(prefix.size()) : std::string(" ");
        return true;
      }
    }
    return false;
  };
  PumpUntil(seek, std::chrono::seconds(20));
  return found;
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  char digits[3];
  // As unsigned char, 0xff prints as "ff"; a signed char would be widened to ffffffff and cut to
  // fit the buffer.
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", c);
    hex += digits;
  }
  return hex;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  return Hex(std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> WideBytes(const std::wstring& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
  // The terminator is included, so "ab" gives three wchar_t units.
  return {bytes, bytes + (text.size() + 1) * sizeof(wchar_t)};
}

TempFolder::TempFolder() {
  gchar* made = g_dir_make_tmp("dnd-XXXXXX", nullptr);
  if (made) path_ = made;
  g_free(made);
}

// Expects a flat folder: the entries are unlinked as files, and g_rmdir removes only an empty
// directory.
TempFolder::~TempFolder() {
  if (path_.empty()) return;
  GDir* dir = g_dir_open(path_.c_str(), 0, nullptr);
  if (dir) {
    while (const gchar* name = g_dir_read_name(dir)) g_unlink((path_ + "/" + name).c_str());
    g_dir_close(dir);
  }
  g_rmdir(path_.c_str());
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::string path = path_ + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

}  // namespace dndtest
