/*
 * Tests the keyed record bag, both directly and through ICtrlData, which holds it by shared
 * pointer and reads flags from it with a fallback. CountedData raises a counter when built and
 * lowers it when destroyed, so the tests can see when the bag frees a record.
 */
#include "uilib/base/cx_data.h"

#include <gtest/gtest.h>

#include "uilib/base/ctrl_data.h"

namespace {

// A record that counts its live instances, to see the bag free what it replaces.
struct CountedData : IData {
  explicit CountedData(int* live) : live_(live) { ++*live_; }
  ~CountedData() override { --*live_; }
  int* live_;
};

TEST(CtrlDataBag, ReadingAnUnsetKeyGivesTheFallbackAndMakesNoBag) {
  ICtrlData data;
  const bool yes = true;
  const bool no = false;
  // Asking with both fallbacks shows that the answer is the caller's value and not a fixed
  // default.
  EXPECT_TRUE(data.GetDataBool(L"F", &yes));
  EXPECT_FALSE(data.GetDataBool(L"F", &no));
  EXPECT_EQ(data.GetData(), nullptr);
}

TEST(CtrlDataBag, SettingAKeyTwiceKeepsOneEntryWithTheLastValue) {
  ICtrlData data;
  const bool yes = true;
  const bool no = false;
  data.SetDataBool(L"F", &yes);
  data.SetDataBool(L"F", &no);
  ASSERT_NE(data.GetData(), nullptr);
  EXPECT_EQ(data.GetData()->Size(), 1u);
  // The fallback is true, so false can only come from the stored value.
  EXPECT_FALSE(data.GetDataBool(L"F", &yes));
}

TEST(CtrlDataBag, KeysCompareByCodeUnit) {
  ICtrlData data;
  const bool yes = true;
  const bool no = false;
  data.SetDataBool(L"F", &yes);
  EXPECT_FALSE(data.GetDataBool(L"f", &no));
  EXPECT_TRUE(data.GetDataBool(L"F", &no));
}

TEST(CtrlDataBag, ReplacedAndRemainingRecordsAreFreed) {
  int live = 0;
  {
    auto bag = std::make_shared<CxData>();
    bag->Set(L"a", std::make_unique<CountedData>(&live));
    bag->Set(L"b", std::make_unique<CountedData>(&live));
    EXPECT_EQ(live, 2);
    // The new record makes three and the replaced one is freed, so the count is 2 again.
    bag->Set(L"a", std::make_unique<CountedData>(&live));
    EXPECT_EQ(live, 2);
    ICtrlData holder;
    holder.SetData(bag);
    ICtrlData copy = holder;  // copies share the bag
    EXPECT_EQ(copy.GetData().get(), bag.get());
  }
  // The bag, the holder and its copy have all ended with the block, so the last shared reference
  // is gone.
  EXPECT_EQ(live, 0);
}

TEST(CtrlDataBag, ARecordOfAnotherKindReadsAsAbsent) {
  // Declared before the data, because the record still writes to this counter when the bag is
  // destroyed at the end.
  int live = 0;
  ICtrlData data;
  data.SetData(std::make_shared<CxData>());
  data.GetData()->Set(L"F", std::make_unique<CountedData>(&live));
  const bool yes = true;
  EXPECT_TRUE(data.GetDataBool(L"F", &yes));
  // A key stored with a null record reads the same as a key that was never set.
  data.GetData()->Set(L"G", nullptr);
  EXPECT_EQ(data.GetData()->GetValue(L"G"), nullptr);
  EXPECT_EQ(data.GetData()->GetValue(L"H"), nullptr);
}

}  // namespace
