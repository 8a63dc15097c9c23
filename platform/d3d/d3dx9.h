#pragma once

#include "platform/d3d/d3d9_device.h"
#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdi_types.h"
#include "platform/gfx/ref_counted.h"

#include <cstddef>

// D3DX 9-shaped helpers over the software device: matrices, the sprite, the line, fonts and
// textures decoded from memory. UI thread only.

struct D3DXVECTOR2 {
  float x = 0, y = 0;
  D3DXVECTOR2() = default;
  D3DXVECTOR2(float px, float py) : x(px), y(py) {}
};

struct D3DXVECTOR3 {
  float x = 0, y = 0, z = 0;
  D3DXVECTOR3() = default;
  D3DXVECTOR3(float px, float py, float pz) : x(px), y(py), z(pz) {}
};

// Row-vector 4 x 4 matrix (D3D layout: translation in _41, _42).
struct D3DXMATRIX {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
  D3DXMATRIX() : m{} {}
};

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float radians);
// Scaling about a centre (with an orientation), rotation about a centre, then translation;
// null arguments mean none.
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scaling_centre,
                                       float scaling_rotation, const D3DXVECTOR2* scaling,
                                       const D3DXVECTOR2* rotation_centre, float rotation,
                                       const D3DXVECTOR2* translation);

namespace d3dx {
// The 2-D affine part of a D3DX matrix as a cairo matrix.
cairo_matrix_t ToCairo(const D3DXMATRIX& m);
}  // namespace d3dx

constexpr DWORD D3DXSPRITE_DONOTSAVESTATE = 0x00000001;
constexpr DWORD D3DXSPRITE_ALPHABLEND = 0x00000010;
constexpr DWORD D3DXSPRITE_SORT_TEXTURE = 0x00000020;
constexpr DWORD D3DXSPRITE_DO_NOT_ADDREF_TEXTURE = 0x00000100;

// Draws textures as transformed rectangles: position minus centre, then the sprite transform;
// texel colours are multiplied by the draw colour and blended source-over.
class ID3DXSprite : public gfx::RefCounted {
 public:
  explicit ID3DXSprite(IDirect3DDevice9* device);
  HRESULT Begin(DWORD flags);
  HRESULT Draw(IDirect3DTexture9* texture, const RECT* src, const D3DXVECTOR3* centre,
               const D3DXVECTOR3* position, D3DCOLOR colour);
  HRESULT Flush() { return in_begin_ ? D3D_OK : D3DERR_INVALIDCALL; }
  HRESULT End();
  HRESULT SetTransform(const D3DXMATRIX* transform);
  HRESULT GetTransform(D3DXMATRIX* transform);
  HRESULT OnLostDevice() { return D3D_OK; }
  HRESULT OnResetDevice() { return D3D_OK; }

 private:
  ~ID3DXSprite() override;
  IDirect3DDevice9* device_;
  D3DXMATRIX transform_;
  bool in_begin_ = false;
};

// Polylines in render-target pixels, of the current width.
class ID3DXLine : public gfx::RefCounted {
 public:
  explicit ID3DXLine(IDirect3DDevice9* device);
  HRESULT Begin();
  HRESULT Draw(const D3DXVECTOR2* points, DWORD count, D3DCOLOR colour);
  HRESULT End();
  HRESULT SetWidth(float width);
  float GetWidth() const { return width_; }
  HRESULT SetAntialias(BOOL on);
  BOOL GetAntialias() const { return antialias_; }
  HRESULT OnLostDevice() { return D3D_OK; }
  HRESULT OnResetDevice() { return D3D_OK; }

 private:
  ~ID3DXLine() override;
  IDirect3DDevice9* device_;
  float width_ = 1.0f;
  BOOL antialias_ = FALSE;
  bool in_begin_ = false;
};

struct D3DXFONT_DESCW {
  int Height = 0;
  UINT Width = 0;
  UINT Weight = 0;
  UINT MipLevels = 1;
  BOOL Italic = FALSE;
  uint8_t CharSet = 0;
  uint8_t OutputPrecision = 0;
  uint8_t Quality = 0;
  uint8_t PitchAndFamily = 0;
  wchar_t FaceName[LF_FACESIZE] = {};
};

// Text through pango on the device's back buffer. DrawTextW takes the DrawText flags
// (draw_text_flags.h) and returns the text height, 0 on failure; DT_CALCRECT only measures.
class ID3DXFont : public gfx::RefCounted {
 public:
  ID3DXFont(IDirect3DDevice9* device, const D3DXFONT_DESCW& desc);
  int DrawTextW(ID3DXSprite* sprite, const wchar_t* text, int count, RECT* rect, DWORD format,
                D3DCOLOR colour);
  HRESULT GetDescW(D3DXFONT_DESCW* desc);
  HRESULT OnLostDevice() { return D3D_OK; }
  HRESULT OnResetDevice() { return D3D_OK; }
  const PangoFontDescription* description() const { return font_.get(); }

 private:
  ~ID3DXFont() override;
  IDirect3DDevice9* device_;
  D3DXFONT_DESCW desc_;
  gfx::FontDescriptionPtr font_;
};

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** out);
HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** out);
// D3DERR_INVALIDCALL for a face name that is empty.
HRESULT D3DXCreateFontIndirectW(IDirect3DDevice9* device, const D3DXFONT_DESCW* desc,
                                ID3DXFont** out);

struct D3DXIMAGE_INFO {
  UINT Width = 0;
  UINT Height = 0;
};

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFDu;

// Decodes PNG, JPEG, BMP, TIFF, GIF (first frame) and ICO through the image codec into an
// A8R8G8B8 texture of the image's size (explicit width and height scale it). Images over the
// size caps and undecodable bytes give D3DERR_INVALIDCALL.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT mip_levels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mip_filter, D3DCOLOR colour_key,
                                            D3DXIMAGE_INFO* info, void* palette,
                                            IDirect3DTexture9** out);
