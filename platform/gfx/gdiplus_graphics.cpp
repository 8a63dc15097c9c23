/*
 * Drawing calls in the GDI+ style are carried out here on a cairo context over a DC's, an image's
 * or a given surface. Setters for modes and the transform just store values, and PrepareCairo
 * loads them into the context before each drawing. The clip differs: it is kept in device pixels
 * and applied as soon as it changes. Most failures are also latched in last_status_ until it is
 * read. Without a usable context, drawing calls report WrongState.
 */
#include "platform/gfx/gdiplus_graphics.h"

#include "platform/gfx/axis_stroke.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdiplus_bitmap.h"

#include <cmath>

namespace Gdiplus {

namespace {

bool Antialiased(SmoothingMode mode) {
  return mode == SmoothingModeHighQuality || mode == SmoothingModeAntiAlias;
}

// Without the half-pixel offset GDI+ puts pixel centres on integer coordinates.
bool HalfPixelShift(PixelOffsetMode mode) {
  // A one-pixel vertical line at x = 10 is centred on 10.5 after the shift and fills the pixel
  // from 10 to 11. Unshifted, it would straddle two pixels.
  return mode != PixelOffsetModeHighQuality && mode != PixelOffsetModeHalf;
}

// Whether `region` (device pixels) holds every pixel of the surface: clipping to it would clip
// nothing, yet cairo would still run every operation through the clip.
bool CoversSurface(const cairo_region_t* region, cairo_surface_t* surface) {
  // An answer of false is the cautious one, as it just keeps the clip in place. A device offset or
  // scale would make region coordinates differ from pixel positions, so such surfaces aren't
  // compared.
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  double dx = 0, dy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(surface, &dx, &dy);
  cairo_surface_get_device_scale(surface, &sx, &sy);
  if (dx != 0 || dy != 0 || sx != 1 || sy != 1) return false;
  const cairo_rectangle_int_t all{0, 0, cairo_image_surface_get_width(surface),
                                  cairo_image_surface_get_height(surface)};
  return cairo_region_contains_rectangle(region, &all) == CAIRO_REGION_OVERLAP_IN;
}

}  // namespace

Graphics::Graphics(HDC dc) { Init(GetDCSurface(dc)); }

Graphics::Graphics(Image* image) { Init(image ? image->surface() : nullptr); }

Graphics::Graphics(cairo_surface_t* surface) { Init(surface); }

void Graphics::Init(cairo_surface_t* surface) {
  if (!surface) return;
  // Cairo returns a context in an error state rather than null, so the status has to be checked.
  // The context holds its own reference to the surface.
  cr_.reset(cairo_create(surface));
  if (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) cr_.reset();
}

Graphics::~Graphics() {
  // A DC that was never given back through ReleaseHDC is deleted here.
  if (hdc_) DeleteDC(hdc_);
  Flush();
}

// Reading the status also clears it, so a second call returns Ok unless something failed in
// between.
Status Graphics::GetLastStatus() {
  Status s = last_status_;
  last_status_ = Ok;
  return s;
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  if (mode == SmoothingModeInvalid) return last_status_ = InvalidParameter;
  smoothing_ = mode;
  return Ok;
}
Status Graphics::SetCompositingQuality(CompositingQuality q) {
  compositing_quality_ = q;
  return Ok;
}
Status Graphics::SetCompositingMode(CompositingMode mode) {
  compositing_mode_ = mode;
  return Ok;
}
Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode) {
  pixel_offset_ = mode;
  return Ok;
}
Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
  text_hint_ = hint;
  return Ok;
}
Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  interpolation_ = mode;
  return Ok;
}

// This loads clip_ into the context, starting from no clip because cairo's own clipping can only
// shrink. It leaves the identity matrix behind on the clipping path, so drawing code must go
// through PrepareCairo.
void Graphics::ApplyClip() {
  cairo_t* cr = cr_.get();
  cairo_reset_clip(cr);
  const cairo_region_t* region = clip_.cairo();
  if (!region || CoversSurface(region, surface())) return;
  // The region is in device pixels, so the world transform and the half-pixel shift must not act
  // on its rectangles.
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  int n = cairo_region_num_rectangles(region);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr);  // an empty path clips everything away
}

void Graphics::ApplyTransform() {
  cairo_t* cr = cr_.get();
  cairo_identity_matrix(cr);
  if (HalfPixelShift(pixel_offset_)) cairo_translate(cr, 0.5, 0.5);
  // The shift was set first, so it acts after the world transform and stays half a device pixel at
  // any scale: with a scale of 2, x = 10 lands on 20.5, not 21.
  cairo_transform(cr, &transform_.cairo());
}

// Drawing methods call this first, then set their source and path. It resets the matrix,
// antialiasing, operator and path, so nothing left by an earlier call leaks in; anything that
// overrides one of these must come after it.
cairo_t* Graphics::PrepareCairo() {
  if (!cr_) return nullptr;
  ApplyTransform();
  cairo_set_antialias(cr_.get(),
                      Antialiased(smoothing_) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(cr_.get(), compositing_mode_ == CompositingModeSourceCopy
                                    ? CAIRO_OPERATOR_SOURCE
                                    : CAIRO_OPERATOR_OVER);
  cairo_new_path(cr_.get());
  return cr_.get();
}

Status Graphics::CombineClip(const Region& region, CombineMode mode) {
  if (!cr_) return last_status_ = WrongState;
  // The caller's region stays untouched, since the shift is applied to a copy. Offsets round to
  // whole pixels, so 10.4 moves it by 10. Once combined, the clip stays put when the transform
  // changes later.
  Region copy = region;
  // Clips are device pixels: carry a translation of the world transform over to them.
  const cairo_matrix_t& m = transform_.cairo();
  if (m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0)
    copy.Translate(static_cast<int>(std::lround(m.x0)), static_cast<int>(std::lround(m.y0)));
  Status s = clip_.Combine(&copy, mode);
  // When combining fails, the context keeps the clip it had.
  if (s != Ok) return last_status_ = s;
  ApplyClip();
  return Ok;
}

Status Graphics::SetClip(const Region* region, CombineMode mode) {
  if (!region) return last_status_ = InvalidParameter;
  return CombineClip(*region, mode);
}
Status Graphics::SetClip(const Rect& rect, CombineMode mode) {
  return CombineClip(Region(rect), mode);
}
Status Graphics::SetClip(const RectF& rect, CombineMode mode) {
  return CombineClip(Region(rect), mode);
}
Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode) {
  if (!path) return last_status_ = InvalidParameter;
  return CombineClip(Region(path), mode);
}
Status Graphics::SetClip(HRGN rgn, CombineMode mode) {
  if (!rgn) return last_status_ = InvalidParameter;
  return CombineClip(Region(rgn), mode);
}
Status Graphics::IntersectClip(const Rect& rect) { return SetClip(rect, CombineModeIntersect); }

Status Graphics::ResetClip() {
  if (!cr_) return last_status_ = WrongState;
  clip_.MakeInfinite();
  ApplyClip();
  return Ok;
}

Status Graphics::GetClip(Region* out) const {
  if (!out) return InvalidParameter;
  *out = clip_;
  // This undoes the shift made in CombineClip: with a translation of 10, a clip set at x = 5 is
  // stored at 15 and returned at 5.
  const cairo_matrix_t& m = transform_.cairo();
  if (m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0)
    out->Translate(-static_cast<int>(std::lround(m.x0)), -static_cast<int>(std::lround(m.y0)));
  return cr_ ? Ok : WrongState;
}

Status Graphics::GetClipBounds(Rect* out) const {
  Region r;
  GetClip(&r);
  return r.GetBounds(out);
}

Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
  return transform_.Translate(dx, dy, order);
}
Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
  return transform_.Scale(sx, sy, order);
}
Status Graphics::RotateTransform(REAL degrees, MatrixOrder order) {
  return transform_.Rotate(degrees, order);
}
Status Graphics::SetTransform(const Matrix* matrix) {
  if (!matrix) return last_status_ = InvalidParameter;
  transform_ = *matrix;
  return Ok;
}
Status Graphics::GetTransform(Matrix* matrix) const {
  if (!matrix) return InvalidParameter;
  *matrix = transform_;
  return Ok;
}
Status Graphics::ResetTransform() { return transform_.Reset(); }

void Graphics::SetupFill(const Brush* brush) {
  auto pattern = brush->MakePattern();
  // Cairo takes its own reference, so the local pattern may go out of scope. It also fixes the
  // pattern to the current matrix, so PrepareCairo must have run for a gradient to follow the
  // world transform.
  cairo_set_source(cr_.get(), pattern.get());
}

void Graphics::SetupStroke(const Pen* pen) {
  Color c;
  pen->GetColor(&c);
  cairo_t* cr = cr_.get();
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
  // A width of zero or less is drawn as 1. The width is in user units, so the world transform
  // scales it.
  cairo_set_line_width(cr, pen->GetWidth() > 0 ? pen->GetWidth() : 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
}

Status Graphics::Clear(const Color& colour) {
  if (!cr_) return last_status_ = WrongState;
  cairo_t* cr = PrepareCairo();
  // This replaces the operator PrepareCairo chose, so that a transparent colour really erases;
  // with OVER it would change nothing. The clip still limits the area.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, colour.GetR() / 255.0, colour.GetG() / 255.0, colour.GetB() / 255.0,
                        colour.GetA() / 255.0);
  cairo_paint(cr);
  return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect) {
  if (!brush) return last_status_ = InvalidParameter;
  if (!cr_) return last_status_ = WrongState;
  cairo_t* cr = PrepareCairo();
  SetupFill(brush);
  cairo_rectangle(cr, rect.X, rect.Y, rect.Width, rect.Height);
  cairo_fill(cr);
  return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect) {
  return FillRectangle(brush, RectF(rect.X, rect.Y, rect.Width, rect.Height));
}

Status Graphics::FillRegion(const Brush* brush, const Region* region) {
  if (!brush || !region) return last_status_ = InvalidParameter;
  if (!cr_) return last_status_ = WrongState;
  cairo_t* cr = PrepareCairo();
  SetupFill(brush);
  const cairo_region_t* r = region->cairo();
  // A region without a cairo region is infinite, so the brush covers everything inside the clip.
  if (!r) {
    cairo_paint(cr);
    return Ok;
  }
  // Region pixels are device pixels under the world transform, without the half-pixel shift.
  cairo_identity_matrix(cr);
  // The source was set under the shifted matrix and keeps it; this change affects the rectangles
  // alone.
  cairo_transform(cr, &transform_.cairo());
  int n = cairo_region_num_rectangles(r);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t box;
    cairo_region_get_rectangle(r, i, &box);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  return Ok;
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
  if (!brush || !path) return last_status_ = InvalidParameter;
  if (!cr_) return last_status_ = WrongState;
  cairo_t* cr = PrepareCairo();
  SetupFill(brush);
  path->AppendTo(cr);
  cairo_fill(cr);
  return Ok;
}

Status Graphics::FillEllipse(const Brush* brush, const RectF& rect) {
  GraphicsPath path;
  path.AddEllipse(rect.X, rect.Y, rect.Width, rect.Height);
  return FillPath(brush, &path);
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
  if (!pen || !path) return last_status_ = InvalidParameter;
  if (!cr_) return last_status_ = WrongState;
  // The direct route for upright and level lines is tried first; when it declines, cairo strokes
  // the path.
  if (DrawAxisLines(pen, path)) return Ok;
  cairo_t* cr = PrepareCairo();
  SetupStroke(pen);
  path->AppendTo(cr);
  cairo_stroke(cr);
  return Ok;
}

// True means the lines are drawn; false sends DrawPath on to cairo. The route is limited to
// antialiased source-over drawing, a clip that cuts nothing, a path made of single lines, and a
// pure translation.
bool Graphics::DrawAxisLines(const Pen* pen, const GraphicsPath* path) {
  if (!Antialiased(smoothing_) || compositing_mode_ != CompositingModeSourceOver) return false;
  // A clip that cuts the lines makes cairo blend their edges otherwise.
  const cairo_region_t* clip = clip_.cairo();
  if (clip != nullptr && !CoversSurface(clip, surface())) return false;
  std::vector<std::pair<PointF, PointF>> lines;
  if (!path->GetSingleLines(&lines)) return false;
  // Device pixels as PrepareCairo's matrix would give them; only a translation keeps the lines
  // upright and their widths whole.
  const cairo_matrix_t& m = transform_.cairo();
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return false;
  // This repeats by hand what ApplyTransform does: with a translation of 5 and the half-pixel
  // shift, x = 10 becomes 15.5.
  const double shift = HalfPixelShift(pixel_offset_) ? 0.5 : 0.0;
  const double dx = m.x0 + shift, dy = m.y0 + shift;
  std::vector<gfx::AxisSegment> segments;
  for (const auto& [a, b] : lines) {
    segments.push_back({a.X + dx, a.Y + dy, b.X + dx, b.Y + dy});
  }
  Color c;
  pen->GetColor(&c);
  return gfx::StrokeAxisSegments(surface(), segments, pen->GetWidth() > 0 ? pen->GetWidth() : 1.0,
                                 c.GetValue());
}

Status Graphics::DrawLine(const Pen* pen, const PointF& a, const PointF& b) {
  GraphicsPath path;
  path.AddLine(a, b);
  return DrawPath(pen, &path);
}

Status Graphics::DrawRectangle(const Pen* pen, const RectF& rect) {
  GraphicsPath path;
  path.AddRectangle(rect);
  return DrawPath(pen, &path);
}

Status Graphics::DrawEllipse(const Pen* pen, const RectF& rect) {
  GraphicsPath path;
  path.AddEllipse(rect.X, rect.Y, rect.Width, rect.Height);
  return DrawPath(pen, &path);
}

Status Graphics::Paint(Image* image, const RectF& dest, REAL sx, REAL sy, REAL sw, REAL sh) {
  if (!image || !image->surface()) return last_status_ = InvalidParameter;
  if (!cr_) return last_status_ = WrongState;
  // An empty source or destination counts as success with nothing drawn, and this keeps the
  // divisions below away from zero. A negative destination size passes and mirrors the image.
  if (sw <= 0 || sh <= 0 || dest.Width == 0 || dest.Height == 0) return Ok;
  cairo_t* cr = PrepareCairo();
  // Images land on whole pixels whatever the pixel offset mode.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_transform(cr, &transform_.cairo());
  cairo_rectangle(cr, dest.X, dest.Y, dest.Width, dest.Height);
  // The padded source has no end, so without this clip the paint would smear the edge pixels over
  // the surface. The restore below removes the clip again, along with the image as source.
  cairo_clip(cr);
  cairo_translate(cr, dest.X, dest.Y);
  // The source rectangle is stretched onto the destination. For a 16x16 piece at sx = 32 drawn 32
  // wide at x = 100, the scale is 2, so source column 32 lands at 100 and column 48 at 132.
  cairo_scale(cr, dest.Width / sw, dest.Height / sh);
  cairo_set_source_surface(cr, image->surface(), -sx, -sy);
  cairo_pattern_t* src = cairo_get_source(cr);
  // Padding repeats the edge pixels, so smoothing at the border doesn't blend in transparency from
  // outside the image.
  cairo_pattern_set_extend(src, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(src, interpolation_ == InterpolationModeNearestNeighbor
                                    ? CAIRO_FILTER_NEAREST
                                    : CAIRO_FILTER_BILINEAR);
  cairo_paint(cr);
  cairo_restore(cr);
  return Ok;
}

Status Graphics::DrawImage(Image* image, const RectF& dest) {
  if (!image) return last_status_ = InvalidParameter;
  return Paint(image, dest, 0, 0, image->GetWidth(), image->GetHeight());
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y) {
  if (!image) return last_status_ = InvalidParameter;
  // The destination takes the image's own pixel size, so the scale is 1 before the world
  // transform.
  return Paint(image, RectF(x, y, image->GetWidth(), image->GetHeight()), 0, 0, image->GetWidth(),
               image->GetHeight());
}

Status Graphics::DrawImage(Image* image, const RectF& dest, REAL sx, REAL sy, REAL sw, REAL sh,
                           Unit) {
  // The unit is ignored: the source rectangle is taken in image pixels.
  return Paint(image, dest, sx, sy, sw, sh);
}

HDC Graphics::GetHDC() {
  // One DC may be out at a time; another request gives null until ReleaseHDC.
  if (!cr_ || hdc_) return nullptr;
  // Pending cairo drawing must reach the pixels before GDI code works on them.
  cairo_surface_flush(surface());
  hdc_ = CreateDCForSurface(surface());
  return hdc_;
}

void Graphics::ReleaseHDC(HDC dc) {
  // A DC other than the one handed out is ignored, so it is neither deleted nor does it end the
  // current loan.
  if (!dc || dc != hdc_) return;
  // GDI code may have written the pixels directly, so cairo has to drop what it cached before
  // drawing again.
  cairo_surface_mark_dirty(surface());
  DeleteDC(hdc_);
  hdc_ = nullptr;
}

void Graphics::Flush() {
  if (cr_) cairo_surface_flush(surface());
}

}  // namespace Gdiplus
