/*
 * Pins down how INI files are parsed, rewritten and replaced on disk. Table-driven tests write raw
 * bytes to a temporary file, call the profile functions and compare either the value read or the
 * exact bytes left behind. Further tests cover refused writes, replacement of the file as a whole,
 * file modes and several threads writing to one file. Expected bytes are spelled out in full, so a
 * change in line endings, encoding or blank lines shows up as a failure.
 */
#include "platform/shell/profile.h"
#include "tests/platform/shell/scoped_temp_dir.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Reads one value and checks its terminator on the way. The buffer is one longer than the size
// passed on and filled with '?', so buffer[count] stays in range even if count equals size, and a
// zero there must have been written by the call.
std::wstring Read(const std::string& file, const wchar_t* section, const wchar_t* key,
                  const wchar_t* fallback = L"none", uint32_t size = 256) {
  std::vector<wchar_t> buffer(size + 1, L'?');
  const uint32_t count =
      GetPrivateProfileStringW(section, key, fallback, buffer.data(), size, Wide(file).c_str());
  EXPECT_EQ(buffer[count], L'\0');
  return std::wstring(buffer.data(), count);
}

// Returns the names in readdir order, which is unspecified, so comparing the result directly suits
// folders with at most one entry. A folder that cannot be opened gives an empty list.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

struct ReadCase {
  const char* name;
  std::string content;
  const wchar_t* section;
  const wchar_t* key;
  std::wstring expected;
};

TEST(PrivateProfileTest, ReadsValuesTheWayWindowsIniFilesAreRead) {
  const std::string classic =
      "; settings\r\n"
      "top=outside any section\r\n"
      "[Manaual]\r\n"
      "IPAddr=10.0.0.1#TV*10.0.0.2#Box\r\n"
      "  Spaced   =   padded value   \r\n"
      "Quoted=\"  kept inside  \"\r\n"
      "Single='x'\r\n"
      "Half=\"open\r\n"
      "Empty=\r\n"
      "Equals=a=b\r\n"
      "IPAddr=second copy\r\n"
      "; Hidden=comment\r\n"
      "[Other]\r\n"
      "IPAddr=other section\r\n"
      "[manaual]\r\n"
      "Late=only in the repeated section\r\n";
  // Section names match without regard to case, so [manaual] repeats [Manaual]; the lookup stays
  // in the first one and Late gives the default. In the corrupt value, FF can start no UTF-8
  // sequence and C3 is followed by z instead of a continuation byte, so each becomes one U+FFFD
  // and z survives. Strings with zero bytes carry an explicit length, such as 18 for the UTF-16
  // case, because the literal would otherwise end at its first zero.
  const std::vector<ReadCase> cases = {
      {"plain value", classic, L"Manaual", L"IPAddr", L"10.0.0.1#TV*10.0.0.2#Box"},
      {"names ignore case", classic, L"MANAUAL", L"ipaddr", L"10.0.0.1#TV*10.0.0.2#Box"},
      {"blanks around key and value", classic, L"Manaual", L"Spaced", L"padded value"},
      {"quotes removed", classic, L"Manaual", L"Quoted", L"  kept inside  "},
      {"single quotes removed", classic, L"Manaual", L"Single", L"x"},
      {"unbalanced quote kept", classic, L"Manaual", L"Half", L"\"open"},
      {"empty value", classic, L"Manaual", L"Empty", L""},
      {"split at first equals", classic, L"Manaual", L"Equals", L"a=b"},
      {"comment is no key", classic, L"Manaual", L"; Hidden", L"none"},
      {"other section", classic, L"Other", L"IPAddr", L"other section"},
      {"first section of a name wins", classic, L"Manaual", L"Late", L"none"},
      {"missing key", classic, L"Manaual", L"Nope", L"none"},
      {"missing section", classic, L"Nope", L"IPAddr", L"none"},
      {"key before any section", classic, L"", L"top", L"none"},
      {"bare line feeds", "[s]\nk=v\n", L"s", L"k", L"v"},
      {"no final line break", "[s]\r\nk=last", L"s", L"k", L"last"},
      {"utf-8 text", "[s]\nk=\xE8\xAE\xBE\xE5\xA4\x87\n", L"s", L"k", L"设备"},
      {"utf-8 bom", "\xEF\xBB\xBF[s]\nk=v\n", L"s", L"k", L"v"},
      {"utf-16 with bom", std::string("\xFF\xFE[\0s\0]\0\n\0k\0=\0\xBE\x8B\n\0", 18), L"s", L"k",
       L"\x8BBE"},
      {"corrupt bytes read as replacement", "[s]\nk=a\xFF\xC3z\nj=fine\n", L"s", L"k",
       L"a\xFFFD\xFFFDz"},
      {"entries after corrupt bytes survive", "[s]\nk=a\xFF\xC3z\nj=fine\n", L"s", L"j", L"fine"},
      {"truncated header", "[s\nk=v\n", L"s", L"k", L"v"},
      {"binary garbage", std::string("\0\x01\x02[\0]\0=", 9), L"s", L"k", L"none"},
      {"empty file", "", L"s", L"k", L"none"},
  };
  ScopedTempDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses one path, so a value remembered from an earlier content would fail the
    // next case.
    const std::string file = dir.Child("case.ini");
    WriteBytes(file, c.content);
    EXPECT_EQ(Read(file, c.section, c.key), c.expected);
  }
}

TEST(PrivateProfileTest, FallsBackToTheDefaultAndCutsToTheBuffer) {
  ScopedTempDir dir;
  const std::string file = dir.Child("a.ini");
  WriteBytes(file, "[s]\nk=0123456789\n");
  // Trailing blanks are cut from the default as well: "dflt" with two spaces comes back as four
  // characters.
  EXPECT_EQ(Read(dir.Child("missing.ini"), L"s", L"k", L"dflt  "), L"dflt");
  EXPECT_EQ(Read(dir.Child("missing.ini"), L"s", L"k", nullptr), L"");
  EXPECT_EQ(Read(dir.path(), L"s", L"k"), L"none");  // a folder is no file
  EXPECT_EQ(Read(file, nullptr, L"k"), L"none");
  // A size of 5 leaves four characters and the terminator, so 0123456789 is cut to 0123.
  EXPECT_EQ(Read(file, L"s", L"k", L"none", 5), L"0123");
  wchar_t untouched = L'x';
  // With a size of 0 there is no room even for the terminator, so the character must stay as it
  // was.
  EXPECT_EQ(GetPrivateProfileStringW(L"s", L"k", L"", &untouched, 0, Wide(file).c_str()), 0u);
  EXPECT_EQ(untouched, L'x');
}

struct WriteCase {
  const char* name;
  std::string before;
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* value;
  std::string after;
};

TEST(PrivateProfileTest, WritesOneKeyAndKeepsEverythingElse) {
  // A new key goes before the blank line that ends its section, so n=3 follows k=1 directly and
  // the gap before [b] stays. The UTF-16 case grows from 10 bytes to 22: the line feed becomes CR
  // LF, adding 2 bytes, and the new line k=v with its CR LF adds 10.
  const std::vector<WriteCase> cases = {
      {"new file", "", L"Manaual", L"IPAddr", L"1.2.3.4#TV", "[Manaual]\r\nIPAddr=1.2.3.4#TV\r\n"},
      {"replace value, keep stored spelling",
       "; keep me\r\n[manaual]\r\nipaddr = old\r\nOther=x\r\n", L"Manaual", L"IPAddr", L"new",
       "; keep me\r\n[manaual]\r\nipaddr=new\r\nOther=x\r\n"},
      {"add key at end of its section", "[a]\r\nk=1\r\n\r\n[b]\r\nk=2\r\n", L"a", L"n", L"3",
       "[a]\r\nk=1\r\nn=3\r\n\r\n[b]\r\nk=2\r\n"},
      {"add section at end", "[a]\r\nk=1\r\n", L"b", L"k", L"2",
       "[a]\r\nk=1\r\n\r\n[b]\r\nk=2\r\n"},
      {"line feeds become CR LF, odd lines kept", "junk line\n[a]\nk=1\n", L"a", L"k", L"2",
       "junk line\r\n[a]\r\nk=2\r\n"},
      {"utf-8 bom kept", "\xEF\xBB\xBF[a]\r\nk=1\r\n", L"a", L"k", L"设",
       "\xEF\xBB\xBF[a]\r\nk=\xE8\xAE\xBE\r\n"},
      {"utf-16 kept", std::string("\xFF\xFE[\0a\0]\0\n\0", 10), L"a", L"k", L"v",
       std::string("\xFF\xFE[\0a\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0", 22)},
  };
  ScopedTempDir dir;
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.Child("w.ini");
    // Removes what the previous case left. With an empty before text no file is written, so that
    // case tests creating a file rather than filling an empty one.
    unlink(file.c_str());
    if (!c.before.empty()) WriteBytes(file, c.before);
    ASSERT_TRUE(WritePrivateProfileStringW(c.section, c.key, c.value, Wide(file).c_str()));
    EXPECT_EQ(ReadBytes(file).value_or("<missing>"), c.after);
    // Reads the value back with the caller's spelling of the names, which may differ in case from
    // the spelling kept in the file.
    EXPECT_EQ(Read(file, c.section, c.key), c.value);
  }
}

TEST(PrivateProfileTest, RefusesWritesThatWouldCorruptTheFile) {
  ScopedTempDir dir;
  const std::string file = dir.Child("r.ini");
  const std::string before = "[Manaual]\r\nIPAddr=1.2.3.4#TV\r\n";
  WriteBytes(file, before);
  const std::wstring path = Wide(file);
  // Written as it stands, this value would put a second section header into the file.
  EXPECT_FALSE(WritePrivateProfileStringW(L"Manaual", L"IPAddr", L"x\r\n[Manaual]", path.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(L"Manaual", L"IPAddr", L"line\nfeed", path.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(L"Man\naual", L"IPAddr", L"v", path.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(L"Manaual", L"IP\rAddr", L"v", path.c_str()));
  // A null value is refused here and does not delete the key, as the unchanged bytes below
  // confirm.
  EXPECT_FALSE(WritePrivateProfileStringW(L"Manaual", L"IPAddr", nullptr, path.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, L"IPAddr", L"v", path.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(L"Manaual", L"IPAddr", L"v", L""));
  EXPECT_EQ(ReadBytes(file), before);
  // A path that cannot be read as a file, or whose folder is missing, changes nothing.
  EXPECT_FALSE(WritePrivateProfileStringW(L"a", L"k", L"v", Wide(dir.path()).c_str()));
  EXPECT_FALSE(
      WritePrivateProfileStringW(L"a", L"k", L"v", Wide(dir.Child("no/such.ini")).c_str()));
  // The listing shows that the failed writes left neither a temporary file nor the missing folder
  // behind.
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"r.ini"});
}

TEST(PrivateProfileTest, ReplacesTheFileAtomicallyAndKeepsItsMode) {
  ScopedTempDir dir;
  const std::string file = dir.Child("m.ini");
  WriteBytes(file, "[a]\r\nk=1\r\n");
  // 0640 differs from the 0600 that a new file gets below, so the check on the mode proves it was
  // carried over from the old file.
  chmod(file.c_str(), 0640);
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  // A reader holding the old file still sees it whole: the new content is a new file.
  std::ifstream reader(file, std::ios::binary);
  ASSERT_TRUE(WritePrivateProfileStringW(L"a", L"k", L"2", Wide(file).c_str()));
  std::string old_content((std::istreambuf_iterator<char>(reader)),
                          std::istreambuf_iterator<char>());
  EXPECT_EQ(old_content, "[a]\r\nk=1\r\n");
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  // The open reader keeps the old inode in use, so its number cannot be given to the new file and
  // a different number proves a replacement.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"m.ini"});  // no temp left

  const std::string fresh = dir.Child("fresh.ini");
  ASSERT_TRUE(WritePrivateProfileStringW(L"a", L"k", L"1", Wide(fresh).c_str()));
  struct stat created {};
  ASSERT_EQ(stat(fresh.c_str(), &created), 0);
  EXPECT_EQ(created.st_mode & 07777, 0600u);
}

// Each write has to carry over the keys already in the file. If two writers started from the same
// content, the later one would drop the other's key, so all 80 keys surviving shows that the
// writes take turns.
TEST(PrivateProfileTest, ConcurrentWritersLoseNoKey) {
  ScopedTempDir dir;
  const std::wstring file = Wide(dir.Child("c.ini"));
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop changes t while earlier threads are
    // still running.
    writers.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        const std::wstring key = L"k" + std::to_wstring(t) + L"_" + std::to_wstring(i);
        // The result is not checked here; a write that failed shows up as a missing key after the
        // join.
        WritePrivateProfileStringW(L"s", key.c_str(), L"v", file.c_str());
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 20; ++i) {
      const std::wstring key = L"k" + std::to_wstring(t) + L"_" + std::to_wstring(i);
      EXPECT_EQ(Read(dir.Child("c.ini"), L"s", key.c_str()), L"v");
    }
  }
}

}  // namespace
