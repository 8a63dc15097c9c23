#pragma once

#include "platform/gfx/gdiplus_bitmap.h"
#include "platform/gfx/image_draw.h"
#include "platform/gfx/svg_raster.h"
#include "uilib/base/rect.h"

class CxGraphics;
class CxImgData;

// The drawing end of CxImg::Draw and CxImg::DrawPart: a shared image drawn on the back end the
// render context is in (Direct3D 9 when a live device is attached, else Direct2D when a target
// is, else GDI+) with the rotate-flip value (GDI+ RotateFlipType) and the colour matrix (null =
// none). The Direct3D 9 and Direct2D branches apply the matrix's alpha scale only. Rectangles
// are left, top, right, bottom in device pixels. UI thread.

// Under the image's lock: its bitmap stretched into `dest`, or its SVG document rendered at
// the size of `dest`.
void DrawImageData(CxGraphics& g, CxImgData& image, const CxRect& dest, int rotateFlip,
                   const gfx::ColorMatrix* matrix);
// The same for a source part of a bitmap; an SVG document is drawn whole.
void DrawImageDataPart(CxGraphics& g, CxImgData& image, const CxRect& dest, const CxRect& source,
                       int rotateFlip, const gfx::ColorMatrix* matrix);

// The bitmap branches: pick the back end for the whole image or a part (an animated image's
// part is drawn through GDI+ even with a device, its textures being dropped at every frame).
// Caller holds the image's lock.
void DrawImageDataWhole(CxGraphics& g, CxImgData& image, const CxRect& dest, int rotateFlip,
                        const gfx::ColorMatrix* matrix);
void DrawImageDataSource(CxGraphics& g, CxImgData& image, const CxRect& dest, const CxRect& source,
                         int rotateFlip, const gfx::ColorMatrix* matrix);

// GDI+ draws; with a device and no DC of the context's own they go through the frame's DC.
Gdiplus::Status DrawBitmapImage(CxGraphics& g, Gdiplus::Bitmap* bitmap, const CxRect& dest,
                                int width, int height, int rotateFlip,
                                const gfx::ColorMatrix* matrix);
Gdiplus::Status DrawBitmapImagePart(CxGraphics& g, Gdiplus::Bitmap* bitmap, int width, int height,
                                    const CxRect& dest, const CxRect& source, int rotateFlip,
                                    const gfx::ColorMatrix* matrix);

// Renders the document at the destination's size into a temporary image and draws that with
// DrawImageDataPart; nothing for an empty destination. The rendered pixels are premultiplied
// and drawn as such.
void RasterizeSvg(CxGraphics& g, const gfx::SvgDocument& document, const CxRect& dest,
                  int rotateFlip, const gfx::ColorMatrix* matrix);
