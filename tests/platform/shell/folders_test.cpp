/*
 * Checks the folder, program path and user name lookups against the environment, the password
 * database and a temporary tree. Tests that depend on environment variables change them through
 * ScopedEnv, which restores the old values when the scope ends, so the tests do not affect each
 * other.
 */
#include "platform/shell/folders.h"
#include "platform/shell/module_file.h"
#include "platform/shell/user_name.h"
#include "tests/platform/shell/scoped_temp_dir.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Widens byte by byte, which is right for ASCII text only.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

struct DataHomeCase {
  const char* name;
  const char* xdg_data_home;
  const char* home;
  std::string expected;
};

TEST(ShellFoldersTest, LocalAppDataFollowsTheXdgRules) {
  const std::vector<DataHomeCase> cases = {
      {"xdg set", "/data/home", "/home/u", "/data/home"},
      {"xdg trailing slash", "/data/home//", "/home/u", "/data/home"},
      {"xdg relative is ignored", "rel/data", "/home/u", "/home/u/.local/share"},
      {"xdg empty is ignored", "", "/home/u/", "/home/u/.local/share"},
      {"xdg unset", nullptr, "/home/u", "/home/u/.local/share"},
  };
  for (const DataHomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both guards last for one pass of the loop, so each case starts from the real environment. A
    // null value unsets the variable, which differs from setting it to an empty string.
    ScopedEnv data("XDG_DATA_HOME", c.xdg_data_home);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(GetLocalAppDataFolder(), Wide(c.expected));
  }
}

TEST(ShellFoldersTest, WithoutHomeFallsBackToThePasswordEntry) {
  ScopedEnv data("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  // Copied before the call under test, because a later password lookup may overwrite the record
  // that getpwuid returned.
  std::string expected = entry->pw_dir;
  while (expected.size() > 1 && expected.back() == '/') expected.pop_back();
  EXPECT_EQ(GetLocalAppDataFolder(), Wide(expected + "/.local/share"));
}

TEST(ShellFoldersTest, CreatesFolderTreesPrivately) {
  ScopedTempDir dir;
  const std::string deep = dir.Child("a/b/c");
  EXPECT_FALSE(IsFolder(Wide(deep)));
  EXPECT_TRUE(CreateFolder(Wide(deep + "/")));
  EXPECT_TRUE(IsFolder(Wide(deep)));
  EXPECT_TRUE(CreateFolder(Wide(deep)));  // existing is fine
  struct stat info {};
  // Looks at the middle folder, so the private mode is proven for parents made on the way and not
  // just for the last folder.
  ASSERT_EQ(stat(dir.Child("a/b").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  WriteBytes(dir.Child("file"), "x");
  EXPECT_FALSE(IsFolder(Wide(dir.Child("file"))));
  EXPECT_FALSE(CreateFolder(Wide(dir.Child("file"))));
  EXPECT_FALSE(CreateFolder(Wide(dir.Child("file/below"))));
  EXPECT_FALSE(CreateFolder(L""));
}

TEST(ShellFoldersTest, TempFolderIsAnExistingFolder) {
  const std::wstring temp = GetTempFolder();
  ASSERT_FALSE(temp.empty());
  // The root is the only path that may end in a slash.
  EXPECT_TRUE(temp == L"/" || temp.back() != L'/');
  EXPECT_TRUE(IsFolder(temp));
}

TEST(ShellFoldersTest, ModuleFileIsThisTestProgram) {
  const std::wstring path = GetModuleFileName();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), L'/');
  // Ties the test to the name of the test binary; renaming the target means changing this line.
  EXPECT_TRUE(path.ends_with(L"/platform_shell_tests")) << std::string(path.begin(), path.end());
}

TEST(ShellFoldersTest, UserNameIsTheLoginOfTheEffectiveUser) {
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  const std::wstring expected = Wide(entry->pw_name);
  wchar_t buffer[256] = {};
  uint32_t size = 256;
  ASSERT_TRUE(GetUserNameW(buffer, &size));
  EXPECT_EQ(std::wstring(buffer), expected);
  // The size goes in as the capacity and comes back as the length with the terminator: a login of
  // 4 letters gives 5.
  EXPECT_EQ(size, expected.size() + 1);

  wchar_t small[1] = {L'x'};
  uint32_t small_size = 1;
  // One character has room for the terminator alone, so the call must fail, report the size it
  // needs and leave the buffer as it was.
  EXPECT_FALSE(GetUserNameW(small, &small_size));
  EXPECT_EQ(small_size, expected.size() + 1);
  EXPECT_EQ(small[0], L'x');
  EXPECT_FALSE(GetUserNameW(buffer, nullptr));
}

}  // namespace
