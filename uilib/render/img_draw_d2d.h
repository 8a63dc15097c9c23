#pragma once

#include "platform/gfx/image_draw.h"
#include "uilib/base/rect.h"

class CxGraphics;
class CxImgData;

// A shared image drawn as a Direct2D bitmap from the image's per-target cache, into `dest`,
// from `source` (image pixels; null = the whole image), with the matrix's alpha scale as the
// opacity and linear interpolation. Nothing without a render target or a bitmap. Caller holds
// the image's lock. UI thread.
void DrawImageD2D(CxGraphics& g, CxImgData& image, const CxRect& dest, const CxRect* source,
                  const gfx::ColorMatrix* matrix);
