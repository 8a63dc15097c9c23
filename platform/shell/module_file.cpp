#include "platform/shell/module_file.h"
#include "platform/shell/shell_text.h"

#include <unistd.h>

#include <vector>

std::wstring GetModuleFileName() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // A full buffer may mean a cut path; report nothing rather than a wrong one.
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
  return shell_text::FromUtf8(std::string_view(buffer.data(), static_cast<size_t>(length)));
}
