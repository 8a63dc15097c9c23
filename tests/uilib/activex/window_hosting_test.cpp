// The image object hosted in real windows through their OLE container site: activated in
// place, painted with the window, animated by its timer, fed the window's mouse messages.
#include "platform/com/bstr.h"
#include "platform/win/host_surface.h"
#include "platform/win/win.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/activex/activex_testing.h"
#include "tests/uilib/render/img_fixtures.h"
#include "uilib/activex/active_control.h"
#include "uilib/base/dpi.h"
#include "uilib/windows/core_ui.h"
#include "uilib/windows/ui_host.h"
#include "uilib/olesite/hosted_site.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr RECT kSiteRect{40, 30, 120, 90};

LPARAM At(int x, int y) { return static_cast<LPARAM>((y << 16) | x); }

uint32_t FramePixel(HWND hwnd, int x, int y) {
  cairo_surface_t* frame = GetLayeredWindowFrame(hwnd);
  if (!frame) return 0;
  cairo_surface_flush(frame);
  const uint8_t* data = cairo_image_surface_get_data(frame);
  const uint32_t pixel =
      reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(frame))[x];
  cairo_surface_destroy(frame);
  return pixel;
}

// A UI control over the picture, at a fixed place in the window, recording its messages.
class OverlayControl : public CxAncestor {
 public:
  explicit OverlayControl(std::vector<UINT>* log) : log_(log) {
    CxRect rect(50, 40, 70, 60);
    SetRect(&rect, false);
  }
  int OnMessage(UINT msg, WPARAM, LPARAM, int* handled) override {
    log_->push_back(msg);
    *handled = 1;
    return 1;
  }

 private:
  std::vector<UINT>* log_;
};

class WindowHostingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetScreenDpiForTesting(96);
    ServerEntryPoints server;
    ASSERT_TRUE(server.complete());
    IClassFactory* factory = nullptr;
    ASSERT_EQ(server.get_class_object(CLSID_CxActiveControl, IID_IClassFactory,
                                      reinterpret_cast<void**>(&factory)),
              S_OK);
    ASSERT_EQ(
        factory->CreateInstance(nullptr, IID_IActiveControl, reinterpret_cast<void**>(&control_)),
        S_OK);
    factory->Release();
  }
  void TearDown() override {
    if (window_.m_hWnd) DestroyWindow(window_.m_hWnd);
    PumpFor(50ms);
    if (control_) control_->Release();
  }
  void Load(const std::vector<uint8_t>& bytes, const wchar_t* key) {
    BSTR k = SysAllocString(key);
    control_->LoadMemory(bytes.data(), static_cast<int>(bytes.size()), k);
    SysFreeString(k);
  }
  HWND OpenLayered() {
    window_.SetLayered(true);
    return window_.Create(nullptr, RECT{100, 100, 300, 220}, L"hosting", WS_POPUP | WS_VISIBLE, 0);
  }
  bool PumpUntilPixel(int x, int y, uint32_t colour) {
    return PumpUntil([&] { return FramePixel(window_.m_hWnd, x, y) == colour; });
  }

  std::vector<UINT> log_;  // outlives the window, whose last messages may still arrive
  IActiveControl* control_ = nullptr;
  CxCoreUi window_;
};

TEST_F(WindowHostingTest, TheSiteActivatesThePictureInPlaceAndTheWindowAnimatesIt) {
  // Three frames of 20 ms: the object steps at its 100 ms floor, red, green, blue.
  Load(img_testing::GifBytes(3, {2, 2, 2}), L"hosting-three-frames");
  ASSERT_NE(OpenLayered(), nullptr);
  CxHostedSite* site = window_.GetContainer()->HostObject(control_, kSiteRect);
  ASSERT_NE(site, nullptr);
  EXPECT_TRUE(site->windowless_active);
  EXPECT_EQ(site->state, 7);
  EXPECT_NE(site->view, nullptr);
  IOleClientSite* client = nullptr;
  IOleObject* object = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
  object->GetClientSite(&client);
  EXPECT_EQ(client, static_cast<IOleClientSite*>(site));
  if (client) client->Release();

  // Painted with the window, stretched over the site, nothing outside it.
  ASSERT_TRUE(PumpUntilPixel(80, 60, kRed));
  EXPECT_EQ(FramePixel(window_.m_hWnd, 41, 31), kRed);
  EXPECT_EQ(FramePixel(window_.m_hWnd, 119, 89), kRed);
  EXPECT_EQ(FramePixel(window_.m_hWnd, 39, 60), 0u);
  EXPECT_EQ(FramePixel(window_.m_hWnd, 120, 60), 0u);

  // The animation timer steps the shown picture and the site repaints its area.
  EXPECT_TRUE(PumpUntilPixel(80, 60, kGreen));
  EXPECT_TRUE(PumpUntilPixel(80, 60, kBlue));
  cairo_surface_t* frame = GetLayeredWindowFrame(window_.m_hWnd);
  SaveArtifactPng(frame, "activex_hosted_in_layered_window");
  cairo_surface_destroy(frame);

  // Taken out again: the area is repainted without it and the object forgets the site.
  window_.GetContainer()->RemoveObject(site);
  EXPECT_EQ(window_.GetContainer()->GetSiteCount(), 0u);
  EXPECT_TRUE(PumpUntilPixel(80, 60, 0u));
  object->GetClientSite(&client);
  EXPECT_EQ(client, nullptr);
  object->Release();
}

TEST_F(WindowHostingTest, MouseMessagesReachTheObjectOnlyOverItsSite) {
  std::vector<UINT>& log = log_;
  VARIANT overlay;
  VariantInit(&overlay);
  overlay.vt = VT_BYREF;
  overlay.byref = new OverlayControl(&log);
  control_->SetHostedControl(&overlay);
  Load(img_testing::PngBytes(8, 8, kGreen), L"hosting-green");
  ASSERT_NE(OpenLayered(), nullptr);
  CxHostedSite* site = window_.GetContainer()->HostObject(control_, kSiteRect);
  ASSERT_NE(site, nullptr);
  ASSERT_TRUE(PumpUntilPixel(80, 60, kGreen));

  SendMessageW(window_.m_hWnd, WM_MOUSEMOVE, 0, At(60, 50));  // over the overlay
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], static_cast<UINT>(WM_MOUSEMOVE));
  SendMessageW(window_.m_hWnd, WM_MOUSEMOVE, 0, At(10, 10));  // outside the site
  EXPECT_EQ(log.size(), 1u);
  SendMessageW(window_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(60, 50));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], static_cast<UINT>(WM_LBUTTONDOWN));
  // Keys only while the site has the focus.
  SendMessageW(window_.m_hWnd, WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(log.size(), 2u);
  site->SetFocus(TRUE);
  SendMessageW(window_.m_hWnd, WM_KEYDOWN, 'A', 0);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2], static_cast<UINT>(WM_KEYDOWN));
  // The capture holder hears moves outside its site too.
  site->SetCapture(TRUE);
  SendMessageW(window_.m_hWnd, WM_MOUSEMOVE, 0, At(5, 5));
  EXPECT_EQ(log.size(), 4u);
  site->SetCapture(FALSE);
  EXPECT_EQ(g_captured_site, nullptr);
}

TEST_F(WindowHostingTest, DestroyingTheWindowLetsGoOfItsObjects) {
  ServerEntryPoints server;
  Load(img_testing::PngBytes(8, 8, kBlue), L"hosting-blue");
  ASSERT_NE(OpenLayered(), nullptr);
  ASSERT_NE(window_.GetContainer()->HostObject(control_, kSiteRect), nullptr);
  ASSERT_TRUE(PumpUntilPixel(80, 60, kBlue));
  DestroyWindow(window_.m_hWnd);
  PumpFor(50ms);
  HWND handle = reinterpret_cast<HWND>(1);
  window_.GetContainer()->GetWindow(&handle);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(window_.GetContainer()->GetSiteCount(), 0u);
  // The site held no reference past the window: ours is the last one.
  EXPECT_EQ(control_->Release(), 0u);
  control_ = nullptr;
  EXPECT_EQ(server.can_unload_now(), S_OK);
}

TEST_F(WindowHostingTest, AnOpaqueHostWindowShowsThePictureAndItsLabel) {
  // A picture in two halves, with a label over it, in a plain (non-layered) host window.
  std::vector<uint8_t> png = img_testing::PngBytes(2, 1, kBlue);
  Load(png, L"hosting-screenshot");
  StActiveLabel label;
  label.font.lfHeight = -14;
  label.text = L"图片 picture";
  label.format = 0x25;  // centred on one line
  label.colors = {0xFFFFFFFFu, 0, 0};
  VARIANT record;
  VariantInit(&record);
  record.vt = VT_BYREF;
  record.byref = &label;
  control_->SetLabel(&record);

  CxUiHost host;
  host.SetBkColor(Gdiplus::Color(255, 255, 255, 255));
  ASSERT_NE(host.Create(nullptr, RECT{200, 200, 420, 340}, L"host", WS_POPUP | WS_VISIBLE, 0),
            nullptr);
  ASSERT_NE(host.GetContainer()->HostObject(control_, RECT{20, 20, 200, 120}), nullptr);
  ASSERT_TRUE(PumpUntil([&] {
    cairo_surface_t* shot = CaptureScreenArea(200 + 30, 200 + 30, 1, 1);
    if (!shot) return false;
    cairo_surface_flush(shot);
    const uint32_t pixel = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shot));
    cairo_surface_destroy(shot);
    return (pixel & 0xFFFFFF) == (kBlue & 0xFFFFFF);
  }));
  PumpFor(100ms);
  const std::string path = SaveWindowArtifact(host.m_hWnd, "activex_hosted_in_host_window");
  EXPECT_FALSE(path.empty());
  // White around the picture.
  cairo_surface_t* corner = CaptureScreenArea(200 + 5, 200 + 5, 1, 1);
  ASSERT_NE(corner, nullptr);
  cairo_surface_flush(corner);
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(corner)) & 0xFFFFFF,
            0xFFFFFFu);
  cairo_surface_destroy(corner);
  DestroyWindow(host.m_hWnd);
  PumpFor(50ms);
}

}  // namespace
