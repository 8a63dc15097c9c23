/*
 * Checks that reading bytes, reading and writing profile values and classifying paths all cope
 * with paths that are not small regular files. The fixture builds one set of such paths for each
 * test, and the tests walk the same list. Calls that could block run through ReturnsPromptly with
 * the fixture's FIFO, so a stuck read becomes a failed expectation instead of a hung run.
 */
#include "platform/shell/file_bytes.h"
#include "platform/shell/folders.h"
#include "platform/shell/profile.h"
#include "platform/shell/shell_text.h"
#include "tests/platform/shell/scoped_temp_dir.h"
#include "tests/platform/shell/nonregular_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace {

constexpr size_t kCap = 4096;

std::wstring Wide(const std::string& text) { return shell_text::FromUtf8(text); }

// Paths that must never be read as a file: each would hang the reader, never end, lead to
// another file or exceed the cap.
class SpecialFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir_.Child("target.ini"), "[s]\nk=secret\n");
    ASSERT_TRUE(MakeFifo(Fifo()));
    ASSERT_EQ(symlink(dir_.Child("target.ini").c_str(), dir_.Child("link.ini").c_str()), 0);
    ASSERT_EQ(mkdir(dir_.Child("folder").c_str(), 0700), 0);
    // 2 << 20 is 2097152 bytes, twice the 1 << 20 cap that the first test passes for this file.
    ASSERT_TRUE(MakeSparseFile(dir_.Child("huge.ini"), 2 << 20));
  }
  std::string Fifo() const { return dir_.Child("fifo"); }

  ScopedTempDir dir_;
  // Must stay below dir_: members are initialized in declaration order and these paths come from
  // dir_.Child. The files themselves appear only in SetUp.
  const std::vector<std::pair<const char*, std::string>> refused_ = {
      {"fifo", dir_.Child("fifo")},
      {"link", dir_.Child("link.ini")},
      {"folder", dir_.Child("folder")},
      {"device", "/dev/zero"},
      {"over the cap", dir_.Child("huge.ini")},
  };
};

TEST_F(SpecialFilesTest, ReadFileBytesTakesRegularFilesUnderTheCapOnly) {
  for (const auto& [name, path] : refused_) {
    // The start values are the opposite of what is expected, so a call that leaves its outputs
    // untouched fails the test.
    std::string bytes = "old";
    bool missing = true;
    bool read = true;
    EXPECT_TRUE(ReturnsPromptly(
        [&] {
          // Wrapping the literal in std::string compares the text; two const char pointers would
          // compare addresses.
          read = ReadFileBytes(Wide(path), name == std::string("over the cap") ? 1 << 20 : kCap,
                               bytes, &missing);
        },
        Fifo()))
        << name;
    EXPECT_FALSE(read) << name;
    EXPECT_FALSE(missing) << name;
    EXPECT_EQ(bytes, "") << name;
  }
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(Wide(dir_.Child("target.ini")), kCap, bytes));
  EXPECT_EQ(bytes, "[s]\nk=secret\n");
  // The file holds 13 bytes, so a cap of 5 must refuse it rather than return the first 5.
  EXPECT_FALSE(ReadFileBytes(Wide(dir_.Child("target.ini")), 5, bytes));
  bool missing = false;
  EXPECT_FALSE(ReadFileBytes(Wide(dir_.Child("none")), kCap, bytes, &missing));
  EXPECT_TRUE(missing);
}

TEST_F(SpecialFilesTest, ProfilesAreNeitherReadNorWrittenThroughSpecialFiles) {
  for (const auto& [name, path] : refused_) {
    wchar_t value[64] = {};
    EXPECT_TRUE(ReturnsPromptly(
        [&] { GetPrivateProfileStringW(L"s", L"k", L"default", value, 64, Wide(path).c_str()); },
        Fifo()))
        << name;
    EXPECT_EQ(std::wstring(value), L"default") << name;
    bool written = true;
    EXPECT_TRUE(ReturnsPromptly(
        [&] { written = WritePrivateProfileStringW(L"s", L"k", L"new", Wide(path).c_str()); },
        Fifo()))
        << name;
    EXPECT_FALSE(written) << name;
  }
  // The link's target kept its content, and the link is still a link.
  EXPECT_EQ(ReadBytes(dir_.Child("target.ini")), "[s]\nk=secret\n");
  struct stat info {};
  // lstat looks at the link itself; stat would follow it and report the regular target.
  ASSERT_EQ(lstat(dir_.Child("link.ini").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST_F(SpecialFilesTest, OnlyRegularFilesAndNothingAreFiles) {
  for (const auto& [name, path] : refused_) {
    // The oversized file is still a regular file, so it is the one entry expected to give false.
    EXPECT_EQ(IsSomethingElseThanAFile(Wide(path)), name != std::string("over the cap")) << name;
  }
  EXPECT_FALSE(IsSomethingElseThanAFile(Wide(dir_.Child("target.ini"))));
  EXPECT_FALSE(IsSomethingElseThanAFile(Wide(dir_.Child("none"))));
}

}  // namespace
