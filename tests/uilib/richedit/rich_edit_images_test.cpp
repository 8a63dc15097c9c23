// Pictures in the rich edit: inserting them from every source, refusing broken ones, their
// size and rectangle as the text and its width change, drawing them, and the mouse reaching
// them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/module_file.h"
#include "tests/uilib/richedit/rich_picture_fixture.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/img.h"

namespace {

using namespace picture_test;

// Packs a point the way mouse messages carry it, y in the high word and x in the low one: (5, 40)
// gives 0x00280005. Masking x keeps the sign bits of a negative x out of y's half.
constexpr LPARAM PointParam(int x, int y) {
  return static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) |
                             (static_cast<uint32_t>(x) & 0xFFFF));
}

// Takes ownership of the string: the text is copied first, then the BSTR is freed, so the caller
// must not use it again. A null BSTR gives an empty string.
std::wstring TakeBstr(BSTR text) {
  std::wstring out = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return out;
}

// An inch is 2540 himetric units and 96 pixels here; adding 1270, half the divisor, rounds to the
// nearest pixel. For example 1111 units give (106656 + 1270) / 2540 = 42. It holds only while the
// tests run at 96 DPI.
int HimetricToPixels(LONG himetric) { return static_cast<int>((himetric * 96 + 1270) / 2540); }

// Adds to the window fixture a folder for generated picture files, a sink that keeps the tags of
// picture notices, and helpers that read the pictures back through the OLE interface.
class RichPictureTest : public RichEditWindowTest {
 protected:
  // The host's DPI is set before the base creates the window, so sizes are converted at the 96 DPI
  // that HimetricToPixels assumes.
  void SetUp() override {
    SetHostScreenDpiForTesting(96);
    RichEditWindowTest::SetUp();
  }
  // The window goes first, so the host's DPI does not change under a live window.
  void TearDown() override {
    RichEditWindowTest::TearDown();
    SetHostScreenDpiForTesting(0);
  }
  // The sink is swapped only after creation, so notices raised by Create itself never reach tags_.
  // A failed assertion here leaves just this helper, not the calling test.
  void Make(int style) {
    ASSERT_TRUE(CreateEdit(style));
    edit_.SetNotifySink(&tags_);
  }

  // Adopt takes over the reference that GetRichEditOle hands out. Without the interface the answer
  // is -1, which cannot be mistaken for a control with no pictures.
  LONG ObjectCount() {
    const auto ole = ComRef<rtx::IRichEditOle>::Adopt(edit_.GetRichEditOle());
    return ole ? ole->GetObjectCount() : -1;
  }
  // The engine's record of the index-th object.
  rtx::REOBJECT Record(LONG index) {
    rtx::REOBJECT record;
    const auto ole = ComRef<rtx::IRichEditOle>::Adopt(edit_.GetRichEditOle());
    // The flag asks for the object pointer, and the engine adds a reference to it. Whoever calls
    // Record must therefore release poleobj or adopt it, as the helpers below do.
    EXPECT_EQ(ole->GetObject(index, &record, rtx::REO_GETOBJ_POLEOBJ), S_OK);
    return record;
  }
  // The character position of the index-th object.
  LONG CharPos(LONG index) {
    rtx::REOBJECT record = Record(index);
    if (record.poleobj != nullptr) record.poleobj->Release();
    return record.cp;
  }
  // The object's reference is dropped on return; the control returned holds one of its own, so the
  // caller needs nothing else to keep it usable.
  ComRef<IActiveControl> Control(LONG index) {
    rtx::REOBJECT record = Record(index);
    const auto object = ComRef<IOleObject>::Adopt(record.poleobj);
    return ComRef<IActiveControl>::Adopt(CxRichImageObject::QueryControl(object.get()));
  }
  std::wstring Tag(LONG index) {
    BSTR text = nullptr;
    Control(index)->GetTag(&text);
    return TakeBstr(text);
  }
  // Goes by the size the engine stores, not by what is on screen, so it also works in an editable
  // control, where ObjectRect is empty.
  SIZE ExtentPixels(LONG index) {
    rtx::REOBJECT record = Record(index);
    if (record.poleobj != nullptr) record.poleobj->Release();
    return SIZE{HimetricToPixels(record.sizel.cx), HimetricToPixels(record.sizel.cy)};
  }
  // The adopted object stays referenced until GetObjectRect has returned, then is released.
  RECT ObjectRect(LONG index) {
    rtx::REOBJECT record = Record(index);
    const auto object = ComRef<IOleObject>::Adopt(record.poleobj);
    return edit_.GetObjectRect(record.cp, object.get());
  }
  // The text services' drawing of the whole window area, pictures included.
  gfx::CairoSurfacePtr DrawText() {
    // 400 by 300 is the size of the fixture's window, so a rectangle from ObjectRect can be used
    // on this surface without shifting it.
    gfx::CairoSurfacePtr surface = gfx::CreateArgbSurface(400, 300);
    HDC dc = CreateDCForSurface(surface.get());
    const RECT client = edit_.GetClientRect();
    edit_.GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, nullptr,
                                    nullptr, const_cast<RECT*>(&client), nullptr, 0,
                                    rtx::TXTVIEW_ACTIVE);
    // The context is deleted and the surface flushed before anyone reads pixels, so pending
    // drawing is not missed by the colour counts.
    DeleteDC(dc);
    cairo_surface_flush(surface.get());
    return surface;
  }
  // The message carries only a type and a position, and the code is the notice to raise if the
  // mode and the hit allow it. The control's answer goes to taken.
  void Dispatch(int mode, UINT message, POINT at, uint32_t code, bool* taken) {
    CxMsg msg;
    msg.message = message;
    msg.lParam = PointParam(at.x, at.y);
    *taken = edit_.DispatchToObject(mode, msg, code);
  }

  PictureFolder folder_;
  TagSink tags_;
};

TEST_F(RichPictureTest, InsertsPicturesFromEverySource) {
  Make(kEsMultiline);
  const std::wstring png = folder_.Png("red.png", 40, 30, kRed);
  const std::wstring gif = folder_.Gif("spinner.gif");
  // The GIF and the resource are also loaded directly, so their expected sizes come from the image
  // itself and not from numbers written into the test.
  CxImg gifImage;
  ASSERT_TRUE(gifImage.LoadFile(gif, true));
  const std::vector<uint8_t> pngBytes = ReadBytes(png);
  gfx::CairoSurfacePtr green = SolidSurface(24, 12, kGreen);
  HBITMAP bitmap = CreateBitmapForSurface(green.get());
  CxImg resourceImage;
  ASSERT_TRUE(resourceImage.LoadResource(nullptr, L"PNG", 104));

  struct Case {
    const char* what;
    std::function<bool()> insert;
    CxSize size;
  };
  // The lambdas capture by reference, so the files, bytes and bitmap must outlive the loop. The
  // bitmap is used by two cases and is therefore deleted only at the end.
  const Case cases[] = {
      {"png file", [&] { return edit_.InsertImageFile(png, L"a", false, 7, L""); }, {40, 30}},
      {"png through InsertImage",
       [&] { return edit_.InsertImage(png, L"b", false, L"", 0, L""); },
       {40, 30}},
      {"gif file", [&] { return edit_.InsertImageFile(gif, L"c", false, 0, L""); },
       gifImage.GetSize()},
      {"resource",
       [&] { return edit_.InsertImageResource(nullptr, 104, L"d", L"PNG", false, 0, L""); },
       resourceImage.GetSize()},
      {"res:// path",
       [&] { return edit_.InsertImage(L"res:///#104", L"e", false, L"PNG", 0, L""); },
       resourceImage.GetSize()},
      {"bitmap", [&] { return edit_.InsertImageBitmap(bitmap, L"f", false, 0, L""); }, {24, 12}},
      {"plain bitmap", [&] { return edit_.InsertBitmap(bitmap, L"g"); }, {24, 12}},
      {"bytes",
       [&] { return edit_.InsertImageData(pngBytes.data(), pngBytes.size(), L"h", false, 0, L""); },
       {40, 30}},
  };
  edit_.SetText(L"ab", false);
  LONG count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Setting the caret back to 1 puts each new picture in front of the earlier ones, so the
    // newest is at index 0 and position 1.
    edit_.SetSel(1, 1);
    const LONG before = edit_.GetTextLength();
    ASSERT_TRUE(c.insert());
    ++count;
    EXPECT_EQ(ObjectCount(), count);
    // A picture takes up one character in the text, U+FFFC, whatever its size.
    EXPECT_EQ(edit_.GetTextLength(), before + 1);
    EXPECT_EQ(edit_.GetText()[1], L'\xFFFC');
    // The newest picture sits at the insertion point; the extent carries a one-pixel frame.
    const rtx::REOBJECT record = Record(0);
    if (record.poleobj != nullptr) record.poleobj->Release();
    EXPECT_EQ(record.cp, 1);
    EXPECT_EQ(record.dwFlags, rtx::REO_BELOWBASELINE);
    const SIZE size = ExtentPixels(0);
    // The frame adds a pixel on each side, so the 40 by 30 file reports 42 by 32.
    EXPECT_EQ(size.cx, c.size.cx + 2);
    EXPECT_EQ(size.cy, c.size.cy + 2);
  }
  // The original letters still enclose the text, so all the pictures went between them and none
  // replaced a letter.
  EXPECT_EQ(edit_.GetText().front(), L'a');
  EXPECT_EQ(edit_.GetText().back(), L'b');
  DeleteObject(bitmap);
}

TEST_F(RichPictureTest, TagIsTheGivenNameOrAFreshGuidAndUserDataAndTooltipAreKept) {
  Make(kEsMultiline);
  const std::wstring png = folder_.Png("red.png", 8, 8, kRed);
  ASSERT_TRUE(edit_.InsertImageFile(png, L"abcde", false, 0x1234, L"a tip"));
  EXPECT_EQ(Tag(0), L"abcde");
  BSTR tip = nullptr;
  Control(0)->GetToolTipText(&tip);
  EXPECT_EQ(TakeBstr(tip), L"a tip");
  void* user = nullptr;
  // The variant carries the address of the local pointer, and GetUserData writes through it. The
  // number given at insertion comes back as that pointer's value.
  VARIANT byref;
  VariantInit(&byref);
  byref.vt = VT_BYREF;
  byref.byref = &user;
  Control(0)->GetUserData(&byref);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(user), 0x1234u);

  ASSERT_TRUE(edit_.InsertImageFile(png, L"", false, 0, L""));
  ASSERT_TRUE(edit_.InsertImageFile(png, L"", false, 0, L""));
  std::vector<std::wstring> guids;
  // Skips the named picture by its tag instead of relying on its index, then collects the two
  // generated tags.
  for (LONG i = 0; i < ObjectCount(); ++i) {
    const std::wstring tag = Tag(i);
    if (tag == L"abcde") continue;
    // The length is asserted before the loop reads fixed positions. 36 characters are 32 hex
    // digits in groups of 8, 4, 4, 4 and 12 plus four hyphens.
    ASSERT_EQ(tag.size(), 36u) << std::string(tag.begin(), tag.end());
    for (size_t k = 0; k < tag.size(); ++k) {
      // The hyphens follow from the group lengths: 8, then 8 + 1 + 4 = 13, then 18 and 23. The
      // other characters must be lower-case hex digits.
      if (k == 8 || k == 13 || k == 18 || k == 23)
        EXPECT_EQ(tag[k], L'-');
      else
        EXPECT_TRUE(std::iswxdigit(tag[k]) && !std::iswupper(tag[k]));
    }
    guids.push_back(tag);
  }
  ASSERT_EQ(guids.size(), 2u);
  EXPECT_NE(guids[0], guids[1]);
}

// Nothing is inserted and the answer is false; only a picture that cannot be read says so in
// the error box.
TEST_F(RichPictureTest, RefusesBrokenPicturesWithoutInsertingAnything) {
  // Runs each refused source against the same text, so a picture or a lost character left by one
  // case would also show in the next.
  Make(kEsMultiline);
  const std::wstring broken = folder_.Bytes("broken.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'});
  const std::vector<uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* what;
    std::function<bool()> insert;
    // How many error boxes the attempt must show. Content that was reached but cannot be decoded,
    // and a resource that is not there, give one; a missing file, a folder, null input and a
    // foreign module give none.
    int boxes;
  };
  const Case cases[] = {
      {"unreadable file", [&] { return edit_.InsertImageFile(broken, L"", false, 0, L""); }, 1},
      {"unreadable file through InsertImage",
       [&] { return edit_.InsertImage(broken, L"", false, L"", 0, L""); }, 1},
      {"garbage bytes",
       [&] { return edit_.InsertImageData(garbage.data(), garbage.size(), L"", false, 0, L""); },
       1},
      {"missing resource",
       [&] { return edit_.InsertImageResource(nullptr, 999, L"", L"PNG", false, 0, L""); }, 1},
      {"missing file",
       [&] { return edit_.InsertImage(L"/nonexistent/x.png", L"", false, L"", 0, L""); }, 0},
      {"folder",
       [&] { return edit_.InsertImage(folder_.path().wstring(), L"", false, L"", 0, L""); }, 0},
      {"null bitmap", [&] { return edit_.InsertImageBitmap(nullptr, L"", false, 0, L""); }, 0},
      {"null bytes", [&] { return edit_.InsertImageData(nullptr, 10, L"", false, 0, L""); }, 0},
      {"foreign module",
       [&] {
         return edit_.InsertImage(L"res:///usr/lib/x86_64-linux-gnu/libc.so.6/#1", L"", false,
                                  L"PNG", 0, L"");
       },
       0},
      {"res:// with no slash after it: the whole path is the module",
       [&] { return edit_.InsertImage(L"res://#104", L"", false, L"PNG", 0, L""); }, 0},
  };
  edit_.SetText(L"text", false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new watch for each case starts its count at zero, and it has to exist before the insertion
    // that may open the box.
    MessageBoxWatch watch;
    EXPECT_FALSE(c.insert());
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(edit_.GetText(), L"text");
    EXPECT_EQ(watch.count(), c.boxes);
    if (c.boxes > 0) {
      EXPECT_EQ(watch.caption(), "Insert Ole Error!");
    }
  }
}

TEST_F(RichPictureTest, ResourcesComeOnlyFromTheProgramItself) {
  Make(kEsMultiline);
  const std::wstring self = GetModuleFileName();
  ASSERT_FALSE(self.empty());
  const std::wstring name = std::filesystem::path(self).filename().wstring();
  EXPECT_TRUE(edit_.InsertImage(L"res://" + self + L"/#104", L"", false, L"PNG", 0, L""));
  EXPECT_TRUE(edit_.InsertImage(L"res://" + name + L"/#104", L"", false, L"PNG", 0, L""));
  EXPECT_EQ(ObjectCount(), 2);
}

TEST_F(RichPictureTest, AutoFitShrinksAWidePictureToTheTextWidthLessTheMargins) {
  Make(kEsMultiline);
  // The expected numbers below rest on a client width of 300, so this is asserted first.
  const RECT client = edit_.GetClientRect();
  ASSERT_EQ(client.right - client.left, kEditWidth);
  // Margins must be set before the insertion, because the fit happens while the picture goes in.
  edit_.SetObjectMargins(10, 10);
  const std::wstring wide = folder_.Png("wide.png", 500, 100, kBlue);
  ASSERT_TRUE(edit_.InsertImageFile(wide, L"fit", true, 0, L""));
  ASSERT_TRUE(edit_.InsertImageFile(wide, L"keep", false, 0, L""));
  // Objects are listed in text order; the second insertion went after the first.
  const SIZE fitted = ExtentPixels(0);
  // The width is 300 - 10 - 10 = 280. The framed picture is 502 by 102, so the height is 102 * 280
  // / 502 = 56.9, cut to 56. The test repeats the float arithmetic so that it truncates the same
  // way.
  EXPECT_EQ(fitted.cx, 280);
  EXPECT_EQ(fitted.cy, static_cast<int>(102.0f * (280.0f / 502.0f)));
  const SIZE kept = ExtentPixels(1);
  EXPECT_EQ(kept.cx, 502);
  EXPECT_EQ(kept.cy, 102);
}

// The control's left edge is not the window's: the fit uses the width, not the right edge.
TEST_F(RichPictureTest, FitToWidthFollowsTheTextWidthAndIgnoresAnEmptyOne) {
  // Read-only, because the loop also checks ObjectRect, which is empty in an editable control.
  Make(kEsMultiline | kEsReadOnly);
  edit_.SetObjectMargins(10, 10);
  ASSERT_TRUE(edit_.InsertImageFile(folder_.Png("wide.png", 500, 100, kBlue), L"", true, 0, L""));
  ASSERT_EQ(ExtentPixels(0).cx, 280);
  struct Case {
    int width;
    int expected;
  };
  // A wider text grows the picture back.
  const Case cases[] = {{200, 180}, {150, 130}, {0, 130}, {400, 380}};
  // The cases build on each other. Width 200 less margins of 20 gives 180 and 150 gives 130; width
  // 0 leaves no room, so 130 stays; 400 then gives 380, which is still below the natural 502.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // The new rectangle has to be in place before FitObjectsToWidth, which fits to the text width
    // it finds. The right edge for width 200 is 210, so a fit by the edge would give 190 and fail.
    edit_.GetHost()->MoveClientRect(
        RECT{kEditLeft, kEditTop, kEditLeft + c.width, kEditTop + kEditHeight}, true);
    edit_.FitObjectsToWidth();
    EXPECT_EQ(ExtentPixels(0).cx, c.expected);
    // With an empty text width only the stored extent is checked, not a rectangle on screen.
    if (c.width > 0) {
      EXPECT_EQ(ObjectRect(0).right - ObjectRect(0).left, c.expected);
    }
  }
}

// Moves one picture about by editing the text around it and asks for its rectangle after each
// edit, so a stale rectangle would be noticed.
TEST_F(RichPictureTest, ObjectRectFollowsTheTextInAReadOnlyControlOnly) {
  Make(kEsMultiline | kEsReadOnly);
  edit_.SetText(L"ab", false);
  edit_.SetSel(1, 1);
  ASSERT_TRUE(edit_.InsertImageFile(folder_.Png("red.png", 40, 30, kRed), L"", false, 0, L""));
  const RECT first = ObjectRect(0);
  EXPECT_EQ(first.right - first.left, 42);
  EXPECT_EQ(first.bottom - first.top, 32);
  // The picture is character 1, so its left edge is where the text services place that character.
  EXPECT_EQ(first.left, edit_.PosFromChar(1).x);

  edit_.InsertTextAt(0, L"wider ", true);
  const RECT moved = ObjectRect(0);
  // "wider " has six characters, so the picture moves from position 1 to 7. It stays on the same
  // line, which is why only its left edge changes.
  EXPECT_EQ(CharPos(0), 7);
  EXPECT_GT(moved.left, first.left);
  EXPECT_EQ(moved.top, first.top);

  edit_.InsertTextAt(0, L"line\r", true);
  const RECT down = ObjectRect(0);
  EXPECT_GT(down.top, moved.top);

  // The picture sits on its line's bottom, which is where the next line starts.
  edit_.InsertTextAt(edit_.GetTextLength(), L"\rnext", true);
  const RECT onLine = ObjectRect(0);
  // LineFromChar gives the picture's line, and LineIndex of the following one gives the first
  // character there, whose top must meet the picture's bottom.
  const LONG nextLine = edit_.LineIndex(edit_.LineFromChar(CharPos(0)) + 1);
  EXPECT_EQ(onLine.bottom, edit_.PosFromChar(nextLine).y);

  // Taking the read-only style away empties the rectangle, although the picture itself is still in
  // the text.
  edit_.ModifyTextStyle(kEsReadOnly, 0);
  const RECT editable = ObjectRect(0);
  EXPECT_EQ(editable.right - editable.left, 0);
  EXPECT_EQ(editable.bottom - editable.top, 0);
}

// The image fills the picture's whole extent, frame included, and nothing outside it.
TEST_F(RichPictureTest, TextServicesDrawEachPictureInsideItsRect) {
  Make(kEsMultiline | kEsReadOnly);
  edit_.SetText(L"x\rnext", false);
  // The caret goes between x and the line break, so both pictures land on the first line, red
  // before green.
  edit_.SetSel(1, 1);
  ASSERT_TRUE(edit_.InsertImageFile(folder_.Png("red.png", 40, 30, kRed), L"", false, 0, L""));
  gfx::CairoSurfacePtr green = SolidSurface(20, 20, kGreen);
  HBITMAP bitmap = CreateBitmapForSurface(green.get());
  ASSERT_TRUE(edit_.InsertBitmap(bitmap, L"green"));
  // The bitmap is deleted before anything is drawn. The green pixels counted below show that the
  // picture does not depend on the caller's handle.
  DeleteObject(bitmap);

  gfx::CairoSurfacePtr surface = DrawText();
  const RECT red = ObjectRect(0);
  const RECT greenRect = ObjectRect(1);
  EXPECT_EQ(red.right - red.left, 42);
  EXPECT_EQ(greenRect.bottom - greenRect.top, 22);
  // Each count is taken twice, inside the rectangle and over the whole surface. Equal numbers, 42
  // * 32 for red and 22 * 22 for green, mean the rectangle is filled and nothing spills out.
  EXPECT_EQ(CountColour(surface.get(), red, kRed), 42 * 32);
  EXPECT_EQ(CountColour(surface.get(), greenRect, kGreen), 22 * 22);
  EXPECT_EQ(CountColour(surface.get(), RECT{0, 0, 400, 300}, kRed), 42 * 32);
  EXPECT_EQ(CountColour(surface.get(), RECT{0, 0, 400, 300}, kGreen), 22 * 22);
}

TEST_F(RichPictureTest, LayeredWindowsDrawPicturesThroughTheControl) {
  // The window is made layered before the control is created, and the control must then report
  // itself layered too.
  window_.SetLayered(true);
  Make(kEsMultiline | kEsReadOnly);
  ASSERT_TRUE(edit_.IsLayered());
  ASSERT_TRUE(edit_.InsertImageFile(folder_.Png("red.png", 40, 30, kRed), L"", false, 0, L""));
  // The text services only place the picture; the control draws it on the paint's context.
  gfx::CairoSurfacePtr placed = DrawText();
  EXPECT_EQ(CountColour(placed.get(), RECT{0, 0, 400, 300}, kRed), 0);

  gfx::CairoSurfacePtr surface = gfx::CreateArgbSurface(400, 300);
  HDC dc = CreateDCForSurface(surface.get());
  {
    // The inner block ends the graphics object before its context is deleted; the surface is read
    // only after both are gone.
    CxGraphics graphics(dc, RECT{0, 0, 400, 300});
    edit_.DrawObjects(&graphics, RECT{0, 0, 400, 300});
  }
  DeleteDC(dc);
  cairo_surface_flush(surface.get());
  EXPECT_EQ(CountColour(surface.get(), ObjectRect(0), kRed), 42 * 32);

  // DrawObjects paints at the rectangles kept from the last placing. Once they are cleared, and
  // with no drawing by the text services in between, it has nowhere to paint and the surface stays
  // without red.
  edit_.ClearObjectRects();
  gfx::CairoSurfacePtr cleared = gfx::CreateArgbSurface(400, 300);
  HDC clearedDc = CreateDCForSurface(cleared.get());
  {
    CxGraphics graphics(clearedDc, RECT{0, 0, 400, 300});
    edit_.DrawObjects(&graphics, RECT{0, 0, 400, 300});
  }
  DeleteDC(clearedDc);
  cairo_surface_flush(cleared.get());
  EXPECT_EQ(CountColour(cleared.get(), RECT{0, 0, 400, 300}, kRed), 0);
}

// Sends mouse messages straight to DispatchToObject, so mode, message and position can be varied
// one by one without real input.
TEST_F(RichPictureTest, MouseOverAPictureRaisesItsTagOnlyWhereTheModeSays) {
  Make(kEsMultiline | kEsReadOnly);
  edit_.SetText(L"ab", false);
  edit_.SetSel(1, 1);
  ASSERT_TRUE(edit_.InsertImageFile(folder_.Png("red.png", 40, 30, kRed), L"pic", false, 0, L""));
  const RECT r = ObjectRect(0);
  // Three targets: the middle of the picture, a pixel inside the first letter, and a point 40
  // pixels below the picture where there is no text.
  const POINT inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const POINT text{edit_.PosFromChar(0).x + 1, edit_.PosFromChar(0).y + 1};
  const POINT below{r.left + 5, r.bottom + 40};
  struct Case {
    const char* what;
    int mode;
    UINT message;
    POINT at;
    uint32_t code;
    int raised;
  };
  // Only a press or double click on the picture in mode 1 raises a notice. The same press in mode
  // 0 or 2, a release, and a press elsewhere raise none.
  const Case cases[] = {
      {"press, notify", 1, WM_LBUTTONDOWN, inside, kRichNotifyImageDown, 1},
      {"press, hit: never the active part", 2, WM_LBUTTONDOWN, inside, kRichNotifyImageActiveDown,
       0},
      {"release is never raised here", 1, WM_LBUTTONUP, inside, kRichNotifyImageUp, 0},
      {"double click", 1, WM_LBUTTONDBLCLK, inside, kRichNotifyImageDblClk, 1},
      {"press on text", 1, WM_LBUTTONDOWN, text, kRichNotifyImageDown, 0},
      {"press below the text", 5, WM_LBUTTONDOWN, below, kRichNotifyImageDown, 0},
      {"forward only", 0, WM_LBUTTONDOWN, inside, kRichNotifyImageDown, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sink is emptied for each case, so a count of 1 belongs to the current message and not to
    // an earlier one.
    tags_.entries.clear();
    bool taken = true;
    Dispatch(c.mode, c.message, c.at, c.code, &taken);
    // A picture without a hosted control takes no message itself.
    EXPECT_FALSE(taken);
    EXPECT_EQ(tags_.Count(c.code), c.raised);
    if (c.raised > 0) {
      EXPECT_EQ(tags_.LastTag(c.code), L"pic");
    }
  }

  // Editable: the picture has no rect, so the mouse belongs to the text.
  edit_.ModifyTextStyle(kEsReadOnly, 0);
  // The point still holds the middle computed while the control was read-only, the very spot where
  // the same press raised a notice above.
  tags_.entries.clear();
  bool taken = true;
  Dispatch(1, WM_LBUTTONDOWN, inside, kRichNotifyImageDown, &taken);
  EXPECT_EQ(tags_.Count(kRichNotifyImageDown), 0);
}

// A hosted control makes the picture report itself hovered; leaving it for plain text tells
// the picture once.
class LeaveCounter : public CxAncestor {
 public:
  // The count lives in the test, not in this object, so it can be read without holding on to the
  // hosted control.
  explicit LeaveCounter(int* leaves) : leaves_(leaves) {}
  int OnMessage(UINT msg, WPARAM, LPARAM, int*) override {
    if (msg == WM_MOUSELEAVE) ++*leaves_;
    return 0;
  }

 private:
  int* leaves_;
};

TEST_F(RichPictureTest, HoverShowsTheTooltipAndLeavingForTextTellsTheHoveredPicture) {
  Make(kEsMultiline | kEsReadOnly);
  edit_.SetText(L"ab", false);
  edit_.SetSel(1, 1);
  ASSERT_TRUE(
      edit_.InsertImageFile(folder_.Png("red.png", 40, 30, kRed), L"pic", false, 0, L"the tip"));
  // Declared before the hosted control is made, since the control keeps a pointer to it.
  int leaves = 0;
  VARIANT hosted;
  VariantInit(&hosted);
  hosted.vt = VT_BYREF;
  hosted.byref = new LeaveCounter(&leaves);
  Control(0)->SetHostedControl(&hosted);
  const RECT r = ObjectRect(0);
  const POINT inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const POINT text{edit_.PosFromChar(0).x + 1, edit_.PosFromChar(0).y + 1};

  bool taken = false;
  Dispatch(5, WM_MOUSEMOVE, inside, kRichNotifyImageHover, &taken);
  EXPECT_EQ(tags_.Count(kRichNotifyImageHover), 1);
  EXPECT_EQ(tags_.LastTag(kRichNotifyImageHover), L"pic");
  EXPECT_EQ(edit_.GetToolTip(), L"the tip");
  ASSERT_NE(edit_.GetHoverObject(), nullptr);
  // Taken as a baseline, because entering the picture may itself send leave messages. What counts
  // is the one extra message when the mouse moves on to the text.
  const int leavesOverPicture = leaves;

  // The move on to text tells the hovered picture it was left but raises no second hover notice,
  // so that count stays at 1.
  Dispatch(5, WM_MOUSEMOVE, text, kRichNotifyImageHover, &taken);
  EXPECT_FALSE(taken);
  EXPECT_EQ(leaves, leavesOverPicture + 1);
  EXPECT_EQ(tags_.Count(kRichNotifyImageHover), 1);

  // Deleting the hovered picture forgets it.
  edit_.SetSel(1, 2);
  // The selection from 1 to 2 is just the picture's character, so deleting it leaves "ab".
  edit_.Delete();
  EXPECT_EQ(ObjectCount(), 0);
  EXPECT_EQ(edit_.GetText(), L"ab");
  EXPECT_EQ(edit_.GetHoverObject(), nullptr);
  // One more move over text after the deletion: the control must manage without a hovered picture
  // to tell.
  Dispatch(5, WM_MOUSEMOVE, text, kRichNotifyImageHover, &taken);
  EXPECT_FALSE(taken);
}

}  // namespace

namespace {

// Keeps the quiet flag of each layout request it gets, in order. Calls that clear the need are not
// recorded, and the base class still handles both kinds.
class LayoutCounter : public CxAncestor {
 public:
  explicit LayoutCounter(std::vector<bool>* quiet) : quiet_(quiet) {}
  void SetNeedLayout(bool value, bool quiet) override {
    if (value) quiet_->push_back(quiet);
    CxAncestor::SetNeedLayout(value, quiet);
  }

 private:
  std::vector<bool>* quiet_;
};

TEST_F(RichPictureTest, RelayoutReachesTheControlHostedInEveryPicture) {
  Make(kEsMultiline);
  const std::wstring png = folder_.Png("red.png", 8, 8, kRed);
  std::vector<bool> quiet;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(edit_.InsertImageFile(png, L"", false, 0, L""));
    VARIANT hosted;
    VariantInit(&hosted);
    hosted.vt = VT_BYREF;
    hosted.byref = new LayoutCounter(&quiet);
    // The second picture goes in after the first, so the last index is the one just inserted.
    Control(ObjectCount() - 1)->SetHostedControl(&hosted);
  }
  // Hosting a control may already ask for layout, so the list is emptied before the call under
  // test. Two pictures must then yield exactly two entries with the flag that was passed on.
  quiet.clear();
  edit_.RelayoutObjects(true);
  EXPECT_EQ(quiet, (std::vector<bool>{true, true}));
  quiet.clear();
  edit_.RelayoutObjects(false);
  EXPECT_EQ(quiet, (std::vector<bool>{false, false}));
}

}  // namespace

namespace {

// The text services refuse a picture that would pass the length limit: the insertion says so.
TEST_F(RichPictureTest, APictureTheTextHasNoRoomForIsReportedAsNotInserted) {
  // The limit of 3 is already used up by "abc", so a picture, being one character, would be the
  // fourth. The file itself is readable, which is why no error box is expected.
  Make(kEsMultiline);
  const std::wstring png = folder_.Png("red.png", 8, 8, kRed);
  SetLimit(3);
  edit_.SetText(L"abc", false);
  edit_.SetSel(3, 3);
  MessageBoxWatch watch;
  EXPECT_FALSE(edit_.InsertImageFile(png, L"", false, 0, L""));
  EXPECT_EQ(ObjectCount(), 0);
  EXPECT_EQ(edit_.GetText(), L"abc");
  EXPECT_EQ(watch.count(), 0);
  // Replacing a selected character leaves room.
  edit_.SetSel(2, 3);
  // The selected c goes and the picture takes its place: 3 - 1 + 1 = 3, which still meets the
  // limit.
  EXPECT_TRUE(edit_.InsertImageFile(png, L"", false, 0, L""));
  EXPECT_EQ(ObjectCount(), 1);
  EXPECT_EQ(edit_.GetText(), L"ab\xFFFC");
}

}  // namespace
