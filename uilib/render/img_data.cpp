/*
 * Loads pictures from files, bytes, resources, icons and GDI bitmaps into one shared object. The
 * bitmap loaders decode first and hand their frames to TakeFrames, which swaps them in under the
 * lock. LoadSvg takes another path: it sets only the document and leaves the frames alone.
 * GetBitmap follows SelectFrame unless a second bitmap is set, and ReadFrameInfo tells a handle
 * the frame count and delays.
 */
#include "uilib/render/img_data.h"

#include "platform/gfx/image_bitmap.h"
#include "platform/gfx/image_codec.h"
#include "platform/shell/resources.h"
#include "uilib/base/files.h"
#include "uilib/base/text_convert.h"
#include "uilib/render/img_animation.h"
#include "uilib/render/img_convert.h"
#include "uilib/render/image_prefetch.h"
#include "uilib/render/pool_image.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

namespace {

// The icon size the system hands out for icon resources.
constexpr int kDefaultIconSide = 32;

// The frames become the bitmaps, their memory moved rather than copied.
std::vector<std::unique_ptr<Gdiplus::Bitmap>> ToBitmaps(std::vector<gfx::ImagePixels>& frames) {
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> bitmaps;
  for (gfx::ImagePixels& frame : frames) {
    std::unique_ptr<Gdiplus::Bitmap> bitmap = gfx::BitmapTakingPixels(frame);
    // One frame that cannot be made drops them all; TakeFrames refuses the empty list, so no
    // partial animation is shown.
    if (!bitmap) return {};
    bitmaps.push_back(std::move(bitmap));
  }
  return bitmaps;
}

// Regular files only: a FIFO or device behind the path would block or never end.
bool ReadWholeFile(const std::wstring& path, std::string& out) {
  std::error_code error;
  const std::string name = WideToUtf8(path);
  if (name.empty() || !std::filesystem::is_regular_file(name, error)) return false;
  std::ifstream file(name, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  // Checked before the buffer is sized, so an oversized file costs no memory; tellg gives -1 on
  // failure.
  if (size < 0 || static_cast<uint64_t>(size) > gfx::kMaxEncodedBytes) return false;
  file.seekg(0, std::ios::beg);
  out.resize(static_cast<size_t>(size));
  return static_cast<bool>(file.read(out.data(), size));
}

// A resource's bytes: from the pool's resource library when module is that library, else from
// the program.
void ReadResourceBytes(const void* module, int id, const std::wstring& type, std::string& out) {
  const ResourceLibrary* library = PoolImage::LoadedResourceModule();
  if (module && module == library) {
    const ResourceBytes found = FindResourceData(library, type, id);
    out.append(reinterpret_cast<const char*>(found.data()), found.size());
    return;
  }
  LoadResourceBytes(module, id, type, out);
}

}  // namespace

void DeleteImageData(CxImgData* image) { delete image; }

CxImgData::CxImgData() : lock_(false), deleter_(&DeleteImageData) {}

CxImgData::~CxImgData() {
  // The guard ends with this body, before lock_ itself is destroyed.
  CxAutoLock guard(&lock_);
  Reset();
}

// Takes no lock of its own for the frames: callers hold it. The texture caches go too, as they
// were made from the old frames. The SVG document, references and deleter stay.
void CxImgData::Reset() {
  ClearD3D9Textures();
  ClearD2DBitmaps();
  encoded_.clear();
  texture_size_ = CxSize();
  frames_.clear();
  second_bitmap_.reset();
  delays_.clear();
  selected_ = 0;
  size_ = CxSize();
  animated_ = false;
}

void CxImgData::Destroy() {
  // The default deleter deletes this object, so nothing may touch it after the call.
  if (deleter_) deleter_(this);
}

bool CxImgData::TakeFrames(std::vector<std::unique_ptr<Gdiplus::Bitmap>> frames,
                           std::vector<uint32_t> delays, std::vector<uint8_t> encoded) {
  // Tested before Reset, so a failed decode keeps the old picture.
  if (frames.empty()) return false;
  CxAutoLock guard(&lock_);
  Reset();
  frames_ = std::move(frames);
  delays_ = std::move(delays);
  encoded_ = std::move(encoded);
  size_ = CxSize(static_cast<int32_t>(frames_[0]->GetWidth()),
                 static_cast<int32_t>(frames_[0]->GetHeight()));
  animated_ = frames_.size() > 1;
  return true;
}

bool CxImgData::LoadFile(const std::wstring& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (GetFileExtension(path) == L"svg") return LoadSvg(data, bytes.size());
  return LoadEncoded(data, bytes.size());
}

bool CxImgData::LoadEncoded(const uint8_t* bytes, size_t length) {
  if (!bytes || length == 0) return false;
  {
    // The same bytes again (a pooled image loaded once more under its key): its frames already
    // are that picture, and decoding it again could take seconds.
    CxAutoLock guard(&lock_);
    // A second bitmap rules the shortcut out: GetBitmap would return it instead of the frames, and
    // the full load drops it through Reset.
    if (!frames_.empty() && !second_bitmap_ && encoded_.size() == length &&
        std::equal(encoded_.begin(), encoded_.end(), bytes))
      return true;
  }
  std::optional<gfx::DecodedImage> decoded = gfx::DecodeImage(std::span(bytes, length));
  if (!decoded) return false;
  // The copy of the bytes is built before TakeFrames runs, so the input may even point into
  // encoded_, which Reset clears.
  return TakeFrames(ToBitmaps(decoded->frames), std::move(decoded->delays),
                    std::vector<uint8_t>(bytes, bytes + length));
}

bool CxImgData::LoadResourceAny(const void* module, int id, const std::wstring& type) {
  // A resource library takes the place of module altogether; an id it lacks is not looked up in
  // the program.
  if (ResourceLibrary* library = PoolImage::Instance()->GetResourceModule())
    return LoadResource(library, id, type);
  return LoadResource(module, id, type);
}

bool CxImgData::LoadResource(const void* module, int id, const std::wstring& type) {
  if (type == L"ICON") return LoadIconResource(module, id, type);
  return LoadResourceData(module, id, type);
}

bool CxImgData::LoadResourceData(const void* module, int id, const std::wstring& type) {
  std::string bytes;
  ReadResourceBytes(module, id, type, bytes);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (type == L"SVG") return LoadSvg(data, bytes.size());
  // Prefetched images are asked for by type and number alone, so they are used only for the
  // program's own resources: a library can hold another picture under the same number.
  const bool programs_own = !(module && module == PoolImage::LoadedResourceModule());
  if (programs_own && !bytes.empty()) {
    if (std::optional<gfx::DecodedImage> decoded = TakePrefetchedImage(type, id)) {
      return TakeFrames(ToBitmaps(decoded->frames), std::move(decoded->delays),
                        std::vector<uint8_t>(data, data + bytes.size()));
    }
  }
  return LoadEncoded(data, bytes.size());
}

bool CxImgData::LoadIconResource(const void* module, int id, const std::wstring& type) {
  std::string bytes;
  ReadResourceBytes(module, id, type, bytes);
  if (bytes.empty()) return false;
  const HICON icon = CreateIconFromIcoFile(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), kDefaultIconSide);
  if (!icon) return false;
  std::unique_ptr<Gdiplus::Bitmap> bitmap(IconToBitmap(icon));
  DestroyIcon(icon);
  if (!bitmap) return false;
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> frames;
  frames.push_back(std::move(bitmap));
  // No encoded bytes are kept here, so a later LoadEncoded has to decode.
  return TakeFrames(std::move(frames), {}, {});
}

bool CxImgData::LoadHBitmap(HBITMAP bitmap) {
  Gdiplus::Bitmap* converted = nullptr;
  if (HBitmapToBitmap(bitmap, Gdiplus::PixelFormat32bppARGB, &converted) == Gdiplus::Ok) {
    // The copy is the picture: encoding it and decoding that again gives the same pixels.
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> frames;
    frames.emplace_back(converted);
    TakeFrames(std::move(frames), {}, {});
  }
  // Asks for a bitmap, not for success: when the conversion fails on an image that has a picture,
  // the old one stays and the answer is true.
  return GetBitmap() != nullptr;
}

bool CxImgData::LoadSvg(const uint8_t* bytes, size_t length) {
  if (!bytes || length == 0) return false;
  std::unique_ptr<gfx::SvgDocument> document = gfx::SvgDocument::Parse(std::span(bytes, length));
  if (!document) return false;
  // size_ is not set here, so an image with only a document reports 0 x 0.
  svg_ = std::move(document);
  return true;
}

bool CxImgData::CreateBlank(int width, int height) {
  gfx::ImagePixels pixels;
  if (!pixels.Allocate(width, height)) return false;
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> frames;
  frames.push_back(gfx::BitmapFromPixels(pixels));
  if (!frames.back()) return false;
  return TakeFrames(std::move(frames), {}, {});
}

void CxImgData::ReadFrameInfo(StImgAnimation& animation) {
  if (!frames_.empty()) {
    animation.frameCount = static_cast<uint32_t>(frames_.size());
    // Copied as the file gave them, so the list can be shorter than the frame count;
    // CxImg::GetFrameDelay allows for that.
    animation.frameDelays = delays_;
  } else {
    animation.frameCount = svg_ ? 1 : 0;
    animation.frameDelays.clear();
  }
  animated_ = animation.frameCount > 1;
}

// The textures made from the old frame are not dropped here; CxImg::NextFrame does that after the
// call.
bool CxImgData::SelectFrame(size_t index) {
  if (index >= frames_.size()) return false;
  selected_ = index;
  return true;
}

Gdiplus::Bitmap* CxImgData::GetBitmap() const {
  if (second_bitmap_) return second_bitmap_.get();
  return selected_ < frames_.size() ? frames_[selected_].get() : nullptr;
}

void CxImgData::SetSecondBitmap(std::unique_ptr<Gdiplus::Bitmap> bitmap) {
  CxAutoLock guard(&lock_);
  // Null takes the second bitmap away and the selected frame shows again; frames_ and size_ stay
  // as they were.
  second_bitmap_ = std::move(bitmap);
}
