/*
 * Finds the program's own path and folder, makes temporary copies, reads embedded resources and
 * appends text to files. Paths stay wide for callers and are turned into UTF-8 just before they
 * reach the system or the platform layer.
 */
#include "uilib/base/files.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/shell/folders.h"
#include "platform/shell/module_file.h"
#include "platform/shell/resources.h"
#include "platform/shell/temp_file.h"
#include "uilib/base/guid.h"
#include "uilib/base/text_convert.h"

std::wstring GetModuleFilePath() { return GetModuleFileName(); }

std::wstring GetModuleFolder() {
  const std::wstring path = GetModuleFilePath();
  const size_t slash = path.rfind(L'/');
  // Keeps the slash, so "/opt/app/ui" gives "/opt/app/" and a file name can be added directly.
  return slash == std::wstring::npos ? path : path.substr(0, slash + 1);
}

namespace {

// The copy is of an embedded picture's file: far above any picture, far below what would fill
// the temporary folder.
constexpr size_t kMaxTempCopyBytes = 64u << 20;

}  // namespace

std::wstring MakeTempFileCopy(const std::wstring& sourcePath, const void* bytes, size_t count) {
  std::wstring folder = GetTempFolder();
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  const std::wstring path = folder + Utf8ToWide(NewGuidString()) + L".tmp";
  const std::string target = WideToUtf8(path);
  const std::string source = WideToUtf8(sourcePath);
  // An existing source decides the outcome alone: if its copy fails, the bytes are not used
  // instead. Null bytes count as length zero, whatever count says.
  const bool made = !source.empty() && PathExists(source)
                        ? CopyToNewFile(source, target, kMaxTempCopyBytes)
                        : WriteNewFile(target, bytes, bytes ? count : 0);
  return made ? path : std::wstring();
}

void LoadResourceBytes(const void*, int id, const std::wstring& type, std::string& out) {
  const ResourceBytes resource = FindResourceData(type, id);
  if (resource.empty()) return;
  out.append(reinterpret_cast<const char*>(resource.data()), resource.size());
}

std::wstring GetFileExtension(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos) return std::wstring();
  // The last dot may belong to a folder: "/a.b/c" gives "b/c".
  return ToLowerWide(path.substr(dot + 1));
}

void AppendUtf8ToFile(const std::wstring& path, const std::wstring& text) {
  if (path.empty()) return;
  // O_APPEND places each write at the file's current end, and mode 0600 applies only when this
  // call creates the file.
  const int fd = open(WideToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string bytes = WideToUtf8(text);
  size_t done = 0;
  while (done < bytes.size()) {
    // write may accept fewer bytes than asked, so the loop continues from the first byte not yet
    // written.
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
  close(fd);
}
