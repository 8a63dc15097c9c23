/*
 * Opens real shared libraries through CodeLibrary and calls functions found in them, so zlib,
 * bzip2 and glib must be present on the system. Failed lookups are expected to give null, with a
 * message when the caller offers a string for it.
 */
#include "platform/win/code_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CodeLibraryTest, LoadsALibraryAndCallsWhatItExports) {
  std::string error;
  std::unique_ptr<CodeLibrary> zlib = CodeLibrary::Load("libz.so.1", &error);
  ASSERT_TRUE(zlib) << error;
  auto* version = zlib->Find<const char*()>("zlibVersion");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(std::strncmp(version(), "1.", 2), 0);
  EXPECT_EQ(zlib->Symbol("no_such_function_here"), nullptr);
}

TEST(CodeLibraryTest, AMissingLibrarySaysWhy) {
  std::string error;
  EXPECT_FALSE(CodeLibrary::Load("/nonexistent/libnothing.so", &error));
  EXPECT_NE(error.find("libnothing.so"), std::string::npos) << error;
  // The error string is optional, so a failure without one must still just return null.
  EXPECT_FALSE(CodeLibrary::Load("/nonexistent/libnothing.so", nullptr));
}

TEST(CodeLibraryTest, FindsOnlyLibrariesAlreadyLoaded) {
  EXPECT_FALSE(CodeLibrary::FindLoaded("libnothing-loaded.so.9"));
  // No test here loads glib; it must already be in the process through the program's own
  // dependencies.
  std::unique_ptr<CodeLibrary> glib = CodeLibrary::FindLoaded("libglib-2.0.so.0");
  ASSERT_TRUE(glib);
  EXPECT_NE(glib->Symbol("g_malloc"), nullptr);
}

// What is found in a pinned library stays usable after its object is gone, as code still
// running while the process exits needs.
TEST(CodeLibraryTest, APinnedLibraryOutlivesItsObject) {
  // Were it loaded already, finding it at the end would prove nothing about pinning.
  ASSERT_FALSE(CodeLibrary::FindLoaded("libbz2.so.1"));
  const char* (*version)() = nullptr;
  {
    std::string error;
    std::unique_ptr<CodeLibrary> bzip2 = CodeLibrary::LoadPinned("libbz2.so.1", &error);
    ASSERT_TRUE(bzip2) << error;
    version = bzip2->Find<const char*()>("BZ2_bzlibVersion");
    ASSERT_NE(version, nullptr);
  }
  EXPECT_TRUE(CodeLibrary::FindLoaded("libbz2.so.1"));
  EXPECT_EQ(std::strncmp(version(), "1.", 2), 0);
}

}  // namespace
