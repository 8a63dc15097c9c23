#pragma once

#include "platform/gfx/gdiplus_bitmap.h"
#include "platform/gfx/gdiplus_graphics.h"
#include "platform/gfx/image_draw.h"
#include "platform/gfx/svg_raster.h"
#include "uilib/base/rect.h"

class CxImgData;

// The drawing end of CxImg::Draw and CxImg::DrawPart: premultiplied pixels composed onto the
// Graphics' cairo context with the rotate-flip value (GDI+ RotateFlipType) and the colour
// matrix (null = none). Rectangles are left, top, right, bottom. UI thread.

// Under the image's lock: its bitmap stretched into `dest`, or its SVG document rendered at
// the size of `dest`.
void DrawImageData(Gdiplus::Graphics& g, CxImgData& image, const CxRect& dest, int rotateFlip,
                   const gfx::ColorMatrix* matrix);
// The same for a source part of a bitmap; an SVG document is drawn whole.
void DrawImageDataPart(Gdiplus::Graphics& g, CxImgData& image, const CxRect& dest,
                       const CxRect& source, int rotateFlip, const gfx::ColorMatrix* matrix);

Gdiplus::Status DrawBitmapImage(Gdiplus::Graphics& g, Gdiplus::Bitmap* bitmap, const CxRect& dest,
                                int width, int height, int rotateFlip,
                                const gfx::ColorMatrix* matrix);
Gdiplus::Status DrawBitmapImagePart(Gdiplus::Graphics& g, Gdiplus::Bitmap* bitmap, int width,
                                    int height, const CxRect& dest, const CxRect& source,
                                    int rotateFlip, const gfx::ColorMatrix* matrix);

// Renders the document at the destination's size and draws it; nothing for an empty
// destination. The rendered pixels are premultiplied and drawn as such.
void RasterizeSvg(Gdiplus::Graphics& g, const gfx::SvgDocument& document, const CxRect& dest,
                  int rotateFlip, const gfx::ColorMatrix* matrix);
