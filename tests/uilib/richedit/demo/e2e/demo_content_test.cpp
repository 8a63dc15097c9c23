// The demo's content as the control holds it: formats, automatic links, the bubble's text and
// the selection.

#include <string>

#include "tests/uilib/richedit/demo/e2e/demo_fixture.h"
#include "uilib/richedit/rich_ex.h"

namespace {

using DemoContentTest = RichEditDemoTest;

// A COLORREF made from a run's colour has nothing above its low 24 bits, so none can equal this.
constexpr COLORREF kAuto = 0xFFFFFFFF;  // no colour of a run
constexpr DWORD kStyleMask = rtx::CFM_BOLD | rtx::CFM_ITALIC | rtx::CFM_SIZE | rtx::CFM_COLOR;

// The expected colours are COLORREFs, with red in the low byte, and the sizes are in twips: the 16
// pt title is 320.
TEST_F(DemoContentTest, EachRunKeepsItsSizeColourAndStyle) {
  struct Case {
    const char* name;
    rtx::CHARRANGE range;
    DWORD effects;  // of CFE_BOLD | CFE_ITALIC
    LONG twips;
    COLORREF color;  // kAuto: the control's own colour
  } cases[] = {
      {"title", content().title, rtx::CFE_BOLD, 16 * 20, 0xC06515},
      {"large", content().large, 0, 20 * 20, kAuto},
      {"bold", content().bold, rtx::CFE_BOLD, 11 * 20, 0x262626},
      {"italic", content().italic, rtx::CFE_ITALIC, 11 * 20, 0x262626},
      {"red", content().red, 0, 11 * 20, 0x2828C6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const rtx::CHARFORMATW format = FormatOf(c.range);
    // Over a selection of mixed formats the control clears the mask bit of whatever varies, so all
    // four bits set means the run is uniform.
    ASSERT_EQ(format.dwMask & kStyleMask, kStyleMask) << "one format over the whole run";
    EXPECT_EQ(format.dwEffects & (rtx::CFE_BOLD | rtx::CFE_ITALIC), c.effects);
    EXPECT_EQ(format.yHeight, c.twips);
    EXPECT_EQ((format.dwEffects & rtx::CFE_AUTOCOLOR) != 0, c.color == kAuto);
    if (c.color != kAuto) {
      EXPECT_EQ(format.crTextColor & 0xFFFFFF, c.color);
    }
  }
}

TEST_F(DemoContentTest, OnlyWebAndMailAddressesBecomeLinks) {
  ASSERT_EQ(content().links.size(), 5u);
  for (const StDemoContent::Link& link : content().links) {
    SCOPED_TRACE(std::string(link.text.begin(), link.text.end()));
    // Shows that the recorded range covers just the address; without that, the link effect checked
    // below would prove nothing.
    EXPECT_EQ(TextOf(link.range), link.text);
    const rtx::CHARFORMATW format = FormatOf(link.range);
    EXPECT_EQ((format.dwEffects & rtx::CFE_LINK) != 0, link.expectLink);
  }
}

TEST_F(DemoContentTest, OpensEditableWithItsSelectionAndTheBubblesMessage) {
  EXPECT_TRUE(edit().IsRichText());
  EXPECT_FALSE(edit().GetHost()->IsReadOnly());
  EXPECT_EQ(edit().GetSelText(), L"selected words");
  EXPECT_EQ(TextOf(content().bubble), L"A message in a bubble");
  // One bubble item over the whole message, none over the plain text after it.
  StBubbleItem* item = edit().GetRichEx()->GetItemAt(content().bubble.cpMin);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->start, content().bubble.cpMin);
  // cpMax is one past the message, so its last character is at cpMax - 1.
  EXPECT_EQ(edit().GetRichEx()->GetItemAt(content().bubble.cpMax - 1), item);
  EXPECT_EQ(edit().GetRichEx()->GetItemAt(content().selection.cpMin), nullptr);
  EXPECT_EQ(TextOf(content().title), L"富文本演示 Rich text demo");
}

TEST_F(DemoContentTest, PicturesAreObjectsInTheText) {
  // A picture that was not inserted is recorded as -1, which must not be used as an index into the
  // text below.
  ASSERT_GE(content().png, 0);
  ASSERT_GE(content().gif, 0);
  const std::wstring text = edit().GetText();
  EXPECT_EQ(text[content().png], L'\uFFFC');
  EXPECT_EQ(text[content().gif], L'\uFFFC');
  // Just the two pictures count as objects; the bubble adds none.
  EXPECT_EQ(ObjectCount(), 2);
}

}  // namespace
