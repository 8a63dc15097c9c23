/*
 * Hands a web address to the desktop's default handler through GIO and reports the outcome as a
 * Win32-style number packed into a handle. The window, directory and show arguments are ignored.
 */
#include "platform/shell/shell_execute.h"

#include <gio/gio.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr intptr_t kOpened = 42;
constexpr intptr_t kFileNotFound = 2;

bool IsWebAddress(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (url.size() > scheme.size() &&
        g_ascii_strncasecmp(url.data(), scheme.data(), scheme.size()) == 0)
      return true;
  }
  return false;
}

HINSTANCE Answer(intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

}  // namespace

HINSTANCE ShellExecuteA(HWND, const char* verb, const char* file, const char* parameters,
                        const char*, int) {
  const bool open = verb == nullptr || std::strcmp(verb, "open") == 0;
  const bool plain = parameters == nullptr || *parameters == '\0';
  // The null test must come before IsWebAddress, which builds a string view from the pointer.
  if (!open || !plain || file == nullptr || !IsWebAddress(file)) return Answer(kFileNotFound);
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_default_for_uri(file, nullptr, &error);
  if (error != nullptr) g_error_free(error);
  return Answer(launched ? kOpened : kFileNotFound);
}
