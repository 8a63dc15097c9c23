// The texture caches of CxImgData: Direct3D 9 textures per device and Direct2D bitmaps per
// render target, made from the image on first use and released when dropped.
#include "uilib/render/img_data.h"

#include "platform/d3d/d3d9_device.h"
#include "platform/d3d/d3dx9.h"
#include "platform/gfx/d2d1.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/image_bitmap.h"
#include "platform/gfx/wic.h"

#include <algorithm>
#include <cstring>

namespace {

// Straight ARGB rows of `bitmap` into level 0 of `texture`; false when either will not lock.
bool CopyBitmapToTexture(Gdiplus::Bitmap& bitmap, IDirect3DTexture9* texture) {
  // Locking as 32bpp ARGB makes GDI+ convert any other pixel format, so the bytes match the
  // A8R8G8B8 texture.
  Gdiplus::BitmapData data;
  const Gdiplus::Rect whole(0, 0, bitmap.GetWidth(), bitmap.GetHeight());
  if (bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &data) !=
      Gdiplus::Ok)
    return false;
  D3DLOCKED_RECT locked;
  const bool ok = texture->LockRect(0, &locked, nullptr, 0) == D3D_OK;
  if (ok) {
    // Stride and pitch are separate row lengths and the driver may pad its own. A row 3 pixels
    // wide has a stride of 12 and may meet a pitch of 16: 12 bytes are copied, and each side then
    // steps by its own length.
    const size_t row = std::min<size_t>(data.Stride, locked.Pitch);
    for (unsigned y = 0; y < data.Height; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                  static_cast<const uint8_t*>(data.Scan0) + static_cast<size_t>(y) * data.Stride,
                  row);
    texture->UnlockRect(0);
  }
  // Runs even when the texture would not lock, because the bitmap lock was already taken.
  bitmap.UnlockBits(&data);
  return ok;
}

// Gives up the one reference each record holds. Copies of those records handed out earlier take no
// reference of their own, so their pointers must not be used afterwards.
template <typename Info>
void ReleaseAll(std::vector<Info>& list) {
  for (Info& info : list) gfx::SafeRelease(info.texture);
  list.clear();
}

}  // namespace

// Returns a new one-level texture that the caller owns, or null. A bitmap of another size is first
// redrawn at width x height, because CopyBitmapToTexture does not scale and writes as many rows as
// its bitmap has.
IDirect3DTexture9* CxImgData::CopyBitmapToNewTexture(IDirect3DDevice9* device, int width,
                                                     int height) {
  Gdiplus::Bitmap* bitmap = GetBitmap();
  if (!bitmap) return nullptr;
  IDirect3DTexture9* texture = nullptr;
  // Managed textures can be locked directly and survive a device reset.
  if (device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                            nullptr) != D3D_OK ||
      !texture)
    return nullptr;
  Gdiplus::Bitmap* source = bitmap;
  std::unique_ptr<Gdiplus::Bitmap> scaled;
  if (static_cast<int>(bitmap->GetWidth()) != width ||
      static_cast<int>(bitmap->GetHeight()) != height) {
    scaled = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(scaled.get());
    const gfx::DestRect dest{0, 0, static_cast<double>(width), static_cast<double>(height)};
    if (scaled->GetLastStatus() != Gdiplus::Ok ||
        gfx::DrawBitmapWithAttributes(graphics, bitmap, dest, nullptr, 0, nullptr) != Gdiplus::Ok)
      scaled.reset();
    // Null here if the scaling failed; the next test then releases the texture.
    source = scaled.get();
  }
  // The return relies on SafeRelease clearing the pointer, so that a failed copy reaches the
  // caller as null.
  if (!source || !CopyBitmapToTexture(*source, texture)) gfx::SafeRelease(texture);
  return texture;
}

// Makes a new texture on every call and appends it to the device's list; reuse is the job of
// GetD3D9TextureForSize and GetD3D9TextureAny. The cache owns the returned pointer.
StD3D9TextureInfo CxImgData::GetD3D9Texture(IDirect3DDevice9* device, int width, int height) {
  if (!device) return StD3D9TextureInfo();
  // Those two callers already hold this lock when they get here, so it has to be re-entrant.
  CxAutoLock guard(&lock_);
  // One bad dimension discards both: 0 x 50 asked of a 64 x 48 image gives 64 x 48.
  if (width <= 0 || height <= 0) {
    width = size_.cx;
    height = size_.cy;
  }
  if (width <= 0 || height <= 0) return StD3D9TextureInfo();
  const bool natural = width == size_.cx && height == size_.cy;
  IDirect3DTexture9* texture = nullptr;
  // The kept bytes give the texture straight from the file; every other case (frames of an
  // animation, a replaced bitmap, another size) copies the bitmap being shown.
  if (natural && !animated_ && !second_bitmap_ && !encoded_.empty()) {
    // The result is not tested: on failure the texture stays null and the bitmap copy below takes
    // over. The NONPOW2 values avoid rounding up to powers of two, which would turn 100 x 60 into
    // 128 x 64.
    D3DXCreateTextureFromFileInMemoryEx(device, encoded_.data(), static_cast<UINT>(encoded_.size()),
                                        D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE,
                                        0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                        D3DX_DEFAULT, 0, nullptr, nullptr, &texture);
  }
  if (!texture) texture = CopyBitmapToNewTexture(device, width, height);
  if (!texture) return StD3D9TextureInfo();
  D3DSURFACE_DESC desc;
  if (texture->GetLevelDesc(0, &desc) != D3D_OK) {
    // The texture is not in the cache yet, so nothing else would release it.
    texture->Release();
    return StD3D9TextureInfo();
  }
  texture_size_ = CxSize(static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height));
  // The record carries the size asked for, not the size in desc, so that the same request finds it
  // again even when the decoded texture differs.
  const StD3D9TextureInfo info(width, height, texture);
  d3d9_textures_[device].push_back(info);
  return info;
}

// Only an exact size match is reused: after a draw at 100 x 50, one at 101 x 50 adds a second
// texture beside the first.
StD3D9TextureInfo CxImgData::GetD3D9TextureForSize(IDirect3DDevice9* device, const CxSize& size) {
  CxAutoLock guard(&lock_);
  auto it = d3d9_textures_.find(device);
  if (it != d3d9_textures_.end()) {
    const StD3D9TextureInfo found = FindD3D9Texture(it->second, size.cx, size.cy);
    if (found.texture) return found;
  }
  return GetD3D9Texture(device, size.cx, size.cy);
}

// The texture may have any size, so callers must scale their coordinates by its real dimensions.
StD3D9TextureInfo CxImgData::GetD3D9TextureAny(IDirect3DDevice9* device) {
  CxAutoLock guard(&lock_);
  auto it = d3d9_textures_.find(device);
  if (it != d3d9_textures_.end() && !it->second.empty()) return FirstD3D9Texture(it->second);
  return GetD3D9Texture(device, 0, 0);
}

StD2DBitmapInfo CxImgData::GetD2DBitmap(ID2D1RenderTarget* target, IWICImagingFactory* imaging) {
  if (!target || !imaging) return StD2DBitmapInfo();
  CxAutoLock guard(&lock_);
  Gdiplus::Bitmap* bitmap = GetBitmap();
  if (!bitmap) return StD2DBitmapInfo();
  HBITMAP gdi = nullptr;
  // The transparent black background adds no colour behind translucent pixels; the WIC step reads
  // the result as premultiplied.
  if (bitmap->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &gdi) != Gdiplus::Ok) return StD2DBitmapInfo();
  IWICBitmap* wic = nullptr;
  imaging->CreateBitmapFromHBITMAP(gdi, nullptr, WICBitmapUsePremultipliedAlpha, &wic);
  // Deleted before the null check so that both outcomes free the handle; the WIC bitmap below is
  // handled the same way.
  DeleteObject(gdi);
  if (!wic) return StD2DBitmapInfo();
  ID2D1Bitmap* d2d = nullptr;
  target->CreateBitmapFromWicBitmap(wic, nullptr, &d2d);
  wic->Release();
  if (!d2d) return StD2DBitmapInfo();
  const StD2DBitmapInfo info(size_.cx, size_.cy, d2d);
  d2d_bitmaps_[target].push_back(info);
  return info;
}

StD2DBitmapInfo CxImgData::GetD2DBitmapAny(ID2D1RenderTarget* target, IWICImagingFactory* imaging) {
  CxAutoLock guard(&lock_);
  auto it = d2d_bitmaps_.find(target);
  if (it != d2d_bitmaps_.end() && !it->second.empty()) return FirstD2DBitmap(it->second);
  return GetD2DBitmap(target, imaging);
}

// The map is keyed by the raw pointer, so call this before the device goes away: a later device at
// the same address would otherwise be given the old textures.
void CxImgData::DropD3D9Device(IDirect3DDevice9* device) {
  CxAutoLock guard(&lock_);
  auto it = d3d9_textures_.find(device);
  if (it == d3d9_textures_.end()) return;
  ReleaseAll(it->second);
  d3d9_textures_.erase(it);
}

// Direct2D bitmaps belong to the target that made them, and the key is again a raw pointer, so
// drop them along with the target.
void CxImgData::DropD2DTarget(ID2D1RenderTarget* target) {
  CxAutoLock guard(&lock_);
  auto it = d2d_bitmaps_.find(target);
  if (it == d2d_bitmaps_.end()) return;
  ReleaseAll(it->second);
  d2d_bitmaps_.erase(it);
}

void CxImgData::ClearD3D9Textures() {
  CxAutoLock guard(&lock_);
  for (auto& [device, list] : d3d9_textures_) ReleaseAll(list);
  d3d9_textures_.clear();
}

void CxImgData::ClearD2DBitmaps() {
  CxAutoLock guard(&lock_);
  for (auto& [target, list] : d2d_bitmaps_) ReleaseAll(list);
  d2d_bitmaps_.clear();
}
