/*
 * Encodes a GDI+ image into memory: the format index selects a MIME type, GetEncoderClsid finds
 * the installed encoder for it, and the encoded bytes are copied into a malloc buffer for the
 * caller.
 */
#include "uilib/render/img_encode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The encoder table, by the format index callers pass.
constexpr const wchar_t* kFormatMime[] = {L"image/jpeg", L"image/bmp", L"image/gif", L"image/png",
                                          L"image/tiff"};

}  // namespace

int GetEncoderClsid(const std::wstring& mime, Gdiplus::EncoderClsid* clsid) {
  unsigned count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0) return -1;
  std::vector<Gdiplus::ImageCodecInfo> encoders(count);
  if (Gdiplus::GetImageEncoders(count, size, encoders.data()) != Gdiplus::Ok) return -1;
  for (unsigned i = 0; i < count; ++i) {
    // The comparison is case-sensitive, and an encoder without a MIME type is passed over.
    if (encoders[i].MimeType && mime == encoders[i].MimeType) {
      if (clsid) *clsid = encoders[i].Clsid;
      return static_cast<int>(i);
    }
  }
  return -1;
}

uint8_t* EncodeImageToMemory(Gdiplus::Image* image, uint8_t** out, size_t* length, int format,
                             unsigned quality) {
  // Cleared before any check, so that every early return leaves the outputs empty.
  if (out) *out = nullptr;
  if (length) *length = 0;
  if (!image || format < 0 || format >= 5) return nullptr;
  Gdiplus::EncoderClsid clsid;
  if (GetEncoderClsid(kFormatMime[format], &clsid) < 0) return nullptr;
  const auto encoded = Gdiplus::SaveImage(*image, clsid, static_cast<int>(std::min(quality, 100u)));
  if (!encoded || encoded->empty()) return nullptr;
  // The encoder's result dies with this function, so the caller gets a copy that free() can
  // release.
  auto* buffer = static_cast<uint8_t*>(std::malloc(encoded->size()));
  if (!buffer) return nullptr;
  std::memcpy(buffer, encoded->data(), encoded->size());
  if (out) *out = buffer;
  if (length) *length = encoded->size();
  return buffer;
}
