#pragma once

#include "platform/gfx/gdiplus_bitmap.h"
#include "platform/gfx/image_encoders.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The index of the encoder whose MIME type is exactly `mime` ("image/png", ...) with its class
// id in *clsid, or -1 (and *clsid untouched) when there is none. Any thread.
int GetEncoderClsid(const std::wstring& mime, Gdiplus::EncoderClsid* clsid);

// Encodes `image` (format index 0 JPEG, 1 BMP, 2 GIF, 3 PNG, 4 TIFF; quality 0..100, higher
// taken as 100, used by JPEG only) into a buffer from malloc that the caller frees with free().
// Sets *out and *length and returns the buffer; null (and *out null, *length 0) for a null
// image, a format index of 5 or more, or an encoder failure. Any thread.
uint8_t* EncodeImageToMemory(Gdiplus::Image* image, uint8_t** out, size_t* length, int format,
                             unsigned quality);
