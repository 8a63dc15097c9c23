/*
 * Tests the drawing context and its helpers on GDI+, Direct3D 9 and Direct2D: defaults, DC access,
 * scene lifetime, font caches, device resets, clip stacks and texture lookups. Fixture canvases
 * pair a context with a back end, and many tests read pixels back to see what reached the surface.
 * Order matters: a Direct3D context keeps the scene open until it ends and then presents, the
 * Direct2D factory must be ensured before it gives formats or targets, and a Direct2D frame is
 * ended before its pixels are read.
 */
#include "platform/win/win.h"
#include "tests/platform/gfx/surface_probe.h"
#include "tests/uilib/render/render_fixtures.h"
#include "uilib/base/dpi.h"
#include "uilib/render/cx_font.h"
#include "uilib/render/info_texture.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

using namespace render_testing;

TEST(CxGraphics, NewContextHasTheDocumentedDefaults) {
  GdiplusCanvas c(10, 10);
  // Alpha is 254, not the opaque 255, and the text brush carries the same value.
  EXPECT_EQ(c.g.GetTextColor().GetValue(), Gdiplus::Color(254, 24, 24, 24).GetValue());
  Gdiplus::Color brush;
  c.g.GetTextBrush().GetColor(&brush);
  EXPECT_EQ(brush.GetA(), 254);
  EXPECT_EQ(c.g.GetSmoothingMode(), Gdiplus::SmoothingModeHighQuality);
  EXPECT_EQ(c.g.GetPixelOffsetMode(), Gdiplus::PixelOffsetModeHighQuality);
  EXPECT_EQ(c.g.GetCompositingQuality(), Gdiplus::CompositingQualityAssumeLinear);
  EXPECT_EQ(c.g.GetTextRenderingHint(), Gdiplus::TextRenderingHintClearTypeGridFit);
  EXPECT_EQ(c.g.GetStringFormat()->GetLineAlignment(), Gdiplus::StringAlignmentFar);
  EXPECT_EQ(c.g.GetStringFormat()->GetFormatFlags(),
            Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  EXPECT_FALSE(c.g.IsD3D9());
  EXPECT_FALSE(c.g.IsD2D());
}

TEST(CxGraphics, DefaultFontHeightFollowsTheDpi) {
  // The height is negative because GDI then takes it as character height rather than cell height.
  // It scales with the DPI: 12 * 144 / 96 = 18.
  const struct {
    int dpi;
    int height;
  } cases[] = {{96, -12}, {144, -18}};
  for (const auto& c : cases) {
    // Set before the canvas is built, so that the new context's default font is made at this DPI.
    SetScreenDpiForTesting(c.dpi);
    GdiplusCanvas canvas(4, 4);
    EXPECT_EQ(canvas.g.GetFont().lfHeight, c.height) << c.dpi;
  }
  // The DPI outlives the test, so without this a later test in the same process would start at
  // 144.
  SetScreenDpiForTesting(96);
}

TEST(CxGraphics, YaHeiFacesAreRecognisedExactly) {
  // The whole name and its case count, so "microsoft yahei" and "Microsoft YaHei UI" do not match.
  // A match answers -1 rather than 1, which matters to code that compares the result with TRUE.
  const struct {
    const wchar_t* face;
    int expected;
  } cases[] = {{L"微软雅黑", -1},
               {L"Microsoft YaHei", -1},
               {L"microsoft yahei", 0},
               {L"Microsoft YaHei UI", 0},
               {L"NSimSun", 0}};
  GdiplusCanvas c(4, 4);
  for (const auto& k : cases) {
    LOGFONTW font = c.g.GetFont();
    // wcsncpy fills the rest of the count with zeros, so nothing of a longer old face name is left
    // behind a shorter new one.
    std::wcsncpy(font.lfFaceName, k.face, LF_FACESIZE - 1);
    c.g.SetFont(font);
    EXPECT_EQ(c.g.IsYaHeiFont(), k.expected);
  }
}

TEST(CxGraphics, ContextOnNoBitmapDrawsNothingAndHasNoDc) {
  CxGraphics g(nullptr, RECT{0, 0, 10, 10});
  EXPECT_TRUE(g.IsEmpty());
  EXPECT_EQ(g.GetHdc(), nullptr);
  Gdiplus::SolidBrush brush(Gdiplus::Color(255, 1, 2, 3));
  // Drawing without a target is reported as an error status, so a caller can tell it from a
  // successful fill.
  EXPECT_EQ(g.FillRectangle(&brush, Gdiplus::RectF(0, 0, 5, 5)), Gdiplus::WrongState);
}

TEST(CxGraphics, DcOfAContextOnADcIsThatDc) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
  // A fresh memory DC has only a one by one pixel monochrome bitmap, so a real one must be
  // selected before anything can be drawn.
  SelectObject(dc, bitmap);
  {
    CxGraphics g(dc, RECT{0, 0, 8, 8});
    EXPECT_EQ(g.GetHdc(), dc);
    g.ReleaseHdc(dc);
    EXPECT_EQ(g.GetDC(), dc);
  }
  // The context's block is closed before its DC goes, and the DC goes before the bitmap, because
  // GDI does not delete a bitmap that is still selected into a DC.
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(CxGraphics, AttachingTheDeviceClearsThePaintRectOnce) {
  D3D9Canvas c(20, 20);
  ASSERT_TRUE(c.created);
  EXPECT_TRUE(c.g->IsD3D9());
  EXPECT_TRUE(c.device.IsInScene());
  IDirect3DDevice9* d = c.device.GetDevice();
  // Paints the frame red by hand, so that another clear by the second context would show as a
  // changed pixel.
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1, 0);
  {
    // A second context on the same window shares the open scene: no second clear.
    CxGraphics second(nullptr, RECT{0, 0, 20, 20});
    second.AttachD3D9Device(&c.device);
    EXPECT_EQ(probe::Pixel(c.surface(), 5, 5), 0xFFFF0000u);
  }
  // The second context did not open the scene, so its end must leave the scene open for the first.
  EXPECT_TRUE(c.device.IsInScene());
}

TEST(CxGraphics, EndingTheContextPresentsUnlessSwitchedOff) {
  for (bool present : {true, false}) {
    D3D9Canvas c(8, 8);
    ASSERT_TRUE(c.created);
    c.g->SetPresent(present);
    c.device.GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1, 0);
    // Destroying the context closes the scene in both rounds; only the copy to the front buffer
    // depends on the flag.
    c.g.reset();
    EXPECT_FALSE(c.device.IsInScene());
    // Alpha 255 comes from the green frame having been presented, and 0 means that the front
    // buffer was left untouched.
    EXPECT_EQ(probe::Alpha(c.device.GetDevice()->front_buffer_surface(), 1, 1), present ? 255 : 0);
  }
}

TEST(CxGraphics, DeviceDcCopiesGdiDrawingBackIntoTheFrame) {
  D3D9Canvas c(12, 12);
  ASSERT_TRUE(c.created);
  HDC dc = c.g->GetHdc();
  ASSERT_NE(dc, nullptr);
  SetBkColor(dc, RGB(0, 0, 255));
  RECT r{0, 0, 4, 4};
  // With no characters and ETO_OPAQUE this just fills the rectangle with the background colour,
  // without needing a brush.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  // The drawing goes back into the frame at this release, so the pixel is read after it.
  c.g->ReleaseHdc(dc);
  // A COLORREF holds blue in its third byte and the ARGB pixel holds it in the lowest, so RGB(0,
  // 0, 255) reads back as 0xFF0000FF.
  EXPECT_EQ(probe::Pixel(c.surface(), 2, 2), 0xFF0000FFu);
}

TEST(CxGraphics, AntialiasGuardWithoutTargetDoesNothing) {
  // The check is simply that the constructor and destructor both get through with a null target.
  CxAntialiasGuard guard(nullptr);
  SUCCEED();
}

TEST(CxFont, FallsBackToGenericSansWhenTheLogfontCannotMakeAFont) {
  GdiplusCanvas c(4, 4);
  LOGFONTW font = c.g.GetFont();
  // Blanking the face name leaves a logfont that no font can be made from, which forces the
  // fallback.
  font.lfFaceName[0] = L'\0';
  c.g.SetFont(font);
  CxFont f;
  f.Create(c.g);
  ASSERT_NE(f.GetGdiplusFont(), nullptr);
  // Matches the size of the context's default height, -12 at 96 DPI.
  EXPECT_FLOAT_EQ(f.GetGdiplusFont()->GetSize(), 12.0f);
  EXPECT_EQ(f.GetD3DXFont(), nullptr);
}

TEST(CxFont, TakesTheDevicesCachedFontOnDirect3D) {
  D3D9Canvas c(8, 8);
  ASSERT_TRUE(c.created);
  CxFont f;
  f.Create(*c.g);
  EXPECT_NE(f.GetD3DXFont(), nullptr);
  // The font borrows the device's sprite and does not make one of its own, so both name the same
  // object.
  EXPECT_EQ(f.GetSprite(), c.device.GetSprite());
  EXPECT_EQ(f.GetGdiplusFont(), nullptr);
}

TEST(CxD3D9Device, FontCacheIsKeyedByPixelHeightAndWeightClass) {
  D3D9Canvas c(8, 8);
  ASSERT_TRUE(c.created);
  LOGFONTW font = c.g->GetFont();
  // A negative height is read as points and a positive one as pixels. At 96 DPI, 12 points are 12
  // * 96 / 72 = 16 pixels, so -12 and 16 meet in one cache row.
  font.lfHeight = -12;  // 12 points: row 16
  font.lfWeight = 400;
  ID3DXFont* first = c.device.GetFont(font);
  ASSERT_NE(first, nullptr);
  D3DXFONT_DESCW desc;
  first->GetDescW(&desc);
  // The row number only picks the cache cell; the font itself is made with the height as it was
  // passed in.
  EXPECT_EQ(desc.Height, -12);
  font.lfHeight = 16;  // the same row, another face: the first font stays
  std::wcsncpy(font.lfFaceName, L"NSimSun", LF_FACESIZE - 1);
  // The face is not part of the key. Whoever asks first for a row and weight class decides the
  // face that later callers get.
  EXPECT_EQ(c.device.GetFont(font), first);
  // 150 points are 150 * 96 / 72 = 200 pixels, so the first two cases ask for the same row, one
  // past what the cache takes. The third has an acceptable height and is refused for its weight.
  const struct { int height, weight; } refused[] = {{200, 400}, {-150, 400}, {12, 1000}};
  for (const auto& k : refused) {
    font.lfHeight = k.height;
    font.lfWeight = k.weight;
    EXPECT_EQ(c.device.GetFont(font), nullptr) << k.height << " " << k.weight;
  }
}

TEST(CxD3D9Device, ResizedWindowResetsTheDeviceAtNextUse) {
  D3D9Canvas c(20, 10);
  ASSERT_TRUE(c.created);
  // Ends the frame first, so that the size change meets the device outside a scene.
  c.g.reset();
  SetDeviceWindowClientSize(TestWindow(1), 21, 10);
  // The reset takes place inside this call, so the back buffer is asked for only afterwards; one
  // fetched earlier would have the old size.
  IDirect3DDevice9* d = c.device.GetDevice();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(c.device.IsLost());
  EXPECT_EQ(cairo_image_surface_get_width(d->back_buffer_surface()), 21);
  CxD3DLockedRect locked;
  ASSERT_TRUE(c.device.LockBackBuffer(locked, D3DLOCK_READONLY));
  // 21 pixels of four bytes make 84, where a buffer left at the old width would give 80.
  EXPECT_EQ(locked.rect.Pitch, 21 * 4);
  locked.Unlock();
}

TEST(CxD3D9Device, WithoutMultisamplingTheBackBufferItselfIsRead) {
  D3D9Canvas c(16, 8, false);
  ASSERT_TRUE(c.created);
  c.device.GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1, 0);
  CxD3DLockedRect locked;
  ASSERT_TRUE(c.device.LockBackBuffer(locked, D3DLOCK_READONLY));
  EXPECT_EQ(static_cast<uint32_t*>(locked.rect.pBits)[0], 0xFF336699u);
  locked.Unlock();
  // Unlock also nulls the pointer, so the struct does not go on offering memory that is no longer
  // locked.
  EXPECT_EQ(locked.rect.pBits, nullptr);
}

TEST(CxD3D9Device, FailedLockPrintsItsLineAndGivesNoBits) {
  D3D9Canvas c(16, 8);
  ASSERT_TRUE(c.created);
  // GetBackBuffer adds a reference that the test owns and gives back at the end.
  IDirect3DSurface9* back = nullptr;
  c.device.GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  CxD3DLockedRect locked;
  // Capturing starts just before the lock, so the text holds what that one call printed.
  testing::internal::CaptureStdout();
  locked.Lock(&c.device, back, 0);  // a multisampled back buffer cannot be locked
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(locked.rect.pBits, nullptr);
  // rfind from position 0 can match only at the very start, which makes this a prefix test. The
  // error number that follows is left open.
  EXPECT_EQ(printed.rfind("[D3D] lock rect error 1! Last error = ", 0), 0u) << printed;
  EXPECT_EQ(printed.substr(printed.size() - 2), "\r\n");
  back->Release();
}

TEST(CxD3D9Device, FailedCreationSendsTheFallbackMessageOnce) {
  // The window procedure below captures nothing, so it can reach the counter only because the
  // counter is static.
  static int fallbacks = 0;
  // A static keeps its value when the test is repeated in one process, so it is cleared on each
  // run.
  fallbacks = 0;
  HWND window = CreateMessageWindow(
      [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_CXD3DFALLBACK) ++fallbacks;
        return 1;
      },
      nullptr);
  // The empty client area is what makes Create fail below.
  SetDeviceWindowClientSize(window, 0, 0);
  CxD3D9Device device;
  device.SetWindow(window);
  EXPECT_FALSE(device.Create());
  EXPECT_EQ(fallbacks, 1);
  EXPECT_EQ(device.GetDevice(), nullptr);
  ForgetDeviceWindow(window);
  DestroyWindow(window);
}

TEST(CxD2D, TextFormatsShareCellsByHeightAndWeight) {
  CxD2DFactory holder;
  LOGFONTW font;
  font.lfHeight = -16;
  font.lfWeight = 400;
  std::wcsncpy(font.lfFaceName, L"NSimSun", LF_FACESIZE - 1);
  EXPECT_EQ(holder.GetTextFormat(font), nullptr);  // no factory yet
  EXPECT_EQ(CreateD2DDCRenderTarget(holder, true), nullptr);
  ASSERT_TRUE(holder.Ensure());
  IDWriteTextFormat* format = holder.GetTextFormat(font);
  ASSERT_NE(format, nullptr);
  // The sign of the height is dropped: -16 gives a size of 16.
  EXPECT_FLOAT_EQ(format->GetFontSize(), 16);
  std::wcsncpy(font.lfFaceName, L"微软雅黑", LF_FACESIZE - 1);
  // As with the Direct3D fonts, the face is not part of the key, so another face of the same
  // height and weight gets the format made first.
  EXPECT_EQ(holder.GetTextFormat(font), format);
  ID2D1DCRenderTarget* own = CreateD2DDCRenderTarget(holder, false);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->properties().type, D2D1_RENDER_TARGET_TYPE_SOFTWARE);
  // The caller owns the target it was given and has to release it.
  own->Release();
}

TEST(CxD2D, BeginTwiceBindsOnceAndEndWithoutBeginDoesNothing) {
  CxD2DTarget target;
  target.EndDraw();
  EXPECT_FALSE(target.IsDrawing());
  D2DCanvas c(10, 10);
  EXPECT_TRUE(c.target.IsDrawing());
  ID2D1RenderTarget* rt = c.target.GetRenderTarget();
  ASSERT_NE(rt, nullptr);
  // The canvas has already begun its frame, so this call must leave the bound target and its open
  // frame as they are.
  c.target.BeginDraw(c.dc, nullptr);
  EXPECT_EQ(c.target.GetRenderTarget(), rt);
  EXPECT_TRUE(rt->IsDrawing());
  // Begins are not counted: a single end closes the frame although BeginDraw ran again above.
  c.End();
  EXPECT_FALSE(c.target.IsDrawing());
}

TEST(CxD2D, WicRenderTargetDrawsOnTheBitmapWithTheLibraryProperties) {
  CxD2DFactory holder;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP pixels = CreateCompatibleBitmap(dc, 8, 8);
  IWICImagingFactory* wic = nullptr;
  ASSERT_EQ(WICCreateImagingFactory(&wic), S_OK);
  IWICBitmap* bitmap = nullptr;
  ASSERT_EQ(wic->CreateBitmapFromHBITMAP(pixels, nullptr, WICBitmapUsePremultipliedAlpha, &bitmap),
            S_OK);
  EXPECT_EQ(CreateD2DWicRenderTarget(holder, bitmap), nullptr);  // no factory yet
  ASSERT_TRUE(holder.Ensure());
  EXPECT_EQ(CreateD2DWicRenderTarget(holder, nullptr), nullptr);
  ID2D1RenderTarget* target = CreateD2DWicRenderTarget(holder, bitmap);
  ASSERT_NE(target, nullptr);
  target->BeginDraw();
  D2D1_COLOR_F green{0, 1, 0, 1};
  target->Clear(&green);
  EXPECT_EQ(target->EndDraw(), S_OK);
  // Read from the bitmap's own surface at its last pixel: opaque green there shows that the target
  // draws straight into the bitmap, over its full size.
  EXPECT_EQ(probe::Pixel(bitmap->surface(), 7, 7), 0xFF00FF00u);
  target->Release();
  bitmap->Release();
  wic->Release();
  DeleteDC(dc);
  DeleteObject(pixels);
}

TEST(CxD2D, TargetGivesTheHoldersImagingFactory) {
  D2DCanvas c(4, 4);
  ASSERT_NE(c.target.GetImagingFactory(), nullptr);
  // The target makes no factory of its own but passes on the one held by the shared instance.
  EXPECT_EQ(c.target.GetImagingFactory(), CxD2DFactory::Instance().GetImagingFactory());
}

TEST(CxD2D, PopAllClipsLiftsTheStackAndReapplyPutsItBack) {
  D2DCanvas c(20, 20);
  ID2D1RenderTarget* rt = c.target.GetRenderTarget();
  ASSERT_NE(rt, nullptr);
  c.target.PushClip(D2D1::RectF(0, 0, 5, 5));
  // Lifts the clips from the render target alone; the list of rects stays, or there would be
  // nothing to put back.
  c.target.PopAllClips();
  EXPECT_EQ(c.target.clips().size(), 1u);  // remembered for ReapplyClips
  ID2D1SolidColorBrush* red = nullptr;
  rt->CreateSolidColorBrush(D2D1::ColorF(1, 0, 0, 1), &red);
  // Drawn while the clip is lifted, so red covers all of the 20 by 20 canvas.
  rt->FillRectangle(D2D1::RectF(0, 0, 20, 20), red);
  c.target.ReapplyClips();
  ID2D1SolidColorBrush* blue = nullptr;
  rt->CreateSolidColorBrush(D2D1::ColorF(0, 0, 1, 1), &blue);
  // The clip (0, 0, 5, 5) is back in force, so blue covers (2, 2) while (15, 15) keeps its red.
  rt->FillRectangle(D2D1::RectF(0, 0, 20, 20), blue);
  // Balances the push made by ReapplyClips, which Direct2D requires before the frame ends.
  c.target.PopClip();
  red->Release();
  blue->Release();
  c.End();
  EXPECT_EQ(probe::Pixel(c.surface(), 2, 2), 0xFF0000FFu);
  EXPECT_EQ(probe::Pixel(c.surface(), 15, 15), 0xFFFF0000u);
}

TEST(CxSpriteTransformGuard, PutsTheSavedTransformBackAndIgnoresNoSprite) {
  D3D9Canvas c(8, 8);
  ASSERT_TRUE(c.created);
  ID3DXSprite* sprite = c.device.GetSprite();
  ASSERT_NE(sprite, nullptr);
  D3DXMATRIX shifted;
  D3DXMatrixTranslation(&shifted, 3, 4, 0);
  sprite->SetTransform(&shifted);
  {
    CxSpriteTransformGuard guard(sprite);
    D3DXMATRIX scaled;
    D3DXMatrixScaling(&scaled, 2, 2, 1);
    sprite->SetTransform(&scaled);
  }
  D3DXMATRIX now;
  sprite->GetTransform(&now);
  // _41 and _42 hold the translation, so 3 and 4 are the saved shift. _11 back at 1 shows that the
  // scale by 2 is gone.
  EXPECT_FLOAT_EQ(now._41, 3);
  EXPECT_FLOAT_EQ(now._42, 4);
  EXPECT_FLOAT_EQ(now._11, 1);
  CxSpriteTransformGuard nothing(nullptr);
}

TEST(InfoTexture, LookupsCopyTheMatchingRecord) {
  std::vector<StD3D9TextureInfo> list;
  EXPECT_EQ(FirstD3D9Texture(list).width, 0);
  // Nothing lies at this address, so the records and lookups may copy and compare the pointer but
  // must not call through it.
  auto* fake = reinterpret_cast<IDirect3DTexture9*>(0x10);
  list.emplace_back(10, 20, nullptr);
  list.emplace_back(30, 40, fake);
  // First goes by position, even though this record has no texture. Find needs both width and
  // height to match, so 30 by 41 yields an empty record.
  EXPECT_EQ(FirstD3D9Texture(list).width, 10);
  EXPECT_EQ(FindD3D9Texture(list, 30, 40).texture, fake);
  EXPECT_EQ(FindD3D9Texture(list, 30, 41).texture, nullptr);
  EXPECT_EQ(FirstD2DBitmap({}).height, 0);
}

HWND OwnWindow() { return reinterpret_cast<HWND>(0x4321); }

// Own mode: the target draws on a window target of its own, sized to the paint rectangle.
TEST(CxD2DOwnTarget, DrawsOnItsOwnTargetResizedToThePaintSize) {
  CxD2DTarget target;
  EXPECT_TRUE(target.IsSharedMode());
  ASSERT_TRUE(target.UseOwnTarget(OwnWindow(), CxSize(30, 20)));
  EXPECT_FALSE(target.IsSharedMode());
  auto* own = static_cast<ID2D1HwndRenderTarget*>(target.GetRenderTarget());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetHwnd(), OwnWindow());
  EXPECT_EQ(own->GetPixelSize().width, 30u);

  const RECT paint{0, 0, 50, 40};
  target.BeginDraw(nullptr, &paint);  // no DC is bound in own mode
  EXPECT_TRUE(target.IsDrawing());
  EXPECT_EQ(target.GetRenderTarget(), own);
  // BeginDraw resized the existing target from 30 by 20 to the paint size and did not make a new
  // one, since the pointer is unchanged.
  EXPECT_EQ(own->GetPixelSize().width, 50u);
  EXPECT_EQ(own->GetPixelSize().height, 40u);
  ID2D1SolidColorBrush* red = nullptr;
  ASSERT_EQ(own->CreateSolidColorBrush(D2D1_COLOR_F{1, 0, 0, 1}, &red), S_OK);
  // This corner lies beyond the original 30 by 20, so red at (47, 37) shows that the surface
  // itself has grown.
  own->FillRectangle(D2D1::RectF(45, 35, 50, 40), red);
  red->Release();
  target.EndDraw();
  EXPECT_EQ(probe::Pixel(own->surface(), 47, 37), 0xFFFF0000u);

  // The same size keeps the pixels; another size replaces them, outside a frame only.
  target.BeginDraw(nullptr, &paint);
  const RECT smaller{0, 0, 10, 10};
  const CxRect smallerRect(smaller, false);
  target.Resize(&smallerRect);
  EXPECT_EQ(own->GetPixelSize().width, 50u);  // not while drawing
  target.EndDraw();
  EXPECT_EQ(probe::Pixel(own->surface(), 47, 37), 0xFFFF0000u);
  // The size is taken over when the frame begins, so an empty frame is enough to shrink the target
  // to 10 by 10.
  target.BeginDraw(nullptr, &smaller);
  target.EndDraw();
  EXPECT_EQ(own->GetPixelSize().width, 10u);

  // Back to shared mode: the own target goes, and resizing does nothing there.
  own->AddRef();
  target.UseSharedTarget();
  EXPECT_TRUE(target.IsSharedMode());
  EXPECT_NE(target.GetRenderTarget(), own);
  EXPECT_EQ(own->Release(), 0u);
}

TEST(CxD2DOwnTarget, ATargetThatCannotBeMadeLeavesNone) {
  CxD2DTarget target;
  EXPECT_FALSE(target.UseOwnTarget(nullptr, CxSize(30, 20)));
  EXPECT_EQ(target.GetRenderTarget(), nullptr);
  // Both an empty and an oversized width must fail, and the check after them shows that no
  // half-made target is kept.
  EXPECT_FALSE(target.UseOwnTarget(OwnWindow(), CxSize(0, 20)));
  EXPECT_FALSE(target.UseOwnTarget(OwnWindow(), CxSize(100000, 20)));
  EXPECT_EQ(target.GetRenderTarget(), nullptr);
  const RECT paint{0, 0, 10, 10};
  target.BeginDraw(nullptr, &paint);  // draws nothing, fails nothing
  target.EndDraw();
}

}  // namespace
