// The rich edit's text operations against the real text engine.

#include <gtest/gtest.h>

#include <string>

#include "tests/uilib/richedit/rich_edit_fixture.h"
#include "uilib/base/text_convert.h"

namespace {

// Drives a rich edit through its text, selection, line, insertion, format and notification calls
// and compares what it reads back with exact strings, offsets and formats. GoogleTest builds a new
// fixture for each test, and SetUp creates the control before the body runs. Within one test the
// control and the recording sink keep their state from step to step, so loops that count
// notifications clear the records at the start of each pass. Offsets count a paragraph mark as one
// character, which the expected numbers throughout rely on.
class RichEditTextTest : public RichEditWindowTest {
 protected:
  void SetUp() override {
    RichEditWindowTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against an
    // edit that was not created.
    ASSERT_TRUE(CreateEdit());
  }
  std::wstring Selected() {
    LONG start = 0;
    LONG end = 0;
    edit_.GetSel(&start, &end);
    return std::to_wstring(start) + L"-" + std::to_wstring(end);
  }
};

TEST_F(RichEditTextTest, TextRoundTripsWholeWithParagraphMarksAndWideCharacters) {
  const std::wstring cases[] = {
      L"plain", L"第一行\r第二行", L"emoji \U0001F600 outside the basic plane",
      std::wstring(3000, L'x') + L"end",  // longer than the buffer a byte count per unit gives
  };
  for (const std::wstring& text : cases) {
    edit_.SetText(text, false);
    EXPECT_EQ(edit_.GetText(), text);
    // The length must agree with the string's own size, so a paragraph mark counts as one here
    // too.
    EXPECT_EQ(edit_.GetTextLength(), static_cast<LONG>(text.size()));
  }
  // CR LF and a lone LF are both stored as a single CR, so these six characters read back as five.
  edit_.SetText(L"a\r\nb\nc", false);
  EXPECT_EQ(edit_.GetText(), L"a\rb\rc");
  edit_.ClearAll();
  EXPECT_EQ(edit_.GetText(), L"");
}

// An explicit colour set on a run reads back whatever the run's style; dark greys are not taken
// for the automatic colour.
TEST_F(RichEditTextTest, ExplicitRunColourReadsBackForEveryStyle) {
  const struct {
    const char* name;
    DWORD effects;
  } styles[] = {{"plain", 0}, {"bold", rtx::CFE_BOLD}, {"italic", rtx::CFE_ITALIC}};
  // A COLORREF holds blue, green, red from the high byte down: 0x2828C6 is red 0xC6 with green and
  // blue 0x28.
  const COLORREF colours[] = {0x262626, 0x000000, 0x010101, 0x2828C6, 0xFFFFFF};
  for (const auto& style : styles) {
    for (const COLORREF colour : colours) {
      SCOPED_TRACE(std::string(style.name) + " " + std::to_string(colour));
      edit_.SetText(L"before run after", false);
      rtx::CHARFORMATW format;
      format.cbSize = sizeof(format);
      // The mask names the attributes to apply. Bold and italic are in it even for the plain
      // style, where their clear effect bits mean off; the colour bit without CFE_AUTOCOLOR in the
      // effects makes the colour explicit.
      format.dwMask = rtx::CFM_BOLD | rtx::CFM_ITALIC | rtx::CFM_SIZE | rtx::CFM_COLOR;
      format.dwEffects = style.effects;
      // Heights are in twips, twenty to a point, so 11 points are 220.
      format.yHeight = 11 * 20;
      format.crTextColor = colour;
      // Offsets 7 to 10 cover exactly the word "run".
      edit_.SetSel(7, 10);
      edit_.SendTextMessage(rtx::EM_SETCHARFORMAT, rtx::SCF_SELECTION,
                            reinterpret_cast<LPARAM>(&format));
      rtx::CHARFORMATW out;
      out.cbSize = sizeof(out);
      edit_.SetSel(7, 10);
      edit_.SendTextMessage(rtx::EM_GETCHARFORMAT, rtx::SCF_SELECTION,
                            reinterpret_cast<LPARAM>(&out));
      // For a selection the returned mask keeps a bit only where the attribute is the same
      // throughout, so this also shows that the whole run took the colour.
      EXPECT_TRUE(out.dwMask & rtx::CFM_COLOR);
      EXPECT_FALSE(out.dwEffects & rtx::CFE_AUTOCOLOR);
      EXPECT_EQ(out.crTextColor & 0xFFFFFF, colour);
      EXPECT_EQ(out.dwEffects & (rtx::CFE_BOLD | rtx::CFE_ITALIC), style.effects);
    }
  }
}

TEST_F(RichEditTextTest, SelectionWrappers) {
  edit_.SetText(L"hello world", false);
  edit_.SetSel(6, 11);
  EXPECT_EQ(Selected(), L"6-11");
  EXPECT_EQ(edit_.GetSelText(), L"world");
  edit_.SelectAll();
  EXPECT_EQ(Selected(), L"0-11");
  EXPECT_EQ(edit_.SetSelection(rtx::CHARRANGE{2, 4}), 4);
  EXPECT_EQ(edit_.GetSelText(), L"ll");
  edit_.SetSel(3, 3);
  EXPECT_EQ(edit_.GetSelText(), L"");
  edit_.InsertTextAt(5, L",", true);
  EXPECT_EQ(edit_.GetText(), L"hello, world");
  edit_.SetSel(0, 5);
  edit_.Delete();
  EXPECT_EQ(edit_.GetText(), L", world");
}

// A selection that reads as a bare class identifier gets a trailing space.
TEST_F(RichEditTextTest, SelectedTextShapedLikeAClassIdentifierGetsASpace) {
  // Only the first text has the bare 8-4-4-4-12 form in hexadecimal digits. The others each miss
  // it in one way, by braces, by a last group one digit short or by a final X, and must come back
  // unchanged.
  struct Case {
    std::wstring text;
    std::wstring expected;
  } cases[] = {
      {L"6B29FC40-CA47-1067-B31D-00DD010662DA", L"6B29FC40-CA47-1067-B31D-00DD010662DA "},
      {L"{6B29FC40-CA47-1067-B31D-00DD010662DA}", L"{6B29FC40-CA47-1067-B31D-00DD010662DA}"},
      {L"6B29FC40-CA47-1067-B31D-00DD010662D", L"6B29FC40-CA47-1067-B31D-00DD010662D"},
      {L"6B29FC40-CA47-1067-B31D-00DD010662DX", L"6B29FC40-CA47-1067-B31D-00DD010662DX"},
  };
  for (const Case& c : cases) {
    edit_.SetText(c.text, false);
    edit_.SelectAll();
    EXPECT_EQ(edit_.GetSelText(), c.expected) << std::string(c.text.begin(), c.text.end());
  }
}

TEST_F(RichEditTextTest, LineWrappers) {
  edit_.SetText(L"a\rbb\rccc", false);
  EXPECT_EQ(edit_.GetLineCount(), 3);
  EXPECT_EQ(edit_.GetFirstVisibleLine(), 0);
  struct Case {
    LONG cp;
    LONG line;
    LONG lineStart;
    LONG length;
  } cases[] = {{0, 0, 0, 1}, {2, 1, 2, 2}, {4, 1, 2, 2}, {5, 2, 5, 3}, {8, 2, 5, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(edit_.LineFromChar(c.cp), c.line) << c.cp;
    EXPECT_EQ(edit_.LineIndex(c.line), c.lineStart) << c.cp;
    EXPECT_EQ(edit_.LineLength(c.cp), c.length) << c.cp;
  }
}

TEST_F(RichEditTextTest, PositionsRoundTripInsideTheHostRectangle) {
  edit_.SetText(L"first line\rsecond line", false);
  const CxRect host = edit_.GetHostRect();
  for (LONG cp : {0, 3, 11, 15}) {
    const POINT at = edit_.PosFromChar(cp);
    EXPECT_GE(at.x, host.left);
    EXPECT_GE(at.y, host.top);
    EXPECT_LT(at.y, host.bottom);
    // The small nudge moves the point off the character's corner and into its cell, so the hit
    // test should give back the same offset.
    EXPECT_EQ(edit_.CharFromPos(at.x + 1, at.y + 2), cp) << cp;
  }
  EXPECT_GT(edit_.PosFromChar(11).y, edit_.PosFromChar(0).y);
}

TEST_F(RichEditTextTest, ReplaceSelDropsRefusedCharactersAndUndoes) {
  edit_.SetText(L"abc", false);
  edit_.SetSel(1, 2);
  edit_.ReplaceSel(L"XY", true);
  EXPECT_EQ(edit_.GetText(), L"aXYc");
  // One undo takes back both the removed "b" and the inserted "XY".
  edit_.Undo();
  EXPECT_EQ(edit_.GetText(), L"abc");

  edit_.SetDigitsOnly(true);
  edit_.SetSel(0, -1);
  edit_.ReplaceSel(L"a1b2", true);
  EXPECT_EQ(edit_.GetText(), L"12");
  // The accepted range adds to the digits instead of replacing them, so the same text that was cut
  // to "12" now goes in whole.
  edit_.AddCharRange(2, StCharRange{StCharRange::kAccept, 'a', 'z'});
  edit_.SetSel(0, -1);
  edit_.ReplaceSel(L"a1b2", true);
  EXPECT_EQ(edit_.GetText(), L"a1b2");
}

TEST_F(RichEditTextTest, InsertTextCutAtTheLimitRaisesMaxTextOnce) {
  SetLimit(4);
  EXPECT_FALSE(edit_.InsertText(L"0123456789", true, false, false));
  EXPECT_EQ(edit_.GetText(), L"0123");
  EXPECT_EQ(sink_.Count(EN_MAXTEXT), 1);
  EXPECT_EQ(edit_.GetRoomLeft(), 0);
}

// The text services keep a CR LF as one paragraph mark: the room and the answer count what they
// store, so a text with line breaks that fits goes in whole and says so.
TEST_F(RichEditTextTest, InsertTextCountsLineBreaksAsTheTextServicesStoreThem) {
  const struct {
    const wchar_t* text;
    LONG limit;
    bool whole;
    const wchar_t* expected;
  } cases[] = {
      {L"x\r\ny", 32767, true, L"abx\ry"},
      {L"x\ny\rz", 32767, true, L"abx\ry\rz"},
      {L"x\r\ny", 5, true, L"abx\ry"},  // three characters stored in a room of three
      {L"x\r\nyz", 5, false, L"abx\ry"},
  };
  for (const auto& c : cases) {
    sink_.records.clear();
    SetLimit(c.limit);
    edit_.SetText(L"ab", false);
    EXPECT_EQ(edit_.InsertText(c.text, true, false, false), c.whole) << WideToUtf8(c.text);
    EXPECT_EQ(edit_.GetText(), c.expected) << WideToUtf8(c.text);
    EXPECT_EQ(sink_.Count(EN_MAXTEXT), c.whole ? 0 : 1) << WideToUtf8(c.text);
  }
}

TEST_F(RichEditTextTest, InsertTextThatFitsGoesToTheEndOrTheSelection) {
  edit_.SetText(L"head tail", false);
  edit_.SetSel(4, 5);
  EXPECT_TRUE(edit_.InsertText(L"!", true, false, false));
  EXPECT_EQ(edit_.GetText(), L"head tail!");
  // The selected blank at 4 is not replaced: the dash goes in before it, giving "head- tail!".
  edit_.SetSel(4, 5);
  EXPECT_TRUE(edit_.InsertText(L"-", true, true, false));
  EXPECT_EQ(edit_.GetText(), L"head- tail!");
  EXPECT_EQ(sink_.Count(EN_MAXTEXT), 0);
}

// Inserting collapses the selection, so selected characters make no room: the insert must be
// cut to what the limit leaves and reported as cut.
TEST_F(RichEditTextTest, InsertTextWithASelectionDoesNotCountTheSelectionAsRoom) {
  SetLimit(10);
  for (const bool atSelection : {false, true}) {
    sink_.records.clear();
    edit_.SetText(L"abcdef", false);
    edit_.SetSel(1, 5);
    EXPECT_EQ(edit_.GetRoomLeft(), 8);  // room when the selection is replaced
    // Six of ten characters are taken, so four of the five go in, either at the selection's start
    // or at the end of the text.
    EXPECT_FALSE(edit_.InsertText(L"12345", true, atSelection, false));
    EXPECT_EQ(edit_.GetText(), atSelection ? L"a1234bcdef" : L"abcdef1234");
    EXPECT_EQ(sink_.Count(EN_MAXTEXT), 1);
  }
}

TEST_F(RichEditTextTest, GetRoomLeftCountsTheSelectionThatAPasteReplaces) {
  SetLimit(10);
  edit_.SetText(L"abcdef", false);
  // Room is the limit less the length plus the selected characters: with 2-4 selected, 10 - 6 + 2
  // = 6.
  struct Case {
    LONG start, end, room;
  } cases[] = {{6, 6, 4}, {0, 6, 10}, {2, 4, 6}};
  for (const Case& c : cases) {
    edit_.SetSel(c.start, c.end);
    EXPECT_EQ(edit_.GetRoomLeft(), c.room) << c.start << "-" << c.end;
  }
  SetLimit(3);  // the text is longer than the limit now
  edit_.SetSel(6, 6);
  // Three less six would be negative; the room stops at zero.
  EXPECT_EQ(edit_.GetRoomLeft(), 0);
}

TEST_F(RichEditTextTest, DefaultFormatTakesTheTextColourAndTheFont) {
  edit_.SetTextColor(0x80112233);  // alpha is dropped
  rtx::CHARFORMATW format;
  edit_.GetDefaultCharFormat(&format);
  EXPECT_NE(format.dwMask & rtx::CFM_COLOR, 0u);
  // The colour goes in as ARGB and comes out as a COLORREF, so red 0x11 moves to the low byte.
  EXPECT_EQ(format.crTextColor, 0x332211u);

  LOGFONTW* font = edit_.GetFont();
  font->lfHeight = -16;
  font->lfWeight = 700;
  font->lfUnderline = 1;
  std::wcscpy(font->lfFaceName, L"DejaVu Sans");
  // The fields were changed in place through the pointer; this call carries them into the default
  // format.
  edit_.ApplyFont();
  edit_.GetDefaultCharFormat(&format);
  // A negative lfHeight is a character height in pixels: 16 pixels at 96 dpi are 12 points, or 240
  // twips.
  EXPECT_EQ(format.yHeight, 240);
  EXPECT_NE(format.dwEffects & rtx::CFE_BOLD, 0u);
  EXPECT_NE(format.dwEffects & rtx::CFE_UNDERLINE, 0u);
  EXPECT_EQ(std::wstring(format.szFaceName), L"DejaVu Sans");

  rtx::PARAFORMAT2 para;
  edit_.GetParaFormat(&para);
  EXPECT_EQ(para.cbSize, sizeof(rtx::PARAFORMAT2));
  EXPECT_EQ(para.wAlignment, rtx::PFA_LEFT);
}

TEST_F(RichEditTextTest, OleInterfaceIsHandedOutWithAReference) {
  rtx::IRichEditOle* ole = edit_.GetRichEditOle();
  ASSERT_NE(ole, nullptr);
  EXPECT_EQ(ole->GetObjectCount(), 0);
  // The caller owns the reference it was handed and must give it back.
  ole->Release();
}

TEST_F(RichEditTextTest, TextServicesNotificationsReachTheOwner) {
  edit_.SetText(L"abc", false);
  // Drops what setting the text raised, so the single EN_CHANGE counted below comes from the
  // replacement.
  sink_.records.clear();
  edit_.SetSel(1, 2);
  ASSERT_NE(sink_.Last(rtx::EN_SELCHANGE), nullptr);
  ASSERT_FALSE(sink_.selChanges.empty());
  EXPECT_EQ(sink_.selChanges.back().chrg.cpMin, 1);
  EXPECT_EQ(sink_.selChanges.back().chrg.cpMax, 2);
  edit_.ReplaceSel(L"x", true);
  EXPECT_EQ(sink_.Count(EN_CHANGE), 1);

  // The control's own words reach the owner whole, pointers included.
  auto* item = reinterpret_cast<StBubbleItem*>(static_cast<uintptr_t>(0x7F0012345678));
  // The address belongs to no object, so the call may only pass it on, not read through it. It
  // needs more than 32 bits, so a narrowed pointer would fail the comparison.
  edit_.NotifyBubbleItem(item);
  ASSERT_NE(sink_.Last(kRichNotifyBubblePainted), nullptr);
  EXPECT_EQ(sink_.Last(kRichNotifyBubblePainted)->wParam, reinterpret_cast<WPARAM>(item));
}

}  // namespace
