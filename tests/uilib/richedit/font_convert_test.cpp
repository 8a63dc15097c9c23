// Converting between a LOGFONTW and a character format, both ways, under the option flags.

#include "uilib/richedit/font_convert.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "uilib/base/dpi.h"

namespace {

// The screen DPI outlives a single test, so it is set to 96 before and after each one; a test that
// switches to 144 then leaves nothing behind for the next.
class FontConvertTest : public ::testing::Test {
 protected:
  void SetUp() override { SetScreenDpiForTesting(96); }
  void TearDown() override { SetScreenDpiForTesting(96); }
};

LOGFONTW Font(LONG height, LONG weight, const wchar_t* face) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = 134;
  font.lfPitchAndFamily = 0x22;
  // At most 31 characters are copied into the zeroed record, so the last element stays a
  // terminator however long the name is.
  std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

// With no options, bold, italic, size, face and charset take part. Each of the "No" flags takes
// its own bits out, down to an empty mask when all four are given, while kCfEffects adds underline
// and strikeout.
TEST_F(FontConvertTest, OptionsChooseTheFieldsThatTakePart) {
  struct Case {
    DWORD options;
    DWORD mask;
  } cases[] = {
      {0, rtx::CFM_BOLD | rtx::CFM_ITALIC | rtx::CFM_SIZE | rtx::CFM_FACE | rtx::CFM_CHARSET},
      {kCfEffects, rtx::CFM_BOLD | rtx::CFM_ITALIC | rtx::CFM_SIZE | rtx::CFM_FACE |
                       rtx::CFM_CHARSET | rtx::CFM_UNDERLINE | rtx::CFM_STRIKEOUT},
      {kCfNoStyleSel, rtx::CFM_SIZE | rtx::CFM_FACE | rtx::CFM_CHARSET},
      {kCfNoSizeSel, rtx::CFM_BOLD | rtx::CFM_ITALIC | rtx::CFM_FACE | rtx::CFM_CHARSET},
      {kCfNoFaceSel, rtx::CFM_BOLD | rtx::CFM_ITALIC | rtx::CFM_SIZE | rtx::CFM_CHARSET},
      {kCfNoScriptSel, rtx::CFM_BOLD | rtx::CFM_ITALIC | rtx::CFM_SIZE | rtx::CFM_FACE},
      {kCfNoStyleSel | kCfNoSizeSel | kCfNoFaceSel | kCfNoScriptSel, 0},
  };
  LOGFONTW font = Font(-16, 700, L"DejaVu Sans");
  // Underline is set in the font throughout, yet its bit is expected only under kCfEffects: the
  // mask follows the options, not what the font holds.
  font.lfUnderline = 1;
  for (const Case& c : cases) {
    rtx::CHARFORMATW format;
    format.cbSize = sizeof(format);
    format.dwMask = 0xFFFFFFFF;  // the result replaces whatever was there
    EXPECT_EQ(LogFontToCharFormat(&format, font, c.options), c.mask) << std::hex << c.options;
    EXPECT_EQ(format.dwMask, c.mask);
    EXPECT_EQ(format.yOffset, 0);
  }
}

// The weight is compared for equality, not against a threshold, so even 800 does not count as
// bold. In the other direction the bold effect gives 700.
TEST_F(FontConvertTest, BoldOnlyAtExactly700) {
  struct Case {
    LONG weight;
    bool bold;
  } cases[] = {{400, false}, {600, false}, {700, true}, {800, false}};
  for (const Case& c : cases) {
    rtx::CHARFORMATW format;
    LogFontToCharFormat(&format, Font(-12, c.weight, L"x"), 0);
    EXPECT_EQ((format.dwEffects & rtx::CFE_BOLD) != 0, c.bold) << c.weight;
  }
  rtx::CHARFORMATW bold;
  bold.cbSize = sizeof(bold);
  bold.dwMask = rtx::CFM_BOLD | rtx::CFM_ITALIC;
  bold.dwEffects = rtx::CFE_BOLD;
  LOGFONTW back{};
  CharFormatToLogFont(bold, &back);
  EXPECT_EQ(back.lfWeight, 700);
}

// A twip is 1/1440 inch, so twips are pixels * 1440 / dpi: 16 pixels at 96 dpi give 240, and so do
// 24 pixels at 144. The way back must restore the negative height, which in a LOGFONTW means
// character height rather than cell height.
TEST_F(FontConvertTest, SizesGoThroughTwipsAtTheScreenDpi) {
  struct Case {
    int dpi;
    LONG height;
    LONG twips;
  } cases[] = {{96, -16, 240}, {96, -12, 180}, {144, -24, 240}, {120, -15, 180}};
  for (const Case& c : cases) {
    SetScreenDpiForTesting(c.dpi);
    rtx::CHARFORMATW format;
    format.cbSize = sizeof(format);
    LogFontToCharFormat(&format, Font(c.height, 400, L"x"), 0);
    EXPECT_EQ(format.yHeight, c.twips) << c.dpi;
    LOGFONTW back{};
    CharFormatToLogFont(format, &back);
    EXPECT_EQ(back.lfHeight, c.height) << c.dpi;
  }
}

TEST_F(FontConvertTest, FaceNamesOf31CharactersSurviveAndLongerOnesAreCut) {
  const std::wstring face31(31, L'f');
  rtx::CHARFORMATW format;
  format.cbSize = sizeof(format);
  LogFontToCharFormat(&format, Font(-12, 400, face31.c_str()), 0);
  EXPECT_EQ(std::wstring(format.szFaceName), face31);
  LOGFONTW back{};
  CharFormatToLogFont(format, &back);
  EXPECT_EQ(std::wstring(back.lfFaceName), face31);
  EXPECT_EQ(back.lfPitchAndFamily, 0x22);

  // Copying exactly LF_FACESIZE characters fills the array and leaves no room for a terminator.
  std::wcsncpy(format.szFaceName, std::wstring(LF_FACESIZE, L'g').c_str(), LF_FACESIZE);
  CharFormatToLogFont(format, &back);  // no terminator in the record: still cut to 31
  EXPECT_EQ(std::wstring(back.lfFaceName), std::wstring(31, L'g'));
}

TEST_F(FontConvertTest, AnEmptyMaskLeavesTheStyleAndScriptOut) {
  rtx::CHARFORMATW format;
  format.cbSize = sizeof(format);
  format.yHeight = 300;
  std::wcscpy(format.szFaceName, L"face");
  // The font starts with old values to show that the conversion clears them. The format's height
  // and face are ignored too, because their mask bits are missing.
  LOGFONTW font = Font(-30, 700, L"old");
  // The result names only style and script as left out; the missing size and face show just as a
  // zero height and an empty name.
  EXPECT_EQ(CharFormatToLogFont(format, &font), kCfNoStyleSel | kCfNoScriptSel);
  EXPECT_EQ(font.lfHeight, 0);
  EXPECT_EQ(font.lfWeight, 0);
  EXPECT_EQ(font.lfFaceName[0], L'\0');
  EXPECT_EQ(font.lfPitchAndFamily, 0);
}

TEST_F(FontConvertTest, EffectsAndTheSecondFormatsWeight) {
  rtx::CHARFORMAT2W format;
  format.cbSize = sizeof(format);
  // Underline is in the mask but not in the effects, which means explicitly off, while strikeout
  // is in both and comes out as 1.
  format.dwMask =
      rtx::CFM_UNDERLINE | rtx::CFM_STRIKEOUT | rtx::CFM_WEIGHT | rtx::CFM_CHARSET | rtx::CFM_FACE;
  format.dwEffects = rtx::CFE_STRIKEOUT;
  format.wWeight = 600;
  format.bCharSet = 134;
  std::wcscpy(format.szFaceName, L"Noto");
  LOGFONTW font{};
  // The mask has neither the bold nor the italic bit, so the style is reported as left out even
  // though the weight is filled in.
  EXPECT_EQ(CharFormatToLogFont(format, &font), kCfNoStyleSel | kCfEffects);
  EXPECT_EQ(font.lfUnderline, 0);
  EXPECT_EQ(font.lfStrikeOut, 1);
  // The second format's own weight is carried over as it is, unlike the bold effect, which can
  // only give 700.
  EXPECT_EQ(font.lfWeight, 600);
  EXPECT_EQ(font.lfCharSet, 134);
  EXPECT_EQ(std::wstring(font.lfFaceName), L"Noto");
}

}  // namespace
