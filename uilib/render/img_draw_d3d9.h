#pragma once

#include "platform/gfx/image_draw.h"
#include "uilib/base/rect.h"

class CxGraphics;
class CxImgData;

// Shared images drawn as Direct3D 9 sprites from the image's per-device texture cache. The
// colour matrix contributes its alpha scale only. Nothing is drawn without a live device and
// sprite, an empty rectangle or a texture. Caller holds the image's lock. UI thread.

// The whole image from a texture made at the destination's size.
void DrawImageD3D9(CxGraphics& g, CxImgData& image, const CxRect& dest,
                   const gfx::ColorMatrix* matrix);
// A source part of the image (image pixels) from the device's first texture, stretched into
// the destination.
void DrawImageD3D9Part(CxGraphics& g, CxImgData& image, const CxRect& dest, const CxRect& source,
                       const gfx::ColorMatrix* matrix);
