#include "uilib/render/pool_image.h"

#include "uilib/render/img_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

CxImgData* CountedImage(int* deletions) {
  auto* image = new CxImgData();
  image->SetDeleter([deletions](CxImgData* data) {
    ++*deletions;
    delete data;
  });
  return image;
}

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
  std::thread other;
  {
    CxImgResul found = pool.Find(L"k");
    ASSERT_EQ(found.image(), image);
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
  pool.Release(L"k");
}

TEST(PoolImageTest, InstanceIsOneLocalPool) {
  EXPECT_EQ(PoolImage::FindShared(), nullptr);
  EXPECT_EQ(PoolImage::Instance(), PoolImage::Instance());
}

}  // namespace
