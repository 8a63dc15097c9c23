/*
 * Draws a shared image, either a bitmap or an SVG document, on whichever back end the context
 * uses. DrawImageData and DrawImageDataPart take the image's lock and choose between bitmap and
 * document; the bitmap path then picks Direct3D 9, Direct2D or GDI+. A document is first rendered
 * into a temporary image, which goes back through DrawImageDataPart and so meets the same choice
 * of back end. The rotate-flip value reaches the GDI+ branch only.
 */
#include "uilib/render/img_draw.h"

#include "platform/gfx/image_bitmap.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/img_data.h"
#include "uilib/render/img_draw_d2d.h"
#include "uilib/render/img_draw_d3d9.h"

#include <algorithm>
#include <memory>

namespace {

gfx::DestRect ToDest(const CxRect& rect) {
  return {static_cast<double>(rect.left), static_cast<double>(rect.top),
          static_cast<double>(rect.Width()), static_cast<double>(rect.Height())};
}

// A Direct3D frame has no GDI+ surface of its own: draw through a DC on the frame.
template <typename DrawFn>
Gdiplus::Status WithDrawingGraphics(CxGraphics& g, DrawFn&& draw) {
  if (!g.IsD3D9() || g.GetDC()) return draw(static_cast<Gdiplus::Graphics&>(g));
  HDC dc = g.GetHdc();
  if (!dc) return Gdiplus::WrongState;
  Gdiplus::Status status;
  {
    // The inner scope destroys the Graphics before ReleaseHdc, since it must not outlive the DC it
    // draws on.
    Gdiplus::Graphics graphics(dc);
    status = draw(graphics);
  }
  g.ReleaseHdc(dc);
  return status;
}

}  // namespace

Gdiplus::Status DrawBitmapImage(CxGraphics& g, Gdiplus::Bitmap* bitmap, const CxRect& dest, int,
                                int, int rotateFlip, const gfx::ColorMatrix* matrix) {
  return WithDrawingGraphics(g, [&](Gdiplus::Graphics& graphics) {
    return gfx::DrawBitmapWithAttributes(graphics, bitmap, ToDest(dest), nullptr, rotateFlip,
                                         matrix);
  });
}

Gdiplus::Status DrawBitmapImagePart(CxGraphics& g, Gdiplus::Bitmap* bitmap, int, int,
                                    const CxRect& dest, const CxRect& source, int rotateFlip,
                                    const gfx::ColorMatrix* matrix) {
  // Edges become origin and extent: left 10, top 20, right 50, bottom 40 gives 10, 20, 40, 20.
  const gfx::SourceRect part{source.left, source.top, source.Width(), source.Height()};
  return WithDrawingGraphics(g, [&](Gdiplus::Graphics& graphics) {
    return gfx::DrawBitmapWithAttributes(graphics, bitmap, ToDest(dest), &part, rotateFlip, matrix);
  });
}

void RasterizeSvg(CxGraphics& g, const gfx::SvgDocument& document, const CxRect& dest,
                  int rotateFlip, const gfx::ColorMatrix* matrix) {
  // Rendering at the destination's size scales the vector shapes themselves, so no finished pixels
  // are stretched.
  const std::optional<gfx::ImagePixels> pixels = document.Render(dest.Width(), dest.Height());
  if (!pixels) return;
  CxImgData raster;
  if (!raster.CreateBlank(pixels->width, pixels->height)) return;
  Gdiplus::Bitmap* bitmap = raster.GetBitmap();
  Gdiplus::BitmapData data;
  const Gdiplus::Rect whole(0, 0, pixels->width, pixels->height);
  // Locked as premultiplied to match the rendered pixels, which can then be copied unchanged.
  if (bitmap->LockBits(&whole, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppPARGB,
                       &data) != Gdiplus::Ok)
    return;
  // Stride counts bytes and may exceed four times the width, so each row's address is worked out
  // on a byte pointer before the cast.
  for (int y = 0; y < pixels->height; ++y)
    std::copy_n(pixels->Row(y), pixels->width,
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) +
                                            static_cast<size_t>(y) * data.Stride));
  // Must come before the draw, because GDI+ will not draw a bitmap that is still locked.
  bitmap->UnlockBits(&data);
  DrawImageDataPart(g, raster, dest, CxRect(0, 0, pixels->width, pixels->height), rotateFlip,
                    matrix);
}

void DrawImageDataWhole(CxGraphics& g, CxImgData& image, const CxRect& dest, int rotateFlip,
                        const gfx::ColorMatrix* matrix) {
  if (g.IsD3D9()) {
    DrawImageD3D9(g, image, dest, matrix);
  } else if (g.IsD2D()) {
    DrawImageD2D(g, image, dest, nullptr, matrix);
  } else {
    DrawBitmapImage(g, image.GetBitmap(), dest, image.GetSize().cx, image.GetSize().cy, rotateFlip,
                    matrix);
  }
}

void DrawImageDataSource(CxGraphics& g, CxImgData& image, const CxRect& dest, const CxRect& source,
                         int rotateFlip, const gfx::ColorMatrix* matrix) {
  // An animated image on a Direct3D frame fails this test and, unless IsD2D holds, ends in the
  // GDI+ branch.
  if (g.IsD3D9() && !image.IsAnimated()) {
    DrawImageD3D9Part(g, image, dest, source, matrix);
  } else if (g.IsD2D()) {
    DrawImageD2D(g, image, dest, &source, matrix);
  } else {
    DrawBitmapImagePart(g, image.GetBitmap(), image.GetSize().cx, image.GetSize().cy, dest, source,
                        rotateFlip, matrix);
  }
}

void DrawImageData(CxGraphics& g, CxImgData& image, const CxRect& dest, int rotateFlip,
                   const gfx::ColorMatrix* matrix) {
  // Held until the draw ends, because the bitmap, the document and the cached texture records are
  // used below as plain pointers without references of their own.
  CxAutoLock guard(&image.GetLock());
  // A bitmap wins over a document; with neither, nothing is drawn.
  if (image.GetBitmap()) {
    DrawImageDataWhole(g, image, dest, rotateFlip, matrix);
  } else if (const gfx::SvgDocument* document = image.GetSvgDocument()) {
    RasterizeSvg(g, *document, dest, rotateFlip, matrix);
  }
}

void DrawImageDataPart(CxGraphics& g, CxImgData& image, const CxRect& dest, const CxRect& source,
                       int rotateFlip, const gfx::ColorMatrix* matrix) {
  CxAutoLock guard(&image.GetLock());
  if (image.GetBitmap()) {
    DrawImageDataSource(g, image, dest, source, rotateFlip, matrix);
  } else if (const gfx::SvgDocument* document = image.GetSvgDocument()) {
    RasterizeSvg(g, *document, dest, rotateFlip, matrix);
  }
}
