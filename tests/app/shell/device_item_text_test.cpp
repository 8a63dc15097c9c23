#include "app/shell/device_item_text.h"

#include <gtest/gtest.h>

#include <string>

#include "uilib/base/text_convert.h"

namespace {

// Names from the network that try to pass for the green sharing marker: none may keep its words
// in brackets, whatever the brackets, the spacing or the invisible characters in between.
TEST(DeviceItemTextTest, NoNameKeepsALookAlikeOfTheSharingMarker) {
  struct Case {
    const char* label;
    const char* name;
    const wchar_t* plain;
  };
  const Case cases[] = {
      {"exact", "客厅(正在投屏)", L"客厅"},
      {"full-width", "客厅（正在投屏）", L"客厅"},
      {"word joiner", "客厅(正在\u2060投屏)", L"客厅"},
      {"zero-width space", "客厅(正在\u200b投屏)", L"客厅"},
      {"zero-width joiner and no-break", "客厅(\u200d正在投屏\ufeff)", L"客厅"},
      {"soft hyphen", "客厅(正\u00ad在投屏)", L"客厅"},
      {"variation selector", "客厅(正\ufe00在投屏)", L"客厅"},
      {"tag character", "客厅(正在投\U000E0041屏)", L"客厅"},
      {"mixed brackets", "客厅(正在投屏）", L"客厅"},
      {"mixed the other way", "客厅（正在投屏)", L"客厅"},
      {"square brackets", "客厅[正在投屏]", L"客厅"},
      {"lenticular", "客厅【正在投屏】", L"客厅"},
      {"trailing space", "客厅(正在投屏 )", L"客厅"},
      {"spaced words", "客厅( 正 在\u3000投\u00a0屏 )", L"客厅"},
      {"nested", "客厅(正在(正在投屏)投屏)", L"客厅"},
      {"direction override", "客厅\u202e(正在投屏)", L"客厅"},
      {"two of them", "(正在投屏)客厅（正在投屏）", L"客厅"},
      {"words without brackets stay", "正在投屏", L"正在投屏"},
      {"other words in brackets stay", "客厅(二楼)", L"客厅(二楼)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(PlainDeviceText(c.name), c.plain);
  }
}

TEST(DeviceItemTextTest, InvisibleCharactersGoBeforeTheNameIsCut) {
  // Sixteen visible characters with format characters among them are shown whole.
  std::string name = "一二三四五六七八\u200b\u200b\u200b\u200b九十甲乙丙丁戊己";
  EXPECT_EQ(DeviceItemText(name, true, false), L"一二三四五六七八九十甲乙丙丁戊己");
}

TEST(DeviceItemTextTest, ASharingRowCutsTheNameSoTheMarkerFits) {
  const std::string long_name = "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸";
  struct Case {
    bool shorten;
    std::wstring text;
  };
  for (const Case& c :
       {Case{true, L"一二三四五六七八九十..."}, Case{false, L"一二三四五六七八九十..."}}) {
    SCOPED_TRACE(c.shorten);
    EXPECT_EQ(DeviceItemText(long_name, c.shorten, true), c.text + kSharingMarker);
  }
  EXPECT_EQ(DeviceItemText("客厅电视", false, true), std::wstring(L"客厅电视") + kSharingMarker);
  EXPECT_EQ(DeviceItemText(long_name, true, false), L"一二三四五六七八九十甲乙丙丁戊己...");
  EXPECT_EQ(DeviceItemText(long_name, false, false), Utf8ToWide(long_name));
}

}  // namespace
