// The private folder of copied pictures: its rights, its files and the clean-up of earlier runs.

#include "uilib/richedit/copied_pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <fstream>
#include <string>

#include "uilib/base/text_convert.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

void Plant(const std::string& path, time_t modified) {
  std::ofstream(path) << "x";
  const utimbuf times{modified, modified};
  utime(path.c_str(), &times);
}

// One test, so no other process of these tests cleans the folder meanwhile.
TEST(CopiedPictures, FilesArePrivateNewAndGoWithTheRunThatMadeThem) {
  const std::string folder = WideToUtf8(CopiedPictureFolder());
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(ModeOf(folder), 0700u);
  const uint8_t bytes[] = {1, 2, 3};
  const std::string first = WideToUtf8(WriteCopiedPicture(bytes));
  const std::string second = WideToUtf8(WriteCopiedPicture(bytes));
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(folder + "/", 0), 0u);
  EXPECT_TRUE(first.ends_with(".tmp"));
  EXPECT_EQ(ModeOf(first), 0600u);
  EXPECT_EQ(WriteCopiedPicture({}), L"");
  // A folder opened up by someone is made private again.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(WideToUtf8(CopiedPictureFolder()), folder);
  EXPECT_EQ(ModeOf(folder), 0700u);
  unlink(first.c_str());
  unlink(second.c_str());

  // A new run (a process of its own) removes the pictures earlier runs left, and nothing else.
  const time_t now = std::time(nullptr);
  Plant(folder + "/earlier.tmp", now - 3600);
  Plant(folder + "/later.tmp", now + 3600);
  Plant(folder + "/earlier.txt", now - 3600);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CopiedPictureFolder();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_FALSE(Exists(folder + "/earlier.tmp"));
  EXPECT_TRUE(Exists(folder + "/later.tmp"));
  EXPECT_TRUE(Exists(folder + "/earlier.txt"));
  unlink((folder + "/later.tmp").c_str());
  unlink((folder + "/earlier.txt").c_str());
}

}  // namespace
