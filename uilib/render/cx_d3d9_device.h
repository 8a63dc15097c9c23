#pragma once

#include "platform/d3d/d3d9_device.h"
#include "platform/d3d/d3dx9.h"
#include "platform/gfx/gdi_types.h"

#include <cstdint>
#include <functional>

// Window message sent when a window's Direct3D device cannot be made; the window turns its
// Direct3D flag off and paints through GDI+ from then on.
constexpr UINT WM_CXD3DFALLBACK = 0x1302;

// The process-wide Direct3D 9 object, made on first use (UI thread) and released at exit.
class CxD3D9Factory {
 public:
  // True when the Direct3D object exists (made now if needed).
  static bool Ensure();
  static IDirect3D9* Get();
  // Releases the object (process exit; tests).
  static void Release();
};

class CxD3D9Device;

// The frame's pixels locked for reading (see CxD3D9Device::LockBackBuffer).
struct CxD3DLockedRect {
  D3DLOCKED_RECT rect;
  CxD3D9Device* device = nullptr;
  IDirect3DSurface9* surface = nullptr;

  // Locks the whole surface; on failure prints the "[D3D] lock rect error" line to stdout.
  void Lock(CxD3D9Device* device, IDirect3DSurface9* surface, DWORD flags);
  // Unlocks and copies the frame back onto the back buffer.
  void Unlock();
};

// One window's Direct3D 9 device with its sprite, line, fonts, DC path and read-back path.
// UI thread only. The device exists only after Create succeeded; every getter first resets a
// device that was marked lost or whose window changed size.
class CxD3D9Device {
 public:
  CxD3D9Device();
  ~CxD3D9Device();
  CxD3D9Device(const CxD3D9Device&) = delete;
  CxD3D9Device& operator=(const CxD3D9Device&) = delete;

  void SetWindow(HWND window) { window_ = window; }
  HWND GetWindow() const { return window_; }
  // Makes the device for the window's client area. On failure the device is released and
  // WM_CXD3DFALLBACK is sent to the window; returns false.
  bool Create();
  // Drops pooled images' textures for this device, then ReleaseAll. Always true.
  bool Destroy();
  void ReleaseAll();

  IDirect3DDevice9* GetDevice();
  ID3DXLine* GetLine();
  ID3DXSprite* GetSprite();
  // The cached font for the LOGFONT's pixel height (0..199) and weight class (0..9); null
  // outside those ranges or when it cannot be made. Owned by the device.
  ID3DXFont* GetFont(const LOGFONTW& font);

  void BeginScene();
  void EndScene();
  void Present();
  bool IsInScene() const { return in_scene_; }
  void SetLost() { lost_ = true; }
  bool IsLost() const { return lost_; }
  bool IsCreated() const { return created_; }

  // A GDI DC on the current frame (null when none); given back by the next GetDC,
  // LockBackBuffer or ReleaseDC.
  void GetDC(HDC* out);
  void ReleaseDC(bool copy_back);
  // The frame's pixels locked for reading; true when bits are available.
  bool LockBackBuffer(CxD3DLockedRect& locked, DWORD flags);
  void RequestFallback();
  void LoseFonts();
  void SetMultisampling(bool wanted) { multisampling_ = wanted; }

  // Called by Destroy before the device goes, so that image caches drop their textures.
  static void SetTextureReleaseHook(std::function<void(IDirect3DDevice9*)> hook);

 private:
  void CheckReset();
  void ReleaseFonts();
  void ForEachFont(const std::function<void(ID3DXFont*)>& fn);
  // Resolves the frame into the copy surface; false when there is no frame.
  bool PrepareCopySurface();

  bool created_ = false;
  bool lost_ = false;
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
  bool in_scene_ = false;
  bool multisampling_ = true;
  IDirect3DDevice9* device_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
  ID3DXLine* line_ = nullptr;
  D3DPRESENT_PARAMETERS params_;
  IDirect3DSurface9* copy_surface_ = nullptr;
  ID3DXFont* fonts_[200][10] = {};
};

// Saves a sprite's transform and puts it back when the scope ends (null sprite: nothing).
class CxSpriteTransformGuard {
 public:
  explicit CxSpriteTransformGuard(ID3DXSprite* sprite);
  ~CxSpriteTransformGuard();
  CxSpriteTransformGuard(const CxSpriteTransformGuard&) = delete;
  CxSpriteTransformGuard& operator=(const CxSpriteTransformGuard&) = delete;

 private:
  D3DXMATRIX saved_;
  ID3DXSprite* sprite_;
};

// Puts the x87 precision control back to 64-bit precision after device creation and reset.
void RestoreFpuPrecision();
