/*
 * Draws sprites, polylines and text onto a Direct3D device's target through cairo and pango, and
 * decodes image bytes into textures. Sprite, line and font each hold a counted reference on their
 * device from construction to destruction, and ask it for a cairo context when they draw. The
 * matrix functions build row-vector transforms; the sprite stores one and converts it with ToCairo
 * for drawing. A sprite draws only between Begin and End, while lines and text need no open pair.
 */
#include "platform/d3d/d3dx9.h"

#include "platform/gfx/draw_text_flags.h"
#include "platform/gfx/image_codec.h"
#include "platform/gfx/image_pixels.h"
#include "platform/gfx/wide_text.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>
#include <span>
#include <string>

// ---- matrices ----

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX();
  out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  // The product is built in a local so that out may be the same matrix as a or b, which
  // D3DXMatrixTransformation2D relies on with &m as both input and output.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a->m[i][k] * b->m[k][j];
      r.m[i][j] = sum;
    }
  *out = r;
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  D3DXMatrixIdentity(out);
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float radians) {
  D3DXMatrixIdentity(out);
  const float c = std::cos(radians), s = std::sin(radians);
  out->_11 = c;
  out->_12 = s;
  out->_21 = -s;
  out->_22 = c;
  return out;
}

D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scaling_centre,
                                       float scaling_rotation, const D3DXVECTOR2* scaling,
                                       const D3DXVECTOR2* rotation_centre, float rotation,
                                       const D3DXVECTOR2* translation) {
  D3DXVECTOR2 sc = scaling_centre ? *scaling_centre : D3DXVECTOR2();
  D3DXVECTOR2 rc = rotation_centre ? *rotation_centre : D3DXVECTOR2();
  D3DXMATRIX m, t;
  // Each multiply appends a step on the right, and with row vectors the leftmost step acts first.
  // The order therefore matters: move the scaling centre to the origin, scale, shift to the
  // rotation centre, rotate, then move back with the translation.
  D3DXMatrixTranslation(&m, -sc.x, -sc.y, 0);
  if (scaling) {
    // Turning by -scaling_rotation, scaling, then turning back stretches along tilted axes.
    // Without a scaling vector the turns would cancel, so all three are skipped.
    D3DXMatrixRotationZ(&t, -scaling_rotation);
    D3DXMatrixMultiply(&m, &m, &t);
    D3DXMatrixScaling(&t, scaling->x, scaling->y, 1);
    D3DXMatrixMultiply(&m, &m, &t);
    D3DXMatrixRotationZ(&t, scaling_rotation);
    D3DXMatrixMultiply(&m, &m, &t);
  }
  D3DXMatrixTranslation(&t, sc.x - rc.x, sc.y - rc.y, 0);
  D3DXMatrixMultiply(&m, &m, &t);
  D3DXMatrixRotationZ(&t, rotation);
  D3DXMatrixMultiply(&m, &m, &t);
  D3DXMatrixTranslation(&t, rc.x + (translation ? translation->x : 0),
                        rc.y + (translation ? translation->y : 0), 0);
  D3DXMatrixMultiply(out, &m, &t);
  return out;
}

namespace d3dx {
cairo_matrix_t ToCairo(const D3DXMATRIX& m) {
  cairo_matrix_t c;
  // cairo takes xx, yx, xy, yy, x0, y0, so its x is _11 * x + _21 * y + _41, the same as the
  // row-vector product. The z and w terms are dropped.
  cairo_matrix_init(&c, m._11, m._12, m._21, m._22, m._41, m._42);
  return c;
}
}  // namespace d3dx

// ---- sprite ----

ID3DXSprite::ID3DXSprite(IDirect3DDevice9* device) : device_(device) {
  device_->AddRef();
  D3DXMatrixIdentity(&transform_);
}

ID3DXSprite::~ID3DXSprite() { device_->Release(); }

HRESULT ID3DXSprite::Begin(DWORD) {
  if (in_begin_) return D3DERR_INVALIDCALL;
  in_begin_ = true;
  return D3D_OK;
}

HRESULT ID3DXSprite::End() {
  if (!in_begin_) return D3DERR_INVALIDCALL;
  in_begin_ = false;
  return D3D_OK;
}

HRESULT ID3DXSprite::SetTransform(const D3DXMATRIX* transform) {
  if (!transform) return D3DERR_INVALIDCALL;
  transform_ = *transform;
  return D3D_OK;
}

HRESULT ID3DXSprite::GetTransform(D3DXMATRIX* transform) {
  if (!transform) return D3DERR_INVALIDCALL;
  *transform = transform_;
  return D3D_OK;
}

HRESULT ID3DXSprite::Draw(IDirect3DTexture9* texture, const RECT* src, const D3DXVECTOR3* centre,
                          const D3DXVECTOR3* position, D3DCOLOR colour) {
  if (!in_begin_ || !texture) return D3DERR_INVALIDCALL;
  cairo_surface_t* texels = texture->premultiplied();
  gfx::CairoPtr cr = device_->CreateTargetContext();
  if (!texels || !cr) return D3DERR_INVALIDCALL;
  // A null src means the whole texture. An empty or inverted rectangle draws nothing yet counts as
  // success.
  RECT r = src ? *src : RECT{0, 0, texture->width(), texture->height()};
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return D3D_OK;
  cairo_t* c = cr.get();
  cairo_matrix_t m = d3dx::ToCairo(transform_);
  // cairo applies the latest transform to points first, so position minus centre acts before the
  // sprite transform although it is set after it.
  cairo_transform(c, &m);
  cairo_translate(c, (position ? position->x : 0) - (centre ? centre->x : 0),
                  (position ? position->y : 0) - (centre ? centre->y : 0));
  cairo_rectangle(c, 0, 0, w, h);
  cairo_clip(c);
  const double a = (colour >> 24) / 255.0;
  const bool tinted = (colour & 0xFFFFFF) != 0xFFFFFF;
  // The tint needs extra operators that would also change pixels already on the target, so it is
  // worked out in a separate group. 0x80FFFFFF has white in its low 24 bits and takes the direct
  // path at alpha 128 / 255, about 0.5.
  if (tinted) cairo_push_group(c);
  cairo_set_source_surface(c, texels, -r.left, -r.top);
  cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_BILINEAR);
  // Padding repeats the border texels, so bilinear sampling at the texture's edge does not fade
  // into transparency.
  cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
  if (!tinted) {
    cairo_paint_with_alpha(c, a);
    return D3D_OK;
  }
  cairo_paint(c);
  // Multiply the colours by the tint, then keep only where the texels are.
  cairo_set_operator(c, CAIRO_OPERATOR_MULTIPLY);
  // An opaque texel of red 200 under a tint of red 128 becomes 200 * 128 / 255, about 100. The
  // tint's alpha is left out here and applied once by the final paint.
  cairo_set_source_rgb(c, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       (colour & 0xFF) / 255.0);
  cairo_paint(c);
  // The solid tint is opaque, so the multiply leaves even transparent texels opaque; DEST_IN with
  // the same texels brings their alpha back.
  cairo_set_operator(c, CAIRO_OPERATOR_DEST_IN);
  cairo_set_source_surface(c, texels, -r.left, -r.top);
  cairo_paint(c);
  cairo_pop_group_to_source(c);
  cairo_set_operator(c, CAIRO_OPERATOR_OVER);
  cairo_paint_with_alpha(c, a);
  return D3D_OK;
}

// ---- line ----

ID3DXLine::ID3DXLine(IDirect3DDevice9* device) : device_(device) { device_->AddRef(); }
ID3DXLine::~ID3DXLine() { device_->Release(); }

HRESULT ID3DXLine::Begin() {
  if (in_begin_) return D3DERR_INVALIDCALL;
  in_begin_ = true;
  return D3D_OK;
}

HRESULT ID3DXLine::End() {
  if (!in_begin_) return D3DERR_INVALIDCALL;
  in_begin_ = false;
  return D3D_OK;
}

HRESULT ID3DXLine::SetWidth(float width) {
  // Written as a negated test so that NaN is refused along with zero and negative widths.
  if (!(width > 0)) return D3DERR_INVALIDCALL;
  width_ = width;
  return D3D_OK;
}

HRESULT ID3DXLine::SetAntialias(BOOL on) {
  antialias_ = on;
  return D3D_OK;
}

// A width-1 line from (10, 20) to (30, 20) runs along y = 20.5 and so stays within row 20; without
// the half-pixel shift it would straddle rows 19 and 20. Fewer than two points are refused.
HRESULT ID3DXLine::Draw(const D3DXVECTOR2* points, DWORD count, D3DCOLOR colour) {
  if (!points || count < 2) return D3DERR_INVALIDCALL;
  gfx::CairoPtr cr = device_->CreateTargetContext();
  if (!cr) return D3DERR_INVALIDCALL;
  cairo_t* c = cr.get();
  cairo_set_antialias(c, antialias_ ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(c, width_);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
  cairo_set_source_rgba(c, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                        (colour & 0xFF) / 255.0, (colour >> 24) / 255.0);
  // Points are pixel centres, as D3DX draws them.
  cairo_move_to(c, points[0].x + 0.5, points[0].y + 0.5);
  for (DWORD i = 1; i < count; ++i) cairo_line_to(c, points[i].x + 0.5, points[i].y + 0.5);
  cairo_stroke(c);
  return D3D_OK;
}

// ---- font ----

ID3DXFont::ID3DXFont(IDirect3DDevice9* device, const D3DXFONT_DESCW& desc)
    : device_(device), desc_(desc) {
  device_->AddRef();
  font_.reset(pango_font_description_new());
  // wcsnlen bounds the read, so a name that fills all LF_FACESIZE characters without a terminator
  // still works.
  std::wstring face(desc.FaceName, wcsnlen(desc.FaceName, LF_FACESIZE));
  std::string family = gfx::WideToUtf8Text(face);
  pango_font_description_set_family(font_.get(), family.c_str());
  pango_font_description_set_weight(font_.get(),
                                    static_cast<PangoWeight>(desc.Weight ? desc.Weight : 400));
  pango_font_description_set_style(font_.get(),
                                   desc.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // The sign of Height is dropped, so -16 and 16 both give 16 pixels, and 0 falls back to 12. The
  // absolute size is in device units, which keeps screen resolution out of it.
  const int px = desc.Height ? std::abs(desc.Height) : 12;
  pango_font_description_set_absolute_size(font_.get(), px * PANGO_SCALE);
}

ID3DXFont::~ID3DXFont() { device_->Release(); }

HRESULT ID3DXFont::GetDescW(D3DXFONT_DESCW* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

int ID3DXFont::DrawTextW(ID3DXSprite*, const wchar_t* text, int count, RECT* rect, DWORD format,
                         D3DCOLOR colour) {
  if (!text || !rect) return 0;
  std::wstring run = count < 0 ? std::wstring(text) : std::wstring(text, count);
  std::string utf8 = gfx::WideToUtf8Text(run);
  // Measuring must not touch the target, but the pango layout still needs a cairo context, so a 1
  // x 1 scratch surface supplies one.
  gfx::CairoPtr cr = (format & DT_CALCRECT) ? nullptr : device_->CreateTargetContext();
  gfx::CairoSurfacePtr scratch;
  if (!cr) {
    scratch.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    cr.reset(cairo_create(scratch.get()));
  }
  gfx::GObjectPtr<PangoLayout> layout(pango_cairo_create_layout(cr.get()));
  pango_layout_set_font_description(layout.get(), font_.get());
  pango_layout_set_text(layout.get(), utf8.c_str(), static_cast<int>(utf8.size()));
  const int box_w = rect->right - rect->left, box_h = rect->bottom - rect->top;
  // With no width set pango keeps each paragraph on one line, so wrapping needs a positive box.
  // WORD_CHAR breaks inside a word when it alone is wider than the box.
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && box_w > 0) {
    pango_layout_set_width(layout.get(), box_w * PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  }
  if ((format & DT_END_ELLIPSIS) && box_w > 0) {
    pango_layout_set_width(layout.get(), box_w * PANGO_SCALE);
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  }
  if (format & DT_SINGLELINE) pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(layout.get(), &tw, &th);
  if (format & DT_CALCRECT) {
    rect->right = rect->left + tw;
    rect->bottom = rect->top + th;
    return th;
  }
  int x = rect->left, y = rect->top;
  // The later flags win: DT_RIGHT replaces the centred x and DT_BOTTOM the centred y. In a box
  // from 100 to 300, text 50 wide starts at 100 + 150 / 2 = 175 when centred, or at 250 on the
  // right.
  if (format & DT_CENTER) x += (box_w - tw) / 2;
  if (format & DT_RIGHT) x = rect->right - tw;
  if (format & DT_VCENTER) y += (box_h - th) / 2;
  if (format & DT_BOTTOM) y = rect->bottom - th;
  cairo_t* c = cr.get();
  if (!(format & DT_NOCLIP)) {
    cairo_rectangle(c, rect->left, rect->top, box_w, box_h);
    cairo_clip(c);
  }
  cairo_set_source_rgba(c, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                        (colour & 0xFF) / 255.0, (colour >> 24) / 255.0);
  cairo_move_to(c, x, y);
  pango_cairo_show_layout(c, layout.get());
  return th;
}

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** out) {
  if (!device || !out) return D3DERR_INVALIDCALL;
  *out = new ID3DXSprite(device);
  return D3D_OK;
}

HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** out) {
  if (!device || !out) return D3DERR_INVALIDCALL;
  *out = new ID3DXLine(device);
  return D3D_OK;
}

HRESULT D3DXCreateFontIndirectW(IDirect3DDevice9* device, const D3DXFONT_DESCW* desc,
                                ID3DXFont** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device || !desc || desc->FaceName[0] == L'\0') return D3DERR_INVALIDCALL;
  *out = new ID3DXFont(device, *desc);
  return D3D_OK;
}

// ---- textures from memory ----

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT, DWORD, D3DFORMAT,
                                            D3DPOOL, DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO* info,
                                            void*, IDirect3DTexture9** out) {
  // *out is cleared before the other checks, so after a later failure the caller finds null rather
  // than a stale pointer.
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device || !data || size == 0) return D3DERR_INVALIDCALL;
  // The image codec refuses malformed, truncated and oversized files before allocating.
  auto decoded =
      gfx::DecodeImage(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size));
  if (!decoded || decoded->frames.empty() || decoded->frames.front().empty())
    return D3DERR_INVALIDCALL;
  gfx::ImagePixels& image = decoded->frames.front();
  const int iw = image.width, ih = image.height;
  // Zero and the three D3DX sentinels keep the image's own size, each axis on its own: a 100 x 50
  // image with width 200 and height 0 becomes 200 x 50.
  auto keep = [](UINT v) {
    return v == 0 || v == D3DX_DEFAULT || v == D3DX_DEFAULT_NONPOW2 || v == D3DX_FROM_FILE;
  };
  const int tw = keep(width) ? iw : static_cast<int>(width);
  const int th = keep(height) ? ih : static_cast<int>(height);
  if (!gfx::IsAcceptedImageSize(tw, th)) return D3DERR_INVALIDCALL;
  // This surface borrows the pixels of the decoded image, so decoded must outlive it; being
  // declared earlier, it is destroyed later.
  gfx::CairoSurfacePtr pixels(
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.data.data()),
                                          CAIRO_FORMAT_ARGB32, iw, ih, image.stride));
  if (tw != iw || th != ih) {
    gfx::CairoSurfacePtr scaled = gfx::CreateArgbSurface(tw, th);
    if (!scaled) return D3DERR_INVALIDCALL;
    gfx::CairoPtr cr(cairo_create(scaled.get()));
    cairo_scale(cr.get(), static_cast<double>(tw) / iw, static_cast<double>(th) / ih);
    cairo_set_source_surface(cr.get(), pixels.get(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_paint(cr.get());
    // Pending drawing must reach memory before the bytes are read directly below.
    cairo_surface_flush(scaled.get());
    pixels = std::move(scaled);
  }
  IDirect3DTexture9* texture = nullptr;
  HRESULT hr =
      device->CreateTexture(tw, th, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked;
  texture->LockRect(0, &locked, nullptr, 0);
  const unsigned char* src = cairo_image_surface_get_data(pixels.get());
  const int stride = cairo_image_surface_get_stride(pixels.get());
  for (int y = 0; y < th; ++y) {
    // Source and texture each step by their own stride, since their rows may be padded
    // differently.
    const auto* in = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
    auto* row = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(locked.pBits) +
                                            static_cast<size_t>(y) * locked.Pitch);
    for (int x = 0; x < tw; ++x) {
      // cairo holds colours multiplied by alpha and the texture takes them straight: red 64 at
      // alpha 128 becomes about 127.
      const gfx::StraightColor c = gfx::Unpremultiply(in[x]);
      row[x] = D3DCOLOR_ARGB(c.a, c.r, c.g, c.b);
    }
  }
  texture->UnlockRect(0);
  // info reports the decoded image's size, even when the texture was scaled.
  if (info) *info = D3DXIMAGE_INFO{static_cast<UINT>(iw), static_cast<UINT>(ih)};
  *out = texture;
  return D3D_OK;
}
