#include "app/base/folders.h"
#include "platform/shell/folders.h"
#include "platform/shell/module_file.h"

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
  std::wstring path = GetLocalAppDataFolder();
  // The folder must exist (it is created when missing) before anything is appended to it.
  if (path.empty() || !CreateFolder(path)) return {};
  path += kDataFolderName;
  if (CreateFolder(path) && IsFolder(path)) path += kSettingsFileName;
  return path;
}

std::wstring GetModulePath() { return GetModuleFileName(); }
