/*
 * Runs a window's Direct3D 9 device through creation, frames, loss and reset. Scene and present
 * failures only set lost_; the reset itself waits for CheckReset, which the device, line and
 * sprite getters run before they return. GDI drawing and pixel reads go through copy_surface_:
 * PrepareCopySurface fills it from the back buffer, and ReleaseDC writes it back when
 * multisampling is on. When no device can be made, everything is released and the window is told
 * to paint another way. The Direct3D object and the texture release hook are shared by all
 * devices.
 */
#include "uilib/render/cx_d3d9_device.h"

#include "platform/d3d/device_window.h"
#include "platform/win/win.h"
#include "uilib/base/debug_output.h"
#include "uilib/base/dpi.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

IDirect3D9* g_d3d = nullptr;

std::function<void(IDirect3DDevice9*)>& TextureReleaseHook() {
  // A function-local static is built on first use, so the hook can be set even during static
  // initialisation elsewhere.
  static std::function<void(IDirect3DDevice9*)> hook;
  return hook;
}

// Releases the process-wide object at exit.
struct FactoryReleaser {
  ~FactoryReleaser() { CxD3D9Factory::Release(); }
} g_factory_releaser;

}  // namespace

bool CxD3D9Factory::Ensure() {
  // A failed creation leaves the pointer null, so the next call tries again.
  if (!g_d3d) g_d3d = Direct3DCreate9(D3D_SDK_VERSION);
  return g_d3d != nullptr;
}

IDirect3D9* CxD3D9Factory::Get() { return g_d3d; }

void CxD3D9Factory::Release() { gfx::SafeRelease(g_d3d); }

// Direct3D 9 lowers the x87 unit to single precision when a device is created without the preserve
// flag, which would cost other x87 arithmetic in this thread its accuracy. On other processors
// this does nothing.
void RestoreFpuPrecision() {
#if defined(__i386__) || defined(__x86_64__)
  unsigned short cw = 0;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  // Bits 8 and 9 hold the precision control, and both set means a 64-bit mantissa: 0x007F becomes
  // 0x037F, with the other bits unchanged.
  cw = static_cast<unsigned short>((cw & ~0x0300) | 0x0300);  // precision control: 64-bit
  __asm__ volatile("fldcw %0" : : "m"(cw));
#endif
}

// ---- CxD3DLockedRect ----

void CxD3DLockedRect::Lock(CxD3D9Device* d, IDirect3DSurface9* s, DWORD flags) {
  device = d;
  surface = s;
  // Zeroed first because a null pBits is the failure signal that LockBackBuffer tests.
  rect = D3DLOCKED_RECT{};
  if (!device || !surface) return;
  HRESULT hr = surface->LockRect(&rect, nullptr, flags);
  if (SUCCEEDED(hr)) return;
  rect = D3DLOCKED_RECT{};
  const int last_error = errno;
  if (hr == D3DERR_INVALIDCALL)
    std::printf("[D3D] lock rect error 1! Last error = %d\r\n", last_error);
  else if (hr == D3DERR_WASSTILLDRAWING)
    std::printf("[D3D] lock rect error 2! Last error = %d \r\n", last_error);
  else
    std::printf("[D3D] lock rect error 3! %lld Last error = %lld\r\n", static_cast<long long>(hr),
                static_cast<long long>(last_error));
}

void CxD3DLockedRect::Unlock() {
  rect = D3DLOCKED_RECT{};
  if (device && surface) {
    // The surface must be unlocked before ReleaseDC copies from it to the back buffer.
    surface->UnlockRect();
    device->ReleaseDC(true);
  }
}

// ---- CxD3D9Device ----

CxD3D9Device::CxD3D9Device() = default;

// Does not call the texture release hook; only Destroy does.
CxD3D9Device::~CxD3D9Device() { ReleaseAll(); }

void CxD3D9Device::SetTextureReleaseHook(std::function<void(IDirect3DDevice9*)> hook) {
  // There is one hook for all devices, so setting it replaces the previous one; an empty function
  // switches it off.
  TextureReleaseHook() = std::move(hook);
}

bool CxD3D9Device::Create() {
  if (created_) return true;
  if (CxD3D9Factory::Ensure()) {
    RECT client{};
    GetDeviceWindowClientRect(window_, &client);
    params_ = D3DPRESENT_PARAMETERS{};
    // This size is also what CheckReset later compares with the client area to notice a resized
    // window.
    params_.BackBufferWidth = client.right - client.left;
    params_.BackBufferHeight = client.bottom - client.top;
    params_.BackBufferFormat = D3DFMT_A8R8G8B8;
    params_.BackBufferCount = 1;
    // Multisampled back buffers are only allowed with the discard swap effect.
    params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params_.hDeviceWindow = window_;
    params_.Windowed = TRUE;
    params_.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    params_.EnableAutoDepthStencil = FALSE;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    if (multisampling_) {
      params_.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
      params_.MultiSampleQuality = 0;
      params_.Flags = 0;
      // If the hardware cannot do four samples, the reference device type is requested; the sample
      // count is not lowered.
      if (FAILED(CxD3D9Factory::Get()->CheckDeviceMultiSampleType(
              D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE, D3DMULTISAMPLE_4_SAMPLES,
              nullptr)))
        type = D3DDEVTYPE_REF;
    } else {
      params_.MultiSampleType = D3DMULTISAMPLE_NONE;
      params_.MultiSampleQuality = 0;
      // A lockable back buffer cannot be multisampled, so the flag is set only here. It is what
      // lets PrepareCopySurface hand out the back buffer itself in this mode.
      params_.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    }
    HRESULT hr = CxD3D9Factory::Get()->CreateDevice(
        D3DADAPTER_DEFAULT, type, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params_, &device_);
    if (SUCCEEDED(hr)) {
      device_->SetRenderState(D3DRS_COLORVERTEX, TRUE);
      device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      device_->SetRenderState(D3DRS_LIGHTING, FALSE);
      device_->SetRenderState(D3DRS_ZENABLE, TRUE);
      device_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      // Ordinary alpha blending: at a source alpha of 0.25, the result is a quarter source and
      // three quarters destination.
      device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      // Texture and vertex colour are multiplied, alpha included, so a white vertex with half
      // alpha draws the texture at half its opacity.
      device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
      device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
      device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
      device_->SetVertexShader(nullptr);
      D3DXCreateSprite(device_, &sprite_);
      D3DXCreateLine(device_, &line_);
      RestoreFpuPrecision();
      created_ = true;
      return true;
    }
    // Also resets created_, so a later Create can start over.
    ReleaseAll();
  }
  // Reached both when Direct3D itself is unavailable and when the device could not be created.
  RequestFallback();
  return false;
}

bool CxD3D9Device::Destroy() {
  // The hook needs the device pointer to find the textures made for it, so it runs before
  // ReleaseAll.
  if (device_ && TextureReleaseHook()) TextureReleaseHook()(device_);
  ReleaseAll();
  return true;
}

void CxD3D9Device::ReleaseAll() {
  // A DC belongs to its surface and has to be given back before the surface is released.
  if (dc_ && copy_surface_) copy_surface_->ReleaseDC(dc_);
  dc_ = nullptr;
  if (sprite_) sprite_->OnLostDevice();
  if (line_) line_->OnLostDevice();
  gfx::SafeRelease(sprite_);
  gfx::SafeRelease(line_);
  ReleaseFonts();
  gfx::SafeRelease(copy_surface_);
  gfx::SafeRelease(device_);
  in_scene_ = false;
  created_ = false;
}

void CxD3D9Device::ForEachFont(const std::function<void(ID3DXFont*)>& fn) {
  for (auto& row : fonts_)
    for (ID3DXFont* font : row)
      if (font) fn(font);
}

void CxD3D9Device::ReleaseFonts() {
  for (auto& row : fonts_)
    for (ID3DXFont*& font : row) gfx::SafeRelease(font);
}

// The fonts stay cached but need OnResetDevice before they are used again, as CheckReset does
// after its reset.
void CxD3D9Device::LoseFonts() {
  ForEachFont([](ID3DXFont* f) { f->OnLostDevice(); });
}

void CxD3D9Device::CheckReset() {
  RECT client{};
  GetDeviceWindowClientRect(window_, &client);
  const UINT cw = client.right - client.left, ch = client.bottom - client.top;
  // A changed client size is treated like a loss: a window going from 800x600 to 1024x600 differs
  // in width and is reset to the new size.
  if (!lost_ && device_ && (cw != params_.BackBufferWidth || ch != params_.BackBufferHeight))
    lost_ = true;
  if (!lost_ || !device_) return;
  // Reset fails while resources in the default pool are still alive, so the D3DX objects let
  // theirs go, and the copy surface, which may be the back buffer itself, is released first.
  if (sprite_) sprite_->OnLostDevice();
  if (line_) line_->OnLostDevice();
  LoseFonts();
  if (dc_ && copy_surface_) copy_surface_->ReleaseDC(dc_);
  dc_ = nullptr;
  gfx::SafeRelease(copy_surface_);
  params_.BackBufferWidth = cw;
  params_.BackBufferHeight = ch;
  // A device that is still lost fails its next scene call and is reset again.
  device_->Reset(&params_);
  if (sprite_) sprite_->OnResetDevice();
  if (line_) line_->OnResetDevice();
  ForEachFont([](ID3DXFont* f) { f->OnResetDevice(); });
  // A reset can lower the x87 precision just as creation does.
  RestoreFpuPrecision();
  lost_ = false;
}

IDirect3DDevice9* CxD3D9Device::GetDevice() {
  CheckReset();
  return device_;
}

ID3DXLine* CxD3D9Device::GetLine() {
  CheckReset();
  return line_;
}

ID3DXSprite* CxD3D9Device::GetSprite() {
  CheckReset();
  return sprite_;
}

// Does not run CheckReset itself, unlike the other getters. CxFont::Create gets that check from
// IsD3D9 just before it comes here.
ID3DXFont* CxD3D9Device::GetFont(const LOGFONTW& font) {
  const int height_key = font.lfHeight >= 0 ? font.lfHeight : PointsToPixels(-font.lfHeight);
  const int weight_key = font.lfWeight / 100;
  if (height_key >= 200 || weight_key > 9 || weight_key < 0 || !device_) return nullptr;
  ID3DXFont*& cell = fonts_[height_key][weight_key];
  if (!cell) {
    D3DXFONT_DESCW desc;
    desc.Height = font.lfHeight;
    desc.Width = font.lfWidth;
    desc.Weight = font.lfWeight;
    desc.MipLevels = 1;
    desc.Italic = font.lfItalic;
    desc.CharSet = font.lfCharSet;
    desc.OutputPrecision = font.lfOutPrecision;
    // Overrides the quality requested in the LOGFONT.
    desc.Quality = CLEARTYPE_NATURAL_QUALITY;
    desc.PitchAndFamily = font.lfPitchAndFamily;
    std::copy(std::begin(font.lfFaceName), std::end(font.lfFaceName), desc.FaceName);
    if (FAILED(D3DXCreateFontIndirectW(device_, &desc, &cell))) {
      // The empty cell makes the next request try again.
      cell = nullptr;
      OutputDebugText(std::wstring(L"\nd3d create font error!"));
    }
  }
  return cell;
}

void CxD3D9Device::BeginScene() {
  if (in_scene_) return;
  // Set before the call, so the scene counts as open even when the device refuses it, and nested
  // begins are still ignored.
  in_scene_ = true;
  if (!device_ || FAILED(device_->BeginScene())) lost_ = true;
}

void CxD3D9Device::EndScene() {
  in_scene_ = false;
  if (!device_ || FAILED(device_->EndScene())) lost_ = true;
}

void CxD3D9Device::Present() {
  // The null rectangles present the whole back buffer to the whole client area.
  if (!device_ || FAILED(device_->Present(nullptr, nullptr, window_, nullptr))) lost_ = true;
}

bool CxD3D9Device::PrepareCopySurface() {
  // Any outstanding DC is returned first, since the surface cannot be copied to, locked or asked
  // for another DC while one is out.
  if (dc_ && copy_surface_) copy_surface_->ReleaseDC(dc_);
  dc_ = nullptr;
  if (!device_) return false;
  if (!multisampling_) {
    // Without multisampling the back buffer serves as the copy surface, so drawing on it needs no
    // copy back. The reference is kept until a reset or release.
    if (!copy_surface_) device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &copy_surface_);
    return copy_surface_ != nullptr;
  }
  IDirect3DSurface9* back = nullptr;
  if (FAILED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) return false;
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  if (copy_surface_) {
    D3DSURFACE_DESC have;
    copy_surface_->GetDesc(&have);
    // Only a surface of the same size is reused for the next frame.
    if (have.Width != desc.Width || have.Height != desc.Height) gfx::SafeRelease(copy_surface_);
  }
  if (!copy_surface_)
    device_->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, TRUE,
                                &copy_surface_, nullptr);
  // Copying into a surface without multisampling resolves the samples into plain pixels that can
  // be locked.
  if (copy_surface_) device_->StretchRect(back, nullptr, copy_surface_, nullptr, D3DTEXF_NONE);
  // GetBackBuffer added a reference; keeping it would make a later Reset fail.
  back->Release();
  return copy_surface_ != nullptr;
}

void CxD3D9Device::GetDC(HDC* out) {
  if (out) *out = nullptr;
  if (!PrepareCopySurface()) return;
  // The DC is kept in dc_ even if the caller passed no output, so it can still be given back.
  if (SUCCEEDED(copy_surface_->GetDC(&dc_)) && out) *out = dc_;
}

void CxD3D9Device::ReleaseDC(bool copy_back) {
  if (dc_ && copy_surface_) copy_surface_->ReleaseDC(dc_);
  dc_ = nullptr;
  // Without multisampling the drawing is already in the back buffer.
  if (!copy_back || !device_ || !copy_surface_ || !multisampling_) return;
  IDirect3DSurface9* back = nullptr;
  if (SUCCEEDED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && back) {
    device_->StretchRect(copy_surface_, nullptr, back, nullptr, D3DTEXF_NONE);
    back->Release();
  }
}

bool CxD3D9Device::LockBackBuffer(CxD3DLockedRect& locked, DWORD flags) {
  // A caller that gets true must call Unlock on the rectangle, which also copies any changes back.
  if (!PrepareCopySurface()) return false;
  locked.Lock(this, copy_surface_, flags);
  return locked.rect.pBits != nullptr;
}

void CxD3D9Device::RequestFallback() {
  // SendMessage waits, so the window has handled the fallback before Create returns false.
  if (window_) SendMessage(window_, WM_CXD3DFALLBACK, 0, 0);
}

// ---- CxSpriteTransformGuard ----

CxSpriteTransformGuard::CxSpriteTransformGuard(ID3DXSprite* sprite) : sprite_(sprite) {
  // The sprite is borrowed and must outlive the guard.
  if (sprite_) sprite_->GetTransform(&saved_);
}

CxSpriteTransformGuard::~CxSpriteTransformGuard() {
  if (sprite_) sprite_->SetTransform(&saved_);
}
