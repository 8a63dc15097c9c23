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
  std::string error;
  EXPECT_EQ(LoadProjectionEngine(folder.path().string(), &error), nullptr);
  EXPECT_NE(error.find(kEngineLibraryName), std::string::npos) << error;
}

// A library under the engine's name that lacks the entry point is refused, not called.
TEST(EngineLibraryTest, ALibraryWithoutTheEntryPointGivesNoEngine) {
  TempFolder folder;
  const fs::path glib = LoadedLibraryFile("libglib-2.0.so");
  ASSERT_FALSE(glib.empty());
  fs::copy_file(glib, folder.path() / kEngineLibraryName);
  std::string error;
  EXPECT_EQ(LoadProjectionEngine(folder.path().string() + "/", &error), nullptr);
  EXPECT_NE(error.find(kCreateProjectionEngineName), std::string::npos) << error;
}

}  // namespace
