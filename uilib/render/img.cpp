/*
 * Gives each handle a counted hold on a decoded image, with its own drawing settings and animation
 * position. A load looks in the pool by key, decodes when nothing is there, and passes the result
 * to Take. How the image is held is recorded in holding_, and the release must go the same way.
 * Draws mark the handle drawn; NextFrame steps only a marked handle and drops the textures of the
 * old frame.
 */
#include "uilib/render/img.h"

#include "platform/win/message_queue.h"
#include "uilib/render/img_data.h"
#include "uilib/render/img_draw.h"
#include "uilib/render/img_encode.h"
#include "uilib/render/pool_image.h"

#include <map>

namespace {

// Animated handles and their own decoded images. UI thread.
std::map<CxImg*, CxImgData*>& AnimatedImageMap() {
  static std::map<CxImg*, CxImgData*> map;
  return map;
}

void DropReference(CxImgData* image) {
  // A new image counts 0 until a holder adds one; the release that brings it back to 0 runs the
  // deleter.
  if (image && image->Release() <= 0) image->Destroy();
}

}  // namespace

CxImg::CxImg() { animation_.owner = this; }

CxImg::~CxImg() { Clear(); }

CxSize CxImg::GetSize() const {
  if (!image_) return CxSize();
  const CxSize size = image_->GetSize();
  // Odd values hold a quarter turn: with value 5 a 40 x 20 image reports 20 x 40.
  return rotateFlip_ % 2 == 1 ? CxSize(size.cy, size.cx) : size;
}

Gdiplus::Bitmap* CxImg::GetBitmap() const { return image_ ? image_->GetBitmap() : nullptr; }

template <typename LoadFn>
bool CxImg::LoadShared(const std::wstring& key, LoadFn&& load) {
  CxImgData* pooled = nullptr;
  {
    // The image's lock goes before the pool is touched again (pool lock first, always).
    CxImgResul found = PoolImage::Instance()->Find(key);
    if (found.image()) {
      // The loader runs on a pooled image too, so new content under a known key reaches the other
      // handles that share it. A failure returns before Take and leaves this handle alone.
      if (!load(*found.image())) return false;
      pooled = found.image();
    }
  }
  if (pooled) {
    Take(key, pooled);
    return true;
  }
  auto image = std::make_unique<CxImgData>();
  if (!load(*image)) return false;
  Take(key, image.release());
  return true;
}

bool CxImg::LoadFile(const std::wstring& path, bool reload) {
  const std::wstring key = std::to_wstring(GetCurrentThreadId()) + L":" + path;
  if (image_ && key == key_) {
    if (!reload) return true;
    // The loader and ResetAnimation enter this lock again, so the code depends on a lock its own
    // thread can take twice.
    CxAutoLock guard(&image_->GetLock());
    // A failed reload keeps the image that was there.
    image_->LoadFile(path);
    ResetAnimation();
    return true;
  }
  return LoadShared(key, [&path](CxImgData& image) { return image.LoadFile(path); });
}

bool CxImg::LoadResource(const void* module, const std::wstring& type, int id) {
  if (id <= 0) return false;
  // The type is part of the key: a "PNG" and an "ICON" of one number are different images.
  const std::wstring key = std::to_wstring(reinterpret_cast<uintptr_t>(module)) + L":" +
                           std::to_wstring(id) + L":" + type;
  if (image_ && key == key_) return true;
  CxImgData* pooled = nullptr;
  {
    CxImgResul found = PoolImage::Instance()->Find(key);
    pooled = found.image();
  }
  if (pooled) {
    Take(key, pooled);
    return true;
  }
  auto image = std::make_unique<CxImgData>();
  if (!image->LoadResourceAny(module, id, type)) return false;
  Take(key, image.release());
  return true;
}

bool CxImg::LoadMemory(const uint8_t* bytes, size_t length, const std::wstring& key) {
  if (image_ && !key.empty() && key == key_) {
    CxAutoLock guard(&image_->GetLock());
    const bool loaded = image_->LoadEncoded(bytes, length);
    // Runs after a failed load too: the old picture stays, but starts again from frame 0.
    ResetAnimation();
    return loaded;
  }
  return LoadShared(key, [&](CxImgData& image) { return image.LoadEncoded(bytes, length); });
}

bool CxImg::LoadHBitmap(HBITMAP bitmap, const std::wstring& key) {
  if (image_ && !key.empty() && key == key_) {
    CxAutoLock guard(&image_->GetLock());
    const bool loaded = image_->LoadHBitmap(bitmap);
    ResetAnimation();
    return loaded;
  }
  return LoadShared(key, [bitmap](CxImgData& image) { return image.LoadHBitmap(bitmap); });
}

// The new image is held before the old one is released, so taking the same image again cannot drop
// its count to 0 in between. HoldShared overwrites holding_, so the old values are copied first
// for the release.
void CxImg::Take(const std::wstring& key, CxImgData* image) {
  CxImgData* previous = image_;
  const std::wstring previousKey = key_;
  const Holding previousHolding = holding_;
  key_ = key;
  image_ = image;
  HoldShared();
  ReleaseShared(previousKey, previousHolding, previous);
}

void CxImg::HoldShared() {
  // Must come first: ReadFrameInfo, called from here, refreshes the animated flag that is tested
  // below.
  ResetAnimation();
  if (!image_) {
    holding_ = Holding::kNone;
    return;
  }
  if (image_->IsAnimated()) {
    AnimatedImageMap()[this] = image_;
    image_->AddRef();
    holding_ = Holding::kAnimated;
  } else if (!key_.empty()) {
    PoolImage::Instance()->AddRef(key_, image_);
    holding_ = Holding::kPooled;
  } else {
    // Without a key nothing else can find the image: the handle holds it alone.
    image_->AddRef();
    holding_ = Holding::kOwn;
  }
}

void CxImg::ReleaseShared(const std::wstring& key, Holding holding, CxImgData* image) {
  switch (holding) {
    case Holding::kAnimated: {
      auto& map = AnimatedImageMap();
      auto it = map.find(this);
      // When Take replaces one animated image with another, HoldShared has already stored the new
      // one; the test keeps that entry.
      if (it != map.end() && it->second == image) map.erase(it);
      DropReference(image);
      img_frame_timer::Remove(this);
      break;
    }
    case Holding::kPooled:
      PoolImage::Instance()->Release(key);
      break;
    case Holding::kOwn:
      DropReference(image);
      break;
    case Holding::kNone:
      break;
  }
}

// The sink is left set, so a reload keeps telling the same listener. Selecting frame 0 changes the
// shared image, hence the lock.
void CxImg::ResetAnimation() {
  if (!image_) return;
  animation_.frameCount = 0;
  animation_.currentFrame = 0;
  animation_.frameDelays.clear();
  animation_.elapsed = 0;
  animation_.owner = this;
  CxAutoLock guard(&image_->GetLock());
  image_->ReadFrameInfo(animation_);
  image_->SelectFrame(0);
}

void CxImg::Clear() {
  // Uses key_, holding_ and image_, so it has to run before they are reset.
  ReleaseShared(key_, holding_, image_);
  image_ = nullptr;
  holding_ = Holding::kNone;
  key_.clear();
  animation_ = StImgAnimation();
  animation_.owner = nullptr;
  img_frame_timer::Remove(this);
  loopCount_ = -1;
  colorMatrix_.reset();
}

gfx::ColorMatrix& CxImg::EnsureMatrix() {
  if (!colorMatrix_)
    colorMatrix_ = std::make_unique<gfx::ColorMatrix>(gfx::ColorMatrix::Identity());
  return *colorMatrix_;
}

void CxImg::SetAlpha(float alpha) { EnsureMatrix().m[3][3] = alpha; }

float CxImg::GetAlpha() const { return colorMatrix_ ? colorMatrix_->m[3][3] : 1.0f; }

void CxImg::SetGray(bool gray) {
  gfx::ColorMatrix& matrix = EnsureMatrix();
  static constexpr float kWeights[] = {0.3f, 0.59f, 0.11f};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Only the 3 x 3 colour part is written, so the alpha set by SetAlpha survives. Gray gives
      // all three channels one value: (100, 200, 50) becomes 30 + 118 + 5.5 = 153.5.
      matrix.m[row][col] = gray ? kWeights[row] : (row == col ? 1.f : 0.f);
    }
  }
}

void CxImg::SetRotateFlip(int rotateFlip) {
  if (rotateFlip >= 0 && rotateFlip <= 7) rotateFlip_ = rotateFlip;
}

void CxImg::DrawWith(CxGraphics& g, const CxRect& dest, const CxRect* source) {
  // A draw skipped here does not mark the handle, so NextFrame does not step an invisible
  // animation.
  if (!image_ || GetAlpha() == 0.f) return;
  drawn_ = true;
  if (source) {
    DrawImageDataPart(g, *image_, dest, *source, rotateFlip_, colorMatrix_.get());
  } else {
    DrawImageData(g, *image_, dest, rotateFlip_, colorMatrix_.get());
  }
}

void CxImg::Draw(CxGraphics& g, int x, int y, int width, int height) {
  DrawWith(g, CxRect(x, y, x + width, y + height), nullptr);
}

void CxImg::DrawInRect(CxGraphics& g, const CxRect* rect) {
  if (rect) Draw(g, rect->left, rect->top, rect->Width(), rect->Height());
}

void CxImg::DrawPart(CxGraphics& g, int x, int y, int width, int height, int srcX, int srcY,
                     int srcWidth, int srcHeight) {
  const CxRect source(srcX, srcY, srcX + srcWidth, srcY + srcHeight);
  DrawWith(g, CxRect(x, y, x + width, y + height), &source);
}

bool CxImg::StartAnimation(IGifFlushImpl* sink) {
  if (!IsAnimated()) return false;
  animation_.sink = sink;
  animation_.owner = this;
  img_frame_timer::Add(this);
  return true;
}

void CxImg::StopAnimation() { img_frame_timer::Remove(this); }

uint32_t CxImg::GetFrameDelay() const {
  if (!IsAnimated()) return 0;
  // A file may give fewer delays than frames, or none: those frames count as 0.
  const auto index = static_cast<size_t>(animation_.currentFrame);
  // A stored 10 gives 100 ms; 3, or a missing delay, gives 50 ms.
  const uint32_t value = index < animation_.frameDelays.size() ? animation_.frameDelays[index] : 0;
  return value >= 5 ? value * 10 : 50;
}

void CxImg::NextFrame() {
  if (!IsAnimated() || !drawn_ || !image_) return;
  // Read before the count drops: when a count of 1 reaches 0 on the last frame, the sink is still
  // told of that frame.
  const bool notify = loopCount_ != 0;
  {
    CxAutoLock guard(&image_->GetLock());
    image_->SelectFrame(static_cast<size_t>(animation_.currentFrame));
    // Textures hold the frame they were made from. Direct2D bitmaps too, or a Direct2D window
    // would show the first frame for ever.
    image_->ClearD3D9Textures();
    image_->ClearD2DBitmaps();
    // With 3 frames the steps select 0, 1, 2, 0. Once the count is 0, currentFrame stays on the
    // last frame.
    if (animation_.currentFrame + 1 >= static_cast<int32_t>(animation_.frameCount)) {
      // A negative count repeats for ever.
      if (loopCount_ > 0) --loopCount_;
      if (loopCount_ != 0) animation_.currentFrame = 0;
    } else {
      ++animation_.currentFrame;
    }
  }
  // Cleared before the sink is called: a repaint from there sets it again, and that mark must last
  // until the next step.
  drawn_ = false;
  // Last: the sink may repaint, clear or stop this handle.
  if (notify && animation_.sink) animation_.sink->GifFlush();
}

uint8_t* CxImg::EncodeToMemory(uint8_t** out, size_t* length, int format, unsigned quality) {
  if (!image_) return nullptr;
  CxAutoLock guard(&image_->GetLock());
  return EncodeImageToMemory(image_->GetBitmap(), out, length, format, quality);
}
