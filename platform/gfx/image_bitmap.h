#pragma once

#include "platform/gfx/gdiplus_bitmap.h"
#include "platform/gfx/gdiplus_graphics.h"
#include "platform/gfx/image_draw.h"
#include "platform/gfx/image_pixels.h"

#include <memory>

namespace gfx {

// A new bitmap holding a copy of `pixels`; null when it cannot be made. Any thread.
std::unique_ptr<Gdiplus::Bitmap> BitmapFromPixels(const PixelView& pixels);
// A new bitmap that takes over the memory of `pixels` (left empty) instead of copying it: a
// decoded picture can be hundreds of megabytes. Null, leaving `pixels` as they were, when it
// cannot be made. Any thread.
std::unique_ptr<Gdiplus::Bitmap> BitmapTakingPixels(ImagePixels& pixels);

// The pixels of `bitmap` (premultiplied ARGB), empty for a null or unreadable bitmap.
PixelView ViewOfBitmap(const Gdiplus::Bitmap* bitmap);

// Draws `bitmap`, or its `source` part (null = whole), stretched into `dest` on `graphics`,
// rotated/flipped by `rotate_flip` first and passed through `matrix` when given, within the
// Graphics' clip and transform. UI thread. Returns the GDI+-shaped status: WrongState for an
// empty Graphics, InvalidParameter when there is nothing to draw.
Gdiplus::Status DrawBitmapWithAttributes(Gdiplus::Graphics& graphics, const Gdiplus::Bitmap* bitmap,
                                         const DestRect& dest, const SourceRect* source,
                                         int rotate_flip, const ColorMatrix* matrix);

}  // namespace gfx
