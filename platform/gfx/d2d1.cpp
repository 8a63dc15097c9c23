/*
 * Carries out Direct2D calls with cairo and pango. A render target draws into the surface in
 * pixels_, which BindDC, Resize or the WIC target's constructor puts there. BeginDraw makes a
 * cairo context on it, clipped to bounds_; a drawing method then calls Prepare for a fresh matrix
 * and state, lays its path and ends in Fill, Stroke or a paint; EndDraw unwinds the clips and
 * drops the context. Path geometries are built beforehand through a sink: Open, then BeginFigure,
 * segments and EndFigure, then Close. A finished figure is kept as a copied cairo path, which
 * FillGeometry and DrawGeometry replay.
 */
#include "platform/gfx/d2d1.h"

#include "platform/gfx/cairo_shapes.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/wide_text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Signed angle from u to v in radians, from -pi to pi, by atan2 of cross and dot product. With y
// pointing down a positive angle turns clockwise: (1, 0) to (0, 1) gives pi / 2.
double VectorAngle(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

}  // namespace

// ---- brushes and bitmaps ----

void ID2D1SolidColorBrush::SetSource(cairo_t* cr) const {
  // cairo takes the colour not premultiplied, so the opacity scales alpha alone: alpha 0.5 at
  // opacity 0.5 paints at 0.25.
  cairo_set_source_rgba(cr, colour_.r, colour_.g, colour_.b, colour_.a * opacity_);
}

D2D1_SIZE_F ID2D1Bitmap::GetSize() const {
  D2D1_SIZE_U s = GetPixelSize();
  return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

D2D1_SIZE_U ID2D1Bitmap::GetPixelSize() const {
  return {static_cast<uint32_t>(cairo_image_surface_get_width(surface_.get())),
          static_cast<uint32_t>(cairo_image_surface_get_height(surface_.get()))};
}

// ---- geometry ----

ID2D1GeometrySink::ID2D1GeometrySink(ID2D1PathGeometry* owner) : owner_(owner) { owner_->AddRef(); }
// Gives back the reference taken in the constructor, which keeps the geometry's recorder_ and
// figures_ alive while the sink writes to them.
ID2D1GeometrySink::~ID2D1GeometrySink() { owner_->Release(); }

// Ignored after Close or inside an open figure. The figure enters the list at once with a null
// path, which AppendTo skips until EndFigure fills it in.
void ID2D1GeometrySink::BeginFigure(D2D1_POINT_2F start, D2D1_FIGURE_BEGIN begin) {
  if (closed_ || in_figure_) return;
  cairo_t* cr = owner_->recorder_.get();
  cairo_new_path(cr);
  cairo_move_to(cr, start.x, start.y);
  owner_->figures_.push_back({begin == D2D1_FIGURE_BEGIN_FILLED, false, nullptr});
  current_ = start;
  in_figure_ = true;
}

void ID2D1GeometrySink::AddLine(D2D1_POINT_2F p) {
  if (!in_figure_) return;
  cairo_line_to(owner_->recorder_.get(), p.x, p.y);
  current_ = p;
}

void ID2D1GeometrySink::AddBezier(D2D1_POINT_2F p1, D2D1_POINT_2F p2, D2D1_POINT_2F p3) {
  if (!in_figure_) return;
  cairo_curve_to(owner_->recorder_.get(), p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
  current_ = p3;
}

// Turns the end-point form of an elliptic arc into centre, start angle and sweep, then draws it as
// a piece of a unit circle under a matrix. An arc that ends where it starts adds nothing; a zero
// radius gives a straight line.
void ID2D1GeometrySink::AddArc(const D2D1_ARC_SEGMENT& arc) {
  if (!in_figure_) return;
  cairo_t* cr = owner_->recorder_.get();
  const double x1 = current_.x, y1 = current_.y, x2 = arc.point.x, y2 = arc.point.y;
  double rx = std::fabs(arc.size.width), ry = std::fabs(arc.size.height);
  current_ = arc.point;
  if ((x1 == x2 && y1 == y2)) return;
  if (rx == 0 || ry == 0) {
    cairo_line_to(cr, x2, y2);
    return;
  }
  const double phi = arc.rotationAngle * M_PI / 180.0;
  const double c = std::cos(phi), s = std::sin(phi);
  const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
  // Half the chord between the end points, turned into the ellipse's own axes, where the centre is
  // easier to find.
  const double xp = c * dx + s * dy, yp = -s * dx + c * dy;
  // Above 1 the ellipse is too small to reach both points, so both radii grow until it just does.
  // From (0, 0) to (10, 0) with radii 3, lambda is 25 / 9 and the radii become 5, with the centre
  // halfway at (5, 0).
  const double lambda = (xp * xp) / (rx * rx) + (yp * yp) / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * yp * yp - ry * ry * xp * xp;
  const double den = rx * rx * yp * yp + ry * ry * xp * xp;
  const bool large = arc.arcSize == D2D1_ARC_SIZE_LARGE;
  const bool clockwise = arc.sweepDirection == D2D1_SWEEP_DIRECTION_CLOCKWISE;
  // Rounding can push num slightly below zero when the radii just fit; without the bound the
  // square root would be NaN and spoil the path.
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  // Two centres fit the same end points and radii, one on either side of the chord. The sign picks
  // the one from which the wanted direction sweeps the wanted large or small arc.
  if (large == clockwise) coef = -coef;
  const double cxp = coef * rx * yp / ry, cyp = -coef * ry * xp / rx;
  const double cx = c * cxp - s * cyp + (x1 + x2) / 2, cy = s * cxp + c * cyp + (y1 + y2) / 2;
  const double t1 = VectorAngle(1, 0, (xp - cxp) / rx, (yp - cyp) / ry);
  double dt = VectorAngle((xp - cxp) / rx, (yp - cyp) / ry, (-xp - cxp) / rx, (-yp - cyp) / ry);
  // VectorAngle gives the shorter way round, which may run against the wanted direction. A full
  // turn corrects it: pi / 2 becomes -3 pi / 2 for a counter-clockwise arc.
  if (!clockwise && dt > 0) dt -= 2 * M_PI;
  if (clockwise && dt < 0) dt += 2 * M_PI;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, phi);
  cairo_scale(cr, rx, ry);
  if (clockwise)
    cairo_arc(cr, 0, 0, 1, t1, t1 + dt);
  else
    cairo_arc_negative(cr, 0, 0, 1, t1, t1 + dt);
  cairo_restore(cr);
}

// Moves the recorded outline into the figure and empties the recorder for the next one. The copy
// belongs to the geometry, whose destructor frees it.
void ID2D1GeometrySink::EndFigure(D2D1_FIGURE_END end) {
  if (!in_figure_) return;
  cairo_t* cr = owner_->recorder_.get();
  if (end == D2D1_FIGURE_END_CLOSED) cairo_close_path(cr);
  auto& figure = owner_->figures_.back();
  figure.closed = end == D2D1_FIGURE_END_CLOSED;
  figure.path = cairo_copy_path(cr);
  cairo_new_path(cr);
  in_figure_ = false;
}

// Fails while a figure is open and on a second call. Once it succeeds, BeginFigure does nothing,
// so the outline stays as it is.
HRESULT ID2D1GeometrySink::Close() {
  if (closed_ || in_figure_) return D2DERR_WRONG_STATE;
  closed_ = true;
  return S_OK;
}

ID2D1PathGeometry::~ID2D1PathGeometry() {
  for (Figure& f : figures_)
    if (f.path) cairo_path_destroy(f.path);
}

HRESULT ID2D1PathGeometry::Open(ID2D1GeometrySink** sink) {
  if (!sink) return E_POINTER;
  *sink = nullptr;
  // A geometry hands out one sink in its life; opened_ is not reset after Close.
  if (opened_) return D2DERR_WRONG_STATE;
  opened_ = true;
  // The recorder needs some surface to exist but nothing is drawn on it, so one pixel is enough.
  // cairo_create takes its own reference, which lets scratch go at the end of this call.
  gfx::CairoSurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  recorder_.reset(cairo_create(scratch.get()));
  *sink = new ID2D1GeometrySink(this);
  return S_OK;
}

// Replaces cr's path with the stored figures, whose points pass through cr's current matrix; the
// caller must have run Prepare first. With filled_only the hollow figures are left out, as a fill
// needs.
void ID2D1PathGeometry::AppendTo(cairo_t* cr, bool filled_only) const {
  cairo_new_path(cr);
  for (const Figure& f : figures_) {
    if (!f.path || (filled_only && !f.filled)) continue;
    cairo_new_sub_path(cr);
    cairo_append_path(cr, f.path);
  }
}

// ---- render target ----

void ID2D1RenderTarget::BeginDraw() {
  // A second call during drawing changes nothing. Without pixels no context is made, so the
  // drawing calls do nothing and EndDraw reports the error.
  if (cr_) return;
  error_ = false;
  clip_depth_ = 0;
  if (!pixels_) {
    error_ = true;
    return;
  }
  cr_.reset(cairo_create(pixels_.get()));
  // Set before the first Prepare, while the matrix is still the identity, so bounds_ is read in
  // surface pixels. Later matrix changes do not move this clip.
  cairo_rectangle(cr_.get(), bounds_.left, bounds_.top, bounds_.right - bounds_.left,
                  bounds_.bottom - bounds_.top);
  cairo_clip(cr_.get());
}

HRESULT ID2D1RenderTarget::EndDraw() {
  if (!cr_) {
    // No context means either that BeginDraw found no pixels or that it was not called. The first
    // is reported once and cleared; another EndDraw then gives the wrong-state error.
    bool had_error = error_;
    error_ = false;
    return had_error ? D2DERR_NOT_INITIALIZED : D2DERR_WRONG_STATE;
  }
  // Taken before the loop below, which brings the depth to 0 and would hide the clips left open.
  HRESULT hr = clip_depth_ != 0 ? D2DERR_WRONG_STATE : S_OK;
  while (clip_depth_ > 0) PopAxisAlignedClip();
  // Completes cairo's pending drawing before other code reads the pixels directly.
  cairo_surface_flush(pixels_.get());
  cr_.reset();
  return hr;
}

// Sets up the context for one drawing call, or returns null outside BeginDraw and EndDraw. Work
// starts from the identity because the last call's matrix is still in place. A point goes through
// transform_ first and the bounds_ offset second: with left 10 and a transform that moves by 5, x
// = 1 lands on pixel column 16.
cairo_t* ID2D1RenderTarget::Prepare(bool aliased_ok) {
  if (!cr_) return nullptr;
  cairo_t* cr = cr_.get();
  cairo_identity_matrix(cr);
  cairo_translate(cr, bounds_.left, bounds_.top);
  cairo_matrix_t m;
  cairo_matrix_init(&m, transform_._11, transform_._12, transform_._21, transform_._22,
                    transform_._31, transform_._32);
  cairo_transform(cr, &m);
  cairo_set_antialias(cr, aliased_ok && antialias_ == D2D1_ANTIALIAS_MODE_ALIASED
                              ? CAIRO_ANTIALIAS_NONE
                              : CAIRO_ANTIALIAS_DEFAULT);
  // Clear leaves the operator at SOURCE, and text leaves a current point behind; both are undone
  // here so that they do not reach the next shape.
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_new_path(cr);
  return cr;
}

void ID2D1RenderTarget::Fill(ID2D1Brush* brush) {
  brush->SetSource(cr_.get());
  cairo_fill(cr_.get());
}

// The width is measured under the current matrix, so transform_ scales it too: width 1 under a
// scale of 2 draws two pixels wide.
void ID2D1RenderTarget::Stroke(ID2D1Brush* brush, float width) {
  cairo_t* cr = cr_.get();
  brush->SetSource(cr);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
}

void ID2D1RenderTarget::Clear(const D2D1_COLOR_F* colour) {
  cairo_t* cr = Prepare();
  if (!cr) return;
  // SOURCE replaces the old pixels, alpha included, where OVER would blend a translucent colour
  // into them. The paint still keeps to bounds_ and the pushed clips.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (colour)
    cairo_set_source_rgba(cr, colour->r, colour->g, colour->b, colour->a);
  else
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);
}

HRESULT ID2D1RenderTarget::CreateSolidColorBrush(const D2D1_COLOR_F& colour,
                                                 ID2D1SolidColorBrush** out) {
  if (!out) return E_POINTER;
  *out = new ID2D1SolidColorBrush(colour);
  return S_OK;
}

// Copies the caller's rows into a surface of its own; null pixels leave it transparent. The
// properties are ignored, so the data must already have the surface's layout, 32-bit premultiplied
// ARGB.
HRESULT ID2D1RenderTarget::CreateBitmap(D2D1_SIZE_U size, const void* pixels, uint32_t pitch,
                                        const D2D1_BITMAP_PROPERTIES&, ID2D1Bitmap** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto surface =
      gfx::CreateArgbSurface(static_cast<int>(size.width), static_cast<int>(size.height));
  if (!surface) return E_INVALIDARG;
  if (pixels) {
    // A pitch shorter than a row would make the copies overlap in the source and run past its end.
    if (pitch < size.width * 4) return E_INVALIDARG;
    cairo_surface_flush(surface.get());
    unsigned char* dst = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // Row by row, since the two strides may differ: with width 3 and pitch 16, 12 bytes are copied
    // and 4 skipped.
    for (uint32_t y = 0; y < size.height; ++y)
      std::memcpy(dst + static_cast<size_t>(y) * stride,
                  static_cast<const unsigned char*>(pixels) + static_cast<size_t>(y) * pitch,
                  size.width * 4);
    cairo_surface_mark_dirty(surface.get());
  }
  auto* bitmap = new ID2D1Bitmap;
  bitmap->surface_ = std::move(surface);
  *out = bitmap;
  return S_OK;
}

// The result is a copy, so later drawing into the WIC bitmap does not show in it. The flush brings
// earlier drawing into memory before the rows are read.
HRESULT ID2D1RenderTarget::CreateBitmapFromWicBitmap(IWICBitmap* source,
                                                     const D2D1_BITMAP_PROPERTIES*,
                                                     ID2D1Bitmap** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!source || !source->surface()) return E_INVALIDARG;
  cairo_surface_t* s = source->surface();
  cairo_surface_flush(s);
  D2D1_SIZE_U size{static_cast<uint32_t>(cairo_image_surface_get_width(s)),
                   static_cast<uint32_t>(cairo_image_surface_get_height(s))};
  return CreateBitmap(size, cairo_image_surface_get_data(s),
                      static_cast<uint32_t>(cairo_image_surface_get_stride(s)),
                      D2D1_BITMAP_PROPERTIES{}, out);
}

void ID2D1RenderTarget::FillRectangle(const D2D1_RECT_F& r, ID2D1Brush* brush) {
  cairo_t* cr = Prepare();
  if (!cr || !brush) return;
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  Fill(brush);
}

void ID2D1RenderTarget::DrawRectangle(const D2D1_RECT_F& r, ID2D1Brush* brush, float width,
                                      const void*) {
  cairo_t* cr = Prepare();
  if (!cr || !brush) return;
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  Stroke(brush, width);
}

namespace {

// Bounds the radii as AppendRoundedRectPath asks: radii of 15 on a 100 by 20 rectangle become 15
// and 10. A rectangle with a zero or negative side gets a radius of 0 or less and so plain
// corners.
void RoundedRectPath(cairo_t* cr, const D2D1_ROUNDED_RECT& rr) {
  const D2D1_RECT_F& r = rr.rect;
  const double w = r.right - r.left, h = r.bottom - r.top;
  const double rx = std::min<double>(std::fabs(rr.radiusX), w / 2);
  const double ry = std::min<double>(std::fabs(rr.radiusY), h / 2);
  gfx::AppendRoundedRectPath(cr, r.left, r.top, w, h, rx, ry);
}

}  // namespace

void ID2D1RenderTarget::FillRoundedRectangle(const D2D1_ROUNDED_RECT& rr, ID2D1Brush* brush) {
  cairo_t* cr = Prepare();
  if (!cr || !brush) return;
  RoundedRectPath(cr, rr);
  Fill(brush);
}

void ID2D1RenderTarget::DrawRoundedRectangle(const D2D1_ROUNDED_RECT& rr, ID2D1Brush* brush,
                                             float width, const void*) {
  cairo_t* cr = Prepare();
  if (!cr || !brush) return;
  RoundedRectPath(cr, rr);
  Stroke(brush, width);
}

void ID2D1RenderTarget::FillEllipse(const D2D1_ELLIPSE& e, ID2D1Brush* brush) {
  cairo_t* cr = Prepare();
  // A zero radius would make the scale below singular, an error that sticks to the cairo context
  // and silences the drawing after it.
  if (!cr || !brush || e.radiusX <= 0 || e.radiusY <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, e.point.x, e.point.y);
  cairo_scale(cr, e.radiusX, e.radiusY);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  Fill(brush);
}

void ID2D1RenderTarget::DrawLine(D2D1_POINT_2F a, D2D1_POINT_2F b, ID2D1Brush* brush, float width,
                                 const void*) {
  cairo_t* cr = Prepare();
  if (!cr || !brush) return;
  cairo_move_to(cr, a.x, a.y);
  cairo_line_to(cr, b.x, b.y);
  Stroke(brush, width);
}

void ID2D1RenderTarget::FillGeometry(ID2D1PathGeometry* geometry, ID2D1Brush* brush, ID2D1Brush*) {
  cairo_t* cr = Prepare();
  if (!cr || !brush || !geometry) return;
  geometry->AppendTo(cr, true);
  // Overlapping filled figures cut holes: a point in a square within a square lies inside two
  // outlines and stays unpainted. Prepare does not reset the rule, but the other filled shapes are
  // simple outlines, which either rule fills alike.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  Fill(brush);
}

void ID2D1RenderTarget::DrawGeometry(ID2D1PathGeometry* geometry, ID2D1Brush* brush, float width,
                                     const void*) {
  cairo_t* cr = Prepare();
  if (!cr || !brush || !geometry) return;
  geometry->AppendTo(cr, false);
  Stroke(brush, width);
}

// Maps the source rectangle onto dest. Without source the whole bitmap is used; without dest it
// goes to the origin at the source's size.
void ID2D1RenderTarget::DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F* dest, float opacity,
                                   D2D1_BITMAP_INTERPOLATION_MODE mode, const D2D1_RECT_F* source) {
  cairo_t* cr = Prepare(false);
  if (!cr || !bitmap || !bitmap->surface()) return;
  D2D1_SIZE_F size = bitmap->GetSize();
  D2D1_RECT_F src = source ? *source : D2D1_RECT_F{0, 0, size.width, size.height};
  D2D1_RECT_F dst = dest ? *dest : D2D1_RECT_F{0, 0, src.right - src.left, src.bottom - src.top};
  const double sw = src.right - src.left, sh = src.bottom - src.top;
  // An empty dest would give a scale of 0 and put the context into an error state. A reversed dest
  // passes and draws the image mirrored through a negative scale.
  if (sw <= 0 || sh <= 0 || dst.right == dst.left || dst.bottom == dst.top) return;
  cairo_save(cr);
  // The clip confines the paint, which with a padded source would otherwise cover the whole
  // target. The save and restore around it keep it from outliving this call.
  cairo_rectangle(cr, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top);
  cairo_clip(cr);
  cairo_translate(cr, dst.left, dst.top);
  // A source 100 wide drawn into 10 to 60 is scaled by 0.5, so the column 40 from the source's
  // left edge lands at 30.
  cairo_scale(cr, (dst.right - dst.left) / sw, (dst.bottom - dst.top) / sh);
  cairo_set_source_surface(cr, bitmap->surface(), -src.left, -src.top);
  // Padding repeats the edge pixels, so bilinear filtering does not mix transparency into the
  // image's border.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), mode == D2D1_BITMAP_INTERPOLATION_MODE_LINEAR
                                                     ? CAIRO_FILTER_BILINEAR
                                                     : CAIRO_FILTER_NEAREST);
  cairo_paint_with_alpha(cr, opacity);
  cairo_restore(cr);
}

void ID2D1RenderTarget::DrawTextW(const wchar_t* text, uint32_t length, IDWriteTextFormat* format,
                                  const D2D1_RECT_F& rect, ID2D1Brush* brush) {
  cairo_t* cr = Prepare(false);
  if (!cr || !text || !format || !brush) return;
  const float w = rect.right - rect.left, h = rect.bottom - rect.top;
  auto layout = gfx::CreateDWriteLayout(cr, std::wstring(text, length), format, w, h);
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(layout.get(), &tw, &th);
  double x = rect.left, y = rect.top;
  // A negative width means that the layout has none set, and pango then has no box to align lines
  // in, so the text is placed by its measured width. Centred text 40 wide in a box of 100 starts
  // 30 in.
  if (pango_layout_get_width(layout.get()) < 0) {
    if (format->GetTextAlignment() == DWRITE_TEXT_ALIGNMENT_CENTER) x += (w - tw) / 2;
    if (format->GetTextAlignment() == DWRITE_TEXT_ALIGNMENT_TRAILING) x = rect.right - tw;
  }
  // Vertical placement is done here for wrapped text as well. Text higher than the box spills over
  // both edges when centred, and no clip to rect is set.
  if (format->GetParagraphAlignment() == DWRITE_PARAGRAPH_ALIGNMENT_CENTER) y += (h - th) / 2;
  if (format->GetParagraphAlignment() == DWRITE_PARAGRAPH_ALIGNMENT_FAR) y = rect.bottom - th;
  brush->SetSource(cr);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout.get());
}

// The rectangle is fixed under the transform of this moment; changing the transform later does not
// move the clip. cairo_save comes first so that the matching pop can bring back the wider clip.
void ID2D1RenderTarget::PushAxisAlignedClip(const D2D1_RECT_F& r, D2D1_ANTIALIAS_MODE mode) {
  cairo_t* cr = Prepare();
  if (!cr) return;
  cairo_save(cr);
  cairo_set_antialias(
      cr, mode == D2D1_ANTIALIAS_MODE_ALIASED ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_clip(cr);
  ++clip_depth_;
}

void ID2D1RenderTarget::PopAxisAlignedClip() {
  // A cairo_restore without its save would put the context into an error state, so surplus pops
  // are dropped.
  if (!cr_ || clip_depth_ == 0) return;
  cairo_restore(cr_.get());
  --clip_depth_;
}

D2D1_SIZE_F ID2D1RenderTarget::GetSize() const {
  return {static_cast<float>(bounds_.right - bounds_.left),
          static_cast<float>(bounds_.bottom - bounds_.top)};
}

// Shares the DC's surface, so drawing lands directly in its pixels, and the reference keeps them
// alive. The target stays with this surface until the next BindDC, and its origin is the top left
// of rect.
HRESULT ID2D1DCRenderTarget::BindDC(HDC dc, const RECT* rect) {
  if (!dc || !rect || !GetDCSurface(dc)) return E_INVALIDARG;
  if (IsDrawing()) return D2DERR_WRONG_STATE;
  pixels_ = gfx::ShareSurface(GetDCSurface(dc));
  bounds_ = *rect;
  return S_OK;
}

ID2D1HwndRenderTarget::ID2D1HwndRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES& props,
                                             HWND window)
    : props_(props), window_(window) {}

// Starts over with transparent pixels; the old picture is not carried across. Both members change
// after the new surface exists, so a failure leaves the old pixels and size in use.
HRESULT ID2D1HwndRenderTarget::Resize(const D2D1_SIZE_U* size) {
  if (!size || size->width == 0 || size->height == 0 || size->width > kMaxSide ||
      size->height > kMaxSide)
    return E_INVALIDARG;
  if (IsDrawing()) return D2DERR_WRONG_STATE;
  gfx::CairoSurfacePtr pixels =
      gfx::CreateArgbSurface(static_cast<int>(size->width), static_cast<int>(size->height));
  if (!pixels) return E_OUTOFMEMORY;
  pixels_ = std::move(pixels);
  bounds_ = RECT{0, 0, static_cast<LONG>(size->width), static_cast<LONG>(size->height)};
  return S_OK;
}

D2D1_SIZE_U ID2D1HwndRenderTarget::GetPixelSize() const {
  // Resize puts the bounds at 0, 0, so right and bottom are the width and height.
  return {static_cast<uint32_t>(bounds_.right), static_cast<uint32_t>(bounds_.bottom)};
}

namespace {

// A render target bound for good to the pixels of one WIC bitmap.
class WicBitmapRenderTarget : public ID2D1RenderTarget {
 public:
  // Needs a bitmap with a surface, which CreateWicBitmapRenderTarget checks. It holds a reference
  // to the surface, not to the bitmap object.
  explicit WicBitmapRenderTarget(IWICBitmap* bitmap) {
    pixels_ = gfx::ShareSurface(bitmap->surface());
    bounds_ = RECT{0, 0, cairo_image_surface_get_width(bitmap->surface()),
                   cairo_image_surface_get_height(bitmap->surface())};
  }
};

}  // namespace

// ---- factory ----

HRESULT ID2D1Factory::CreateDCRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES* props,
                                           ID2D1DCRenderTarget** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!props) return E_INVALIDARG;
  *out = new ID2D1DCRenderTarget(*props);
  return S_OK;
}

HRESULT ID2D1Factory::CreateWicBitmapRenderTarget(IWICBitmap* target,
                                                  const D2D1_RENDER_TARGET_PROPERTIES* props,
                                                  ID2D1RenderTarget** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!target || !target->surface() || !props) return E_INVALIDARG;
  *out = new WicBitmapRenderTarget(target);
  return S_OK;
}

HRESULT ID2D1Factory::CreatePathGeometry(ID2D1PathGeometry** out) {
  if (!out) return E_POINTER;
  *out = new ID2D1PathGeometry;
  return S_OK;
}

HRESULT ID2D1Factory::CreateHwndRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES* props,
                                             const D2D1_HWND_RENDER_TARGET_PROPERTIES* window_props,
                                             ID2D1HwndRenderTarget** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!props || !window_props || !window_props->hwnd) return E_INVALIDARG;
  auto* target = new ID2D1HwndRenderTarget(*props, window_props->hwnd);
  // The first pixels come from Resize, so its size limits hold here too. On failure the target is
  // released and the caller's pointer stays null.
  const HRESULT hr = target->Resize(&window_props->pixelSize);
  if (FAILED(hr)) {
    target->Release();
    return hr;
  }
  *out = target;
  return S_OK;
}

HRESULT D2D1CreateFactory(D2D1_FACTORY_TYPE, ID2D1Factory** out) {
  if (!out) return E_POINTER;
  *out = new ID2D1Factory;
  return S_OK;
}
