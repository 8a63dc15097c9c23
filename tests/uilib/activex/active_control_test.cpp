#include "platform/com/bstr.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/win/monitors.h"
#include "tests/uilib/activex/activex_testing.h"
#include "tests/uilib/render/img_fixtures.h"
#include "uilib/activex/active_control.h"
#include "uilib/activex/active_control_animation.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// A control made through the exported class object, drawn on a 100 x 80 surface.
class ActiveControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerEntryPoints server;
    IClassFactory* factory = nullptr;
    ASSERT_EQ(server.get_class_object(CLSID_CxActiveControl, IID_IClassFactory,
                                      reinterpret_cast<void**>(&factory)),
              S_OK);
    ASSERT_EQ(
        factory->CreateInstance(nullptr, IID_IActiveControl, reinterpret_cast<void**>(&control_)),
        S_OK);
    factory->Release();
    ASSERT_EQ(control_->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object_)), S_OK);
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, 100, 80);
    SelectObject(dc_, bitmap_);
  }
  void TearDown() override {
    if (object_) object_->Release();
    if (control_) control_->Release();
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    SetHostScreenDpiForTesting(0);
  }
  void Load(const std::vector<uint8_t>& bytes, const wchar_t* key) {
    BSTR k = SysAllocString(key);
    control_->LoadMemory(bytes.data(), static_cast<int>(bytes.size()), k);
    SysFreeString(k);
  }

 public:
  uint32_t PixelAt(int x, int y) {
    cairo_surface_t* surface = GetDCSurface(dc_);
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface))[x];
  }

 protected:
  // The text services' draw of the object.
  HRESULT DrawView(const RECT& bounds) {
    return static_cast<CxActiveControl*>(control_)->DrawView(dc_, bounds);
  }

  IActiveControl* control_ = nullptr;
  IOleObject* object_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  FakeHost host_;
};

TEST_F(ActiveControlTest, SizesAndTextsOfTheObject) {
  int width = -7, height = -7;
  control_->GetWidth(&width);
  control_->GetHeight(&height);
  EXPECT_EQ(width, -7);  // left as passed without an image
  EXPECT_EQ(control_->GetImageSize(&width, &height), S_OK);
  EXPECT_EQ(width, 0);
  Load(img_testing::PngBytes(40, 30, kRed), L"forty-by-thirty");
  control_->GetWidth(&width);
  control_->GetHeight(&height);
  EXPECT_EQ(width, 42);
  EXPECT_EQ(height, 32);

  BSTR tag = SysAllocString(L"标签");
  control_->SetTag(tag);
  SysFreeString(tag);
  BSTR out = nullptr;
  ASSERT_EQ(control_->GetTag(&out), S_OK);
  EXPECT_STREQ(out, L"标签");
  SysFreeString(out);
  ASSERT_EQ(control_->GetPath(&out), S_OK);
  EXPECT_EQ(SysStringLen(out), 0u);  // a memory load empties the path
  SysFreeString(out);
  EXPECT_EQ(control_->GetCopyText(nullptr), E_POINTER);

  int value = 5;
  VARIANT data;
  VariantInit(&data);
  data.vt = VT_BYREF;
  data.byref = &value;
  control_->SetUserData(&data);
  void* back = nullptr;
  data.byref = &back;
  control_->GetUserData(&data);
  EXPECT_EQ(back, &value);
  data.vt = VT_I4;  // any other variant is ignored
  EXPECT_EQ(control_->SetUserData(&data), S_OK);
  back = nullptr;
  data.vt = VT_BYREF;
  control_->GetUserData(&data);
  EXPECT_EQ(back, &value);
}

TEST_F(ActiveControlTest, ImageDataIsAPngOrNothing) {
  void* data = reinterpret_cast<void*>(1);
  int length = -1, format = -1;
  ASSERT_EQ(control_->GetImageData(&data, &length, &format), S_OK);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(format, -1);
  Load(img_testing::PngBytes(6, 4, kBlue), L"six-by-four");
  ASSERT_EQ(control_->GetImageData(&data, &length, &format), S_OK);
  EXPECT_EQ(format, 3);
  ASSERT_GT(length, 0);
  auto decoded = gfx::DecodeWithPixbuf(
      "png", {static_cast<const uint8_t*>(data), static_cast<size_t>(length)});
  std::free(data);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 6);
  EXPECT_EQ(decoded->At(0, 0), kBlue);
}

TEST_F(ActiveControlTest, ImageDataFailsWhenThePictureCannotBeEncoded) {
  // A vector picture has no pixels to encode: the call must say so, not hand back nothing as
  // if it were an image.
  img_testing::TempFolder folder;
  std::wstring path = folder.Write(
      "square.svg", std::string("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                                "<rect width='8' height='8' fill='red'/></svg>"));
  BSTR p = SysAllocString(path.c_str());
  control_->LoadFile(p);
  SysFreeString(p);
  void* data = reinterpret_cast<void*>(1);
  int length = -1, format = -1;
  EXPECT_EQ(control_->GetImageData(&data, &length, &format), E_FAIL);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(format, -1);
  EXPECT_EQ(control_->GetImageData(nullptr, &length, &format), E_POINTER);
}

TEST_F(ActiveControlTest, LoadsFromResourcesAndBitmaps) {
  auto* control = static_cast<CxActiveControl*>(control_);
  img_testing::TempFolder folder;
  std::wstring path = folder.Write("still.png", img_testing::PngBytes(3, 3, kRed));
  BSTR p = SysAllocString(path.c_str());
  control_->LoadFile(p);
  SysFreeString(p);
  BSTR gif = SysAllocString(L"GIF");
  // The program's animated loading picture: the object joins the animation, the path empties.
  EXPECT_EQ(control_->LoadResource(nullptr, 132, gif), S_OK);
  int width = 0, height = 0;
  control_->GetImageSize(&width, &height);
  EXPECT_GT(width, 0);
  EXPECT_TRUE(active_control_animation::Contains(control));
  BSTR out = nullptr;
  control_->GetPath(&out);
  EXPECT_EQ(SysStringLen(out), 0u);
  SysFreeString(out);
  // An unknown resource leaves an empty picture and the object out of the animation.
  EXPECT_EQ(control_->LoadResource(nullptr, 9999, gif), S_OK);
  control_->GetImageSize(&width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_FALSE(active_control_animation::Contains(control));
  SysFreeString(gif);

  // A bitmap's pixels are copied: the bitmap may go at once.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 7, 5);
  BSTR key = SysAllocString(L"seven-by-five");
  EXPECT_EQ(control_->LoadHBitmap(bitmap, key), S_OK);
  DeleteObject(bitmap);
  DeleteDC(dc);
  control_->GetImageSize(&width, &height);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(height, 5);
  EXPECT_EQ(control_->LoadHBitmap(nullptr, key), S_OK);
  control_->GetImageSize(&width, &height);
  EXPECT_EQ(width, 0);
  SysFreeString(key);
}

TEST_F(ActiveControlTest, CornerHitTestNeverHitsAPlacedObject) {
  MSG msg{};
  EXPECT_EQ(control_->HitTestCorner(&msg), S_FALSE);  // never drawn: no rect
  control_->SetRichEdit(&host_);
  DrawView(RECT{0, 0, 10, 10});
  EXPECT_EQ(control_->HitTestCorner(&msg), S_FALSE);
  control_->SetRichEdit(nullptr);
  EXPECT_EQ(control_->HitTestCorner(&msg), S_OK);  // placed but without a rich text host
  control_->ClearRect(0);
  EXPECT_EQ(control_->HitTestCorner(&msg), S_FALSE);
}

TEST_F(ActiveControlTest, FitToWidthScalesTheExtentAndNeverDividesByZero) {
  SetHostScreenDpiForTesting(96);
  int record[3] = {0, 0, 200};
  int margins[2] = {5, 5};
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF;
  v.byref = margins;
  control_->SetMargins(&v);
  v.byref = record;
  control_->SetAutoFit(1);
  // No image: width 0, nothing to scale.
  EXPECT_EQ(control_->FitToWidth(&v), S_OK);
  SIZEL extent{-1, -1};
  object_->GetExtent(1, &extent);
  EXPECT_EQ(extent.cx, 0);
  // No image and no room (0 wide against -10 available): scaling would divide by zero.
  int crowding_margins[2] = {150, 60};
  v.byref = crowding_margins;
  control_->SetMargins(&v);
  v.byref = record;
  SIZEL untouched{7, 9};
  object_->SetExtent(1, &untouched);
  EXPECT_EQ(control_->FitToWidth(&v), S_OK);
  object_->GetExtent(1, &extent);
  EXPECT_EQ(extent.cx, 7);
  EXPECT_EQ(extent.cy, 9);
  v.byref = margins;
  control_->SetMargins(&v);
  v.byref = record;
  SIZEL zero{0, 0};
  object_->SetExtent(1, &zero);

  Load(img_testing::PngBytes(400, 101, kRed), L"wide");
  control_->SetAutoFit(0);
  control_->FitToWidth(&v);
  object_->GetExtent(1, &extent);
  EXPECT_EQ(extent.cx, 0);  // auto fit off
  control_->SetAutoFit(1);
  control_->FitToWidth(&v);
  object_->GetExtent(1, &extent);
  EXPECT_EQ(extent.cx, 5027);  // 190 px at 96 DPI
  EXPECT_EQ(extent.cy, 1270);  // 48 px

  // Margins that leave no room change nothing.
  int wide_margins[2] = {150, 60};
  v.byref = wide_margins;
  control_->SetMargins(&v);
  v.byref = record;
  SIZEL reset{1, 1};
  object_->SetExtent(1, &reset);
  EXPECT_EQ(control_->FitToWidth(&v), S_OK);
  object_->GetExtent(1, &extent);
  EXPECT_EQ(extent.cx, 1);
}

TEST_F(ActiveControlTest, DrawsThePictureWhereTheTextPlacesIt) {
  Load(img_testing::PngBytes(4, 4, kGreen), L"green-square");
  control_->SetRichEdit(&host_);
  host_.client = RECT{10, 0, 100, 80};
  ASSERT_EQ(DrawView(RECT{5, 5, 25, 15}), S_OK);
  EXPECT_EQ(PixelAt(20, 10), kGreen);  // moved by the client rect's left edge
  EXPECT_EQ(PixelAt(12, 10), 0u);
  EXPECT_EQ(PixelAt(36, 10), 0u);
  // A layered host draws its objects itself.
  host_.layered = true;
  DrawView(RECT{40, 40, 60, 60});
  EXPECT_EQ(PixelAt(55, 50), 0u);
}

TEST_F(ActiveControlTest, AnimatedGifStepsOnlyWhenDrawnAndAtMostEveryHundredMs) {
  // 20 ms frames advance every 100 ms, at the 50 ms tick every second tick.
  Load(img_testing::GifBytes(3, {2, 2, 2}), L"three-frames");
  auto* control = static_cast<CxActiveControl*>(control_);
  ASSERT_TRUE(active_control_animation::Contains(control));
  control_->SetRichEdit(&host_);
  DrawView(RECT{0, 0, 20, 20});
  EXPECT_EQ(PixelAt(5, 5), kRed);
  uint32_t now = 1000;
  active_control_animation::Tick(now);
  active_control_animation::Tick(now += 50);
  EXPECT_TRUE(host_.repaints.empty());
  active_control_animation::Tick(now += 50);
  ASSERT_EQ(host_.repaints.size(), 1u);
  EXPECT_EQ(host_.repaints[0].right, 20);
  // The image's first step selects its first frame; the second shows the next one.
  DrawView(RECT{0, 0, 20, 20});
  active_control_animation::Tick(now += 100);
  ASSERT_EQ(host_.repaints.size(), 2u);
  DrawView(RECT{0, 0, 20, 20});
  EXPECT_EQ(PixelAt(5, 5), kGreen);

  // Cleared (not drawn again): no step however long it waits.
  control_->ClearRect(0);
  active_control_animation::Tick(now += 500);
  EXPECT_EQ(host_.repaints.size(), 2u);
  // Hidden owner window: no step either.
  DrawView(RECT{0, 0, 20, 20});
  host_.visible = false;
  active_control_animation::Tick(now += 500);
  EXPECT_EQ(host_.repaints.size(), 2u);
  host_.visible = true;
  active_control_animation::Tick(now += 100);
  EXPECT_EQ(host_.repaints.size(), 3u);
  DrawView(RECT{0, 0, 20, 20});
  EXPECT_EQ(PixelAt(5, 5), kBlue);

  // A still picture takes the object out of the animation.
  Load(img_testing::PngBytes(2, 2, kRed), L"still");
  EXPECT_FALSE(active_control_animation::Contains(control));
}

// Whether any pixel of the rows [top, bottom) of the surface is not transparent.
bool AnyInk(ActiveControlTest* test, int left, int top, int right, int bottom,
            uint32_t (ActiveControlTest::*pixel)(int, int)) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if ((test->*pixel)(x, y) != 0) return true;
  return false;
}

TEST_F(ActiveControlTest, LabelOffsetsPlaceTheTextAndTheFillCoversTheObject) {
  StActiveLabel label;
  label.font.lfHeight = -12;
  label.text = L"WWWW";
  label.offsets = CxRect(10, -20, 5, 0);
  label.colors = {0xFFFFFFFFu, 0, 0x00000000u};
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF;
  v.byref = &label;
  control_->SetLabel(&v);
  control_->SetRichEdit(&host_);
  ASSERT_EQ(DrawView(RECT{0, 0, 80, 60}), S_OK);
  // From 10 right of the left edge and 20 above the bottom edge.
  EXPECT_FALSE(AnyInk(this, 0, 0, 80, 40, &ActiveControlTest::PixelAt));
  EXPECT_FALSE(AnyInk(this, 0, 40, 10, 60, &ActiveControlTest::PixelAt));
  EXPECT_TRUE(AnyInk(this, 10, 40, 80, 60, &ActiveControlTest::PixelAt));
  StActiveLabel* own = nullptr;
  v.byref = &own;
  control_->GetLabel(&v);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, &label);  // a copy
  EXPECT_EQ(own->offsets.right, 0);
  EXPECT_EQ(label.offsets.right, 5);

  // Colour entry 2 fills the object's rect.
  label.colors = {0xFFFFFFFFu, 0, 0xFF0000FFu};
  label.text.clear();
  v.byref = &label;
  control_->SetLabel(&v);
  DrawView(RECT{0, 0, 80, 60});
  EXPECT_EQ(PixelAt(2, 2), kBlue);
  // A null record removes the label.
  v.byref = nullptr;
  control_->SetLabel(&v);
  own = &label;
  v.byref = &own;
  control_->GetLabel(&v);
  EXPECT_EQ(own, nullptr);
}

TEST_F(ActiveControlTest, BrokenPicturesLeaveAnEmptyImage) {
  img_testing::TempFolder folder;
  std::wstring path = folder.Write("broken.png", std::string("\x89PNG\r\n\x1a\n garbage"));
  BSTR p = SysAllocString(path.c_str());
  EXPECT_EQ(control_->LoadFile(p), S_OK);
  SysFreeString(p);
  int width = -3, height = -3;
  control_->GetImageSize(&width, &height);
  EXPECT_EQ(width, 0);
  BSTR out = nullptr;
  control_->GetPath(&out);
  EXPECT_EQ(std::wstring(out), path);
  SysFreeString(out);
  Load({1, 2, 3}, L"junk");
  control_->GetImageSize(&width, &height);
  EXPECT_EQ(width, 0);
  control_->SetRichEdit(&host_);
  EXPECT_EQ(DrawView(RECT{0, 0, 10, 10}), S_OK);
}

}  // namespace
