/*
 * Appends measurement diagnostics to a file as UTF-8, each of the two lines ended by CR LF. An
 * unknown folder gives an empty path, which stops the append before a folder or file is created.
 */
#include "uilib/render/text_dump.h"

#include "platform/shell/folders.h"
#include "platform/shell/scoped_fd.h"
#include "uilib/base/text_convert.h"

#include <fcntl.h>
#include <unistd.h>

std::wstring GetMeasureDumpPath() {
  const std::wstring folder = GetLocalAppDataFolder();
  if (folder.empty()) return std::wstring();
  return folder + L"/UiLib.Dump";
}

void AppendMeasureDump(const std::wstring& firstLine, const std::wstring& secondLine) {
  const std::wstring path = GetMeasureDumpPath();
  if (path.empty() || !CreateFolder(GetLocalAppDataFolder())) return;
  // The measured text may come from outside: never follow a planted link, never widen access.
  shell::ScopedFd fd(
      open(WideToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return;
  const std::string bytes = WideToUtf8(firstLine + L"\r\n" + secondLine + L"\r\n");
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop resumes at done; a zero or negative result
  // ends it.
  while (done < bytes.size()) {
    const ssize_t written = write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
}
