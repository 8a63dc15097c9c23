#include "app/shell/engine_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/shell/shell_test_folders.h"

namespace {

namespace fs = std::filesystem;
using shell_testing::TempFolder;

// The file of a library this test program has loaded, as the system mapped it.
fs::path LoadedLibraryFile(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t at = line.find('/');
    if (at != std::string::npos && line.find(name, at) != std::string::npos) return line.substr(at);
  }
  return {};
}

TEST(EngineLibraryTest, AFolderWithoutTheLibraryGivesNoEngineAndSaysWhy) {
  TempFolder folder;
  EngineLibrary library(folder.path().string());
  EXPECT_EQ(library.CreateEngine(), nullptr);
  EXPECT_NE(library.error().find(EngineLibrary::kFileName), std::string::npos) << library.error();
}

// A library under the engine's name that lacks the entry point is refused, not called.
TEST(EngineLibraryTest, ALibraryWithoutTheEntryPointGivesNoEngine) {
  TempFolder folder;
  const fs::path glib = LoadedLibraryFile("libglib-2.0.so");
  ASSERT_FALSE(glib.empty());
  fs::copy_file(glib, folder.path() / EngineLibrary::kFileName);
  EngineLibrary library(folder.path().string() + "/");
  EXPECT_EQ(library.CreateEngine(), nullptr);
  EXPECT_NE(library.error().find(kCreateProjectionEngineName), std::string::npos)
      << library.error();
}

// Made and dropped at once (a later start that only raises the first): the load is waited for.
TEST(EngineLibraryTest, DroppedBeforeUseWaitsForItsLoad) {
  TempFolder folder;
  { EngineLibrary library(folder.path().string()); }
  SUCCEED();
}

}  // namespace
