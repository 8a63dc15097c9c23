#pragma once

#include <vector>

class IDirect3DTexture9;
class ID2D1Bitmap;

// One texture (or Direct2D bitmap) that a shared image made for one size on one device or
// render target. Records are copied by value; the caches that hold them own the interface
// (they release it when the entry is dropped).
template <typename T>
class StInfoTexture {
 public:
  StInfoTexture() = default;
  StInfoTexture(int w, int h, T* p) : width(w), height(h), texture(p) {}
  virtual ~StInfoTexture() = default;
  StInfoTexture(const StInfoTexture&) = default;
  StInfoTexture& operator=(const StInfoTexture&) = default;

  int width = 0;
  int height = 0;
  T* texture = nullptr;
};

using StD3D9TextureInfo = StInfoTexture<IDirect3DTexture9>;
using StD2DBitmapInfo = StInfoTexture<ID2D1Bitmap>;

// A copy of the list's first record, or an empty record (0 x 0, no texture).
StD3D9TextureInfo FirstD3D9Texture(const std::vector<StD3D9TextureInfo>& list);
// A copy of the first record of exactly width x height, or an empty record.
StD3D9TextureInfo FindD3D9Texture(const std::vector<StD3D9TextureInfo>& list, int width,
                                  int height);
// A copy of the list's first Direct2D bitmap record, or an empty record.
StD2DBitmapInfo FirstD2DBitmap(const std::vector<StD2DBitmapInfo>& list);
