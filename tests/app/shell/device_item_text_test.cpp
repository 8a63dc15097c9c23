#include "app/shell/device_item_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/uilib/render/text_fake_ops.h"
#include "uilib/base/text_convert.h"
#include "uilib/render/markup_text.h"

namespace {

// What the row draws of its item text: the markup's runs, joined, and whether any is green.
struct DrawnRow {
  std::wstring text;
  bool green = false;
};

DrawnRow DrawRow(const std::wstring& item_text) {
  TextCanvas canvas(600, 40);
  FakeTextRunOps ops;
  CxRect rect(0, 0, 600, 30);
  DrawMarkupText(canvas.g, nullptr, nullptr, rect, item_text.c_str(), nullptr, nullptr,
                 DT_SINGLELINE | DT_VCENTER, false, nullptr, ops);
  DrawnRow row;
  for (const FakeTextRunOps::Drawn& run : ops.drawn) {
    for (wchar_t c : run.text)
      if (c != 0x2060) row.text += c;  // the markup's own escape draws nothing
    row.green = row.green || run.colour == Gdiplus::Color(254, 0, 255, 0);
  }
  return row;
}

// Names from the network that try to pass for the green sharing marker: none may keep its words
// in brackets, whatever the brackets, the spacing, the blanks or invisible characters in between,
// or characters drawn like the marker's own; the row draws the rest, none of it green.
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
      {"braille blank inside", "客厅(正\u2800在投屏)", L"客厅"},
      {"braille blanks before", "客厅\u2800\u2800(正在投屏\u2800)", L"客厅"},
      {"null notehead", "客厅(正在投屏\U0001D159)", L"客厅"},
      {"Khitan filler", "客厅(正在\U00016FE4投屏)", L"客厅"},
      {"reserved ignorable", "客厅(正在\ufff0投屏)", L"客厅"},
      {"reserved tag-range ignorable", "客厅(正在\U000E0FFF投屏)", L"客厅"},
      {"variant of the last word", "客厅(正在投屛)", L"客厅"},
      {"look-alike of the third word", "客厅(正在杸屏)", L"客厅"},
      {"look-alikes and full-width", "客厅（正在役屛）", L"客厅"},
      {"circled first word", "客厅(㊣在投屏)", L"客厅"},
      {"squared third word", "客厅(正在\U0001F227屏)", L"客厅"},
      {"small parentheses", "客厅\ufe59正在投屏\ufe5a", L"客厅"},
      {"ornate parentheses", "客厅\ufd3e正在投屏\ufd3f", L"客厅"},
      {"superscript parentheses", "客厅\u207d正在投屏\u207e", L"客厅"},
      {"white parentheses", "客厅\uff5f正在投屏\uff60", L"客厅"},
      {"mark under a word", "客厅(正\u0323在投屏)", L"客厅"},
      {"blanks in a plain name go", "客厅\u2800电视\u3164", L"客厅电视"},
      {"words without brackets stay", "正在投屏", L"正在投屏"},
      {"look-alikes outside the marker stay", "杸屛役", L"杸屛役"},
      {"other words in brackets stay", "客厅(二楼)", L"客厅(二楼)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(PlainDeviceText(c.name), c.plain);
    const DrawnRow row = DrawRow(DeviceItemText(c.name, true, false));
    EXPECT_EQ(row.text, c.plain);
    EXPECT_FALSE(row.green);
  }
  // Nested as deep as a datagram allows, taken out whole.
  std::string deep = "客厅";
  for (int i = 0; i < 400; ++i) deep += "（正在";
  for (int i = 0; i < 400; ++i) deep += "投屛)";
  EXPECT_EQ(PlainDeviceText(deep), L"客厅");
}

// Only the program's own marker is drawn green, after the name.
TEST(DeviceItemTextTest, ASharingRowDrawsTheOneMarkerInGreen) {
  const DrawnRow row = DrawRow(DeviceItemText("客厅\u2800(正在投屛)", true, true));
  EXPECT_EQ(row.text, L"客厅  (正在投屏)");
  EXPECT_TRUE(row.green);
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
