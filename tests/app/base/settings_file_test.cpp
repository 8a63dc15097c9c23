/*
 * Checks the list of manually added devices, from parsing its text to saving it in the settings
 * file. The stored text holds address#name entries joined by "*", oldest first; ParseManualIPList
 * appends them to a list newest first, and MergeManualIPList returns the text with one device put
 * last. The fixture points XDG_DATA_HOME at a temporary folder, so its tests work on a file of
 * their own. Remember chains the full path: read the whole value, merge, write back.
 */
#include "app/base/folders.h"
#include "app/base/settings_file.h"
#include "platform/shell/profile.h"
#include "platform/shell/shell_text.h"
#include "tests/platform/shell/scoped_temp_dir.h"
#include "tests/platform/shell/nonregular_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) { return shell_text::ToUtf8(text); }

// The expected pairs hold the name first and the address second, the reverse of the order in the
// text.
struct ParseCase {
  const char* name;
  std::string text;
  ManualIPList expected;
};

TEST(ManualIPListTest, ParsesNewestFirstAndKeepsOnlyValidAddresses) {
  const std::vector<ParseCase> cases = {
      {"empty", "", {}},
      {"one", "10.0.0.1#TV", {{"TV", "10.0.0.1"}}},
      {"newest first",
       "10.0.0.1#A*10.0.0.2#B*10.0.0.3#C",
       {{"C", "10.0.0.3"}, {"B", "10.0.0.2"}, {"A", "10.0.0.1"}}},
      {"no name gives the address", "10.0.0.1", {{"10.0.0.1", "10.0.0.1"}}},
      {"trailing hash", "10.0.0.1#", {{"10.0.0.1", "10.0.0.1"}}},
      {"several hashes: last part is the name", "10.0.0.1#Living#Room", {{"Room", "10.0.0.1"}}},
      {"empty pieces dropped", "**10.0.0.1#A***", {{"A", "10.0.0.1"}}},
      {"chinese name", "192.168.1.20#客厅电视", {{"客厅电视", "192.168.1.20"}}},
      {"invalid addresses dropped",
       "999.0.0.1#A*10.0.0#B*host#C*#D*10.0.0.1 #E*010.0.0.1#F*10.0.0.4#G*1.2.3.4.5#H*-1.2.3.4#I",
       {{"G", "10.0.0.4"}}},
      {"command text is no address", "$(reboot)#x*10.0.0.9#ok", {{"ok", "10.0.0.9"}}},
      {"any and broadcast are no device",
       "0.0.0.0#any*255.255.255.255#all*10.0.0.8#ok",
       {{"ok", "10.0.0.8"}}},
      {"corrupt bytes in a name",
       "10.0.0.1#\xFF\xFE*10.0.0.2#B",
       {{"B", "10.0.0.2"}, {"\xFF\xFE", "10.0.0.1"}}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The list starts with an entry to show that parsing appends and does not clear what the
    // caller already has.
    ManualIPList out = {{"kept", "1.1.1.1"}};
    ParseManualIPList(c.text, out);
    ManualIPList expected = {{"kept", "1.1.1.1"}};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(out, expected);
  }
}

// The old list, name and address are UTF-8, while the result is wide because it goes straight to
// WritePrivateProfileStringW.
struct MergeCase {
  const char* name;
  std::string old_list;
  std::string device_name;
  std::string ip;
  std::wstring expected;
};

TEST(ManualIPListTest, MergesTheNewestDeviceAndKeepsThree) {
  const std::vector<MergeCase> cases = {
      {"into empty", "", "TV", "10.0.0.1", L"10.0.0.1#TV"},
      {"appended last", "10.0.0.1#A*10.0.0.2#B", "C", "10.0.0.3",
       L"10.0.0.1#A*10.0.0.2#B*10.0.0.3#C"},
      {"oldest drops out", "10.0.0.1#A*10.0.0.2#B*10.0.0.3#C", "D", "10.0.0.4",
       L"10.0.0.2#B*10.0.0.3#C*10.0.0.4#D"},
      {"known address moves last with its new name", "10.0.0.1#A*10.0.0.2#B*10.0.0.3#C", "New",
       "10.0.0.1", L"10.0.0.2#B*10.0.0.3#C*10.0.0.1#New"},
      {"same entry again", "10.0.0.1#A", "A", "10.0.0.1", L"10.0.0.1#A"},
      {"whole addresses compared", "10.0.0.15#Long*10.0.0.2#B", "Short", "10.0.0.1",
       L"10.0.0.15#Long*10.0.0.2#B*10.0.0.1#Short"},
      {"address inside a name is no match", "10.0.0.2#10.0.0.1", "X", "10.0.0.1",
       L"10.0.0.2#10.0.0.1*10.0.0.1#X"},
      {"duplicates compared whole", "1.2.3.4#TV*11.2.3.4#TV", "B", "10.0.0.9",
       L"1.2.3.4#TV*11.2.3.4#TV*10.0.0.9#B"},
      {"four entries from elsewhere", "1.0.0.1#A*1.0.0.2#B*1.0.0.3#C*1.0.0.4#D", "E", "1.0.0.5",
       L"1.0.0.3#C*1.0.0.4#D*1.0.0.5#E"},
      {"separators stripped from the name", "10.0.0.1#A", "Evil*10.0.0.9#x\r\n[S]\n", "10.0.0.2",
       L"10.0.0.1#A*10.0.0.2#Evil10.0.0.9x[S]"},
      {"nul stripped from the name", "", std::string("a\0b", 3), "10.0.0.2", L"10.0.0.2#ab"},
      {"chinese name", "", "客厅电视", "192.168.1.20", L"192.168.1.20#客厅电视"},
      {"invalid ip adds nothing", "10.0.0.1#A", "B", "10.0.0.1*9.9.9.9", L"10.0.0.1#A"},
      {"empty ip adds nothing", "10.0.0.1#A", "B", "", L"10.0.0.1#A"},
      {"invalid old entries dropped", "junk*300.1.1.1#A*10.0.0.1#B", "C", "10.0.0.2",
       L"10.0.0.1#B*10.0.0.2#C"},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MergeManualIPList(c.old_list, c.device_name, c.ip), c.expected);
  }
}

TEST(ManualIPListTest, LongNamesAreCutWholeCharactersTo254Bytes) {
  std::string name;
  // The name alone is 600 bytes. The address and "#" take 16 of the 254, leaving 238, which is
  // room for 79 characters of 3 bytes: 253 bytes in all. An 80th would need 256.
  for (int i = 0; i < 200; ++i) name += "视";  // 3 bytes each
  const std::string merged = Utf8(MergeManualIPList("", name, "192.168.100.200"));
  EXPECT_LE(merged.size(), 254u);
  EXPECT_GT(merged.size(), 250u);
  EXPECT_TRUE(merged.starts_with("192.168.100.200#视"));
  // A character cut in half would come back from the round trip as a replacement, so equality
  // shows that the cut fell between characters.
  EXPECT_EQ(shell_text::ToUtf8(shell_text::FromUtf8(merged)), merged);  // valid UTF-8
  ManualIPList out;
  ParseManualIPList(merged, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].second, "192.168.100.200");
}

// Each character of delimiters separates by itself: "a#b*c" with "*#" gives three pieces. With no
// delimiters the text stays whole.
struct SplitCase {
  std::string text;
  std::string delimiters;
  std::vector<std::string> expected;
};

TEST(ManualIPListTest, SplitStringDropsEmptyPieces) {
  const std::vector<SplitCase> cases = {
      {"", "*", {}},
      {"a", "*", {"a"}},
      {"a*b", "*", {"a", "b"}},
      {"*a**b*", "*", {"a", "b"}},
      {"a#b*c", "*#", {"a", "b", "c"}},
      {"***", "*", {}},
      {"abc", "", {"abc"}},
  };
  for (const SplitCase& c : cases) {
    // Filled beforehand, because SplitString also appends to what is there.
    std::vector<std::string> out = {"first"};
    SplitString(c.text, c.delimiters, out);
    std::vector<std::string> expected = {"first"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(out, expected) << c.text;
  }
}

// The settings file under an injected local data folder.
class SettingsFileTest : public ::testing::Test {
 protected:
  // Must stay above data_home_, which takes its path: members are built in this order and
  // destroyed in reverse, so the folder also outlasts the variable naming it.
  ScopedTempDir dir_;
  ScopedEnv data_home_{"XDG_DATA_HOME", dir_.path().c_str()};

  std::string SettingsFile() const { return dir_.Child("OrvaneTessaro/tessaro.ini"); }
  // Asking for the settings path creates the data folder, without which the write would have
  // nowhere to go. ASSERT_EQ needs a function returning void and, on failure, leaves only this
  // helper.
  void WriteSettings(const std::string& bytes) {
    ASSERT_EQ(GetSettingsFilePath(), shell_text::FromUtf8(SettingsFile()));
    WriteBytes(SettingsFile(), bytes);
  }
  ManualIPList Load() {
    ManualIPList out;
    LoadManualIPList(out);
    return out;
  }
};

TEST_F(SettingsFileTest, MissingOrEmptyFileGivesAnEmptyList) {
  EXPECT_TRUE(Load().empty());
  WriteSettings("");
  EXPECT_TRUE(Load().empty());
  // Here the key exists but its value is empty, which reads the same as no file at all.
  WriteSettings("[Manaual]\r\nIPAddr=\r\n");
  EXPECT_TRUE(Load().empty());
}

struct FileCase {
  const char* name;
  std::string bytes;
  ManualIPList expected;
};

TEST_F(SettingsFileTest, ReadsWhatCanBeReadFromDamagedFiles) {
  const std::vector<FileCase> cases = {
      {"plain",
       "[Manaual]\r\nIPAddr=10.0.0.1#A*10.0.0.2#B\r\n",
       {{"B", "10.0.0.2"}, {"A", "10.0.0.1"}}},
      {"corrupt bytes elsewhere",
       "\xFD\xFE\xFF garbage\n[Manaual]\nIPAddr=10.0.0.1#A\n\x80\x81",
       {{"A", "10.0.0.1"}}},
      {"corrupt bytes in a name",
       "[Manaual]\nIPAddr=10.0.0.1#\xC3*10.0.0.2#B\n",
       {{"B", "10.0.0.2"}, {"\xEF\xBF\xBD", "10.0.0.1"}}},
      {"hostile entries skipped",
       "[Manaual]\nIPAddr=../../etc#x*10.0.0.3#ok*;rm -rf#y\n",
       {{"ok", "10.0.0.3"}}},
      {"truncated in the last entry",
       "[Manaual]\nIPAddr=10.0.0.1#A*10.0.0.2#B*10.0.",
       {{"B", "10.0.0.2"}, {"A", "10.0.0.1"}}},
      {"utf-16 file",
       std::string("\xFF\xFE", 2) + shell_text::ToUtf16Le(L"[Manaual]\r\nIPAddr=10.0.0.7#电视\r\n"),
       {{"电视", "10.0.0.7"}}},
      {"value cut at 1275 characters",
       "[Manaual]\nIPAddr=10.0.0.1#" + std::string(1300, 'n'),
       {{std::string(1275 - 1 - 9, 'n'), "10.0.0.1"}}},
      {"binary file", std::string("\0\x01\x02\x03[\0\xFF", 8), {}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwrites the file of the case before, so one fixture serves the whole table.
    WriteSettings(c.bytes);
    EXPECT_EQ(Load(), c.expected);
  }
}

TEST_F(SettingsFileTest, RemembersDevicesThroughTheFile) {
  const std::wstring path = GetSettingsFilePath();
  // Each round starts from what the previous one saved. The fourth device pushes out A, and "B#*"
  // is stored as "B" because separators are stripped.
  for (const auto& [name, ip] : std::vector<std::pair<std::string, std::string>>{
           {"A", "10.0.0.1"}, {"B#*", "10.0.0.2"}, {"C", "10.0.0.3"}, {"D", "10.0.0.4"}}) {
    wchar_t buffer[kManualIPBufferChars] = {};
    GetPrivateProfileStringW(kManualIPSection, kManualIPKey, L"", buffer, kManualIPBufferChars,
                             path.c_str());
    const std::wstring merged = MergeManualIPList(Utf8(buffer), name, ip);
    ASSERT_TRUE(
        WritePrivateProfileStringW(kManualIPSection, kManualIPKey, merged.c_str(), path.c_str()));
  }
  // The same three devices appear in opposite orders: newest first in the loaded list, oldest
  // first in the file.
  EXPECT_EQ(Load(), (ManualIPList{{"D", "10.0.0.4"}, {"C", "10.0.0.3"}, {"B", "10.0.0.2"}}));
  EXPECT_EQ(ReadBytes(SettingsFile()), "[Manaual]\r\nIPAddr=10.0.0.2#B*10.0.0.3#C*10.0.0.4#D\r\n");
}

// Remembering a device the way the engine does: read, merge, write through the settings path.
bool Remember(const std::string& name, const std::string& ip) {
  const std::wstring path = GetSettingsFilePath();
  // The whole value is read, not a buffer of fixed size: merging into a shortened value and
  // writing it back would destroy the end of a long list.
  const std::wstring merged = MergeManualIPList(Utf8(ReadManualIPListWhole(path)), name, ip);
  return WritePrivateProfileStringW(kManualIPSection, kManualIPKey, merged.c_str(), path.c_str());
}

// A save rewrites only the list: bytes that are not UTF-8 and an entry longer than the read
// limit come back exactly as they were.
TEST_F(SettingsFileTest, ASaveKeepsWhatItDoesNotChange) {
  // 9 characters and 1300 letters make 1309, more than the 1275 the limited read can hold.
  const std::string long_entry = "10.0.0.1#" + std::string(1300, 'n');
  const std::string head = "; \xFF\xFE not text\r\n[Other]\r\nkey=\xC3\x28 bad\r\n\r\n";
  WriteSettings(head + "[Manaual]\r\nIPAddr=" + long_entry + "\r\nAfter=\x80\r\n");
  ASSERT_TRUE(Remember("TV", "10.0.0.2"));
  // The comment, the other section and the key after the list must match byte for byte, so a save
  // may not decode and re-encode the rest of the file.
  EXPECT_EQ(ReadBytes(SettingsFile()),
            head + "[Manaual]\r\nIPAddr=" + long_entry + "*10.0.0.2#TV\r\nAfter=\x80\r\n");
  ASSERT_TRUE(Remember("any", "0.0.0.0"));
  EXPECT_EQ(ReadBytes(SettingsFile()).value_or("").find("0.0.0.0"), std::string::npos);
}

TEST(SettingsPlacesTest, AFileWhereTheDataFolderBelongsIsLeftAlone) {
  ScopedTempDir dir;
  ScopedEnv data_home("XDG_DATA_HOME", dir.path().c_str());
  // The name the data folder needs is taken by a file, so no settings path can be had and the save
  // fails without touching that file.
  WriteBytes(dir.Child("OrvaneTessaro"), "someone's notes\n");
  EXPECT_FALSE(Remember("A", "10.0.0.1"));
  EXPECT_EQ(ReadBytes(dir.Child("OrvaneTessaro")), "someone's notes\n");
  ManualIPList out;
  LoadManualIPList(out);
  EXPECT_TRUE(out.empty());
}

TEST_F(SettingsFileTest, ASettingsFileThatIsNoRegularFileIsNeitherReadNorWritten) {
  // Called here to create the data folder, so that the FIFO can be placed in it.
  ASSERT_EQ(GetSettingsFilePath(), shell_text::FromUtf8(SettingsFile()));
  ASSERT_TRUE(MakeFifo(SettingsFile()));
  EXPECT_EQ(GetSettingsFilePath(), L"");  // no path to anything but the settings file
  // The entry shows that a load which can read nothing leaves the caller's list as it was.
  ManualIPList out{{"kept", "10.0.0.9"}};
  EXPECT_TRUE(ReturnsPromptly([&] { LoadManualIPList(out); }, SettingsFile()));
  EXPECT_EQ(out, (ManualIPList{{"kept", "10.0.0.9"}}));
  // Starts as true, so only a real false from Remember passes the check below.
  bool written = true;
  EXPECT_TRUE(ReturnsPromptly([&] { written = Remember("A", "10.0.0.1"); }, SettingsFile()));
  EXPECT_FALSE(written);

  ASSERT_EQ(unlink(SettingsFile().c_str()), 0);
  WriteBytes(dir_.Child("elsewhere.ini"), "[Manaual]\r\nIPAddr=10.0.0.5#E\r\n");
  // The target holds a valid list, so an empty result means the link was not followed; comparing
  // its bytes at the end shows that the save did not go through it either.
  ASSERT_EQ(symlink(dir_.Child("elsewhere.ini").c_str(), SettingsFile().c_str()), 0);
  EXPECT_TRUE(Load().empty());
  EXPECT_FALSE(Remember("A", "10.0.0.1"));
  EXPECT_EQ(ReadBytes(dir_.Child("elsewhere.ini")), "[Manaual]\r\nIPAddr=10.0.0.5#E\r\n");
}

}  // namespace
