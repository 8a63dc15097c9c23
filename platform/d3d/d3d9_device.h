#pragma once

#include "platform/d3d/d3d9_types.h"
#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdi_types.h"
#include "platform/gfx/ref_counted.h"

#include <array>
#include <vector>

// A software Direct3D 9: render targets are 32-bit premultiplied ARGB cairo surfaces (what a
// target holds after source-alpha blending with separate alpha ONE / INVSRCALPHA), textures
// keep straight A8R8G8B8 texels as D3D's do. Pre-transformed vertices only. UI thread only;
// objects are reference counted (Release frees at 0).

class IDirect3DDevice9;

class IDirect3DSurface9 : public gfx::RefCounted {
 public:
  HRESULT GetDesc(D3DSURFACE_DESC* desc);
  // The pixels in place (premultiplied); D3DERR_INVALIDCALL when the surface is not lockable,
  // already locked or lent to a DC.
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect();
  // A GDI DC on the pixels (owned by the surface until ReleaseDC).
  HRESULT GetDC(HDC* dc);
  HRESULT ReleaseDC(HDC dc);

  // Platform side: the pixels.
  cairo_surface_t* surface() const { return surface_.get(); }
  static IDirect3DSurface9* Create(int width, int height, D3DFORMAT format, bool lockable,
                                   D3DMULTISAMPLE_TYPE ms);

 private:
  IDirect3DSurface9() = default;
  ~IDirect3DSurface9() override;
  gfx::CairoSurfacePtr surface_;
  D3DFORMAT format_ = D3DFMT_A8R8G8B8;
  D3DMULTISAMPLE_TYPE ms_ = D3DMULTISAMPLE_NONE;
  bool lockable_ = false;
  bool locked_ = false;
  HDC dc_ = nullptr;
};

class IDirect3DTexture9 : public gfx::RefCounted {
 public:
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc);
  DWORD GetLevelCount() const { return 1; }
  // Straight A8R8G8B8 texels of level 0, rows `Pitch` bytes apart.
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect(UINT level);

  // Platform side: the texels premultiplied for drawing (kept until the next unlock).
  cairo_surface_t* premultiplied();
  int width() const { return width_; }
  int height() const { return height_; }
  static IDirect3DTexture9* Create(int width, int height);

 private:
  IDirect3DTexture9() = default;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> texels_;
  gfx::CairoSurfacePtr cache_;
  bool locked_ = false;
};

class IDirect3DDevice9 : public gfx::RefCounted {
 public:
  HRESULT TestCooperativeLevel();
  HRESULT Reset(D3DPRESENT_PARAMETERS* params);
  HRESULT BeginScene();
  HRESULT EndScene();
  // Copies the back buffer to the front buffer (the shown frame, see GetFrontBufferSurface).
  HRESULT Present(const RECT* src, const RECT* dst, HWND window, const void* dirty);
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                DWORD stencil);
  HRESULT SetViewport(const D3DVIEWPORT9* viewport);
  HRESULT GetViewport(D3DVIEWPORT9* viewport);
  HRESULT SetRenderState(DWORD state, DWORD value);
  HRESULT GetRenderState(DWORD state, DWORD* value);
  HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value);
  HRESULT SetSamplerState(DWORD sampler, DWORD type, DWORD value);
  HRESULT SetFVF(DWORD fvf);
  HRESULT GetFVF(DWORD* fvf);
  HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture);
  HRESULT SetPixelShader(const void* shader);
  HRESULT SetVertexShader(const void* shader);
  // Pre-transformed vertices (D3DFVF_XYZRHW, optional D3DFVF_DIFFUSE) drawn from memory;
  // triangles are Gouraud-shaded and clipped to the viewport.
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride);
  HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** out);
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms,
                             DWORD quality, BOOL lockable, IDirect3DSurface9** out, void* shared);
  HRESULT StretchRect(IDirect3DSurface9* src, const RECT* src_rect, IDirect3DSurface9* dst,
                      const RECT* dst_rect, D3DTEXTUREFILTERTYPE filter);
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture9** out, void* shared);

  // Platform side: the drawing target (the back buffer), its cairo context set up with the
  // viewport clip, and the last presented frame.
  cairo_surface_t* back_buffer_surface() const;
  // A cairo context on the back buffer, clipped to the viewport; the caller destroys it.
  gfx::CairoPtr CreateTargetContext();
  cairo_surface_t* front_buffer_surface() const;
  bool multisampled() const { return params_.MultiSampleType != D3DMULTISAMPLE_NONE; }
  DWORD render_state(DWORD state) const { return state < states_.size() ? states_[state] : 0; }
  HWND window() const { return params_.hDeviceWindow; }

  static HRESULT Create(HWND window, D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** out);

 private:
  IDirect3DDevice9();
  ~IDirect3DDevice9() override;
  HRESULT MakeBuffers();
  void DrawTriangles(const std::vector<std::array<float, 2>>& pts,
                     const std::vector<D3DCOLOR>& colours, const std::vector<int>& indices);

  D3DPRESENT_PARAMETERS params_;
  IDirect3DSurface9* back_ = nullptr;
  IDirect3DSurface9* front_ = nullptr;
  D3DVIEWPORT9 viewport_;
  std::array<DWORD, 256> states_{};
  DWORD fvf_ = 0;
  IDirect3DTexture9* texture_ = nullptr;
  bool in_scene_ = false;
};

class IDirect3D9 : public gfx::RefCounted {
 public:
  // Every format and multisample count our software device supports: S_OK for
  // D3DMULTISAMPLE_NONE, 2 and 4 samples.
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL windowed,
                                     D3DMULTISAMPLE_TYPE ms, DWORD* quality);
  // A device for `window`; a zero back-buffer size takes the window's client size
  // (GetDeviceWindowClientRect). D3DERR_INVALIDCALL for a size that cannot be made.
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** out);

 private:
  friend IDirect3D9* Direct3DCreate9(UINT);
  IDirect3D9() = default;
};

// The Direct3D 9 object, or null for an SDK version other than D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(UINT sdk_version);
