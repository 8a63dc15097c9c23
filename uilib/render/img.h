#pragma once

#include "platform/gfx/gdi_types.h"
#include "platform/gfx/gdiplus_bitmap.h"
#include "platform/gfx/image_draw.h"
#include "uilib/base/rect.h"
#include "uilib/render/img_animation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CxGraphics;
class CxImgData;

// The image handle: one use of a shared decoded image (CxImgData) with its own colour matrix,
// rotate-flip value and animation state. Still images are shared through the image pool by
// key; animated images are decoded once per handle. UI thread only.
class CxImg {
 public:
  CxImg();
  ~CxImg();
  CxImg(const CxImg&) = delete;
  CxImg& operator=(const CxImg&) = delete;

  bool IsLoaded() const { return image_ != nullptr; }

  // Loaders: true when the handle has an image afterwards; a failed load leaves the handle as
  // it was. A file is keyed by the calling thread and its path; `reload` reads it again even
  // when the handle already holds that key.
  bool LoadFile(const std::wstring& path, bool reload);
  // A resource of the program ("PNG", "GIF", "ICON", "SVG", ...); false for id <= 0.
  bool LoadResource(const void* module, const std::wstring& type, int id);
  // Encoded bytes under the caller's key (an empty key keeps the image out of the pool).
  bool LoadMemory(const uint8_t* bytes, size_t length, const std::wstring& key);
  // A copy of a GDI bitmap under the caller's key.
  bool LoadHBitmap(HBITMAP bitmap, const std::wstring& key);

  // Width and height as drawn: exchanged for the 90 and 270 degree rotate-flip values;
  // {0, 0} when empty and for SVG images.
  CxSize GetSize() const;
  // The shared image's bitmap (current frame), null when empty or SVG.
  Gdiplus::Bitmap* GetBitmap() const;
  CxImgData* GetImageData() const { return image_; }
  const std::wstring& GetKey() const { return key_; }

  // Draw the whole image, or a source part, stretched into the destination on the context's
  // back end; nothing when empty or when the alpha scale is 0. Every draw that happens marks
  // the handle drawn.
  void Draw(CxGraphics& g, int x, int y, int width, int height);
  void DrawInRect(CxGraphics& g, const CxRect* rect);
  void DrawPart(CxGraphics& g, int x, int y, int width, int height, int srcX, int srcY,
                int srcWidth, int srcHeight);

  void SetAlpha(float alpha);
  float GetAlpha() const;
  void SetGray(bool gray);
  const gfx::ColorMatrix* GetColorMatrix() const { return colorMatrix_.get(); }
  // GDI+ RotateFlipType 0..7; other values are ignored.
  void SetRotateFlip(int rotateFlip);
  int GetRotateFlip() const { return rotateFlip_; }

  bool IsAnimated() const { return animation_.frameCount > 1; }
  // Registers an animated handle with the frame timer; `sink` (not owned) is told of every
  // new frame. False for a still image.
  bool StartAnimation(IGifFlushImpl* sink);
  void StopAnimation();
  // Steps an animated handle that was drawn since its last step (see the frame timer).
  void NextFrame();
  // The current frame's delay in ms: 10 x the file's value when it is 5 or more, else 50;
  // 0 for a still image.
  uint32_t GetFrameDelay() const;
  int32_t GetCurrentFrame() const { return animation_.currentFrame; }
  StImgAnimation& GetAnimation() { return animation_; }
  bool WasDrawn() const { return drawn_; }

  // Encodes the current bitmap (format index 0 JPEG, 1 BMP, 2 GIF, 3 PNG, 4 TIFF) into a
  // malloc'd buffer that the caller frees with free(); null when empty or encoding fails.
  uint8_t* EncodeToMemory(uint8_t** out, size_t* length, int format, unsigned quality);

  // Gives the image back and resets the handle.
  void Clear();

 private:
  enum class Holding { kNone, kPooled, kOwn, kAnimated };

  // Takes `image` under `key` (holding it) and gives back what the handle held before.
  void Take(const std::wstring& key, CxImgData* image);
  void HoldShared();
  void ReleaseShared(const std::wstring& key, Holding holding, CxImgData* image);
  void ResetAnimation();
  gfx::ColorMatrix& EnsureMatrix();
  void DrawWith(CxGraphics& g, const CxRect& dest, const CxRect* source);
  template <typename LoadFn>
  bool LoadShared(const std::wstring& key, LoadFn&& load);

  CxImgData* image_ = nullptr;
  std::wstring key_;
  std::unique_ptr<gfx::ColorMatrix> colorMatrix_;
  int rotateFlip_ = 0;
  StImgAnimation animation_;
  bool drawn_ = false;
  int32_t loopCount_ = -1;
  Holding holding_ = Holding::kNone;
};
