/*
 * Checks how LanguageTable fills itself from a resource, a file or a UTF-16 buffer, and which text
 * it then gives for a key. LoadBuffer has no section argument and relies on the one named in an
 * earlier LoadW, so the parsing tests begin with a load that fails. File tests write into a
 * temporary folder, and file contents are decoded as code page 936. A missing key reads as an
 * empty text, so an expected L"" shows that a line was not taken.
 */
#include "app/base/language_table.h"
#include "platform/shell/shell_text.h"
#include "tests/platform/shell/scoped_temp_dir.h"
#include "tests/platform/shell/nonregular_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Texts = std::map<std::wstring, std::wstring>;

constexpr wchar_t kBom[] = L"\xFEFF";

// Turns a text into the raw little-endian bytes LoadBuffer takes, so the cut and odd-length cases
// below count bytes, not characters.
std::string Utf16(const std::wstring& text) { return shell_text::ToUtf16Le(text); }

// A table whose section is set to "assistant" but which holds nothing yet.
LanguageTable EmptyTableFor(const std::wstring& section = L"assistant") {
  // The load is meant to fail, and its result is ignored: only the section name is wanted from it.
  LanguageTable table;
  table.LoadW(L"/nonexistent/language/file", section);
  return table;
}

// Compares just the listed keys. A key that must be absent has to be listed with an empty text, or
// its presence would go unnoticed.
void ExpectTexts(const LanguageTable& table, const Texts& expected) {
  for (const auto& [key, text] : expected) {
    EXPECT_EQ(table.GetText(key), text) << std::string(key.begin(), key.end());
  }
}

TEST(LanguageTableTest, LoadsEveryTextFromTheProgramsResource) {
  LanguageTable table;
  ASSERT_TRUE(table.Load("#532", "assistant"));
  ExpectTexts(table, {
                         {L"ZAL_TXT_BT_TITLE", L"提醒"},
                         {L"ZAL_TXT_NETBREAK", L"网络信号中断，您的共享已结束"},
                         {L"ZAL_TXT_KICKOUT", L"其他用户投屏中，您的共享已结束"},
                         {L"ZAL_TXT_FORBID", L"设备关闭投屏，您的共享已结束"},
                         {L"ZAL_TXT_HANDUP", L"设备关闭投屏，您的共享已结束"},
                         {L"ZAL_TXT_START", L"开始投屏"},
                         {L"ZAL_TXT_END", L"结束投屏"},
                         {L"ZAL_TXT_OK", L"确 定"},
                         {L"ZAL_TXT_CANCEL", L"取 消"},
                         {L"ZAL_ADD_IP_BT", L"设备添加"},
                         {L"ZAL_MISSING", L""},
                     });
  // The process-wide table starts empty; start-up fills it.
  EXPECT_EQ(g_LanguageTable.GetText(L"ZAL_TXT_START"), L"");
}

// A name starting with "#" means a resource only when it has four characters, such as "#532";
// shorter and longer ones are file paths.
TEST(LanguageTableTest, ResourceNamesNeedExactlyFourCharacters) {
  LanguageTable table;
  EXPECT_FALSE(table.LoadW(L"#533", L"assistant"));  // no such resource
  EXPECT_FALSE(table.LoadW(L"#53", L"assistant"));   // a file path, not there
  EXPECT_FALSE(table.LoadW(L"#5320", L"assistant"));
  EXPECT_EQ(table.GetText(L"ZAL_TXT_OK"), L"");
  EXPECT_FALSE(table.LoadW(L"#532", L"nosuchsection"));
  // Loading works again right after the wrong section name, so that failure leaves nothing behind
  // that blocks a later load.
  EXPECT_TRUE(table.LoadW(L"#532", L"assistant"));

  // Three or five characters after all name files: prove it by having them.
  ScopedTempDir dir;
  WriteBytes(dir.Child("#53"), "[assistant]\nk=three\n");
  WriteBytes(dir.Child("#5320"), "[assistant]\nk=five\n");
  char old_cwd[4096];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  // "#53" and "#5320" are relative paths, so they are found only with the temporary folder as the
  // working directory. The old directory is restored before the folder object goes out of scope.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_TRUE(table.LoadW(L"#53", L"assistant"));
  EXPECT_EQ(table.GetText(L"k"), L"three");
  EXPECT_TRUE(table.LoadW(L"#5320", L"assistant"));
  EXPECT_EQ(table.GetText(L"k"), L"five");
  ASSERT_EQ(chdir(old_cwd), 0);
}

// The bytes go in exactly as given, loads is the expected return value, and expected is checked
// whether or not the load succeeds.
struct BufferCase {
  const char* name;
  std::string bytes;
  bool loads;
  Texts expected;
};

TEST(LanguageTableTest, ParsesUtf16TextAsTheFormatSays) {
  // The next longer case adds one more x, making 1024 characters: that line and those after it are
  // lost, while earlier pairs stay and the load still counts as a success.
  const std::wstring long_text(1023 - 4, L'x');  // "k = " plus the text: 1023 characters
  // In the cut case the text has 20 code units, or 40 bytes; 39 bytes leave half of the final "w",
  // which is dropped, so b reads "t". The zero code unit case passes its length of 20, since a
  // plain literal would already end at the zero. The bytes 00 D8 form a high surrogate with no
  // partner before "z", hence U+FFFD and then "z". "a = b = c" splits at the last equals sign,
  // giving the key "a = b", and looking up "a" finds nothing.
  const std::vector<BufferCase> cases = {
      {"bom and crlf",
       Utf16(std::wstring(kBom) + L"[start]\r\n[assistant]\r\nA = 1\r\n"),
       true,
       {{L"A", L"1"}}},
      {"no bom, bare line feeds",
       Utf16(L"[assistant]\nA=1\nB=2"),
       true,
       {{L"A", L"1"}, {L"B", L"2"}}},
      {"inner spaces stay, outer go",
       Utf16(L"[assistant]\n  ZAL_TXT_OK \t= 确 定 \v\n"),
       true,
       {{L"ZAL_TXT_OK", L"确 定"}}},
      {"split at the last equals",
       Utf16(L"[assistant]\na = b = c\n"),
       true,
       {{L"a = b", L"c"}, {L"a", L""}}},
      {"hash first is a comment",
       Utf16(L"[assistant]\n#c = x\nk=v\n"),
       true,
       {{L"#c", L""}, {L"k", L"v"}}},
      {"indented hash is a key", Utf16(L"[assistant]\n  #c = x\n"), true, {{L"#c", L"x"}}},
      {"header containing the name opens",
       Utf16(L"[old_assistant_v2]\nk=v\n"),
       true,
       {{L"k", L"v"}}},
      {"next header ends the reading",
       Utf16(L"[assistant]\na=1\n[end]\nb=2\n[assistant]\nc=3\n"),
       true,
       {{L"a", L"1"}, {L"b", L""}, {L"c", L""}}},
      {"lines outside skipped",
       Utf16(L"x=0\n[other]\ny=0\n[assistant]\nz=1\n"),
       true,
       {{L"x", L""}, {L"y", L""}, {L"z", L"1"}}},
      {"first text of a key stays",
       Utf16(L"[assistant]\nk=first\nk=second\n"),
       true,
       {{L"k", L"first"}}},
      {"empty key or text skipped",
       Utf16(L"[assistant]\n=v\nk=\nnoequals\nok=1\n"),
       true,
       {{L"k", L""}, {L"noequals", L""}, {L"ok", L"1"}}},
      {"bom before a header", Utf16(L"\xFEFF[assistant]\nk=v\n"), true, {{L"k", L"v"}}},
      {"last line without line feed",
       Utf16(L"[assistant]\na=1\nlast=yes"),
       true,
       {{L"last", L"yes"}}},
      {"line of 1023 characters counts",
       Utf16(L"[assistant]\nk = " + long_text + L"\nn=1\n"),
       true,
       {{L"k", long_text}, {L"n", L"1"}}},
      {"longer line stops the reading",
       Utf16(L"[assistant]\na=1\nk = " + long_text + L"x\nn=1\n"),
       true,
       {{L"a", L"1"}, {L"k", L""}, {L"n", L""}}},
      {"zero code unit ends the text",
       Utf16(std::wstring(L"[assistant]\na=1\n\0b=2\n", 20)),
       true,
       {{L"a", L"1"}, {L"b", L""}}},
      {"odd byte count",
       Utf16(L"[assistant]\na=1\nb=2") + "\x41",
       true,
       {{L"a", L"1"}, {L"b", L"2"}}},
      {"cut in the middle of a line",
       Utf16(L"[assistant]\na=1\nb=tw").substr(0, 39),
       true,
       {{L"a", L"1"}, {L"b", L"t"}}},
      {"lone surrogates read as replacement",
       Utf16(L"[assistant]\nk=") + std::string("\x00\xD8z\0", 4) + Utf16(L"\nn=1\n"),
       true,
       {{L"k", L"\xFFFDz"}, {L"n", L"1"}}},
      {"no wanted section", Utf16(L"[start]\na=1\n[end]\n"), false, {{L"a", L""}}},
      {"section without a valid pair", Utf16(L"[assistant]\n#a=1\nb\n=c\n"), false, {}},
      {"garbage bytes", std::string("\xFF\xFF\x00\xDC\x01\x02\x03", 7), false, {}},
      {"single byte", std::string("["), false, {}},
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table for each case, because a failed load keeps earlier texts and would let one
    // case show through in the next.
    LanguageTable table = EmptyTableFor();
    EXPECT_EQ(table.LoadBuffer(c.bytes.data(), c.bytes.size()), c.loads);
    ExpectTexts(table, c.expected);
  }
}

TEST(LanguageTableTest, FailedLoadsKeepTheTableAsItWas) {
  LanguageTable table;
  ASSERT_TRUE(table.LoadW(L"#532", L"assistant"));
  // The section is found but holds no pair, which counts as a failed load, not as an empty table.
  const std::string nothing_valid = Utf16(L"[assistant]\n# only a comment\n");
  EXPECT_FALSE(table.LoadBuffer(nothing_valid.data(), nothing_valid.size()));
  // A null pointer with a length, and a real pointer with length zero, are both refused.
  EXPECT_FALSE(table.LoadBuffer(nullptr, 10));
  EXPECT_FALSE(table.LoadBuffer(nothing_valid.data(), 0));
  EXPECT_FALSE(table.LoadFile(L""));
  EXPECT_FALSE(table.LoadFile(L"/nonexistent/file"));
  EXPECT_EQ(table.GetText(L"ZAL_TXT_START"), L"开始投屏");

  // A new load replaces the whole table.
  const std::string other = Utf16(L"[assistant]\nonly=1\n");
  // The new texts are not merged into the old ones: the key loaded from the resource is gone
  // afterwards.
  EXPECT_TRUE(table.LoadBuffer(other.data(), other.size()));
  EXPECT_EQ(table.GetText(L"ZAL_TXT_START"), L"");
  EXPECT_EQ(table.GetText(L"only"), L"1");
}

// The language file named on the command line or beside the program is outside input: a FIFO
// must not hang start-up, a device must not be read for ever, a link must not be followed.
TEST(LanguageTableTest, LoadsOnlyRegularFilesUnderTheCap) {
  ScopedTempDir dir;
  const std::string fifo = dir.Child("fifo");
  ASSERT_TRUE(MakeFifo(fifo));
  const std::string good = "[assistant]\r\nonly = 1\r\n";
  WriteBytes(dir.Child("real.txt"), good);
  ASSERT_EQ(symlink(dir.Child("real.txt").c_str(), dir.Child("link.txt").c_str()), 0);
  // One byte over 4 MiB; being sparse, the file reaches that size without its bytes being written.
  ASSERT_TRUE(MakeSparseFile(dir.Child("huge.txt"), (4 << 20) + 1));
  for (const std::string& path :
       {fifo, dir.Child("link.txt"), std::string("/dev/zero"), dir.Child("huge.txt")}) {
    LanguageTable table;
    // Starts as true, so the check below passes only if Load really returned false.
    bool loaded = true;
    EXPECT_TRUE(ReturnsPromptly([&] { loaded = table.Load(path, "assistant"); }, fifo)) << path;
    EXPECT_FALSE(loaded) << path;
  }
  LanguageTable table;
  // The link's target loads under its own name, so the link was refused for being a link and not
  // for its contents.
  EXPECT_TRUE(table.Load(dir.Child("real.txt"), "assistant"));
  EXPECT_EQ(table.GetText(L"only"), L"1");
}

TEST(LanguageTableTest, EmptySectionNameLoadsNothing) {
  LanguageTable table = EmptyTableFor(L"");
  // Headers match when they contain the section name, and every header contains an empty one.
  // Without a separate refusal this text would load.
  const std::string text = Utf16(L"[]\nk=v\n");
  EXPECT_FALSE(table.LoadBuffer(text.data(), text.size()));
  EXPECT_FALSE(table.LoadW(L"#532", L""));
  EXPECT_EQ(table.GetText(L"k"), L"");
}

TEST(LanguageTableTest, EmptyTableAnswersEveryKeyWithAnEmptyText) {
  const LanguageTable table;
  const std::wstring& first = table.GetText(L"ZAL_TXT_START");
  EXPECT_EQ(first, L"");
  // The same address for two lookups shows that a missing key gets a shared empty string; nothing
  // is inserted into the table.
  EXPECT_EQ(&table.GetText(L"other"), &first);
}

TEST(LanguageTableTest, ReadsFilesAsCodePage936) {
  ScopedTempDir dir;
  const std::string path = dir.Child("lang.txt");
  // "[assistant]\r\nZAL_TXT_START = 开始投屏\r\nbad = a<0xFF>b\r\ncut = 设" with the last character
  // cut after its first byte.
  WriteBytes(path,
             "[assistant]\r\nZAL_TXT_START = \xBF\xAA\xCA\xBC\xCD\xB6\xC6\xC1\r\n"
             "bad = a\xFF"
             "b\r\ncut = x\xC9");
  // 0xFF starts no character in this code page and becomes U+FFFD, with the "b" after it kept. The
  // final 0xC9 is a lead byte whose second byte is missing and also becomes U+FFFD. The literals
  // are split before "b" because it is a hex digit and would be read as part of the escape.
  LanguageTable table;
  ASSERT_TRUE(table.Load(path, "assistant"));
  ExpectTexts(table, {{L"ZAL_TXT_START", L"开始投屏"},
                      {L"bad",
                       L"a\xFFFD"
                       L"b"},
                      {L"cut", L"x\xFFFD"}});

  // The path is taken as UTF-8, unlike the contents, which are plain ASCII here and so read the
  // same either way.
  const std::string utf8_name = dir.Child("语言.txt");
  WriteBytes(utf8_name, "[assistant]\nk=v\n");
  EXPECT_TRUE(table.Load(utf8_name, "assistant"));
  EXPECT_EQ(table.GetText(L"k"), L"v");
  // Opening a folder fails like a missing file does, and the texts loaded just before remain.
  EXPECT_FALSE(table.Load(dir.path(), "assistant"));  // a folder
  EXPECT_EQ(table.GetText(L"k"), L"v");
}

}  // namespace
