#include "uilib/render/img_draw.h"

#include "platform/gfx/image_bitmap.h"
#include "uilib/render/img_data.h"

namespace {

gfx::DestRect ToDest(const CxRect& rect) {
  return {static_cast<double>(rect.left), static_cast<double>(rect.top),
          static_cast<double>(rect.Width()), static_cast<double>(rect.Height())};
}

}  // namespace

Gdiplus::Status DrawBitmapImage(Gdiplus::Graphics& g, Gdiplus::Bitmap* bitmap, const CxRect& dest,
                                int, int, int rotateFlip, const gfx::ColorMatrix* matrix) {
  return gfx::DrawBitmapWithAttributes(g, bitmap, ToDest(dest), nullptr, rotateFlip, matrix);
}

Gdiplus::Status DrawBitmapImagePart(Gdiplus::Graphics& g, Gdiplus::Bitmap* bitmap, int, int,
                                    const CxRect& dest, const CxRect& source, int rotateFlip,
                                    const gfx::ColorMatrix* matrix) {
  const gfx::SourceRect part{source.left, source.top, source.Width(), source.Height()};
  return gfx::DrawBitmapWithAttributes(g, bitmap, ToDest(dest), &part, rotateFlip, matrix);
}

void RasterizeSvg(Gdiplus::Graphics& g, const gfx::SvgDocument& document, const CxRect& dest,
                  int rotateFlip, const gfx::ColorMatrix* matrix) {
  const std::optional<gfx::ImagePixels> pixels = document.Render(dest.Width(), dest.Height());
  if (!pixels) return;
  std::unique_ptr<Gdiplus::Bitmap> bitmap = gfx::BitmapFromPixels(*pixels);
  if (!bitmap) return;
  const CxRect whole(0, 0, pixels->width, pixels->height);
  DrawBitmapImagePart(g, bitmap.get(), pixels->width, pixels->height, dest, whole, rotateFlip,
                      matrix);
}

void DrawImageData(Gdiplus::Graphics& g, CxImgData& image, const CxRect& dest, int rotateFlip,
                   const gfx::ColorMatrix* matrix) {
  CxAutoLock guard(&image.GetLock());
  if (Gdiplus::Bitmap* bitmap = image.GetBitmap()) {
    DrawBitmapImage(g, bitmap, dest, image.GetSize().cx, image.GetSize().cy, rotateFlip, matrix);
  } else if (const gfx::SvgDocument* document = image.GetSvgDocument()) {
    RasterizeSvg(g, *document, dest, rotateFlip, matrix);
  }
}

void DrawImageDataPart(Gdiplus::Graphics& g, CxImgData& image, const CxRect& dest,
                       const CxRect& source, int rotateFlip, const gfx::ColorMatrix* matrix) {
  CxAutoLock guard(&image.GetLock());
  if (Gdiplus::Bitmap* bitmap = image.GetBitmap()) {
    DrawBitmapImagePart(g, bitmap, image.GetSize().cx, image.GetSize().cy, dest, source, rotateFlip,
                        matrix);
  } else if (const gfx::SvgDocument* document = image.GetSvgDocument()) {
    RasterizeSvg(g, *document, dest, rotateFlip, matrix);
  }
}
