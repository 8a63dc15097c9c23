#include "app/base/folders.h"
#include "platform/shell/folders.h"
#include "platform/shell/module_file.h"
#include "platform/shell/shell_text.h"

#include <cstdio>

namespace {

constexpr wchar_t kDataFolderName[] = L"/OrvaneTessaro";
constexpr wchar_t kSettingsFileName[] = L"/tessaro.ini";
constexpr wchar_t kLogFolderName[] = L"/OrvaneTessaro/log/";

}  // namespace

std::wstring GetDataFolder() {
  const std::wstring local = GetLocalAppDataFolder();
  return local.empty() ? std::wstring() : local + kDataFolderName;
}

std::wstring GetLogFolder() {
  const std::wstring local = GetLocalAppDataFolder();
  if (local.empty() || !CreateFolder(local)) return {};
  return local + kLogFolderName;
}

std::wstring GetSettingsFilePath() {
  // The folder must exist (it is created when missing) before anything is appended to it, and
  // the result names the settings file or nothing: a shorter path would be another file, which
  // the settings would then be written into.
  const std::wstring local = GetLocalAppDataFolder();
  const std::wstring folder = local.empty() ? std::wstring() : local + kDataFolderName;
  if (local.empty() || !CreateFolder(local) || !CreateFolder(folder) || !IsFolder(folder)) {
    std::fprintf(stderr, "settings folder \"%s\" cannot be had; settings stay in memory\n",
                 shell_text::ToUtf8(folder.empty() ? local : folder).c_str());
    return {};
  }
  const std::wstring file = folder + kSettingsFileName;
  if (IsSomethingElseThanAFile(file)) {
    std::fprintf(stderr, "settings file \"%s\" is not a regular file; settings stay in memory\n",
                 shell_text::ToUtf8(file).c_str());
    return {};
  }
  return file;
}

std::wstring GetModulePath() { return GetModuleFileName(); }
