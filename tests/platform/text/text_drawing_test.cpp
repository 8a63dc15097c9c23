/*
 * Paints the engine into an image in memory and judges it by its pixels, then checks which
 * rectangles an edit asks to have redrawn. Draw makes a new surface on each call, and the pixel
 * readers look at the latest one, so Draw has to come first. The surface is larger than the host's
 * usual 200 by 100 client, which lets a test notice paint outside it. A test that changes host
 * fields calls Make afterwards and before it sets the text.
 */
#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdi_dc.h"
#include "tests/platform/text/engine_fixture.h"
#include "tests/platform/text/fake_object.h"

namespace rtx::testing {
namespace {

struct Pixel {
  int r, g, b, a;
};

class TextDrawing : public EngineTest {
 protected:
  void Draw(LONG view = TXTVIEW_ACTIVE, const RECT* update = nullptr) {
    surface_ = gfx::CreateArgbSurface(240, 140);
    HDC dc = CreateDCForSurface(surface_.get());
    // With no update rectangle the whole client is asked for.
    RECT area = update ? *update : host_.client;
    ASSERT_EQ(services_->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, nullptr,
                                nullptr, &area, nullptr, 0, view),
              S_OK);
    DeleteDC(dc);
    cairo_surface_flush(surface_.get());
  }
  Pixel At(int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    // The pixel is one 32-bit number with alpha in the top byte, then red, green and blue:
    // 0xFF0000C8 reads as opaque with blue 200. Colours are stored already multiplied by alpha.
    // The point has to lie inside the 240 by 140 surface.
    const uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    return Pixel{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                 static_cast<int>(v & 0xFF), static_cast<int>(v >> 24)};
  }
  // Pixels in the box matching the test.
  template <typename Test>
  int Count(RECT box, Test test) {
    int n = 0;
    // Right and bottom are excluded, so a box from 0, 0 to 200, 100 holds 20000 pixels.
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) n += test(At(x, y));
    return n;
  }
  std::vector<uint32_t> Pixels() {
    const auto* data =
        reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_.get()));
    // A copy, so that one picture can be kept and compared after the next Draw has replaced the
    // surface.
    return std::vector<uint32_t>(data, data + 240 * 140);
  }

  gfx::CairoSurfacePtr surface_;
};

// The alpha test matters: an untouched pixel reads as 0 in its colours too and would otherwise
// count as dark.
bool Dark(Pixel p) { return p.a > 128 && p.r < 100 && p.g < 100 && p.b < 100; }
// Matches the host's highlight colour, blue 200 with no red or green.
bool Highlight(Pixel p) { return p.a == 255 && p.r < 40 && p.g < 40 && p.b > 160; }
bool Transparent(Pixel p) { return p.a == 0; }

TEST_F(TextDrawing, TransparentBackgroundKeepsAlphaOffTheText) {
  host_.back_style = TXTBACK_TRANSPARENT;
  Make();
  SetText(L"Hello");
  Draw();
  EXPECT_GT(Count(RECT{0, 0, 60, 20}, Dark), 20);
  // The single line of text ends above y = 30, so the remaining 70 rows must be untouched.
  EXPECT_EQ(Count(RECT{0, 30, 200, 100}, Transparent), 200 * 70);
  EXPECT_EQ(Count(RECT{200, 0, 240, 140}, Transparent), 40 * 140);  // outside the client
}

// A run's explicit colour is what is drawn, on plain, bold and italic runs alike.
TEST_F(TextDrawing, RunsDrawInTheirExplicitColourWhateverTheirStyle) {
  const DWORD styles[] = {0, CFE_BOLD, CFE_ITALIC};
  // A COLORREF keeps red in its lowest byte, so RGB() is used where the channels differ; 0x262626
  // is the same in either order.
  const COLORREF colours[] = {0x262626, RGB(0xC6, 0x28, 0x28), RGB(0, 0xA0, 0)};
  for (const DWORD style : styles) {
    for (const COLORREF colour : colours) {
      SCOPED_TRACE(::testing::Message() << "style " << style << " colour " << colour);
      SetText(L"MMMM");
      CHARFORMATW cf;
      cf.cbSize = sizeof(cf);
      cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_SIZE | CFM_COLOR;
      // CFM_COLOR is in the mask while CFE_AUTOCOLOR is absent here, which turns the automatic
      // colour off and lets crTextColor apply.
      cf.dwEffects = style;
      // 400 twips is 20 points, large enough for strokes with fully covered pixels. Edge pixels
      // are blended with the background and would not match the colour exactly.
      cf.yHeight = 20 * 20;
      cf.crTextColor = colour;
      Select(0, 4);
      Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
      // Collapses the selection so that no highlight changes the text's colours.
      Select(4, 4);
      Draw();
      const int exact = Count(RECT{0, 0, 200, 40}, [&](Pixel p) {
        return p.r == GetRValue(colour) && p.g == GetGValue(colour) && p.b == GetBValue(colour);
      });
      EXPECT_GT(exact, 20);
    }
  }
}

TEST_F(TextDrawing, OpaqueBackgroundFillsTheWindowColour) {
  SetText(L"");
  Draw();
  EXPECT_EQ(
      Count(RECT{0, 0, 200, 100}, [](Pixel p) { return p.r == 255 && p.g == 255 && p.b == 255; }),
      200 * 100);
}

TEST_F(TextDrawing, SelectionShowsWhileFocusedOrKeptAndNotInactive) {
  host_.bits |= TXTBIT_HIDESELECTION;
  Make();
  SetText(L"Hello world");
  Select(0, 5);
  Send(WM_SETFOCUS);
  Draw();
  const int focused = Count(RECT{0, 0, 200, 30}, Highlight);
  EXPECT_GT(focused, 300);
  EXPECT_EQ(Count(RECT{0, 30, 200, 100}, Highlight), 0);
  // Selected text is drawn in the highlight text colour (white) over the highlight.
  EXPECT_GT(Count(RECT{0, 0, 40, 20}, [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }),
            5);
  Draw(TXTVIEW_INACTIVE);
  EXPECT_EQ(Count(RECT{0, 0, 200, 30}, Highlight), 0);
  Send(EM_HIDESELECTION, TRUE);
  Draw();
  EXPECT_EQ(Count(RECT{0, 0, 200, 30}, Highlight), 0);
  Send(EM_HIDESELECTION, FALSE);
  Draw();
  // Comparing with the first count shows that the same highlight came back, not merely some
  // highlight.
  EXPECT_EQ(Count(RECT{0, 0, 200, 30}, Highlight), focused);
  Send(WM_KILLFOCUS);
  Draw();
  EXPECT_EQ(Count(RECT{0, 0, 200, 30}, Highlight), 0);
}

TEST_F(TextDrawing, UpdateRectClipsTheDrawing) {
  host_.back_style = TXTBACK_TRANSPARENT;
  Make();
  SetText(L"WWWWWWWWWWWWWW");
  const RECT update{0, 0, 30, 100};
  // Fourteen letters run well past x = 30, so without the clip they would leave dark pixels in the
  // second box.
  Draw(TXTVIEW_ACTIVE, &update);
  EXPECT_GT(Count(RECT{0, 0, 30, 20}, Dark), 10);
  EXPECT_EQ(Count(RECT{30, 0, 200, 100}, Transparent), 170 * 100);
}

TEST_F(TextDrawing, PasswordDrawsOnlyTheMask) {
  host_.bits |= TXTBIT_USEPASSWORD;
  Make();
  SetText(L"secret");
  Draw();
  const std::vector<uint32_t> masked = Pixels();
  wchar_t buffer[16] = {};
  GETTEXTEX info;
  info.cb = sizeof(buffer);
  Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&info), reinterpret_cast<LPARAM>(buffer));
  EXPECT_EQ(std::wstring(buffer), L"secret");  // the owner still reads the real text

  // With masking off, six bullets typed as ordinary text must give the same picture as the masked
  // six-letter word, so the mask is one bullet for each character and gives away nothing else. The
  // last comparison shows that the unmasked word does look different.
  host_.bits &= ~TXTBIT_USEPASSWORD;
  Make();
  SetText(L"\u2022\u2022\u2022\u2022\u2022\u2022");
  Draw();
  EXPECT_EQ(Pixels(), masked);
  SetText(L"secret");
  Draw();
  EXPECT_NE(Pixels(), masked);
}

TEST_F(TextDrawing, ObjectsDrawAtClientRelativeBounds) {
  host_.client = RECT{20, 10, 220, 110};
  host_.back_style = TXTBACK_TRANSPARENT;
  Make();
  FakeObject object(SIZEL{1270, 635});  // 48 x 24 px
  // The engine passes bounds relative to the client, which starts at 20, 10 here; the fake adds
  // that offset back to paint at the right place on the surface.
  object.paint_offset = POINT{20, 10};
  IRichEditOle* ole = nullptr;
  Send(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole));
  SetText(L"ab");
  REOBJECT re;
  re.cp = 1;
  re.poleobj = &object;
  ASSERT_EQ(ole->InsertObject(&re), S_OK);
  Draw();
  ASSERT_EQ(object.drawn.size(), 1u);
  const RECTL b = object.drawn[0];
  const POINTL at = PosFromChar(1);
  // PosFromChar includes the client's left edge and the object's bounds do not, hence the 20 taken
  // off.
  EXPECT_EQ(b.left, at.x - 20);
  EXPECT_EQ(b.right - b.left, 48);
  EXPECT_EQ(b.bottom - b.top, 24);
  EXPECT_GE(b.top, 0);
  auto green = [](Pixel p) { return p.g > 150 && p.r < 50 && p.b < 50; };
  EXPECT_EQ(Count(RECT{at.x, 10 + b.top, at.x + 48, 10 + b.bottom}, green), 48 * 24);
  // The same object below the baseline sits lower by the font's descent.
  FakeObject lower(SIZEL{1270, 635});
  // The text is now "a", the first object, "b", so position 2 puts the second object directly
  // after the first.
  re.cp = 2;
  re.poleobj = &lower;
  re.dwFlags = REO_BELOWBASELINE;
  ASSERT_EQ(ole->InsertObject(&re), S_OK);
  // Forgets the first paint, so that one recorded draw again means one paint by the next Draw.
  object.drawn.clear();
  Draw();
  ASSERT_EQ(lower.drawn.size(), 1u);
  ASSERT_EQ(object.drawn.size(), 1u);
  EXPECT_GT(lower.drawn[0].bottom, object.drawn[0].bottom);
  EXPECT_LT(lower.drawn[0].bottom - object.drawn[0].bottom, 8);
  ole->Release();
  // The objects are locals of this test and are destroyed when it returns, while the engine still
  // refers to them. The pointer is cleared so that the released engine is not used again.
  services_->Release();  // before the objects go
  services_ = nullptr;
}

}  // namespace
}  // namespace rtx::testing

namespace rtx::testing {
namespace {

class TextInvalidation : public EngineTest {};

TEST_F(TextInvalidation, AnEditRedrawsTheLinesItTouchedAndBelowOnlyWhenTheyMoved) {
  // Five one-line paragraphs; the edit lands in the third. Typing and deleting on that line
  // redraws that line; a new paragraph moves what follows, so it redraws down to the bottom.
  struct Case {
    const char* name;
    UINT message;
    WPARAM key;
    bool moves_below;
  };
  const Case cases[] = {
      {"a character", WM_CHAR, L'x', false},
      {"a backspace", WM_KEYDOWN, VK_BACK, false},
      {"a paragraph mark", WM_KEYDOWN, VK_RETURN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    Send(EM_SETEVENTMASK, 0, 0);
    SetText(L"aa\rbb\rcc\rdd\ree");
    // Character 6 is the first "c" and 9 the first "d", so these two tops enclose the edited line.
    // The caret goes to 7, between the two letters.
    const LONG line_top = PosFromChar(6).y;
    const LONG next_top = PosFromChar(9).y;
    ASSERT_GT(next_top, line_top);
    Select(7, 7);
    // Drops what setting the text and moving the caret recorded, leaving the rectangles of the
    // edit itself.
    host_.invalidated.clear();
    Send(c.message, c.key);
    ASSERT_FALSE(host_.invalidated.empty());
    // One edit may report several rectangles, so their common bounding box is what gets checked.
    RECT bounds = host_.invalidated.front();
    for (const RECT& r : host_.invalidated) {
      bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                    std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
    }
    EXPECT_GE(bounds.top, line_top);
    if (c.moves_below) {
      EXPECT_EQ(bounds.bottom, host_.client.bottom);
    } else {
      // A rectangle's bottom edge is excluded, so it may equal the next line's top without
      // touching that line.
      EXPECT_LE(bounds.bottom, next_top);
    }
  }
}

}  // namespace
}  // namespace rtx::testing
