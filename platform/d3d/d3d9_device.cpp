/*
 * Carries out Direct3D 9 calls on the CPU with cairo. CreateDevice leads to a device whose
 * MakeBuffers builds a back and a front surface of one size; Clear and DrawPrimitiveUP paint on
 * the back one through a fresh context clipped to the viewport, and Present copies it to the front
 * one. Surfaces and textures also give out their pixels directly, and a surface lends them either
 * to a lock or to a DC, not to both, so one must be given back before the other is taken.
 * BeginScene and EndScene guard only each other and Reset; the drawing calls do not check for an
 * open scene.
 */
#include "platform/d3d/d3d9_device.h"

#include "platform/d3d/device_window.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/image_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A D3DCOLOR is 0xAARRGGBB with straight alpha, which is what cairo expects here: 0x80FF0000 gives
// red 1.0 and alpha 128/255, about 0.5, and cairo premultiplies it itself when it paints.
void SetSourceD3DColor(cairo_t* cr, D3DCOLOR c) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                        (c & 0xFF) / 255.0, (c >> 24) / 255.0);
}

// Same channel split as SetSourceD3DColor, for one corner of the mesh patch being built; it must
// be called between begin_patch and end_patch.
void MeshCorner(cairo_pattern_t* mesh, int corner, D3DCOLOR c) {
  cairo_mesh_pattern_set_corner_color_rgba(mesh, corner, ((c >> 16) & 0xFF) / 255.0,
                                           ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                           (c >> 24) / 255.0);
}

}  // namespace

// ---- surfaces ----

IDirect3DSurface9* IDirect3DSurface9::Create(int width, int height, D3DFORMAT format, bool lockable,
                                             D3DMULTISAMPLE_TYPE ms) {
  auto pixels = gfx::CreateArgbSurface(width, height);
  // The pixels are made before the object, so a failure leaves nothing to free.
  if (!pixels) return nullptr;
  auto* s = new IDirect3DSurface9;
  s->surface_ = std::move(pixels);
  s->format_ = format;
  s->lockable_ = lockable;
  s->ms_ = ms;
  return s;
}

// A DC that was never released still draws on the pixels, so it goes first; surface_ is destroyed
// only after this body has run.
IDirect3DSurface9::~IDirect3DSurface9() {
  if (dc_) DeleteDC(dc_);
}

// Size comes from the cairo surface itself, so it cannot drift from the pixels; fields not set
// below stay zero.
HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = D3DSURFACE_DESC{};
  desc->Format = format_;
  desc->MultiSampleType = ms_;
  desc->Width = cairo_image_surface_get_width(surface_.get());
  desc->Height = cairo_image_surface_get_height(surface_.get());
  return D3D_OK;
}

// A null `rect` locks the whole surface; an empty, inverted or overhanging one is refused, not
// clipped. The pointer goes to the rectangle's first pixel while the pitch stays that of the full
// surface: with a 400-byte stride, left 10 and top 2 give an offset of 2 * 400 + 10 * 4 = 840
// bytes.
HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (!locked || !lockable_ || locked_ || dc_ || ms_ != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  const int w = cairo_image_surface_get_width(surface_.get());
  const int h = cairo_image_surface_get_height(surface_.get());
  RECT r = rect ? *rect : RECT{0, 0, w, h};
  if (r.left < 0 || r.top < 0 || r.right > w || r.bottom > h || r.left >= r.right ||
      r.top >= r.bottom)
    return D3DERR_INVALIDCALL;
  // Cairo may still hold drawing back; the flush puts it into memory before the caller reads or
  // writes there.
  cairo_surface_flush(surface_.get());
  locked->Pitch = cairo_image_surface_get_stride(surface_.get());
  locked->pBits = cairo_image_surface_get_data(surface_.get()) +
                  static_cast<size_t>(r.top) * locked->Pitch + static_cast<size_t>(r.left) * 4;
  locked_ = true;
  return D3D_OK;
}

HRESULT IDirect3DSurface9::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  // Tells cairo that the memory changed behind its back, so that it drops anything it has cached
  // of the old pixels.
  cairo_surface_mark_dirty(surface_.get());
  locked_ = false;
  return D3D_OK;
}

HRESULT IDirect3DSurface9::GetDC(HDC* dc) {
  if (!dc) return D3DERR_INVALIDCALL;
  *dc = nullptr;
  // One borrower at a time: a lock or an earlier DC has to end first.
  if (locked_ || dc_) return D3DERR_INVALIDCALL;
  cairo_surface_flush(surface_.get());
  // If no DC can be made, dc_ stays null, so the surface does not count as lent and can still be
  // locked.
  dc_ = CreateDCForSurface(surface_.get());
  *dc = dc_;
  return dc_ ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DSurface9::ReleaseDC(HDC dc) {
  // Only the DC that this surface lent is accepted; a null or foreign handle changes nothing.
  if (!dc_ || dc != dc_) return D3DERR_INVALIDCALL;
  cairo_surface_mark_dirty(surface_.get());
  DeleteDC(dc_);
  dc_ = nullptr;
  return D3D_OK;
}

// ---- textures ----

IDirect3DTexture9* IDirect3DTexture9::Create(int width, int height) {
  // The size is checked before the texel store is sized from it, and the product below is taken in
  // size_t so that it cannot overflow an int.
  if (!gfx::IsAcceptedImageSize(width, height)) return nullptr;
  auto* t = new IDirect3DTexture9;
  t->width_ = width;
  t->height_ = height;
  // Zero texels are transparent black, so a texture that was never written draws nothing when
  // blended.
  t->texels_.assign(static_cast<size_t>(width) * height, 0);
  return t;
}

HRESULT IDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level != 0 || !desc) return D3DERR_INVALIDCALL;
  *desc = D3DSURFACE_DESC{};
  desc->Format = D3DFMT_A8R8G8B8;
  desc->Pool = D3DPOOL_MANAGED;
  desc->Width = width_;
  desc->Height = height_;
  return D3D_OK;
}

// The pitch is in bytes, but texels_ counts whole 32-bit texels, so the start needs no factor of
// 4: for width 64, left 3 and top 2 it is texel 2 * 64 + 3 = 131, which is byte 524 = 2 * 256 +
// 12.
HRESULT IDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (level != 0 || !locked || locked_) return D3DERR_INVALIDCALL;
  RECT r = rect ? *rect : RECT{0, 0, width_, height_};
  if (r.left < 0 || r.top < 0 || r.right > width_ || r.bottom > height_ || r.left >= r.right ||
      r.top >= r.bottom)
    return D3DERR_INVALIDCALL;
  locked->Pitch = width_ * 4;
  locked->pBits = texels_.data() + static_cast<size_t>(r.top) * width_ + r.left;
  locked_ = true;
  return D3D_OK;
}

HRESULT IDirect3DTexture9::UnlockRect(UINT level) {
  if (level != 0 || !locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // The texels may have changed, so the drawing copy is dropped and premultiplied() rebuilds it on
  // its next call. A pointer taken from there earlier is good only up to here, unless its holder
  // took a cairo reference.
  cache_.reset();
  return D3D_OK;
}

// Builds the copy on first use and then returns the same one until an unlock drops it. The texture
// keeps ownership, so the caller must not destroy it; null means the surface could not be made,
// and the next call tries again.
cairo_surface_t* IDirect3DTexture9::premultiplied() {
  if (cache_) return cache_.get();
  cache_ = gfx::CreateArgbSurface(width_, height_);
  if (!cache_) return nullptr;
  cairo_surface_flush(cache_.get());
  unsigned char* data = cairo_image_surface_get_data(cache_.get());
  const int stride = cairo_image_surface_get_stride(cache_.get());
  for (int y = 0; y < height_; ++y) {
    // Rows are stepped by cairo's stride on one side and by the texture width on the other, as
    // cairo may pad its rows.
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    const uint32_t* src = texels_.data() + static_cast<size_t>(y) * width_;
    for (int x = 0; x < width_; ++x) {
      uint32_t v = src[x];
      // The shifts take alpha, red, green and blue out of 0xAARRGGBB in that order. Cairo's ARGB32
      // needs colour scaled by alpha: a half-transparent red, 0x80FF0000, becomes 0x80800000.
      row[x] = gfx::Premultiply({static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                                 static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
  }
  cairo_surface_mark_dirty(cache_.get());
  return cache_.get();
}

// ---- device ----

IDirect3DDevice9::IDirect3DDevice9() {
  // States not listed here start at 0. Of them all, triangle drawing reads just ALPHABLENDENABLE
  // and MULTISAMPLEANTIALIAS; the others are kept so that GetRenderState can give them back.
  states_[D3DRS_ALPHABLENDENABLE] = FALSE;
  states_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  states_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  states_[D3DRS_CULLMODE] = 3;
  states_[D3DRS_COLORWRITEENABLE] = 15;
  states_[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
}

IDirect3DDevice9::~IDirect3DDevice9() {
  // The device holds one reference to each; a surface or texture that a caller also holds outlives
  // it.
  gfx::SafeRelease(back_);
  gfx::SafeRelease(front_);
  gfx::SafeRelease(texture_);
}

HRESULT IDirect3DDevice9::Create(HWND window, D3DPRESENT_PARAMETERS* params,
                                 IDirect3DDevice9** out) {
  if (!out || !params) return D3DERR_INVALIDCALL;
  *out = nullptr;
  auto* device = new IDirect3DDevice9;
  device->params_ = *params;
  // The window in the parameters wins; `window` is the fallback.
  if (!device->params_.hDeviceWindow) device->params_.hDeviceWindow = window;
  HRESULT hr = device->MakeBuffers();
  if (FAILED(hr)) {
    // Release runs the destructor, which frees whichever buffer was made. The caller's parameters
    // are left as they were; on success they receive the size, format and window really used.
    device->Release();
    return hr;
  }
  *params = device->params_;
  *out = device;
  return D3D_OK;
}

// Shared by Create and Reset. Fills the open fields of params_, replaces both buffers and sets the
// viewport to the full target.
HRESULT IDirect3DDevice9::MakeBuffers() {
  RECT client;
  if ((params_.BackBufferWidth == 0 || params_.BackBufferHeight == 0) &&
      GetDeviceWindowClientRect(params_.hDeviceWindow, &client)) {
    // Each side is filled on its own: an 800 x 600 client area with a requested size of 0 x 300
    // gives 800 x 300.
    if (params_.BackBufferWidth == 0) params_.BackBufferWidth = client.right - client.left;
    if (params_.BackBufferHeight == 0) params_.BackBufferHeight = client.bottom - client.top;
  }
  if (params_.BackBufferFormat == D3DFMT_UNKNOWN) params_.BackBufferFormat = D3DFMT_A8R8G8B8;
  const int w = static_cast<int>(params_.BackBufferWidth);
  const int h = static_cast<int>(params_.BackBufferHeight);
  // The old buffers go before the new ones are made, so both pairs need not fit in memory at once;
  // the price is that a failure below does not bring the old ones back.
  gfx::SafeRelease(back_);
  gfx::SafeRelease(front_);
  back_ = IDirect3DSurface9::Create(w, h, params_.BackBufferFormat,
                                    (params_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0,
                                    params_.MultiSampleType);
  // The front buffer only receives finished frames, so it takes neither the multisample type nor
  // the lockable flag of the parameters.
  front_ = IDirect3DSurface9::Create(w, h, params_.BackBufferFormat, true, D3DMULTISAMPLE_NONE);
  if (!back_ || !front_) return D3DERR_INVALIDCALL;
  viewport_ = D3DVIEWPORT9{0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 1};
  return D3D_OK;
}

// Without a back buffer, as after a Reset that could not make one, the device counts as lost until
// a later Reset succeeds.
HRESULT IDirect3DDevice9::TestCooperativeLevel() { return back_ ? D3D_OK : D3DERR_DEVICELOST; }

// Render states, vertex format and texture survive a reset, the viewport does not. A surface
// obtained earlier from GetBackBuffer lives on through its own reference but is no longer what the
// device draws to. Unlike Create, this writes the parameters back on failure too.
HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params || in_scene_) return D3DERR_INVALIDCALL;
  HWND window = params_.hDeviceWindow;
  params_ = *params;
  if (!params_.hDeviceWindow) params_.hDeviceWindow = window;
  HRESULT hr = MakeBuffers();
  *params = params_;
  return hr;
}

HRESULT IDirect3DDevice9::BeginScene() {
  if (in_scene_ || !back_) return D3DERR_INVALIDCALL;
  in_scene_ = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene() {
  if (!in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = false;
  return D3D_OK;
}

// The rectangles, window and dirty region are ignored: the whole frame is copied one to one. The
// back buffer keeps its content afterwards.
HRESULT IDirect3DDevice9::Present(const RECT*, const RECT*, HWND, const void*) {
  if (!back_ || !front_) return D3DERR_DEVICELOST;
  cairo_surface_flush(back_->surface());
  gfx::CairoPtr cr(cairo_create(front_->surface()));
  // SOURCE replaces the old frame, alpha included; the default OVER would let it show through
  // transparent pixels.
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr.get(), back_->surface(), 0, 0);
  cairo_paint(cr.get());
  return D3D_OK;
}

// Each call makes a new context, so a changed viewport takes effect at the next draw and no cairo
// state leaks from one draw to another. Null without a back buffer, which is why Clear and
// DrawPrimitiveUP test back_ before they call it.
gfx::CairoPtr IDirect3DDevice9::CreateTargetContext() {
  if (!back_) return nullptr;
  gfx::CairoPtr cr(cairo_create(back_->surface()));
  cairo_rectangle(cr.get(), viewport_.X, viewport_.Y, viewport_.Width, viewport_.Height);
  cairo_clip(cr.get());
  return cr;
}

cairo_surface_t* IDirect3DDevice9::back_buffer_surface() const {
  return back_ ? back_->surface() : nullptr;
}

cairo_surface_t* IDirect3DDevice9::front_buffer_surface() const {
  return front_ ? front_->surface() : nullptr;
}

HRESULT IDirect3DDevice9::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour,
                                float, DWORD) {
  if (!back_) return D3DERR_INVALIDCALL;
  // There is no depth or stencil buffer, so a clear of those alone succeeds and does nothing.
  if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
  if (count > 0 && !rects) return D3DERR_INVALIDCALL;
  auto cr = CreateTargetContext();
  // The colour must replace what is there: clearing to 0x00000000 with OVER would leave the old
  // picture.
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  SetSourceD3DColor(cr.get(), colour);
  // No rectangles means the whole viewport; given ones are cut to it by the clip too.
  if (count == 0) {
    cairo_paint(cr.get());
    return D3D_OK;
  }
  for (DWORD i = 0; i < count; ++i)
    cairo_rectangle(cr.get(), rects[i].x1, rects[i].y1, rects[i].x2 - rects[i].x1,
                    rects[i].y2 - rects[i].y1);
  cairo_fill(cr.get());
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  viewport_ = *viewport;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = viewport_;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderState(DWORD state, DWORD value) {
  // states_ has 256 slots, so 255 is the last state accepted. The value itself is stored
  // unchecked.
  if (state >= states_.size()) return D3DERR_INVALIDCALL;
  states_[state] = value;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderState(DWORD state, DWORD* value) {
  if (state >= states_.size() || !value) return D3DERR_INVALIDCALL;
  *value = states_[state];
  return D3D_OK;
}

// Stage and sampler states are accepted: our rasteriser always takes vertex colours (textures
// are drawn through the sprite) and filters linearly.
HRESULT IDirect3DDevice9::SetTextureStageState(DWORD, DWORD, DWORD) { return D3D_OK; }
HRESULT IDirect3DDevice9::SetSamplerState(DWORD, DWORD, DWORD) { return D3D_OK; }

// Any format is stored; whether it can be drawn is decided in DrawPrimitiveUP.
HRESULT IDirect3DDevice9::SetFVF(DWORD fvf) {
  fvf_ = fvf;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetFVF(DWORD* fvf) {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = fvf_;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DTexture9* texture) {
  if (stage != 0) return D3D_OK;
  // The new reference is taken before the old one is dropped: setting the texture that is already
  // bound could otherwise free it in between. Null just unbinds.
  if (texture) texture->AddRef();
  gfx::SafeRelease(texture_);
  texture_ = texture;
  return D3D_OK;
}

// Only the fixed-function pipeline exists.
HRESULT IDirect3DDevice9::SetPixelShader(const void* shader) {
  return shader ? D3DERR_INVALIDCALL : D3D_OK;
}
HRESULT IDirect3DDevice9::SetVertexShader(const void* shader) {
  return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

// Fills the triangles named by `indices`, three to a triangle, in the current blend mode.
// DrawPrimitiveUP has already checked the back buffer and made every index fit both `pts` and
// `colours`.
void IDirect3DDevice9::DrawTriangles(const std::vector<std::array<float, 2>>& pts,
                                     const std::vector<D3DCOLOR>& colours,
                                     const std::vector<int>& indices) {
  auto cr = CreateTargetContext();
  cairo_t* c = cr.get();
  // Edges are smoothed only if the target was created multisampled and the render state allows it,
  // as cairo's antialiasing stands in for the samples.
  const bool smooth = multisampled() && states_[D3DRS_MULTISAMPLEANTIALIAS];
  cairo_set_antialias(c, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  // The call's triangles make one shape, filled once: the union of the triangles is one path
  // (all wound the same way, so that overlaps do not cancel), and where triangles meet or
  // overlap a pixel is covered once, with no seam and no doubled coverage.
  bool oneColour = true;
  // With a single colour a plain source does, and the mesh is skipped. An empty list never
  // evaluates indices[0].
  for (int index : indices) oneColour = oneColour && colours[index] == colours[indices[0]];
  gfx::CairoPatternPtr mesh(oneColour ? nullptr : cairo_pattern_create_mesh());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    int a = indices[i], b = indices[i + 1], d = indices[i + 2];
    // The sign tells the winding: (0,0), (10,0), (0,10) gives 10 * 10 - 0 = 100, and with the last
    // two points exchanged -100. Strips alternate in winding from one triangle to the next, so
    // this matters for ordinary input.
    const float cross = (pts[b][0] - pts[a][0]) * (pts[d][1] - pts[a][1]) -
                        (pts[b][1] - pts[a][1]) * (pts[d][0] - pts[a][0]);
    // Indices are swapped, not points, so each corner keeps its own colour in the mesh below.
    if (cross < 0) std::swap(b, d);
    cairo_move_to(c, pts[a][0], pts[a][1]);
    cairo_line_to(c, pts[b][0], pts[b][1]);
    cairo_line_to(c, pts[d][0], pts[d][1]);
    cairo_close_path(c);
    if (!mesh) continue;
    cairo_mesh_pattern_begin_patch(mesh.get());
    cairo_mesh_pattern_move_to(mesh.get(), pts[a][0], pts[a][1]);
    cairo_mesh_pattern_line_to(mesh.get(), pts[b][0], pts[b][1]);
    cairo_mesh_pattern_line_to(mesh.get(), pts[d][0], pts[d][1]);
    // Only three corners need a colour: end_patch closes the patch back to its first point, and
    // the unused fourth corner takes the first one's colour.
    MeshCorner(mesh.get(), 0, colours[a]);
    MeshCorner(mesh.get(), 1, colours[b]);
    MeshCorner(mesh.get(), 2, colours[d]);
    cairo_mesh_pattern_end_patch(mesh.get());
  }
  if (mesh) {
    cairo_set_source(c, mesh.get());
  } else {
    SetSourceD3DColor(c, indices.empty() ? 0 : colours[indices[0]]);
  }
  // With every triangle wound the same way, the winding count in an overlap only grows, so it is
  // filled; the even-odd rule would punch holes there.
  cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
  // Blending on means OVER, whatever blend factors are set; off means that the colour and its
  // alpha replace the target.
  cairo_set_operator(c,
                     states_[D3DRS_ALPHABLENDENABLE] ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
  cairo_fill(c);
}

HRESULT IDirect3DDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                                          UINT stride) {
  if (!back_ || !vertices || !(fvf_ & D3DFVF_XYZRHW)) return D3DERR_INVALIDCALL;
  // Position takes 16 bytes (x, y, z, rhw as floats) and a diffuse colour 4 more, so 20 with both.
  // A larger stride is fine: the rest of each vertex is skipped.
  const UINT min_stride = 16 + ((fvf_ & D3DFVF_DIFFUSE) ? 4 : 0);
  if (stride < min_stride || count == 0) return D3DERR_INVALIDCALL;
  UINT nverts = 0;
  switch (type) {
    case D3DPT_TRIANGLELIST:
      // Two primitives need 6 vertices as a list but 4 as a strip or fan, where each triangle
      // after the first adds one.
      nverts = count * 3;
      break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      nverts = count + 2;
      break;
    case D3DPT_LINELIST:
      nverts = count * 2;
      break;
    case D3DPT_LINESTRIP:
      nverts = count + 1;
      break;
    case D3DPT_POINTLIST:
      nverts = count;
      break;
  }
  // A primitive type that the switch does not know leaves the count at 0.
  if (nverts == 0) return D3DERR_INVALIDCALL;
  std::vector<std::array<float, 2>> pts(nverts);
  // Without a diffuse colour in the format, vertices are opaque white.
  std::vector<D3DCOLOR> colours(nverts, 0xFFFFFFFFu);
  const auto* bytes = static_cast<const unsigned char*>(vertices);
  for (UINT i = 0; i < nverts; ++i) {
    const unsigned char* v = bytes + static_cast<size_t>(i) * stride;
    // Only x and y are used. Copying bytes puts no alignment demand on the caller's memory or
    // stride.
    std::memcpy(pts[i].data(), v, 8);
    if (fvf_ & D3DFVF_DIFFUSE) std::memcpy(&colours[i], v + 16, 4);
  }
  std::vector<int> indices;
  switch (type) {
    case D3DPT_TRIANGLELIST:
      for (UINT i = 0; i < nverts; ++i) indices.push_back(static_cast<int>(i));
      break;
    case D3DPT_TRIANGLESTRIP:
      // Two strip triangles become 0,1,2 and 1,2,3; their opposite winding is evened out in
      // DrawTriangles.
      for (UINT i = 0; i < count; ++i)
        indices.insert(indices.end(), {int(i), int(i + 1), int(i + 2)});
      break;
    case D3DPT_TRIANGLEFAN:
      // Two fan triangles become 0,1,2 and 0,2,3: vertex 0 belongs to each.
      for (UINT i = 1; i <= count; ++i) indices.insert(indices.end(), {0, int(i), int(i + 1)});
      break;
    default: {
      // Lines and points: one pixel wide, in the first vertex's colour of each piece.
      auto cr = CreateTargetContext();
      cairo_set_line_width(cr.get(), 1.0);
      const UINT step = type == D3DPT_LINELIST ? 2 : 1;
      // A line needs vertex i + 1 as well, hence the extra 1 in the bound. Two list lines (4
      // vertices) start at 0 and 2, two strip lines (3 vertices) at 0 and 1.
      for (UINT i = 0; i + (type == D3DPT_POINTLIST ? 0 : 1) < nverts; i += step) {
        SetSourceD3DColor(cr.get(), colours[i]);
        if (type == D3DPT_POINTLIST) {
          cairo_rectangle(cr.get(), std::floor(pts[i][0]), std::floor(pts[i][1]), 1, 1);
          cairo_fill(cr.get());
        } else {
          // Cairo's whole coordinates lie on pixel edges; half a pixel more puts a 1-wide
          // horizontal or vertical line on exactly one row or column instead of across two.
          cairo_move_to(cr.get(), pts[i][0] + 0.5, pts[i][1] + 0.5);
          cairo_line_to(cr.get(), pts[i + 1][0] + 0.5, pts[i + 1][1] + 0.5);
          cairo_stroke(cr.get());
        }
      }
      return D3D_OK;
    }
  }
  DrawTriangles(pts, colours, indices);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE,
                                        IDirect3DSurface9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (swap_chain != 0 || index != 0 || !back_) return D3DERR_INVALIDCALL;
  // The caller gets a reference of its own and must release it.
  back_->AddRef();
  *out = back_;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                             D3DMULTISAMPLE_TYPE ms, DWORD, BOOL lockable,
                                             IDirect3DSurface9** out, void*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = IDirect3DSurface9::Create(static_cast<int>(width), static_cast<int>(height), format,
                                   lockable != FALSE, ms);
  return *out ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

HRESULT IDirect3DDevice9::StretchRect(IDirect3DSurface9* src, const RECT* src_rect,
                                      IDirect3DSurface9* dst, const RECT* dst_rect,
                                      D3DTEXTUREFILTERTYPE filter) {
  // A surface cannot be copied onto itself, since cairo would read the pixels it is writing.
  if (!src || !dst || src == dst) return D3DERR_INVALIDCALL;
  cairo_surface_t* s = src->surface();
  cairo_surface_t* d = dst->surface();
  RECT sr = src_rect
                ? *src_rect
                : RECT{0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
  RECT dr = dst_rect
                ? *dst_rect
                : RECT{0, 0, cairo_image_surface_get_width(d), cairo_image_surface_get_height(d)};
  const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  // Empty and inverted rectangles end here, which also keeps the scale below from dividing by
  // zero.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return D3DERR_INVALIDCALL;
  cairo_surface_flush(s);
  gfx::CairoPtr cr(cairo_create(d));
  // The clip is essential: outside the source picture cairo reads transparent pixels, and painting
  // with SOURCE would erase the target around the rectangle.
  cairo_rectangle(cr.get(), dr.left, dr.top, dw, dh);
  cairo_clip(cr.get());
  // Translate comes before scale so that the target offset is not scaled, and the source offset
  // below is in source pixels. From (20,10)-(220,110) to (5,5)-(105,55) the scale is 0.5, and
  // source point (40,30) lands at 5 + 20 * 0.5 = 15 on both axes.
  cairo_translate(cr.get(), dr.left, dr.top);
  cairo_scale(cr.get(), static_cast<double>(dw) / sw, static_cast<double>(dh) / sh);
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr.get(), s, -sr.left, -sr.top);
  cairo_pattern_set_filter(cairo_get_source(cr.get()),
                           filter == D3DTEXF_LINEAR ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  cairo_paint(cr.get());
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateTexture(UINT width, UINT height, UINT, DWORD, D3DFORMAT format,
                                        D3DPOOL, IDirect3DTexture9** out, void*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Texels are stored in this one layout. Level count, usage and pool are ignored: there is one
  // level, and GetLevelDesc reports the managed pool.
  if (format != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
  *out = IDirect3DTexture9::Create(static_cast<int>(width), static_cast<int>(height));
  return *out ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

// ---- the Direct3D object ----

HRESULT IDirect3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE, D3DFORMAT, BOOL,
                                               D3DMULTISAMPLE_TYPE ms, DWORD* quality) {
  if (adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
  // Written before the sample count is judged, so it is 1 for an unsupported count too. The pixel
  // format and windowed flag do not affect the answer.
  if (quality) *quality = 1;
  return (ms == D3DMULTISAMPLE_NONE || ms == D3DMULTISAMPLE_2_SAMPLES ||
          ms == D3DMULTISAMPLE_4_SAMPLES)
             ? D3D_OK
             : D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE, HWND window, DWORD,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** out) {
  if (adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
  return IDirect3DDevice9::Create(window, params, out);
}

// The object has no state and devices keep no pointer to it, so it may be released before them.
IDirect3D9* Direct3DCreate9(UINT sdk_version) {
  return sdk_version == D3D_SDK_VERSION ? new IDirect3D9 : nullptr;
}
