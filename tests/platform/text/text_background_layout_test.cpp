// A large text is laid out as it shows and the rest in the background: every answer the
// engine gives before that ends must be the one a whole layout gives.

#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/text/text_platform_hooks.h"
#include "tests/platform/text/fake_text_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace rtx::testing {
namespace {

// Has to be large enough that setting the text leaves work for the background; the tests assert
// this through laying_out().
constexpr int kParagraphs = 400;

// Every fourth paragraph wraps over several lines at the host's width, so one estimated line
// per paragraph is far from the truth.
std::wstring LargeText() {
  std::wstring text;
  for (int i = 0; i < kParagraphs; ++i) {
    if (i % 4 == 0) {
      text += L"paragraph " + std::to_wstring(i) +
              L" runs on and on with words enough to wrap over several lines of the view";
    } else if (i % 4 != 1) {
      text += L"line " + std::to_wstring(i);
    }
    // The mark goes between paragraphs and not after the last one, where it would add an empty
    // paragraph to the count.
    if (i + 1 < kParagraphs) text += L'\r';
  }
  return text;
}

std::set<int>& HeldKeys() {
  // Shared state: Editor::Key fills the set and FakeKeyState, which has no Editor to ask, reads
  // it.
  static std::set<int> keys;
  return keys;
}

// The high bit set means the key is down, as GetKeyState reports it.
short FakeKeyState(int key) { return HeldKeys().count(key) ? static_cast<short>(0x8000) : 0; }

// One engine over its own fake host.
class Editor {
 public:
  Editor() : services_(host_.Create()) {}
  ~Editor() { services_->Release(); }
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // The downcast gives tests laying_out() and OnLayoutTimer(), which they call on the engine class
  // and not through ITextServices. It holds as long as Create makes a TextEngine.
  TextEngine& engine() { return *static_cast<TextEngine*>(services_); }
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) {
    // A message that writes no result reads as 0.
    LRESULT result = 0;
    services_->TxSendMessage(msg, w, l, &result);
    return result;
  }
  void SetText(const std::wstring& text) {
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  void ReplaceSel(const std::wstring& text) {
    Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  }
  void Select(LONG a, LONG b) {
    CHARRANGE r{a, b};
    Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
  }
  CHARRANGE Selection() {
    CHARRANGE r{-1, -1};
    Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  LONG Length() { return static_cast<LONG>(Send(EM_GETTEXTLENGTHEX)); }
  void Key(WPARAM key, bool ctrl = false) {
    // Control counts as held for this one key press; the set is emptied right after it, so a later
    // Key call starts with nothing held.
    if (ctrl) HeldKeys().insert(VK_CONTROL);
    Send(WM_KEYDOWN, key);
    HeldKeys().clear();
  }
  std::vector<LONG> PosFromChar(LONG cp) {
    // If the engine left the record alone, the answer would show up as -99, -99 instead of passing
    // for a real point.
    POINTL p{-99, -99};
    Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), cp);
    return {p.x, p.y};
  }
  LONG CharFromPos(LONG x, LONG y) {
    POINTL p{x, y};
    return static_cast<LONG>(Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&p)));
  }
  std::vector<LONG> LineStarts() {
    const LRESULT lines = Send(EM_GETLINECOUNT);
    std::vector<LONG> starts;
    for (LRESULT line = 0; line < lines; ++line)
      starts.push_back(static_cast<LONG>(Send(EM_LINEINDEX, static_cast<WPARAM>(line))));
    return starts;
  }
  // min, max, position, page of the vertical bar as the engine reports them.
  std::vector<LONG> VScroll() {
    LONG min = -1, max = -1, pos = -1, page = -1;
    services_->TxGetVScroll(&min, &max, &pos, &page, nullptr);
    return {min, max, pos, page};
  }
  // Runs the background layout's ticks until it stops.
  void Finish() {
    // The ticks are called directly, without waiting for a timer, and the limit of 10000 keeps a
    // layout that does not end from hanging the test.
    for (int ticks = 0; engine().laying_out() && ticks < 10000; ++ticks) engine().OnLayoutTimer();
  }
  std::vector<uint32_t> Draw() {
    gfx::CairoSurfacePtr surface = gfx::CreateArgbSurface(200, 100);
    HDC dc = CreateDCForSurface(surface.get());
    RECT area = host_.client;
    services_->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, nullptr, nullptr, &area,
                      nullptr, 0, TXTVIEW_ACTIVE);
    DeleteDC(dc);
    // Cairo may still hold drawing back, so it has to be flushed before the pixels are read
    // directly.
    cairo_surface_flush(surface.get());
    const auto* data =
        reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface.get()));
    // A row of 200 four-byte pixels is 800 bytes with no padding, so the rows can be copied as one
    // block.
    return std::vector<uint32_t>(data, data + 200 * 100);
  }

 private:
  // Must stay declared before services_: members are built in this order and the constructor calls
  // host_.Create(). On the way out, the destructor's body releases the engine while the host still
  // exists.
  FakeTextHost host_;
  ITextServices* services_;
};

class BackgroundLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    HeldKeys().clear();
    TextPlatformHooks hooks;
    hooks.key_state = FakeKeyState;
    SetTextPlatformHooks(hooks);
  }
  // The hooks are global to the process, so the defaults go back in before another test runs.
  void TearDown() override { SetTextPlatformHooks(TextPlatformHooks{}); }

  const std::wstring text_ = LargeText();
  // Three quarters into the text, well past what the first screen needs.
  const LONG far_ = static_cast<LONG>(text_.size() * 3 / 4);
};

TEST_F(BackgroundLayout, AnswersBeforeTheRestIsLaidOutAreThoseOfAWholeLayout) {
  // Each question is a function from an editor to a list of numbers, so the same steps run on both
  // editors and a mismatch prints both lists.
  const struct {
    const char* what;
    std::function<std::vector<LONG>(Editor&, LONG far)> ask;
  } cases[] = {
      {"line count",
       [](Editor& e, LONG) { return std::vector<LONG>{LONG(e.Send(EM_GETLINECOUNT))}; }},
      {"line of a far character",
       [](Editor& e, LONG far) { return std::vector<LONG>{LONG(e.Send(EM_LINEFROMCHAR, far))}; }},
      {"start of a far line",
       [](Editor& e, LONG) { return std::vector<LONG>{LONG(e.Send(EM_LINEINDEX, 700))}; }},
      {"length of the line of a far character",
       [](Editor& e, LONG far) { return std::vector<LONG>{LONG(e.Send(EM_LINELENGTH, far))}; }},
      {"start of the caret's line and Home there",
       [](Editor& e, LONG far) {
         e.Select(far, far);
         // An index of -1 asks for the line that holds the caret. Home then moves the caret to the
         // start of that line, so the two numbers are two routes to one answer.
         const LONG start = static_cast<LONG>(e.Send(EM_LINEINDEX, static_cast<WPARAM>(-1)));
         e.Key(VK_HOME);
         return std::vector<LONG>{start, e.Selection().cpMin};
       }},
      {"place of a far character", [](Editor& e, LONG far) { return e.PosFromChar(far); }},
      {"character at a far point",
       [](Editor& e, LONG) { return std::vector<LONG>{e.CharFromPos(40, 3000)}; }},
      {"first visible line after scrolling by lines",
       [](Editor& e, LONG) {
         e.Send(EM_LINESCROLL, 0, 300);
         // The y of character 0 is the scrolled distance in pixels, so heights above the view are
         // checked as well as the line number.
         return std::vector<LONG>{LONG(e.Send(EM_GETFIRSTVISIBLELINE)), e.PosFromChar(0)[1]};
       }},
      {"end of the text after scrolling to the bottom",
       [](Editor& e, LONG) {
         e.Send(WM_VSCROLL, SB_BOTTOM);
         return e.PosFromChar(e.Length());
       }},
      {"caret after Ctrl+End",
       [](Editor& e, LONG) {
         e.Send(WM_SETFOCUS);
         e.Key(VK_END, true);
         return e.PosFromChar(e.Selection().cpMax);
       }},
      {"caret after Down from a wrapped paragraph",
       [](Editor& e, LONG far) {
         e.Send(WM_SETFOCUS);
         e.Select(far, far);
         for (int i = 0; i < 7; ++i) e.Key(VK_DOWN);
         e.Key(VK_END);
         const LONG cp = e.Selection().cpMax;
         std::vector<LONG> out = e.PosFromChar(cp);
         // Different text could place the caret at the same point of the view, so the character
         // index is compared too.
         out.push_back(cp);
         return out;
       }},
      {"caret after Page Down",
       [](Editor& e, LONG) {
         e.Send(WM_SETFOCUS);
         for (int i = 0; i < 5; ++i) e.Key(VK_NEXT);
         const LONG cp = e.Selection().cpMax;
         std::vector<LONG> out = e.PosFromChar(cp);
         out.push_back(cp);
         return out;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new pair for each case, because the questions move the caret and the view, and the answer
    // to one could leave less to lay out for the next.
    Editor whole;
    whole.SetText(text_);
    whole.Finish();
    Editor lazy;
    lazy.SetText(text_);
    // Without this a case could compare two finished layouts and prove nothing.
    ASSERT_TRUE(lazy.engine().laying_out());
    EXPECT_EQ(c.ask(lazy, far_), c.ask(whole, far_));
  }
}

TEST_F(BackgroundLayout, APasteShowsItsEndWhereAWholeLayoutShowsIt) {
  Editor whole;
  whole.ReplaceSel(text_);
  whole.Finish();
  Editor lazy;
  lazy.ReplaceSel(text_);
  ASSERT_TRUE(lazy.engine().laying_out());
  const LONG end = lazy.Length();
  ASSERT_EQ(end, whole.Length());
  // The picture is taken before the position questions below, since answering those may lay out
  // more than the paint did.
  const std::vector<uint32_t> first_screen = lazy.Draw();
  EXPECT_TRUE(lazy.engine().laying_out());  // the paint laid out only what shows
  EXPECT_EQ(first_screen, whole.Draw());
  EXPECT_EQ(lazy.PosFromChar(end), whole.PosFromChar(end));
  EXPECT_EQ(lazy.Send(EM_GETFIRSTVISIBLELINE), whole.Send(EM_GETFIRSTVISIBLELINE));

  // Once the rest is laid out, the range and the position are the whole layout's and the
  // screen has not moved.
  lazy.Finish();
  EXPECT_EQ(lazy.VScroll(), whole.VScroll());
  EXPECT_EQ(lazy.Draw(), first_screen);
}

TEST_F(BackgroundLayout, TheViewKeepsItsTextWhileWhatIsAboveItIsLaidOut) {
  Editor whole;
  whole.SetText(text_);
  whole.Finish();
  Editor lazy;
  lazy.SetText(text_);
  ASSERT_TRUE(lazy.engine().laying_out());
  EXPECT_EQ(lazy.Draw(), whole.Draw());  // the first screen, right before the rest

  // The thumb dropped in the middle lands on estimated heights; the rest then comes in above.
  const LONG middle = lazy.VScroll()[1] / 2;
  // The thumb position travels in the high 16 bits of wParam and the scroll code in the low 16, so
  // the position has to stay below 65536.
  lazy.Send(WM_VSCROLL, SB_THUMBPOSITION | (static_cast<WPARAM>(middle) << 16));
  const std::vector<uint32_t> shown = lazy.Draw();
  // The character at the top left corner is the anchor: as real heights replace estimates above
  // it, the scroll position has to change by the same amount to hold it there.
  const LONG top = lazy.CharFromPos(1, 1);
  lazy.Finish();
  EXPECT_EQ(lazy.Draw(), shown);
  EXPECT_EQ(lazy.CharFromPos(1, 1), top);
  EXPECT_GT(lazy.VScroll()[2], middle);  // the real heights above are taller than estimated
  // The maximum alone is compared, because the whole editor was not scrolled and its position
  // stays at the top.
  EXPECT_EQ(lazy.VScroll()[1], whole.VScroll()[1]);
}

TEST_F(BackgroundLayout, EditsWhileTheRestIsLaidOutEndAsAWholeLayoutOfTheirText) {
  Editor lazy;
  lazy.SetText(text_);
  ASSERT_TRUE(lazy.engine().laying_out());
  // The edits land below the part already laid out, then across many paragraphs, then on the first
  // screen and last at the end, so the pending work has to be adjusted for changes on both sides
  // of it.
  lazy.Select(far_, far_);
  lazy.ReplaceSel(L"inserted far below\rand a second paragraph that is long enough to wrap");
  lazy.Select(300, 2500);  // across many paragraphs, some laid out and some not
  lazy.ReplaceSel(L"");
  lazy.Select(40, 40);
  // Splits the first paragraph, 83 characters long, at 40. Character 41, checked at the end, is
  // then the first one of the new paragraph.
  lazy.Key(VK_RETURN);
  lazy.Draw();
  lazy.Select(lazy.Length(), lazy.Length());
  lazy.ReplaceSel(L"\rthe end");
  lazy.Finish();

  // One extra place for the terminating null, which is cut off again below. Reading the text back
  // gives the second editor exactly the text the edits produced.
  std::wstring edited(static_cast<size_t>(lazy.Length()) + 1, L'\0');
  GETTEXTEX info;
  // The size is in bytes, not characters.
  info.cb = static_cast<DWORD>(edited.size() * sizeof(wchar_t));
  lazy.Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&info), reinterpret_cast<LPARAM>(edited.data()));
  edited.resize(edited.size() - 1);
  Editor whole;
  whole.SetText(edited);
  whole.Finish();

  EXPECT_EQ(lazy.LineStarts(), whole.LineStarts());
  EXPECT_EQ(lazy.VScroll()[1], whole.VScroll()[1]);
  const POINT top{0, 0};
  // Positions are relative to the view and the last edit was made at the end of the text, so both
  // views go back to the top before points are compared.
  lazy.Send(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&top));
  whole.Send(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&top));
  for (LONG cp : {LONG{0}, LONG{41}, far_ / 2, lazy.Length()})
    EXPECT_EQ(lazy.PosFromChar(cp), whole.PosFromChar(cp)) << cp;
}

}  // namespace
}  // namespace rtx::testing
