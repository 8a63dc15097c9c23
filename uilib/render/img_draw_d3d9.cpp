/*
 * Draws images as textured sprites on the context's Direct3D 9 device. Both entry points get the
 * device and sprite from TargetOf, take a texture from the image's cache and work out the scale
 * from the texture's real size. DrawScaled then does the drawing between the sprite's Begin and
 * End. The whole-image path asks for a texture of the destination's size, while the part path
 * takes the first one there is and converts the source rectangle to its texels.
 */
#include "uilib/render/img_draw_d3d9.h"

#include "uilib/render/cx_d3d9_device.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/img_data.h"

#include <algorithm>
#include <cmath>

namespace {

// The sprite takes no reference to the texture here, so the cache must keep it alive until End has
// drawn the batch. The states set after Begin also stay on the device.
constexpr DWORD kSpriteWhole = D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE |
                               D3DXSPRITE_DONOTSAVESTATE | D3DXSPRITE_DO_NOT_ADDREF_TEXTURE;
// Without DONOTSAVESTATE, End puts the device states back.
constexpr DWORD kSpritePart = D3DXSPRITE_ALPHABLEND;

struct SpriteTarget {
  IDirect3DDevice9* device = nullptr;
  ID3DXSprite* sprite = nullptr;
};

// Returns both pointers or neither, so callers need to test the device only.
SpriteTarget TargetOf(CxGraphics& g) {
  CxD3D9Device* holder = g.GetD3D9Device();
  if (!holder) return {};
  SpriteTarget target{holder->GetDevice(), holder->GetSprite()};
  return target.device && target.sprite ? target : SpriteTarget{};
}

// Premultiplied results: colour by source alpha, alpha by one over the inverse source alpha.
void SetImageStates(IDirect3DDevice9* device) {
  device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
}

D3DCOLOR Modulation(const gfx::ColorMatrix* matrix) {
  const float alpha = matrix ? std::clamp(matrix->m[3][3], 0.0f, 1.0f) : 1.0f;
  // White leaves the texture's colours unchanged and only alpha scales: 0.5 gives 127.5, rounded
  // to 128.
  return D3DCOLOR_ARGB(static_cast<uint8_t>(std::lround(alpha * 255)), 255, 255, 255);
}

// Draws `source` of the texture (null = whole) scaled by (sx, sy) about the destination's
// top-left corner.
void DrawScaled(const SpriteTarget& target, DWORD flags, IDirect3DTexture9* texture,
                const RECT* source, const CxRect& dest, float sx, float sy, D3DCOLOR colour) {
  CxSpriteTransformGuard guard(target.sprite);
  if (target.sprite->Begin(flags) != D3D_OK) return;
  // Has to follow Begin, which sets blend and filter states of its own and would overwrite these.
  SetImageStates(target.device);
  // A zero scale skips the draw but not End, which must pair with the successful Begin.
  if (sx != 0 && sy != 0) {
    const D3DXVECTOR2 centre(static_cast<float>(dest.left), static_cast<float>(dest.top));
    const D3DXVECTOR2 scaling(sx, sy);
    D3DXMATRIX transform;
    // Scaling about the corner where the sprite is placed keeps that corner fixed. With dest.left
    // 100, a 64-pixel texture and sx 2, the span 100 to 164 becomes 100 to 228.
    D3DXMatrixTransformation2D(&transform, &centre, 0, &scaling, nullptr, 0, nullptr);
    target.sprite->SetTransform(&transform);
    const D3DXVECTOR3 position(static_cast<float>(dest.left), static_cast<float>(dest.top), 0);
    target.sprite->Draw(texture, source, nullptr, &position, colour);
  }
  target.sprite->End();
}

}  // namespace

void DrawImageD3D9(CxGraphics& g, CxImgData& image, const CxRect& dest,
                   const gfx::ColorMatrix* matrix) {
  const SpriteTarget target = TargetOf(g);
  if (!target.device || dest.Width() <= 0 || dest.Height() <= 0) return;
  const StD3D9TextureInfo info =
      image.GetD3D9TextureForSize(target.device, CxSize(dest.Width(), dest.Height()));
  D3DSURFACE_DESC desc;
  if (!info.texture || info.texture->GetLevelDesc(0, &desc) != D3D_OK || !desc.Width ||
      !desc.Height)
    return;
  // Scaled by the texture's own size: a texture decoded from the file may differ from the
  // size that was asked.
  DrawScaled(target, kSpriteWhole, info.texture, nullptr, dest,
             static_cast<float>(dest.Width()) / desc.Width,
             static_cast<float>(dest.Height()) / desc.Height, Modulation(matrix));
}

void DrawImageD3D9Part(CxGraphics& g, CxImgData& image, const CxRect& dest, const CxRect& source,
                       const gfx::ColorMatrix* matrix) {
  const SpriteTarget target = TargetOf(g);
  const CxSize size = image.GetSize();
  if (!target.device || dest.Width() <= 0 || dest.Height() <= 0 || source.Width() <= 0 ||
      source.Height() <= 0 || size.cx <= 0 || size.cy <= 0)
    return;
  const StD3D9TextureInfo info = image.GetD3D9TextureAny(target.device);
  D3DSURFACE_DESC desc;
  if (!info.texture || info.texture->GetLevelDesc(0, &desc) != D3D_OK) return;
  // The first texture may have been made at another size: map image pixels onto it.
  const double rx = static_cast<double>(desc.Width) / size.cx;
  const double ry = static_cast<double>(desc.Height) / size.cy;
  // For an image 200 wide with a texture 100 wide, rx is 0.5 and a source from 50 to 150 becomes
  // texels 25 to 75.
  const RECT part{static_cast<LONG>(std::lround(source.left * rx)),
                  static_cast<LONG>(std::lround(source.top * ry)),
                  static_cast<LONG>(std::lround(source.right * rx)),
                  static_cast<LONG>(std::lround(source.bottom * ry))};
  // A thin source can round away: 10 to 11 at ratio 0.25 gives 3 and 3. Leaving here also avoids a
  // division by zero below.
  if (part.right <= part.left || part.bottom <= part.top) return;
  DrawScaled(target, kSpritePart, info.texture, &part, dest,
             static_cast<float>(dest.Width()) / (part.right - part.left),
             static_cast<float>(dest.Height()) / (part.bottom - part.top), Modulation(matrix));
}
