#pragma once

#include "platform/gfx/gdi_types.h"
#include "platform/gfx/gdiplus_bitmap.h"
#include "platform/gfx/svg_raster.h"
#include "uilib/base/lock.h"
#include "uilib/base/rect.h"
#include "uilib/render/info_texture.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct StImgAnimation;
class IDirect3DDevice9;
class ID2D1RenderTarget;
class IWICImagingFactory;

// One decoded, shareable image: every frame of a bitmap image (one for still images) or a
// parsed SVG document. Shared through the image pool (still) or per handle (animated) and
// reference counted; the last release runs the deleter. The lock guards the frames, the frame
// selection, the document and the texture caches; loads take it themselves.
class CxImgData {
 public:
  CxImgData();
  ~CxImgData();
  CxImgData(const CxImgData&) = delete;
  CxImgData& operator=(const CxImgData&) = delete;

  // Drops the frames, the second bitmap, the kept encoded bytes, both texture caches and the
  // size (not the SVG document).
  void Reset();

  // Loaders: false leaves the image as it was. Any thread holding no pool lock.
  // A file: SVG when its extension is "svg", else any decodable image.
  bool LoadFile(const std::wstring& path);
  // Encoded bytes of PNG, JPEG, BMP, TIFF, GIF (every frame) or ICO (the largest entry). A copy
  // of the bytes is kept with the frames (the Direct3D path decodes textures from it); the
  // bytes the image already holds are not decoded again.
  bool LoadEncoded(const uint8_t* bytes, size_t length);
  // A resource: "ICON" through LoadIconResource, anything else through LoadResourceData. Taken
  // from the pool's resource library when it has one, else from the program (`module` is
  // accepted for the callers' sake; the program's resources live in the program itself).
  bool LoadResourceAny(const void* module, int id, const std::wstring& type);
  bool LoadResource(const void* module, int id, const std::wstring& type);
  // The resource's bytes: "SVG" as a document, every other type as an encoded image.
  bool LoadResourceData(const void* module, int id, const std::wstring& type);
  // An icon file resource, at the default icon size (32) or the nearest the file has, made into
  // an icon and converted with IconToBitmap.
  bool LoadIconResource(const void* module, int id, const std::wstring& type);
  // A copy of a GDI bitmap's pixels (HBitmapToBitmap); true when the image has a bitmap
  // afterwards.
  bool LoadHBitmap(HBITMAP bitmap);
  // Parses SVG bytes and keeps the document; a bitmap the image already has stays and is
  // drawn in preference. The lock is not taken and the image not reset.
  bool LoadSvg(const uint8_t* bytes, size_t length);
  // Resets the image to one transparent bitmap of that size; false when the size is refused.
  bool CreateBlank(int width, int height);

  // Frame count (1 for SVG and still images, 0 when empty), animated flag and the frame delays
  // into `animation`. Caller holds the lock or is the only user.
  void ReadFrameInfo(StImgAnimation& animation);
  // Shows frame `index` through GetBitmap; false for an index that does not exist.
  bool SelectFrame(size_t index);

  int32_t AddRef() { return ++references_; }
  int32_t Release() { return --references_; }
  int32_t GetReferences() const { return references_; }
  // Runs the deleter (by default: delete this).
  void Destroy();
  void SetDeleter(std::function<void(CxImgData*)> deleter) { deleter_ = std::move(deleter); }

  // The bitmap to draw: the second bitmap when set, else the selected frame; null when none.
  Gdiplus::Bitmap* GetBitmap() const;
  void SetSecondBitmap(std::unique_ptr<Gdiplus::Bitmap> bitmap);
  const gfx::SvgDocument* GetSvgDocument() const { return svg_.get(); }
  const CxSize& GetSize() const { return size_; }
  // The size of the last Direct3D 9 texture made from the image.
  const CxSize& GetTextureSize() const { return texture_size_; }
  // The bytes the frames were decoded from; empty when none are kept.
  const std::vector<uint8_t>& GetEncodedBytes() const { return encoded_; }
  bool IsAnimated() const { return animated_; }
  size_t GetFrameCount() const { return frames_.size(); }
  CxLock& GetLock() { return lock_; }

  // Texture caches, per device and per render target. Records stay owned by the cache (copies
  // must not be released); an entry dropped releases its texture. Callers hold the image's lock
  // (the getters and droppers take it too). UI thread.
  //
  // A texture of width x height (0 = the image's size) for `device`, made and appended to the
  // device's list; an empty record when there is nothing to make it from or creation fails.
  StD3D9TextureInfo GetD3D9Texture(IDirect3DDevice9* device, int width, int height);
  // The cached texture of exactly that size, made when missing.
  StD3D9TextureInfo GetD3D9TextureForSize(IDirect3DDevice9* device, const CxSize& size);
  // The first cached texture of the device, made at the image's size when there is none.
  StD3D9TextureInfo GetD3D9TextureAny(IDirect3DDevice9* device);
  // A Direct2D bitmap of the current bitmap for `target`, made through `imaging` and appended;
  // an empty record without a bitmap, a factory or on failure.
  StD2DBitmapInfo GetD2DBitmap(ID2D1RenderTarget* target, IWICImagingFactory* imaging);
  // The first cached bitmap of the target, made when missing.
  StD2DBitmapInfo GetD2DBitmapAny(ID2D1RenderTarget* target, IWICImagingFactory* imaging);
  void DropD3D9Device(IDirect3DDevice9* device);
  void DropD2DTarget(ID2D1RenderTarget* target);
  void ClearD3D9Textures();
  void ClearD2DBitmaps();
  const std::map<IDirect3DDevice9*, std::vector<StD3D9TextureInfo>>& d3d9_textures() const {
    return d3d9_textures_;
  }
  const std::map<ID2D1RenderTarget*, std::vector<StD2DBitmapInfo>>& d2d_bitmaps() const {
    return d2d_bitmaps_;
  }

 private:
  // Takes decoded frames under the lock; false (nothing changed) when there are none.
  bool TakeFrames(std::vector<std::unique_ptr<Gdiplus::Bitmap>> frames,
                  std::vector<uint32_t> delays, std::vector<uint8_t> encoded);

  // Fills a new texture of width x height from the current bitmap (scaled when the sizes
  // differ); null on failure.
  IDirect3DTexture9* CopyBitmapToNewTexture(IDirect3DDevice9* device, int width, int height);

  CxSize size_;
  CxSize texture_size_;
  std::vector<uint8_t> encoded_;
  std::atomic<int32_t> references_{0};
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> frames_;
  size_t selected_ = 0;
  std::unique_ptr<Gdiplus::Bitmap> second_bitmap_;
  std::vector<uint32_t> delays_;  // hundredths of a second; empty when the file gives none
  CxLock lock_;
  std::unique_ptr<gfx::SvgDocument> svg_;
  std::function<void(CxImgData*)> deleter_;
  bool animated_ = false;
  std::map<IDirect3DDevice9*, std::vector<StD3D9TextureInfo>> d3d9_textures_;
  std::map<ID2D1RenderTarget*, std::vector<StD2DBitmapInfo>> d2d_bitmaps_;
};

// The default deleter.
void DeleteImageData(CxImgData* image);
