/*
 * Tests a key and value store kept in a file, and the text form of GUIDs. Each store test gets a
 * fresh temporary folder and reopens stores on the same path to see what reached the file. Other
 * tests put something unsuitable at that path first and check that the store calls itself unusable
 * and refuses writes.
 */
#include "platform/com/com_types.h"
#include "platform/com/registration_store.h"
#include "tests/platform/shell/nonregular_files.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

class RegistrationStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // g_mkdtemp writes the chosen name into its argument, so the pattern has to be a writable
    // array and not a literal.
    char pattern[] = "/tmp/com-registry-XXXXXX";
    folder_ = g_mkdtemp(pattern);
    // The sub folder does not exist yet, so a test that puts its own file there creates it first,
    // while the reopen test leaves that to the store.
    path_ = folder_ + "/sub/registry.ini";
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }
  std::string folder_, path_;
};

TEST_F(RegistrationStoreTest, ValuesSurviveReopenAndTreesDelete) {
  {
    // The inner scope destroys this store before the next one opens, so the values read below come
    // from the file.
    RegistrationStore store(path_);
    ASSERT_TRUE(store.IsUsable());
    EXPECT_TRUE(store.SetValue("CLSID\\{A}", "", "Friendly"));
    EXPECT_TRUE(store.SetValue("CLSID\\{A}\\InprocServer32", "ThreadingModel", "Apartment"));
    EXPECT_TRUE(store.SetValue("CLSID\\{AB}", "", "Neighbour"));
  }
  RegistrationStore store(path_);
  EXPECT_EQ(store.GetValue("CLSID\\{A}", ""), "Friendly");
  EXPECT_EQ(store.GetValue("CLSID\\{A}\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(store.GetValue("CLSID\\{A}", "missing"), std::nullopt);
  EXPECT_TRUE(store.DeleteTree("CLSID\\{A}"));
  EXPECT_FALSE(store.HasKey("CLSID\\{A}"));
  EXPECT_FALSE(store.HasKey("CLSID\\{A}\\InprocServer32"));
  // A key that only shares a prefix of the name is not below the deleted one.
  EXPECT_EQ(RegistrationStore(path_).GetValue("CLSID\\{AB}", ""), "Neighbour");
  // Deleting a tree that is not there counts as success.
  EXPECT_TRUE(store.DeleteTree("nothing\\here"));
}

TEST_F(RegistrationStoreTest, DamagedFileIsNeverOverwritten) {
  g_mkdir_with_parents((folder_ + "/sub").c_str(), 0700);
  // The temporary stream closes at the end of the statement, so the bytes are on file before the
  // store opens it.
  std::ofstream(path_) << "this is [not a key file\n\x01\x02";
  RegistrationStore store(path_);
  EXPECT_FALSE(store.IsUsable());
  EXPECT_FALSE(store.SetValue("CLSID\\{A}", "", "x"));
  std::ifstream in(path_);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "this is [not a key file");
}

// A FIFO, a huge file or a link at the store's place is neither waited on, loaded whole, nor
// followed; the store is then unusable and writes nothing there.
TEST_F(RegistrationStoreTest, AStoreThatIsNoSmallRegularFileIsNotRead) {
  g_mkdir_with_parents((folder_ + "/sub").c_str(), 0700);
  ASSERT_TRUE(MakeFifo(path_));
  // Starts as true so that the check below fails if the call never gets to assign it.
  bool usable = true;
  EXPECT_TRUE(ReturnsPromptly([&] { usable = RegistrationStore(path_).IsUsable(); }, path_));
  EXPECT_FALSE(usable);
  g_unlink(path_.c_str());

  // 900 << 20 is 900 MiB in size, but a sparse file takes up almost no disk space.
  ASSERT_TRUE(MakeSparseFile(path_, off_t{900} << 20));
  RegistrationStore huge(path_);
  EXPECT_FALSE(huge.IsUsable());
  EXPECT_FALSE(huge.SetValue("CLSID\\{A}", "", "x"));
  g_unlink(path_.c_str());

  // The link's target is small and regular, which leaves the link itself as the reason for
  // refusal.
  std::ofstream(folder_ + "/elsewhere.ini") << "[CLSID\\{A}]\n@=Friendly\n";
  ASSERT_EQ(symlink((folder_ + "/elsewhere.ini").c_str(), path_.c_str()), 0);
  EXPECT_FALSE(RegistrationStore(path_).IsUsable());
}

TEST_F(RegistrationStoreTest, DefaultPathFollowsTheConfigFolder) {
  // TRUE replaces a value that is already set, so the expected path depends on the test's folder
  // alone.
  g_setenv("XDG_CONFIG_HOME", folder_.c_str(), TRUE);
  EXPECT_EQ(RegistrationStore::DefaultPath(), folder_ + "/projection-sender/registry.ini");
}

TEST(GuidText, RoundTripsAndRejectsGarbage) {
  GUID g = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  // The last eight bytes are split two and six: 1 and 2 make the group 0102, and the rest make
  // 030405060708.
  EXPECT_EQ(GuidToText(g), "{12345678-9ABC-DEF0-0102-030405060708}");
  GUID back{};
  ASSERT_TRUE(GuidFromText(GuidToText(g), &back));
  EXPECT_TRUE(back == g);
  for (const char* bad :
       {"", "{12345678-9ABC-DEF0-0102-03040506070}", "12345678x9ABC-DEF0-0102-030405060708",
        "{1234567G-9ABC-DEF0-0102-030405060708}"})
    EXPECT_FALSE(GuidFromText(bad, &back)) << bad;
}

}  // namespace
