#pragma once

#include "platform/gfx/gdiplus_bitmap.h"

#include <cstddef>
#include <cstdint>

// Encodes `image` (format index 0 JPEG, 1 BMP, 2 GIF, 3 PNG, 4 TIFF; quality 0..100, higher
// taken as 100, used by JPEG only) into a buffer from malloc that the caller frees with free().
// Sets *out and *length and returns the buffer; null (and *out null, *length 0) for a null
// image, a format index of 5 or more, or an encoder failure. Any thread.
uint8_t* EncodeImageToMemory(Gdiplus::Image* image, uint8_t** out, size_t* length, int format,
                             unsigned quality);
