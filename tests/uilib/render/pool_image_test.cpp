/*
 * Checks the pool that shares images by key, and the resource library that can supply images in
 * place of the program. The first tests use local pools and follow an image through AddRef, Find
 * and Release, watching its reference count, its lock and its deletion. The library tests work on
 * the process-wide instance, so the library name must be cleared and the modules freed before a
 * test ends, or later tests would load from it.
 */
#include "uilib/render/pool_image.h"

#include "platform/shell/resource_library.h"
#include "platform/shell/resources.h"
#include "uilib/base/text_convert.h"
#include "uilib/render/img.h"
#include "uilib/render/img_data.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <chrono>
#include <thread>

namespace {

// The deleter keeps the pointer to the caller's counter, so the counter must outlive the image. It
// also does the delete itself, which makes the count match real deletions.
CxImgData* CountedImage(int* deletions) {
  auto* image = new CxImgData();
  image->SetDeleter([deletions](CxImgData* data) {
    ++*deletions;
    delete data;
  });
  return image;
}

// AddRef returns true when the key is new, Release when the last reference goes. Two AddRef calls
// therefore need two Release calls, and after the second one the image pointer is dead.
TEST(PoolImageTest, CountsReferencesPerKey) {
  PoolImage pool;
  int deletions = 0;
  CxImgData* image = CountedImage(&deletions);
  EXPECT_TRUE(pool.AddRef(L"0:166:PNG", image));
  EXPECT_FALSE(pool.AddRef(L"0:166:PNG", image));
  EXPECT_EQ(image->GetReferences(), 2);
  EXPECT_FALSE(pool.Release(L"0:166:PNG"));
  EXPECT_EQ(deletions, 0);
  EXPECT_TRUE(pool.Release(L"0:166:PNG"));
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(pool.Count(), 0u);
}

TEST(PoolImageTest, UnknownKeysChangeNothing) {
  PoolImage pool;
  EXPECT_FALSE(pool.Release(L"nothing"));
  CxImgResul found = pool.Find(L"nothing");
  EXPECT_EQ(found.image(), nullptr);
  // This image lives on the stack, so the pool must not take it; an empty key is refused and
  // leaves its reference count at 0.
  CxImgData unkeyed;
  EXPECT_FALSE(pool.AddRef(L"", &unkeyed));
  EXPECT_EQ(unkeyed.GetReferences(), 0);
  EXPECT_EQ(pool.Count(), 0u);
}

TEST(PoolImageTest, FindHandsTheImageOverLocked) {
  PoolImage pool;
  int deletions = 0;
  CxImgData* image = CountedImage(&deletions);
  pool.AddRef(L"k", image);
  std::atomic<bool> locked{false};
  // Declared outside the block so that it can be joined after the lock holder is gone; joining
  // inside would wait for a thread that waits for the lock.
  std::thread other;
  {
    CxImgResul found = pool.Find(L"k");
    ASSERT_EQ(found.image(), image);
    // The lock has to travel with the move: if the moved-from result released it, the thread would
    // get in during the 50 ms wait.
    CxImgResul moved = std::move(found);
    other = std::thread([&] {
      CxAutoLock guard(&image->GetLock());
      locked = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(locked);
  }
  other.join();
  EXPECT_TRUE(locked);
  // Must follow the join, because dropping the last reference deletes the image whose lock the
  // thread uses.
  pool.Release(L"k");
}

TEST(PoolImageTest, InstanceIsOneLocalPool) {
  EXPECT_EQ(PoolImage::FindShared(), nullptr);
  EXPECT_EQ(PoolImage::Instance(), PoolImage::Instance());
}

// The pool's resource library: empty by default (images come from the program), loaded on
// first need when named, taken in place of the program, freed and looked up again.
TEST(PoolImageLibraryTest, ResourceImagesComeFromTheNamedLibraryUntilItIsFreed) {
  PoolImage* pool = PoolImage::Instance();
  EXPECT_EQ(pool->GetResourceModule(), nullptr);
  CxSize programs;
  {
    CxImg fromProgram;
    ASSERT_TRUE(fromProgram.LoadResource(nullptr, L"PNG", 111));
    programs = fromProgram.GetSize();
    // Number 111 exists in both the program and the library. The library's picture is 3 wide, so
    // the program's must differ for the later size check to prove anything.
    ASSERT_NE(programs.cx, 3);
    CxImg missing;
    EXPECT_FALSE(missing.LoadResource(nullptr, L"PNG", 9001));
  }

  pool->SetResourceLibrary(Utf8ToWide(TEST_RESOURCE_LIBRARY_FOLDER), "no-such.gresource");
  EXPECT_EQ(pool->GetResourceModule(), nullptr);  // tried at every call, never fails loudly
  pool->SetResourceLibrary(Utf8ToWide(TEST_RESOURCE_LIBRARY_FOLDER), "test_library.gresource");
  ResourceLibrary* library = pool->GetResourceModule();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(pool->GetResourceModule(), library);
  {
    CxImg fromLibrary;
    ASSERT_TRUE(fromLibrary.LoadResource(nullptr, L"PNG", 9001));
    EXPECT_EQ(fromLibrary.GetSize().cx, 7);
    EXPECT_EQ(fromLibrary.GetSize().cy, 5);
    CxImg replaced;
    // 0x5 is no real module; the load works because the pool's library is used instead of the
    // argument.
    ASSERT_TRUE(replaced.LoadResource(reinterpret_cast<const void*>(0x5), L"PNG", 111));
    EXPECT_EQ(replaced.GetSize().cx, 3);  // the library's picture of that number
    EXPECT_EQ(replaced.GetSize().cy, 9);
  }

  FreeImageResourceModules();
  // The library name is still set here, so GetResourceModule would load it again;
  // LoadedResourceModule reports without loading.
  EXPECT_EQ(PoolImage::LoadedResourceModule(), nullptr);
  pool->SetResourceLibrary(L"", "");
  EXPECT_EQ(pool->GetResourceModule(), nullptr);
  CxImg again;
  EXPECT_FALSE(again.LoadResource(nullptr, L"PNG", 9001));
  pool->SetResourceLibrary(Utf8ToWide(TEST_RESOURCE_LIBRARY_FOLDER), "test_library.gresource");
  EXPECT_NE(pool->GetResourceModule(), nullptr);  // looked up again
  FreeImageResourceModules();
  pool->SetResourceLibrary(L"", "");
}

// A library file is outside input: anything but a regular bundle file gives no library.
TEST(PoolImageLibraryTest, OnlyRegularBundleFilesLoad) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char pattern[] = "/tmp/pool-library-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // Opening a fifo for reading normally blocks until a writer appears, so a loader that did not
  // check the file type could hang here.
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  std::ofstream(dir + "/garbage") << "not a bundle at all";
  // The link points to a good library, so its refusal is due to being a link and not to its
  // content.
  ASSERT_EQ(symlink(TEST_RESOURCE_LIBRARY_FOLDER "test_library.gresource", (dir + "/link").c_str()),
            0);
  for (const char* name : {"fifo", "garbage", "link"}) {
    EXPECT_EQ(LoadResourceLibrary(Utf8ToWide(dir + "/" + name)), nullptr) << name;
  }
  ResourceLibrary* real =
      LoadResourceLibrary(Utf8ToWide(TEST_RESOURCE_LIBRARY_FOLDER "test_library.gresource"));
  ASSERT_NE(real, nullptr);
  EXPECT_FALSE(FindResourceData(real, L"PNG", 9001).empty());
  EXPECT_TRUE(FindResourceData(real, L"PNG", 9002).empty());
  FreeResourceLibrary(real);
  // rmdir removes empty directories only, so the entries go first.
  for (const char* name : {"fifo", "garbage", "link"}) unlink((dir + "/" + name).c_str());
  rmdir(dir.c_str());
}

}  // namespace
