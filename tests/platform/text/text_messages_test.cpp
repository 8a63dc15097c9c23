/*
 * Checks the engine's message interface: setting and reading text, selection, length limits, undo,
 * character and paragraph formats, and the notices sent to the host. Tests that need other host
 * properties change host_ first and then call Make(), so that the engine runs with them. Results
 * are read back through messages or from the notices host_ records, and notices such as EN_CHANGE
 * and EN_SELCHANGE need their bit set in the event mask first. Many tables run as a sequence, so a
 * row may depend on the state the row before it left.
 */
#include "platform/win/window_input.h"
#include "tests/platform/text/engine_fixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rtx::testing {
namespace {

using TextMessages = EngineTest;

TEST_F(TextMessages, SetTextNormalisesBreaksDropsPlaceholdersAndReportsChange) {
  host_.bits &= ~0u;
  Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
  // Every kind of break becomes a single \r, so "\r\n\r\n" is two characters, not four. U+FFFC,
  // which stands for an embedded object, is dropped because plain text brings no object with it.
  const struct {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"a\r\nb\nc\rd", L"a\rb\rc\rd"},
      {L"x\uFFFCy", L"xy"},
      {L"", L""},
      {L"\r\n\r\n", L"\r\r"},
  };
  for (const auto& c : cases) {
    // Cleared each round so that the count of one belongs to this SetText alone.
    host_.notifications.clear();
    SetText(c.in);
    EXPECT_EQ(Text(), c.out);
    EXPECT_EQ(host_.Count(EN_CHANGE), 1);
    EXPECT_EQ(Selection().cpMin, 0);
  }
  Send(WM_SETTEXT, 0, 0);  // null clears
  EXPECT_EQ(Text(), L"");
}

TEST_F(TextMessages, SetTextIsNeverCutByTheLimit) {
  host_.max_length = 5;
  Make();
  // The limit of 5 restrains edits, not WM_SETTEXT, so all ten characters go in.
  SetText(L"0123456789");
  EXPECT_EQ(Text(), L"0123456789");
  Select(10, 10);
  ReplaceSel(L"X");  // the raised limit is now the text's length
  EXPECT_EQ(Text(), L"0123456789");
}

TEST_F(TextMessages, GetTextExWritesAtMostTheBufferLessOne) {
  SetText(L"hello");
  wchar_t buffer[4] = {L'#', L'#', L'#', L'#'};
  GETTEXTEX info;
  // cb counts bytes, not characters. Room for four wide characters gives three of text and a
  // terminator, and the return value leaves the terminator out.
  info.cb = sizeof(buffer);
  EXPECT_EQ(Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&info), reinterpret_cast<LPARAM>(buffer)),
            3);
  EXPECT_EQ(std::wstring(buffer), L"hel");
  info.codepage = 65001;  // a narrow code page is not written
  EXPECT_EQ(Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&info), reinterpret_cast<LPARAM>(buffer)),
            0);
  info.codepage = CP_WIDE;
  info.cb = 1;  // not even room for the terminator
  EXPECT_EQ(Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&info), reinterpret_cast<LPARAM>(buffer)),
            0);
  // Without the GETTEXTEX record there is no size to go by, so nothing is returned.
  EXPECT_EQ(Send(EM_GETTEXTEX, 0, reinterpret_cast<LPARAM>(buffer)), 0);
}

TEST_F(TextMessages, ExSetSelClampsCollapsesAndSelectsAll) {
  SetText(L"abcdef");
  const struct {
    LONG a, b;
    // The result is the end of the new selection. Row order matters: {-1, 0} collapses to the end
    // of the current selection, and gives 4 only because the row before left 2 to 4. Other
    // out-of-range values clamp: -7 becomes 0 and 99 becomes 6. A negative end means the end of
    // the text, and {4, 2} is put in order.
    LONG min, max, result;
  } cases[] = {
      {1, 3, 1, 3, 3},   {0, -1, 0, 6, 6}, {4, 2, 2, 4, 4},  {-1, 0, 4, 4, 4},
      {-7, 99, 0, 6, 6}, {3, 3, 3, 3, 3},  {2, -3, 2, 6, 6},
  };
  for (const auto& c : cases) {
    CHARRANGE r{c.a, c.b};
    EXPECT_EQ(Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r)), c.result) << c.a << "," << c.b;
    EXPECT_EQ(Selection().cpMin, c.min);
    EXPECT_EQ(Selection().cpMax, c.max);
  }
  Send(EM_EXSETSEL, 0, 0);  // no record: nothing happens
  // Still the start of the last row's selection, 2 to 6.
  EXPECT_EQ(Selection().cpMin, 2);
}

TEST_F(TextMessages, SelChangeOncePerOperationAndOnlyWithTheMask) {
  SetText(L"abcdef");
  Select(1, 2);
  // The selection did change here, but the mask bit was not yet set.
  EXPECT_EQ(host_.Count(EN_SELCHANGE), 0);
  Send(EM_SETEVENTMASK, 0, ENM_SELCHANGE);
  Select(1, 4);
  EXPECT_EQ(host_.Count(EN_SELCHANGE), 1);
  EXPECT_EQ(host_.last_selchange.chrg.cpMin, 1);
  EXPECT_EQ(host_.last_selchange.chrg.cpMax, 4);
  // SEL_MULTICHAR is added because more than one character is selected.
  EXPECT_EQ(host_.last_selchange.seltyp, SEL_TEXT | SEL_MULTICHAR);
  Select(1, 4);  // unchanged
  EXPECT_EQ(host_.Count(EN_SELCHANGE), 1);
  // This removes three characters, inserts three and moves the caret, yet the host hears of it
  // once.
  ReplaceSel(L"xyz");  // one operation: one report
  EXPECT_EQ(host_.Count(EN_SELCHANGE), 2);
}

TEST_F(TextMessages, GetSelTextGivesMarksAndTheLength) {
  SetText(L"ab\r\ncd");
  Select(1, 4);
  // EM_GETSELTEXT carries no buffer size, so the caller must provide room for the selection and
  // its terminator. The stored break is one character, which makes the length 3.
  wchar_t buffer[8] = {};
  EXPECT_EQ(Send(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_EQ(std::wstring(buffer), L"b\rc");
}

TEST_F(TextMessages, ReplaceSelHonoursTheLimitAndReportsTheCut) {
  host_.max_length = 8;
  Make();
  Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
  struct Case {
    const wchar_t* start;
    LONG a, b;
    const wchar_t* insert;
    const wchar_t* expect;
    bool cut;
  };
  // With a limit of 8, replacing 2 to 4 in "abcdefgh" first frees two places, so "XY" fits and "Z"
  // is cut. In the last row \r\n counts as one character.
  const Case cases[] = {
      {L"abc", 3, 3, L"defgh", L"abcdefgh", false},   {L"abc", 3, 3, L"defghij", L"abcdefgh", true},
      {L"abcdefgh", 2, 4, L"XYZ", L"abXYefgh", true},  // room counts the replaced characters
      {L"abcdefgh", 8, 8, L"Z", L"abcdefgh", true},   {L"ab", 1, 1, L"1\r\n2", L"a1\r2b", false},
  };
  for (const auto& c : cases) {
    host_.max_length = 8;
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    // Makes the engine take the limit from the host again. Setting text can raise the limit, so
    // each round has to start from 8.
    services_->OnTxPropertyBitsChange(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
    SetText(c.start);
    Select(c.a, c.b);
    host_.notifications.clear();
    ReplaceSel(c.insert);
    EXPECT_EQ(Text(), c.expect);
    // EN_MAXTEXT arrives although the event mask holds only ENM_CHANGE.
    EXPECT_EQ(host_.Count(EN_MAXTEXT), c.cut ? 1 : 0)
        << ::testing::PrintToString(std::wstring(c.insert));
    // The caret ends up after what was really inserted: the growth of the text plus the characters
    // replaced. For the "XYZ" row that is 2 + 0 + 2 = 4.
    const LONG end = static_cast<LONG>(
        c.a + (std::wstring(c.expect).size() - std::wstring(c.start).size()) + (c.b - c.a));
    EXPECT_EQ(Selection().cpMin, end);
  }
}

TEST_F(TextMessages, SingleLineCutsAtTheFirstBreak) {
  // Assigning instead of adding leaves rich text as the only property set, which makes the control
  // single-line.
  host_.bits = TXTBIT_RICHTEXT;
  Make();
  SetText(L"one\r\ntwo");
  EXPECT_EQ(Text(), L"one");
  // SetText left the caret at 0, so the part before the break goes in front of "one".
  ReplaceSel(L"x\ny");
  EXPECT_EQ(Text(), L"xone");
  HRESULT hr = S_OK;
  Send(WM_KEYDOWN, VK_RETURN, 0, &hr);
  EXPECT_EQ(hr, S_FALSE);  // Enter goes on to the window
  EXPECT_EQ(Send(EM_LINESCROLL, 0, 1), FALSE);
}

TEST_F(TextMessages, ReadOnlyRefusesUserEditsButNotProgrammaticOnes) {
  host_.bits |= TXTBIT_READONLY;
  Make();
  SetText(L"abc");
  Select(3, 3);
  Type(L"xy");
  Send(WM_KEYDOWN, VK_BACK);
  Send(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(Text(), L"abc");
  ReplaceSel(L"!");
  EXPECT_EQ(Text(), L"abc!");
  // Undo counts as a user edit here, so the programmatic "!" stays.
  EXPECT_EQ(Send(WM_UNDO), FALSE);
  EXPECT_EQ(Text(), L"abc!");
}

TEST_F(TextMessages, TypingMergesIntoOneUndo) {
  SetText(L"");
  Type(L"hello");
  Send(WM_CHAR, L' ');
  Type(L"you");
  EXPECT_EQ(Send(EM_GETTEXTLENGTHEX), 9);
  EXPECT_EQ(Text(), L"hello you");
  // Letters and the space between them form one undo step, so a single undo empties the text. The
  // next one returns FALSE because SetText leaves nothing to undo.
  EXPECT_EQ(Send(WM_UNDO), TRUE);
  EXPECT_EQ(Text(), L"");
  EXPECT_EQ(Send(WM_UNDO), FALSE);
}

TEST_F(TextMessages, EveryContentChangeReportsOnce) {
  Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
  SetText(L"ab");
  Select(2, 2);
  // The steps build on each other: the first undo uses up the typing step, which leaves the second
  // nothing to do, and the delete removes the character selected just before it.
  const struct {
    const char* what;
    std::function<void()> act;
    int changes;
  } steps[] = {
      {"typing", [&] { Send(WM_CHAR, L'c'); }, 1},
      {"undo", [&] { Send(WM_UNDO); }, 1},
      {"nothing to undo", [&] { Send(WM_UNDO); }, 0},
      {"replace nothing with nothing", [&] { ReplaceSel(L""); }, 0},
      {"selection only", [&] { Select(0, 1); }, 0},
      {"delete", [&] { Send(WM_KEYDOWN, VK_DELETE); }, 1},
  };
  for (const auto& s : steps) {
    host_.notifications.clear();
    s.act();
    EXPECT_EQ(host_.Count(EN_CHANGE), s.changes) << s.what;
  }
}

// An owner that lets go of its host inside a change notice (its window closing) must not see
// the engine call the freed host for the rest of that operation's notices.
TEST_F(TextMessages, TheHostLivesUntilTheOperationsNoticesAreDelivered) {
  Send(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
  SetText(L"ab");
  Select(2, 2);
  host_.notifications.clear();
  host_.refs = 1;  // the owner's one reference
  bool released = false;
  std::vector<DWORD> after_release;
  std::vector<std::uint32_t> refs_then;
  // The first change notice gives up the owner's reference, and each later notice records the
  // count it sees. The engine's own reference for the operation takes the count from 1 to 2. The
  // release brings it to 1 while EN_SELCHANGE is told, and it reaches 0 when the call returns.
  host_.on_notify = [&](DWORD code) {
    if (released) {
      after_release.push_back(code);
      refs_then.push_back(host_.refs);
    }
    if (code == EN_CHANGE && !released) {
      released = true;
      host_.Release();
    }
  };
  Send(WM_CHAR, L'c');
  EXPECT_TRUE(released);
  // Still alive while the selection change that follows is told, freed once the call returned.
  EXPECT_EQ(after_release, (std::vector<DWORD>{EN_SELCHANGE}));
  EXPECT_EQ(refs_then, (std::vector<std::uint32_t>{1u}));
  EXPECT_EQ(host_.refs, 0u);
  // The handler refers to locals of this test, so it must go before they do. The count is put back
  // to 1 for the fixture's teardown.
  host_.on_notify = nullptr;
  host_.refs = 1;
}

TEST_F(TextMessages, UndoRestoresDeletionsAndReplacementsInOrder) {
  SetText(L"abc def");
  Select(4, 7);
  // Removing "def" and inserting "XYZ" is one undo step, so the second undo below restores the
  // original text in one go.
  ReplaceSel(L"XYZ");
  Select(0, 0);
  Send(WM_KEYDOWN, VK_DELETE);
  EXPECT_EQ(Text(), L"bc XYZ");
  Send(WM_UNDO);
  EXPECT_EQ(Text(), L"abc XYZ");
  Send(WM_UNDO);
  EXPECT_EQ(Text(), L"abc def");
  ReplaceSel(L"!", false);  // not undoable: the stack is cleared
  EXPECT_EQ(Send(WM_UNDO), FALSE);
}

TEST_F(TextMessages, ControlCharactersAreConsumedTabIsInserted) {
  SetText(L"ab");
  Select(1, 1);
  // Backspace and Enter act on WM_KEYDOWN, so the WM_CHAR that accompanies them has to be
  // swallowed or they would take effect twice. S_OK with unchanged text shows that.
  for (WPARAM c : {8, 10, 13, 27, 1}) {
    HRESULT hr = S_FALSE;
    Send(WM_CHAR, c, 0, &hr);
    EXPECT_EQ(hr, S_OK);
  }
  EXPECT_EQ(Text(), L"ab");
  Send(WM_CHAR, L'\t');
  // The whole code point comes in one message. The length below is 4: a, tab, the emoji and b.
  Send(WM_CHAR, 0x1F600);  // a code point beyond the basic plane counts one
  EXPECT_EQ(Text(), std::wstring(L"a\t\U0001F600b"));
  EXPECT_EQ(Send(EM_GETTEXTLENGTHEX), 4);
  HRESULT hr = S_OK;
  // A key the engine has no use for comes back as S_FALSE, so the host can pass it on.
  Send(WM_KEYDOWN, 0x73 /* F4 */, 0, &hr);
  EXPECT_EQ(hr, S_FALSE);
  Send(WM_SYSKEYDOWN, 0x73, 0, &hr);
  EXPECT_EQ(hr, S_FALSE);
}

TEST_F(TextMessages, BackspaceAndDeleteActOnKeyDown) {
  SetText(L"abcd");
  Select(2, 2);
  // The caret moves from 2 to 1 as "b" goes, so Delete then takes "c". Return inserts one \r at 1,
  // which leaves the caret at 2.
  Send(WM_KEYDOWN, VK_BACK);
  EXPECT_EQ(Text(), L"acd");
  Send(WM_KEYDOWN, VK_DELETE);
  EXPECT_EQ(Text(), L"ad");
  Send(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(Text(), L"a\rd");
  EXPECT_EQ(Selection().cpMin, 2);
}

TEST_F(TextMessages, CharFormatsByDefaultSelectionAndAll) {
  SetText(L"abcdef");
  CHARFORMAT2W cf;
  cf.cbSize = sizeof(cf);
  cf.dwMask = CFM_BOLD;
  cf.dwEffects = CFE_BOLD;
  Select(1, 3);
  EXPECT_EQ(Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)), TRUE);

  CHARFORMAT2W out;
  out.cbSize = sizeof(out);
  Select(0, 4);  // mixed bold
  Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
  // In a reply, a mask bit means the attribute is the same over the whole selection. Bold differs
  // within 0 to 4, so its bit is clear, while the uniform font face keeps its own.
  EXPECT_FALSE(out.dwMask & CFM_BOLD);
  EXPECT_TRUE(out.dwMask & CFM_FACE);
  Select(1, 3);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
  EXPECT_TRUE((out.dwMask & CFM_BOLD) && (out.dwEffects & CFE_BOLD));

  // The default shows through wherever no run overrides it.
  CHARFORMAT2W colour;
  colour.cbSize = sizeof(colour);
  colour.dwMask = CFM_COLOR | CFM_SIZE;
  colour.crTextColor = RGB(200, 0, 0);
  colour.yHeight = 0;  // ignored
  EXPECT_EQ(Send(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&colour)), TRUE);
  Select(4, 5);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
  EXPECT_EQ(out.crTextColor, RGB(200, 0, 0));
  // Heights are in twips, 20 to a point, so the default stays at 10 points despite the zero sent
  // above.
  EXPECT_EQ(out.yHeight, 200);
  // The bold run set no colour of its own, so it picks up the new default colour and stays bold.
  Select(1, 2);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
  EXPECT_EQ(out.crTextColor, RGB(200, 0, 0));
  EXPECT_TRUE(out.dwEffects & CFE_BOLD);

  // The mask still names bold, so a zero effect means "turn bold off", not "leave it alone".
  cf.dwEffects = 0;
  Send(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
  Select(0, 6);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
  EXPECT_TRUE(out.dwMask & CFM_BOLD);
  EXPECT_FALSE(out.dwEffects & CFE_BOLD);

  CHARFORMATW bad;
  bad.cbSize = 92;  // the other platform's size: refused here
  EXPECT_EQ(Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&bad)), FALSE);
  EXPECT_EQ(Send(EM_SETCHARFORMAT, SCF_SELECTION, 0), FALSE);
  EXPECT_EQ(Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&bad)), 0);
}

// An explicit colour sticks to a run whatever its style, dark greys and black included.
TEST_F(TextMessages, ExplicitColourReadsBackOnPlainBoldAndItalicRuns) {
  const struct {
    const char* name;
    DWORD effects;
  } styles[] = {{"plain", 0}, {"bold", CFE_BOLD}, {"italic", CFE_ITALIC}};
  // Black is the telling case: automatic text may also read as black, so the colour value alone
  // would not show that it was set explicitly. The CFE_AUTOCOLOR check below does.
  const COLORREF colours[] = {0x262626, 0x000000, 0x010101, RGB(0xC6, 0x28, 0x28), 0xFFFFFF};
  for (const auto& style : styles) {
    for (const COLORREF colour : colours) {
      SCOPED_TRACE(std::string(style.name) + " " + std::to_string(colour));
      SetText(L"before run after");
      CHARFORMATW cf;
      cf.cbSize = sizeof(cf);
      cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_SIZE | CFM_COLOR;
      cf.dwEffects = style.effects;
      cf.yHeight = 11 * 20;
      cf.crTextColor = colour;
      // Characters 7 to 10 are the word "run", and 0 to 6 checked later is "before".
      Select(7, 10);
      ASSERT_EQ(Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)), TRUE);
      CHARFORMATW out;
      out.cbSize = sizeof(out);
      Select(7, 10);
      Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
      EXPECT_TRUE(out.dwMask & CFM_COLOR);
      EXPECT_FALSE(out.dwEffects & CFE_AUTOCOLOR);
      EXPECT_EQ(out.crTextColor & 0xFFFFFF, colour);
      EXPECT_EQ(out.dwEffects & (CFE_BOLD | CFE_ITALIC), style.effects);
      // The text round it keeps the automatic colour.
      Select(0, 6);
      Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
      EXPECT_TRUE(out.dwEffects & CFE_AUTOCOLOR);
    }
  }
}

TEST_F(TextMessages, EmptySelectionFormatAppliesToWhatIsTypedNext) {
  SetText(L"ab");
  Select(1, 1);
  CHARFORMAT2W cf;
  cf.cbSize = sizeof(cf);
  cf.dwMask = CFM_ITALIC;
  cf.dwEffects = CFE_ITALIC;
  // There is no text to format, so the engine holds the format for the next input. Both typed
  // characters get it, while the "a" before them does not.
  Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  Type(L"XY");
  CHARFORMAT2W out;
  out.cbSize = sizeof(out);
  Select(1, 3);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
  EXPECT_TRUE((out.dwMask & CFM_ITALIC) && (out.dwEffects & CFE_ITALIC));
  Select(0, 1);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
  EXPECT_FALSE(out.dwEffects & CFE_ITALIC);
}

TEST_F(TextMessages, PlainTextTreatsSelectionFormatAsAll) {
  host_.bits &= ~TXTBIT_RICHTEXT;
  Make();
  SetText(L"abcd");
  Select(1, 2);
  CHARFORMAT2W cf;
  cf.cbSize = sizeof(cf);
  cf.dwMask = CFM_UNDERLINE;
  cf.dwEffects = CFE_UNDERLINE;
  // Plain text has one format for everything, so formatting character 1 alone underlines all four.
  Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  Select(0, 4);
  CHARFORMAT2W out;
  out.cbSize = sizeof(out);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
  EXPECT_TRUE((out.dwMask & CFM_UNDERLINE) && (out.dwEffects & CFE_UNDERLINE));
}

TEST_F(TextMessages, ParagraphFormatsOfTheSelectionsParagraphs) {
  SetText(L"one\rtwo\rthree");
  // The range only touches parts of "two" and "three", but paragraph formats apply to whole
  // paragraphs. A bare caret inside "two" therefore reads them back below.
  Select(5, 10);
  PARAFORMAT2 pf;
  pf.cbSize = sizeof(pf);
  pf.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_TABSTOPS;
  pf.wAlignment = PFA_CENTER;
  pf.dxStartIndent = 360;
  pf.cTabCount = 2;
  pf.rgxTabs[0] = 720;
  pf.rgxTabs[1] = 1440;
  EXPECT_EQ(Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)), TRUE);
  PARAFORMAT2 out;
  out.cbSize = sizeof(out);
  Select(5, 5);
  EXPECT_EQ(
      static_cast<DWORD>(Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&out))) & PFM_ALIGNMENT,
      PFM_ALIGNMENT);
  EXPECT_EQ(out.wAlignment, PFA_CENTER);
  EXPECT_EQ(out.dxStartIndent, 360);
  EXPECT_EQ(out.cTabCount, 2);
  Select(0, 5);      // left and centred paragraphs: alignment not uniform
  PARAFORMAT small;  // the 156-byte record
  small.cbSize = sizeof(small);
  const DWORD mask =
      static_cast<DWORD>(Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&small)));
  EXPECT_FALSE(mask & PFM_ALIGNMENT);
  EXPECT_EQ(small.wAlignment, PFA_LEFT);
  // cbSize tells the engine which record it was given, and a size matching neither layout is
  // refused.
  pf.cbSize = 100;
  EXPECT_EQ(Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)), FALSE);
  // An offset past the largest indent stops at it rather than overflowing.
  pf.cbSize = sizeof(pf);
  // With PFM_OFFSETINDENT the value is added to the present indent. Here 360 + 0x7FFFFFFF would
  // overflow 32 bits, so the result stops at 144000 twips, which is 100 inches.
  pf.dwMask = PFM_OFFSETINDENT;
  pf.dxStartIndent = 0x7FFFFFFF;
  Select(5, 5);
  EXPECT_EQ(Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)), TRUE);
  Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&out));
  EXPECT_EQ(out.dxStartIndent, 1440 * 100);
}

TEST_F(TextMessages, EventMaskLangAndTouchOptionsAreKept) {
  // EM_SETEVENTMASK returns the mask it replaces: 0 the first time, and the earlier bits when it
  // is cleared below.
  EXPECT_EQ(Send(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_LINK), 0);
  EXPECT_EQ(static_cast<DWORD>(Send(EM_GETEVENTMASK)), ENM_CHANGE | ENM_LINK);
  EXPECT_EQ(static_cast<DWORD>(Send(EM_SETEVENTMASK, 0, 0)), ENM_CHANGE | ENM_LINK);
  Send(EM_SETLANGOPTIONS, 0, 0x40);
  EXPECT_EQ(Send(EM_GETLANGOPTIONS), 0x40);
  HRESULT hr = S_FALSE;
  Send(EM_SETTOUCHOPTIONS, 1, 1, &hr);
  EXPECT_EQ(hr, S_OK);
  // hr holds S_OK from the call above, so S_FALSE shows that the engine declined the message.
  Send(0x0246 /* a pointer message */, 0, 0, &hr);
  EXPECT_EQ(hr, S_FALSE);
}

TEST_F(TextMessages, DefaultCursorsAreTheWindowLayersStandardOnes) {
  SetText(L"abc");
  // This fixture installs no hooks of its own, so the engine falls back on its default cursors.
  // The null check keeps the comparison from passing with two null handles.
  services_->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, nullptr, 3, 3);
  EXPECT_EQ(host_.last_cursor, LoadCursorW(nullptr, IDC_IBEAM));
  EXPECT_NE(host_.last_cursor, nullptr);
}

}  // namespace
}  // namespace rtx::testing
