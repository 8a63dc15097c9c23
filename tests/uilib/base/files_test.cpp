/*
 * Tests the file helpers on the real file system: copies into the temporary folder, files that
 * must be new, appended text, the executable's folder and resource bytes, along with GUID strings
 * and scope tracing. TempDirTest gives each test its own source folder. Copies land outside that
 * folder, so a test passes their paths through Made, and TearDown deletes them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "debug_capture.h"
#include "platform/shell/folders.h"
#include "platform/shell/temp_file.h"
#include "tests/platform/shell/nonregular_files.h"
#include "uilib/base/files.h"
#include "uilib/base/guid.h"
#include "uilib/base/scope_trace.h"
#include "uilib/base/text_convert.h"

namespace {

// Copies the raw stream, so zero bytes and line ends survive. A file that cannot be opened also
// reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// A private folder for sources, beside the temporary folder the library writes into (which
// GLib fixes on first use, so the tests use it as it is and remove what they made).
class TempDirTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/base1-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    tempFolder_ = WideToUtf8(GetTempFolder());
  }
  void TearDown() override {
    for (const std::string& path : made_) unlink(path.c_str());
    ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  // Notes the path for removal in TearDown and answers it in UTF-8 for the file calls.
  std::string Made(const std::wstring& path) {
    made_.push_back(WideToUtf8(path));
    return made_.back();
  }

  std::string dir_;
  std::string tempFolder_;
  std::vector<std::string> made_;
};

TEST(GuidTest, NewGuidStringHasTheFixedLayoutAndIsUnique) {
  // 8 + 4 + 4 + 4 + 12 = 32 lower-case hex digits and 4 hyphens make the 36 characters checked
  // below.
  const std::regex layout("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string guid = NewGuidString();
    EXPECT_EQ(guid.size(), 36u);
    EXPECT_TRUE(std::regex_match(guid, layout)) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST_F(TempDirTest, MakeTempFileCopyWritesBytesIntoAPrivateNewFile) {
  // The length is given because the data holds a zero byte, where a plain C string would end: 1 +
  // 3 + 2 + 1 + 4 = 11 bytes.
  const std::string bytes("\x89PNG\r\n\0data", 11);
  // The source does not exist, so the bytes passed in become the content.
  const std::wstring path = MakeTempFileCopy(L"/no/such/source.png", bytes.data(), bytes.size());
  ASSERT_FALSE(path.empty());
  const std::string utf8 = Made(path);
  EXPECT_EQ(utf8.rfind(tempFolder_ + "/", 0), 0u) << utf8;
  // The folder, one slash, a 36 character name and the 4 characters of .tmp.
  EXPECT_EQ(utf8.size(), tempFolder_.size() + 1 + 36 + 4);
  EXPECT_EQ(utf8.substr(utf8.size() - 4), ".tmp");
  EXPECT_EQ(ReadFile(utf8), bytes);
  struct stat info {};
  ASSERT_EQ(stat(utf8.c_str(), &info), 0);
  // Only the owner may read and write the copy. The mask drops the file type bits that st_mode
  // also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(TempDirTest, MakeTempFileCopyCopiesAnExistingSource) {
  const std::string source = dir_ + "/source.bin";
  std::ofstream(source, std::ios::binary) << "source content";
  // The source exists, so its content wins and the 7 bytes passed in are not used.
  const std::wstring path = MakeTempFileCopy(Utf8ToWide(source), "ignored", 7);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(ReadFile(Made(path)), "source content");
  EXPECT_NE(WideToUtf8(path), source);
}

TEST_F(TempDirTest, MakeTempFileCopyAnswersEmptyWhenTheCopyFails) {
  // A source that is a folder cannot be copied: no path instead of a path to nothing.
  const std::wstring path = MakeTempFileCopy(Utf8ToWide(dir_), "abc", 3);
  if (!path.empty()) Made(path);
  EXPECT_EQ(path, L"");
}

// A source that exists but is no regular file, or is too large, is not copied: a FIFO would
// hang the caller, a device never ends, a link leads to another file.
TEST_F(TempDirTest, MakeTempFileCopyTakesRegularSourcesUnderTheCapOnly) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_TRUE(MakeFifo(fifo));
  std::ofstream(dir_ + "/target") << "private";
  ASSERT_EQ(symlink((dir_ + "/target").c_str(), (dir_ + "/link").c_str()), 0);
  // One byte over the cap of 64 << 20 = 67108864 bytes.
  ASSERT_TRUE(MakeSparseFile(dir_ + "/huge", (64 << 20) + 1));
  for (const std::string& source :
       {fifo, dir_ + "/link", std::string("/dev/zero"), dir_ + "/huge"}) {
    // Starts as something other than empty, so the check below also proves that the call came back
    // with an answer.
    std::wstring path = L"unset";
    EXPECT_TRUE(
        ReturnsPromptly([&] { path = MakeTempFileCopy(Utf8ToWide(source), "abc", 3); }, fifo))
        << source;
    if (!path.empty()) Made(path);
    EXPECT_EQ(path, L"") << source;
  }
  // Exactly at the cap, which is still allowed: the limit is inclusive.
  ASSERT_TRUE(MakeSparseFile(dir_ + "/large", 64 << 20));
  const std::wstring path = MakeTempFileCopy(Utf8ToWide(dir_ + "/large"), "abc", 3);
  ASSERT_FALSE(path.empty());
  struct stat info {};
  ASSERT_EQ(stat(Made(path).c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 64 << 20);
}

TEST_F(TempDirTest, NewFilesNeverReplaceExistingOnes) {
  const std::string existing = dir_ + "/existing";
  std::ofstream(existing) << "keep";
  EXPECT_FALSE(WriteNewFile(existing, "new", 3));
  // Source and target are the same file. Opening the target for overwriting would empty it before
  // it was read.
  EXPECT_FALSE(CopyToNewFile(existing, existing, 1024));
  const std::string link = dir_ + "/link";
  // The link points to a file that does not exist. Following it would create that file, so the
  // test also checks that the target is still absent.
  ASSERT_EQ(symlink((dir_ + "/target").c_str(), link.c_str()), 0);
  EXPECT_FALSE(WriteNewFile(link, "new", 3));
  EXPECT_FALSE(PathExists(dir_ + "/target"));
  EXPECT_EQ(ReadFile(existing), "keep");
}

TEST_F(TempDirTest, AppendUtf8ToFileAppendsWithoutLineEnds) {
  const std::wstring path = Utf8ToWide(dir_ + "/trace.txt");
  AppendUtf8ToFile(path, L"共找到");
  AppendUtf8ToFile(path, L"设备");
  AppendUtf8ToFile(L"", L"ignored");
  AppendUtf8ToFile(Utf8ToWide(dir_ + "/no/such/folder/file"), L"skipped");
  EXPECT_EQ(ReadFile(WideToUtf8(path)), "共找到设备");
}

TEST(FilesTest, ModuleFolderIsTheExecutablesFolder) {
  const std::wstring path = GetModuleFilePath();
  const std::wstring folder = GetModuleFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), L'/');
  EXPECT_EQ(path.rfind(folder, 0), 0u);
  // No further slash after the folder part, so the rest of the path is a bare file name.
  EXPECT_EQ(path.find(L'/', folder.size()), std::wstring::npos);
  char exe[4096] = {};
  // readlink adds no terminating zero; the zeroed buffer and the byte held back supply it.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
  EXPECT_EQ(WideToUtf8(path), exe);
}

TEST(FilesTest, ResourceBytesAreAppended) {
  std::string out = "x";
  LoadResourceBytes(nullptr, 532, L"LANGS", out);
  ASSERT_GT(out.size(), 3u);
  EXPECT_EQ(out.substr(0, 3), "x\xFF\xFE");  // after what was there: the UTF-16 byte-order mark
}

TEST(FilesTest, MissingResourceAppendsNothing) {
  std::string out = "keep";
  LoadResourceBytes(nullptr, 999999, L"PNG", out);
  // A type name with path parts in it must not reach a file elsewhere; like the unknown id, it
  // leaves the output as it was.
  LoadResourceBytes(nullptr, 1, L"../etc", out);
  EXPECT_EQ(out, "keep");
}

TEST(ScopeTraceTest, WritesBeginAndEndLines) {
  DebugCapture capture;
  { ScopeTrace trace(L"CxRichEdit::DealDropDrag"); }
  // The trace has already gone out of its own block, so its end line is in the capture by now.
  const std::vector<std::string> lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "CxRichEdit::DealDropDrag------------------>begin\n");
  EXPECT_EQ(lines[1], "CxRichEdit::DealDropDrag------------------>end\n");
}

}  // namespace
