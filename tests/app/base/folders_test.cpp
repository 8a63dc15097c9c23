#include "app/base/folders.h"
#include "platform/shell/shell_text.h"
#include "tests/platform/shell/scoped_temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace {

std::wstring Wide(const std::string& text) { return shell_text::FromUtf8(text); }

bool IsDir(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(AppFoldersTest, PathsLieUnderTheLocalDataFolder) {
  ScopedTempDir dir;
  const std::string local = dir.Child("data home");
  ScopedEnv data_home("XDG_DATA_HOME", local.c_str());

  EXPECT_EQ(GetDataFolder(), Wide(local + "/OrvaneTessaro"));
  EXPECT_FALSE(IsDir(local));  // only asked, nothing made

  EXPECT_EQ(GetLogFolder(), Wide(local + "/OrvaneTessaro/log/"));
  EXPECT_TRUE(IsDir(local));
  EXPECT_FALSE(IsDir(local + "/OrvaneTessaro"));

  EXPECT_EQ(GetSettingsFilePath(), Wide(local + "/OrvaneTessaro/tessaro.ini"));
  EXPECT_TRUE(IsDir(local + "/OrvaneTessaro"));
  EXPECT_EQ(GetSettingsFilePath(), Wide(local + "/OrvaneTessaro/tessaro.ini"));
}

// The settings path names the settings file or nothing: a path stopping short would name the
// data folder's namesake file, and the settings would be written into it.
TEST(AppFoldersTest, SettingsPathIsEmptyWhenAFolderCannotBeHad) {
  ScopedTempDir dir;
  WriteBytes(dir.Child("file"), "x");
  {
    ScopedEnv data_home("XDG_DATA_HOME", dir.Child("file").c_str());
    EXPECT_EQ(GetSettingsFilePath(), L"");
    EXPECT_EQ(GetLogFolder(), L"");
  }
  ASSERT_EQ(mkdir(dir.Child("local").c_str(), 0700), 0);
  WriteBytes(dir.Child("local/OrvaneTessaro"), "not a folder");
  ScopedEnv data_home("XDG_DATA_HOME", dir.Child("local").c_str());
  EXPECT_EQ(GetSettingsFilePath(), L"");
}

TEST(AppFoldersTest, RelativeFoldersFallBackToThePasswordEntry) {
  ScopedEnv data_home("XDG_DATA_HOME", "relative/only");
  ScopedEnv home("HOME", "also/relative");
  // The password entry still names a home folder for a real user.
  EXPECT_FALSE(GetDataFolder().empty());
  EXPECT_TRUE(GetDataFolder().ends_with(L"/.local/share/OrvaneTessaro"));
}

TEST(AppFoldersTest, ModulePathIsThisProgram) {
  const std::wstring path = GetModulePath();
  EXPECT_TRUE(path.ends_with(L"/app_base_tests"));
}

}  // namespace
