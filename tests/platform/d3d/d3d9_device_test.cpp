/*
 * Drives the Direct3D 9 and D3DX interfaces on cairo surfaces and checks the resulting pixels. The
 * usual path is to register a client size for a made-up window, create a device on it, draw with
 * vertices, a sprite, a line or a font, and probe the back buffer. Other tests check refused
 * calls, locking, presenting, texture decoding and matrix arithmetic. The client size has to be
 * registered before the device is created, because the back buffer takes its size from there.
 */
#include "platform/d3d/d3d9_device.h"
#include "platform/d3d/d3dx9.h"
#include "platform/d3d/device_window.h"
#include "platform/gfx/draw_text_flags.h"
#include "tests/platform/gfx/surface_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The member order and the 20 bytes have to match D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats,
// then the colour. The coordinates are already in pixels, so rhw stays 1 in the shapes drawn here.
struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};

// The number stands for no real window. It works as a handle because a client size is registered
// under it.
HWND FakeWindow() { return reinterpret_cast<HWND>(0x1234); }

class D3D9Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before CreateDevice, which refuses a window without a client size when the
    // parameters give none.
    SetDeviceWindowClientSize(FakeWindow(), 40, 30);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    params_.BackBufferFormat = D3DFMT_A8R8G8B8;
    // LockRect on the back buffer depends on this flag.
    params_.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, FakeWindow(),
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params_, &device_),
              D3D_OK);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  }
  // The window's entry outlives the device, so it is removed here to keep one test's size from
  // reaching the next.
  void TearDown() override {
    gfx::SafeRelease(device_);
    gfx::SafeRelease(d3d_);
    ForgetDeviceWindow(FakeWindow());
  }
  // The device owns this surface; callers look at it and do not destroy it.
  cairo_surface_t* frame() { return device_->back_buffer_surface(); }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  // CreateDevice writes the size it settled on back into these parameters.
  D3DPRESENT_PARAMETERS params_;
};

TEST(Direct3D9, OnlyTheKnownSdkVersionMakesTheObject) {
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                            FALSE, D3DMULTISAMPLE_4_SAMPLES, nullptr),
            D3D_OK);
  IDirect3DDevice9* device = nullptr;
  // No size is set here and no client size is registered for 0x999, so there is nothing to size a
  // back buffer by.
  D3DPRESENT_PARAMETERS unknown_window;
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(0x999), 0,
                              &unknown_window, &device),
            D3DERR_INVALIDCALL);  // no client size, no back buffer
  EXPECT_EQ(device, nullptr);
  d3d->Release();
}

TEST_F(D3D9Fixture, BackBufferTakesTheClientSize) {
  EXPECT_EQ(params_.BackBufferWidth, 40u);
  EXPECT_EQ(params_.BackBufferHeight, 30u);
  EXPECT_EQ(cairo_image_surface_get_width(frame()), 40);
}

TEST_F(D3D9Fixture, ClearAndTrianglesStayInsideTheViewport) {
  D3DVIEWPORT9 vp{5, 5, 10, 10, 0, 1};
  device_->SetViewport(&vp);
  // Clear is held to the viewport as the triangles are. If either one ignored it, the ink would
  // reach beyond the box from 5 to 5 + 10 = 15.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1, 0);
  // The strip covers more than the whole 40 by 30 buffer, so the edges found below are the
  // viewport's and not the shape's.
  Vertex quad[4] = {{0, 40, 0, 1, 0xFFFF0000u},
                    {0, 0, 0, 1, 0xFFFF0000u},
                    {40, 40, 0, 1, 0xFFFF0000u},
                    {40, 0, 0, 1, 0xFFFF0000u}};
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
  probe::Box ink = probe::Ink(frame());
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 15);
  EXPECT_EQ(ink.bottom, 15);
  EXPECT_EQ(probe::Pixel(frame(), 10, 10), 0xFFFF0000u);
}

TEST_F(D3D9Fixture, VertexColoursAreInterpolated) {
  // The upper two corners are red and the lower two blue, so the colour changes from row to row
  // and not along a row.
  Vertex quad[4] = {{0, 0, 0, 1, 0xFFFF0000u},
                    {40, 0, 0, 1, 0xFFFF0000u},
                    {0, 30, 0, 1, 0xFF0000FFu},
                    {40, 30, 0, 1, 0xFF0000FFu}};
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
  uint32_t top = probe::Pixel(frame(), 20, 0), bottom = probe::Pixel(frame(), 20, 29);
  // Row 15 of 30 is halfway down, so about half of the red's 255 is left. The point (20, 15) also
  // lies on the diagonal from (40, 0) to (0, 30) where the two triangles meet, which makes it the
  // place to look for a seam.
  uint32_t mid = probe::Pixel(frame(), 20, 15);
  EXPECT_GT((top >> 16) & 0xFF, 230u);
  EXPECT_GT(bottom & 0xFF, 230u);
  EXPECT_NEAR(static_cast<int>((mid >> 16) & 0xFF), 128, 12);
  EXPECT_EQ(mid >> 24, 0xFFu);  // no seam along the shared diagonal
}

struct SeamCase {
  const char* name;
  D3DPRIMITIVETYPE type;
  std::vector<std::array<float, 2>> points;
  // Counts triangles, not points: a strip or fan of n triangles takes n + 2 points and a list
  // takes 3n.
  UINT count;
};

// A filled shape covers each pixel at most once: where its triangles meet, or overlap, no pixel
// gets more alpha than the fill's own or a colour lighter than the fill's.
TEST(Direct3D9Seams, EachShapeCoversAPixelAtMostOnce) {
  // The centre comes first, followed by 25 rim points. The last one repeats the first at a full
  // turn to close the shape, giving 26 points for 24 triangles. The uneven radii keep most of the
  // rim off whole pixels.
  std::vector<std::array<float, 2>> fan = {{20, 15}};
  for (int i = 0; i <= 24; ++i) {
    const double a = i * 2 * 3.14159265358979 / 24;
    fan.push_back(
        {static_cast<float>(20 + 13.3 * std::cos(a)), static_cast<float>(15 + 11.7 * std::sin(a))});
  }
  // In the overlapping list the first two triangles share an edge and form a quad, and the third
  // lies on top of them. It therefore tests both a seam and a real overlap.
  const SeamCase shapes[] = {
      {"strip quad", D3DPT_TRIANGLESTRIP, {{2, 2}, {37, 2}, {2, 27}, {37, 27}}, 2},
      {"strip quad off the grid",
       D3DPT_TRIANGLESTRIP,
       {{2.3f, 2.6f}, {36.7f, 1.9f}, {2.2f, 27.4f}, {37.5f, 26.8f}},
       2},
      {"fan", D3DPT_TRIANGLEFAN, fan, 24},
      {"overlapping list",
       D3DPT_TRIANGLELIST,
       {{2, 2}, {37, 2}, {2, 27}, {37, 27}, {2, 27}, {37, 2}, {5, 5}, {30, 5}, {5, 25}},
       3},
  };
  // Even-numbered vertices take the first colour and odd ones the other. Both colours of a fill
  // must have the same alpha, since the checks below take the expected alpha from the first alone.
  struct Fill {
    const char* name;
    D3DCOLOR first, others;
  };
  const Fill fills[] = {
      {"translucent", 0x80FF0000u, 0x80FF0000u},
      {"opaque", 0xFF808080u, 0xFF808080u},
      {"translucent gradient", 0x80FF0000u, 0x800000FFu},
      {"opaque gradient", 0xFF404040u, 0xFF808080u},
  };
  // Multisampling is chosen when a device is created, so each setting gets a device and parameters
  // of its own.
  for (bool smooth : {false, true}) {
    SetDeviceWindowClientSize(FakeWindow(), 40, 30);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.MultiSampleType = smooth ? D3DMULTISAMPLE_4_SAMPLES : D3DMULTISAMPLE_NONE;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, FakeWindow(),
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, smooth ? TRUE : FALSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    cairo_surface_t* frame = device->back_buffer_surface();
    for (const SeamCase& shape : shapes) {
      for (const Fill& fill : fills) {
        SCOPED_TRACE(std::string(shape.name) + ", " + fill.name + (smooth ? ", smooth" : ""));
        // Clearing to transparent before each shape means that the alpha found afterwards comes
        // from this one draw.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
        std::vector<Vertex> vertices;
        for (size_t i = 0; i < shape.points.size(); ++i) {
          vertices.push_back({shape.points[i][0], shape.points[i][1], 0, 1,
                              i % 2 == 0 ? fill.first : fill.others});
        }
        ASSERT_EQ(device->DrawPrimitiveUP(shape.type, shape.count, vertices.data(), sizeof(Vertex)),
                  D3D_OK);
        const uint32_t fillAlpha = fill.first >> 24;
        // The largest red, green or blue value in either colour. Interpolating between the two
        // cannot give a larger one, so it bounds gradients as well as flat fills.
        uint32_t brightest = 0;
        for (D3DCOLOR c : {fill.first, fill.others}) {
          for (int shift : {0, 8, 16}) brightest = std::max(brightest, (c >> shift) & 0xFF);
        }
        int faults = 0;
        for (int y = 0; y < 30; ++y) {
          for (int x = 0; x < 40; ++x) {
            // The raw value is needed here because the limit below is stated for premultiplied
            // channels.
            const uint32_t raw = probe::Raw(frame, x, y);
            const uint32_t a = raw >> 24;
            uint32_t channel = 0;
            for (int shift : {0, 8, 16}) channel = std::max(channel, (raw >> shift) & 0xFF);
            // Premultiplied: a channel never exceeds its share of the pixel's alpha (one step
            // is left for rounding).
            const bool lighter = channel > (brightest * a + 254) / 255 + 1;
            // Blending 0x80 alpha twice would leave about 0xC0, which the first test catches. For
            // the second, a brightest value of 255 at alpha 128 gives (255 * 128 + 254) / 255 =
            // 128, so a channel may reach 129 and no more. Pixels on the rim may have less alpha
            // than the fill, and their limit shrinks with it.
            if (a > fillAlpha || lighter) ++faults;
          }
        }
        EXPECT_EQ(faults, 0);
        // Without this check a shape that drew nothing would pass. In the fan this point is the
        // centre, where the 24 triangles meet.
        EXPECT_EQ(probe::Alpha(frame, 20, 15), fillAlpha);  // the inside is filled
      }
    }
    gfx::SafeRelease(device);
    gfx::SafeRelease(d3d);
    ForgetDeviceWindow(FakeWindow());
  }
}

TEST_F(D3D9Fixture, BadDrawCallsAreRefused) {
  Vertex v[3] = {};
  // Untransformed positions are refused; the vertices have to come with screen coordinates.
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex)), D3DERR_INVALIDCALL);
  // With a valid format set again, the next two refusals are down to the arguments: no primitives,
  // then a stride of 12 bytes where a vertex takes 20.
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0, v, sizeof(Vertex)), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, 12), D3DERR_INVALIDCALL);
  // The two scene calls must pair up, so an end without a begin and a second begin are both
  // refused. Drawing does not depend on them, as other tests here draw with no scene open.
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
}

TEST_F(D3D9Fixture, LockingNeedsALockableSurfaceAndExcludesTheDc) {
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(locked.Pitch, 40 * 4);
  HDC dc = nullptr;
  // A lock and a device context exclude each other in both directions, so each has to be given
  // back before the other is asked for.
  EXPECT_EQ(back->GetDC(&dc), D3DERR_INVALIDCALL);
  back->UnlockRect();
  EXPECT_EQ(back->GetDC(&dc), D3D_OK);
  EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  back->ReleaseDC(dc);
  back->Release();

  IDirect3DSurface9* fixed = nullptr;
  // FALSE asks for a surface that cannot be locked, in contrast to the back buffer made with the
  // lockable flag.
  ASSERT_EQ(device_->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                        &fixed, nullptr),
            D3D_OK);
  EXPECT_EQ(fixed->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  fixed->Release();
}

TEST_F(D3D9Fixture, PresentCopiesTheFrame) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456u, 1, 0);
  // Drawing goes to the back buffer alone, so the front one is still transparent until Present.
  EXPECT_EQ(probe::Alpha(device_->front_buffer_surface(), 1, 1), 0);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(probe::Pixel(device_->front_buffer_surface(), 1, 1), 0xFF123456u);
}

TEST_F(D3D9Fixture, SpriteDrawsStraightTexelsTransformedAndTinted) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
  D3DLOCKED_RECT locked;
  texture->LockRect(0, &locked, nullptr, 0);
  // The index runs through both rows in one go, which relies on a pitch of 2 * 4 = 8 bytes. The
  // texels are written as straight colour: white at half alpha, not premultiplied.
  for (int i = 0; i < 4; ++i) static_cast<uint32_t*>(locked.pBits)[i] = 0x80FFFFFFu;
  texture->UnlockRect(0);
  ID3DXSprite* sprite = nullptr;
  ASSERT_EQ(D3DXCreateSprite(device_, &sprite), D3D_OK);
  // Draw is refused until Begin has been called.
  EXPECT_EQ(sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFFu), D3DERR_INVALIDCALL);
  D3DXMATRIX m;
  D3DXVECTOR2 centre(0, 0), scale(5, 5);
  D3DXMatrixTransformation2D(&m, &centre, 0, &scale, nullptr, 0, nullptr);
  sprite->SetTransform(&m);
  sprite->Begin(D3DXSPRITE_ALPHABLEND);
  // The position goes through the transform too: 2 * 5 puts the left edge at 10, and the texture's
  // two texels become ten pixels wide, ending at 20.
  D3DXVECTOR3 pos(2, 2, 0);
  sprite->Draw(texture, nullptr, nullptr, &pos, 0xFFFF0000u);
  sprite->End();
  probe::Box ink = probe::Ink(frame());
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.right, 20);
  // The tint multiplies the texel channel by channel, so half-transparent white times opaque red
  // is half-transparent red. The tolerance leaves room for rounding.
  EXPECT_TRUE(probe::Near(probe::Pixel(frame(), 15, 15), 0x80FF0000u, 3));
  sprite->Release();
  texture->Release();
}

TEST_F(D3D9Fixture, LineDrawsPolylinesOfItsWidth) {
  ID3DXLine* line = nullptr;
  ASSERT_EQ(D3DXCreateLine(device_, &line), D3D_OK);
  line->SetWidth(3);
  D3DXVECTOR2 pts[2] = {{5, 10}, {30, 10}};
  line->Begin();
  line->Draw(pts, 2, 0xFF00FF00u);
  line->End();
  probe::Box ink = probe::Ink(frame());
  // The width is spread across the line's direction and adds nothing to its ends, so the ink is 3
  // high and 30 - 5 = 25 long.
  EXPECT_EQ(ink.bottom - ink.top, 3);
  EXPECT_EQ(ink.right - ink.left, 25);
  // A polyline needs at least two points.
  EXPECT_EQ(line->Draw(pts, 1, 0xFF00FF00u), D3DERR_INVALIDCALL);
  line->Release();
}

TEST_F(D3D9Fixture, FontMeasuresAndDrawsInsideItsRect) {
  D3DXFONT_DESCW desc;
  // A negative height asks for the size of the characters themselves rather than of the line cell.
  desc.Height = -14;
  desc.Weight = 400;
  wcscpy(desc.FaceName, L"NSimSun");
  ID3DXFont* font = nullptr;
  ASSERT_EQ(D3DXCreateFontIndirectW(device_, &desc, &font), D3D_OK);
  RECT calc{0, 0, 0, 0};
  // DT_CALCRECT measures the text and stores its size in the rectangle without drawing, which the
  // empty frame below confirms. The -1 means the text runs to its terminating zero.
  int h = font->DrawTextW(nullptr, L"投屏", -1, &calc, DT_CALCRECT | DT_SINGLELINE, 0xFF000000u);
  EXPECT_GT(h, 10);
  EXPECT_GT(calc.right, 20);
  EXPECT_TRUE(probe::Ink(frame()).empty());
  RECT box{5, 5, 35, 25};
  // The text is opaque black on a transparent frame, so the probe finds it by its alpha and not by
  // its brightness.
  font->DrawTextW(nullptr, L"投屏", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0xFF000000u);
  probe::Box ink = probe::Ink(frame());
  EXPECT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 5);
  EXPECT_LE(ink.right, 35);
  font->Release();
  // An empty face name is refused instead of falling back to some default font.
  desc.FaceName[0] = 0;
  EXPECT_EQ(D3DXCreateFontIndirectW(device_, &desc, &font), D3DERR_INVALIDCALL);
}

// A write callback for cairo: the closure is the string that collects the encoded bytes, and
// returning success lets cairo go on to the next piece.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

TEST_F(D3D9Fixture, TexturesDecodeFromMemoryAndRejectGarbage) {
  gfx::CairoSurfacePtr png(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2));
  gfx::CairoPtr cr(cairo_create(png.get()));
  cairo_set_source_rgba(cr.get(), 0, 0, 1, 1);
  cairo_paint(cr.get());
  std::string bytes;
  cairo_surface_write_to_png_stream(png.get(), AppendBytes, &bytes);
  IDirect3DTexture9* texture = nullptr;
  D3DXIMAGE_INFO info;
  // The D3DX_DEFAULT_NONPOW2 sizes keep the picture at its own 3 by 2 instead of rounding it to
  // powers of two.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                device_, bytes.data(), bytes.size(), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2,
                D3DX_FROM_FILE, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                &info, nullptr, &texture),
            D3D_OK);
  EXPECT_EQ(info.Width, 3u);
  EXPECT_EQ(texture->width(), 3);
  D3DLOCKED_RECT locked;
  texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
  EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[0], 0xFF0000FFu);
  texture->UnlockRect(0);
  texture->Release();

  // The second entry is the first half of a real PNG, so it has a proper beginning and breaks off
  // later.
  const std::string garbage[] = {"not an image", bytes.substr(0, bytes.size() / 2)};
  for (const std::string& bad : garbage) {
    // A non-null start value lets the check below show that a failed call resets the pointer.
    texture = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, bad.data(), bad.size(), 0, 0, 0, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, 0, 0,
                                                  nullptr, nullptr, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
  }
}

TEST(D3DX, Transformation2DScalesAboutTheCentreThenTranslates) {
  D3DXMATRIX m;
  D3DXVECTOR2 centre(10, 10), scale(2, 3), move(5, 0);
  D3DXMatrixTransformation2D(&m, &centre, 0, &scale, nullptr, 0, &move);
  cairo_matrix_t c = d3dx::ToCairo(m);
  // The centre stays where scaling leaves it and moves by the translation alone, to 15. A
  // translation that was scaled as well would give 20.
  double x = 10, y = 10;
  cairo_matrix_transform_point(&c, &x, &y);
  EXPECT_NEAR(x, 15, 1e-4);
  EXPECT_NEAR(y, 10, 1e-4);
  // One pixel away from the centre becomes two across and three down: 10 + 2 + 5 = 17 and 10 + 3 =
  // 13.
  x = 11, y = 11;
  cairo_matrix_transform_point(&c, &x, &y);
  EXPECT_NEAR(x, 17, 1e-4);
  EXPECT_NEAR(y, 13, 1e-4);
}

}  // namespace
