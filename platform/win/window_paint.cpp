// Update regions, WM_PAINT from the toolkit's draw, back buffers, window shapes and layered
// frames of the host windows.

#include "platform/win/window_paint.h"

#include <algorithm>
#include <cstring>

#include "platform/win/host_surface.h"
#include "platform/win/host_window.h"
#include "platform/win/host_window_record.h"
#include "platform/win/input_constants.h"
#include "platform/win/layered_shape.h"
#include "platform/win/message_loop.h"
#include "platform/win/screen_upload.h"
#include "platform/win/win_messages.h"

namespace {

// Tracks which part of each host window still needs painting and turns it into WM_PAINT messages
// and pixels on the screen. Invalidation adds to update_ and queues a toolkit draw; DrawHostWindow
// merges in the area the toolkit asks for, sends WM_PAINT so the handler can take the region and
// fill the back buffer, and then copies that buffer out. A paint made outside a draw is pushed by
// DrawOnScreenNow, with a queued draw as the fallback; in_paint_ tells the two routes apart.
// Scrolling shifts pixels inside the back buffer and notes them in moved_, so they reach the
// screen without being repainted. A layered window shows its stored frame instead of the back
// buffer.
cairo_rectangle_int_t ClientBounds(const HostWindow& host) {
  const RECT r = host.rect();
  return cairo_rectangle_int_t{0, 0, std::max(0, static_cast<int>(r.right - r.left)),
                               std::max(0, static_cast<int>(r.bottom - r.top))};
}

// Creates the region on first use. A null update_ and an empty one both mean that nothing is
// invalid, so code that reads update_ directly has to test for both.
cairo_region_t* UpdateRegion(HostWindow& host) {
  if (!host.update_) host.update_.reset(cairo_region_create());
  return host.update_.get();
}

// A null region queues the whole widget. Nothing is queued while WM_PAINT runs inside a draw,
// because DrawHostWindow itself queues whatever is left in update_ once the handler returns.
void QueueDraw(HostWindow& host, const cairo_region_t* region) {
  if (host.widget() == nullptr || host.in_paint_) return;
  if (region == nullptr) {
    gtk_widget_queue_draw(host.widget());
  } else {
    gtk_widget_queue_draw_region(host.widget(), region);
  }
}

// Pushes `area` (client coordinates) of what the window shows, its layered frame or its back
// buffer, to the X server now, outside the toolkit's frame clock: "repaint now" must reach the
// screen before it returns, even while the caller keeps the loop from running. Child windows'
// areas are left alone (they draw themselves). False when the window is not on the screen; its
// next expose then draws it.
bool DrawOnScreenNow(HostWindow& host, const cairo_region_t* area) {
  GdkWindow* window = host.gdk_window();
  // Child windows and windows in the middle of a toolkit draw are refused as well, which leaves
  // them to the toolkit's own draw.
  if (window == nullptr || host.in_paint_ || host.is_child() || !gdk_window_is_viewable(window)) {
    return false;
  }
  const cairo_rectangle_int_t bounds = ClientBounds(host);
  RegionHolder shown(area != nullptr ? cairo_region_copy(area)
                                     : cairo_region_create_rectangle(&bounds));
  cairo_region_intersect_rectangle(shown.get(), &bounds);
  for (HWND child : host.children_) {
    std::shared_ptr<HostWindow> inner = HostWindow::Local(child);
    // A hidden child, or one without a widget, covers nothing, so the parent's pixels there still
    // have to go out.
    if (!inner || inner->widget() == nullptr || !gtk_widget_get_visible(inner->widget())) continue;
    const RECT r = inner->rect();
    const cairo_rectangle_int_t covered{r.left, r.top, r.right - r.left, r.bottom - r.top};
    cairo_region_subtract_rectangle(shown.get(), &covered);
  }
  // Nothing left to send counts as success; answering false would make the caller queue a needless
  // draw.
  if (cairo_region_is_empty(shown.get())) return true;
  cairo_surface_t* source = host.layered() ? host.layered_frame_.get() : host.back_buffer_.get();
  if (source == nullptr) return false;
  if (!UploadToWindow(window, source, shown.get(), host.layered() ? host.layered_alpha_ : 255,
                      host.staging_)) {
    return false;
  }
  // Flushing sends the buffered requests without waiting for the server to carry them out. Without
  // it they could sit in the client's buffer until the loop runs again.
  gdk_display_flush(gdk_window_get_display(window));
  return true;
}

// Copies the pixels of `to` moved back by (dx, dy) onto `to`, within one 32-bit image surface;
// the two areas may overlap.
void MovePixels(cairo_surface_t* surface, const cairo_rectangle_int_t& to, int dx, int dy) {
  // Cairo needs a flush before its pixels are touched directly and a mark-dirty afterwards. No
  // bounds are checked here: the caller guarantees that both `to` and `to` moved back by (dx, dy)
  // lie inside the surface.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const size_t bytes = static_cast<size_t>(to.width) * 4;
  // Rows go in the order that never reads a row already written.
  for (int i = 0; i < to.height; ++i) {
    // With to.y = 10, height 3 and dy = 2, rows 12, 11, 10 are filled from rows 10, 9, 8. Going
    // top down would overwrite row 10 before row 12 had read it.
    const int row = dy > 0 ? to.y + to.height - 1 - i : to.y + i;
    unsigned char* target = data + static_cast<std::ptrdiff_t>(row) * stride + to.x * 4;
    const unsigned char* source =
        data + static_cast<std::ptrdiff_t>(row - dy) * stride + (to.x - dx) * 4;
    // In a purely sideways move the source and target share a row and can overlap, which memmove
    // allows and memcpy does not.
    std::memmove(target, source, bytes);
  }
  cairo_surface_mark_dirty_rectangle(surface, to.x, to.y, to.width, to.height);
}

// The widget must actually use the screen's RGBA visual; its mere existence is not enough, since a
// window without an alpha channel cannot carry a frame's transparency.
bool ScreenHasRgbaVisual(const HostWindow& host) {
  if (host.widget() == nullptr) return false;
  GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(host.widget()));
  return rgba != nullptr && gtk_widget_get_visual(host.widget()) == rgba;
}

}  // namespace

BOOL InvalidateHostRegion(HWND hwnd, const cairo_region_t* region, BOOL erase) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return FALSE;
  const cairo_rectangle_int_t bounds = ClientBounds(*host);
  RegionHolder added(region != nullptr ? cairo_region_copy(region)
                                       : cairo_region_create_rectangle(&bounds));
  cairo_region_intersect_rectangle(added.get(), &bounds);
  // An area wholly outside the client area is still a success, but it leaves the erase flag as it
  // was.
  if (cairo_region_is_empty(added.get())) return TRUE;
  cairo_region_union(UpdateRegion(*host), added.get());
  // The flag is only raised here, so a later call with erase FALSE does not cancel an earlier
  // request. Taking the region or validating the whole window lowers it.
  if (erase) host->erase_ = true;
  // For a layered window the region only accumulates: its draw shows the stored frame and sends no
  // WM_PAINT, so the region waits for UpdateWindow.
  if (!host->layered()) QueueDraw(*host, added.get());
  return TRUE;
}

// The caller owns the result. Null means an unknown window, while a window with nothing invalid
// gives an empty region.
cairo_region_t* CopyHostUpdateRegion(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return nullptr;
  cairo_region_t* copy =
      host->update_ ? cairo_region_copy(host->update_.get()) : cairo_region_create();
  // The window may have shrunk since the region was recorded, so it is cut to the present size.
  const cairo_rectangle_int_t bounds = ClientBounds(*host);
  cairo_region_intersect_rectangle(copy, &bounds);
  return copy;
}

// Moves the pixels of `scroll` within the back buffer and adds to `uncovered` what the caller must
// have repainted; nothing is invalidated for it here. In a 100 x 100 client area scrolled whole by
// dy = -10, rows 0 to 89 receive moved pixels and rows 90 to 99 are reported.
BOOL ScrollHostBackBuffer(HWND hwnd, int dx, int dy, const cairo_rectangle_int_t& scroll,
                          const cairo_rectangle_int_t& clip, cairo_region_t* uncovered) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host || uncovered == nullptr) return FALSE;
  if (dx == 0 && dy == 0) return TRUE;  // nothing moves, nothing is uncovered
  const cairo_rectangle_int_t bounds = ClientBounds(*host);
  RegionHolder source(cairo_region_create_rectangle(&scroll));
  cairo_region_intersect_rectangle(source.get(), &bounds);
  // `area` is all that could need repainting. `source` is deliberately not cut by the clip, since
  // pixels from outside the clip may move into it.
  RegionHolder area(cairo_region_copy(source.get()));
  cairo_region_intersect_rectangle(area.get(), &clip);
  // Where moved pixels land: one rectangle, as source, clip and bounds are.
  RegionHolder target(cairo_region_copy(source.get()));
  cairo_region_translate(target.get(), dx, dy);
  cairo_region_intersect_rectangle(target.get(), &clip);
  cairo_region_intersect_rectangle(target.get(), &bounds);
  cairo_surface_t* buffer = host->back_buffer_.get();
  GdkWindow* window = host->gdk_window();
  // MovePixels addresses memory directly, so the buffer must match the client size exactly. When
  // any condition fails, no pixel moves and the whole area is reported for repainting, which gives
  // the right picture at a higher cost.
  const bool movable = buffer != nullptr && !host->layered() && !host->in_paint_ &&
                       window != nullptr && gdk_window_is_viewable(window) &&
                       cairo_image_surface_get_width(buffer) == bounds.width &&
                       cairo_image_surface_get_height(buffer) == bounds.height &&
                       !cairo_region_is_empty(target.get());
  if (!movable) {
    cairo_region_union(uncovered, area.get());
    return TRUE;
  }
  cairo_rectangle_int_t to;
  // The target is a single rectangle, so its extents are the target itself and not a larger box.
  cairo_region_get_extents(target.get(), &to);
  MovePixels(buffer, to, dx, dy);
  // What was invalid moves with its pixels.
  if (host->update_ && !cairo_region_is_empty(host->update_.get())) {
    // The copy must be taken before the target is cleared from update_. With rows 50 to 59 invalid
    // and dy = -10, the carried part is rows 40 to 49; the old mark inside the target goes, since
    // valid pixels have landed there. Invalid parts outside the target stay.
    RegionHolder carried(cairo_region_copy(host->update_.get()));
    cairo_region_translate(carried.get(), dx, dy);
    cairo_region_intersect(carried.get(), target.get());
    cairo_region_subtract(host->update_.get(), target.get());
    cairo_region_union(host->update_.get(), carried.get());
  }
  // moved_ holds areas whose pixels have shifted in the buffer but may not be on the screen yet.
  // It keeps DrawHostWindow from treating them as invalid merely because the toolkit asks for
  // them.
  if (!host->moved_) host->moved_.reset(cairo_region_create());
  cairo_region_union(host->moved_.get(), target.get());
  QueueDraw(*host, target.get());
  cairo_region_subtract(area.get(), target.get());
  cairo_region_union(uncovered, area.get());
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (rect == nullptr) return InvalidateHostRegion(hwnd, nullptr, erase);
  const cairo_rectangle_int_t area{rect->left, rect->top, rect->right - rect->left,
                                   rect->bottom - rect->top};
  // An empty or inverted rectangle adds nothing, and the answer still tells whether the window is
  // known.
  if (area.width <= 0 || area.height <= 0) return HostWindow::Local(hwnd) ? TRUE : FALSE;
  RegionHolder region(cairo_region_create_rectangle(&area));
  return InvalidateHostRegion(hwnd, region.get(), erase);
}

// Validating everything also drops a pending erase; validating a rectangle leaves the erase flag
// alone, even if the region becomes empty.
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return FALSE;
  if (rect == nullptr) {
    host->update_.reset();
    host->erase_ = false;
    return TRUE;
  }
  const cairo_rectangle_int_t area{rect->left, rect->top, rect->right - rect->left,
                                   rect->bottom - rect->top};
  if (host->update_ && area.width > 0 && area.height > 0) {
    cairo_region_subtract_rectangle(host->update_.get(), &area);
  }
  return TRUE;
}

// The last argument is ignored: asking neither sends a message nor changes the region.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return FALSE;
  cairo_rectangle_int_t extents{0, 0, 0, 0};
  if (host->update_ && !cairo_region_is_empty(host->update_.get())) {
    cairo_region_get_extents(host->update_.get(), &extents);
  }
  if (rect != nullptr) {
    *rect = RECT{extents.x, extents.y, extents.x + extents.width, extents.y + extents.height};
  }
  return extents.width > 0 && extents.height > 0 ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return FALSE;
  // A layered window gets it too: its procedure pushes its frame now instead of later.
  if (host->update_ && !cairo_region_is_empty(host->update_.get())) {
    // in_paint_ is not set here, so outside a toolkit draw PresentHostBackBuffer sends the result
    // to the screen at once.
    SendMessage(hwnd, WM_PAINT, 0, 0);
  }
  return TRUE;
}

// The surface stays owned by the window and is replaced when the client size changes, so the
// pointer must not be kept across a resize. An empty client area still gets a 1 x 1 surface; null
// means an unknown window or a failed allocation.
cairo_surface_t* GetHostBackBuffer(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return nullptr;
  const cairo_rectangle_int_t bounds = ClientBounds(*host);
  const int width = std::max(1, bounds.width);
  const int height = std::max(1, bounds.height);
  cairo_surface_t* current = host->back_buffer_.get();
  if (current == nullptr || cairo_image_surface_get_width(current) != width ||
      cairo_image_surface_get_height(current) != height) {
    SurfaceHolder fresh(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(fresh.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    if (current != nullptr) {
      // Keep what is still valid so a growing window does not flash.
      cairo_t* cr = cairo_create(fresh.get());
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      // The old content stays at the top left. Growing from 100 to 120 pixels wide keeps columns 0
      // to 99 and leaves the 20 new ones transparent until they are painted; shrinking cuts off
      // the right and bottom.
      cairo_set_source_surface(cr, current, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
    }
    host->back_buffer_ = std::move(fresh);
  }
  return host->back_buffer_.get();
}

// Hands the region over to the caller, who must destroy it. update_ is left null, so whatever is
// invalidated during the painting collects in a new region and is not lost.
cairo_region_t* TakeHostUpdateRegion(HWND hwnd, BOOL* erase) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return nullptr;
  cairo_region_t* region = host->update_ ? host->update_.release() : cairo_region_create();
  const cairo_rectangle_int_t bounds = ClientBounds(*host);
  cairo_region_intersect_rectangle(region, &bounds);
  if (erase != nullptr) *erase = host->erase_ ? TRUE : FALSE;
  host->erase_ = false;
  // Tells DrawHostWindow that the handler did begin painting; otherwise it would discard the
  // region, including what was invalidated meanwhile.
  host->paint_taken_ = true;
  return region;
}

void PresentHostBackBuffer(HWND hwnd, const cairo_region_t* painted) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  // Inside the toolkit's draw the buffer goes out right after WM_PAINT returns; a paint asked
  // for outside it (UpdateWindow) goes out now, with what a scroll moved.
  if (!host || host->layered() || host->in_paint_) return;
  // A null `painted` stands for nothing painted, so only scrolled areas go out.
  RegionHolder shown(painted != nullptr ? cairo_region_copy(painted) : cairo_region_create());
  if (host->moved_) cairo_region_union(shown.get(), host->moved_.get());
  // moved_ is cleared only once the pixels have gone out. If the push fails it stays, so the
  // queued draw still knows that these areas need no repainting.
  if (DrawOnScreenNow(*host, shown.get())) {
    host->moved_.reset();
  } else {
    QueueDraw(*host, shown.get());
  }
}

gboolean DrawHostWindow(HWND hwnd, cairo_t* cr) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return FALSE;
  cairo_save(cr);
  // SOURCE replaces the pixels beneath, alpha included, where the default operator would blend
  // with them. The save above and the restore on each later exit keep this from leaking into the
  // toolkit's context.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (host->layered()) {
    if (host->layered_frame_) {
      cairo_set_source_surface(cr, host->layered_frame_.get(), 0, 0);
      cairo_paint_with_alpha(cr, host->layered_alpha_ / 255.0);
    } else {
      // Until a first frame is given, a layered window is fully transparent.
      cairo_set_source_rgba(cr, 0, 0, 0, 0);
      cairo_paint(cr);
    }
    cairo_restore(cr);
    return FALSE;
  }
  // What the toolkit asks to draw is invalid too (first map, uncovered areas), except what a
  // scroll moved in the buffer, which only has to reach the screen.
  RegionHolder asked(cairo_region_create());
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  // Cairo reports an error status when the clip cannot be expressed as rectangles; `asked` then
  // stays empty and only what was already invalid is painted. The list has to be destroyed in
  // either case.
  if (clip->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < clip->num_rectangles; ++i) {
      const cairo_rectangle_t& r = clip->rectangles[i];
      const cairo_rectangle_int_t area{static_cast<int>(r.x), static_cast<int>(r.y),
                                       static_cast<int>(r.width + 0.999),
                                       static_cast<int>(r.height + 0.999)};
      cairo_region_union_rectangle(asked.get(), &area);
    }
  }
  cairo_rectangle_list_destroy(clip);
  if (host->moved_) {
    // `invalid` must be worked out before moved_ shrinks. If rows 0 to 99 are asked for and 0 to
    // 89 were moved, only 90 to 99 become invalid; moved_ then loses all it held, since this draw
    // puts those rows on the screen.
    RegionHolder invalid(cairo_region_copy(asked.get()));
    cairo_region_subtract(invalid.get(), host->moved_.get());
    cairo_region_union(UpdateRegion(*host), invalid.get());
    cairo_region_subtract(host->moved_.get(), asked.get());
  } else {
    cairo_region_union(UpdateRegion(*host), asked.get());
  }
  const cairo_rectangle_int_t bounds = ClientBounds(*host);
  cairo_region_intersect_rectangle(UpdateRegion(*host), &bounds);
  // A draw that arrives while the handler is still running sends no second WM_PAINT and just shows
  // the buffer as it stands.
  if (!host->in_paint_ && !cairo_region_is_empty(UpdateRegion(*host))) {
    host->in_paint_ = true;
    // Cleared right before sending, so that afterwards it speaks for this handler alone.
    host->paint_taken_ = false;
    SendMessage(hwnd, WM_PAINT, 0, 0);
    // The handler may destroy its own window. `host` keeps the record alive, but the widget must
    // not be used any more, so this is the one path that answers TRUE, which GTK takes as the draw
    // being handled.
    if (!IsWindow(hwnd)) {
      cairo_restore(cr);
      return TRUE;
    }
    host->in_paint_ = false;
    if (!host->paint_taken_) {
      // A handler that never began painting would be asked again at once; it had its turn.
      host->update_.reset();
    } else if (host->update_ && !cairo_region_is_empty(host->update_.get())) {
      // Invalidated while painting: the next frame paints it.
      gtk_widget_queue_draw_region(host->widget(), host->update_.get());
    }
  }
  // The buffer is looked up only after WM_PAINT, because the handler may have created or replaced
  // it through GetHostBackBuffer. A window that has none yet is shown white.
  if (host->back_buffer_) {
    cairo_set_source_surface(cr, host->back_buffer_.get(), 0, 0);
  } else {
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
  }
  cairo_paint(cr);
  cairo_restore(cr);
  return FALSE;
}

BOOL SetHostWindowShape(HWND hwnd, const cairo_region_t* region, BOOL redraw) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return FALSE;
  // A copy is stored, so the caller keeps its own region; null removes the shape.
  host->shape_.reset(region != nullptr ? cairo_region_copy(region) : nullptr);
  ApplyBoundingShape(*host);
  if (GdkWindow* window = host->gdk_window()) {
    // The input shape follows the same region, so clicks outside it go to whatever lies beneath. A
    // null region unsets it and the whole window takes input again.
    gdk_window_input_shape_combine_region(window, host->shape_.get(), 0, 0);
  }
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// The caller owns the copy. Null covers both an unknown window and one without a shape.
cairo_region_t* CopyHostWindowShape(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  return host && host->shape_ ? cairo_region_copy(host->shape_.get()) : nullptr;
}

// Copies a piece of `frame` into the window's own surface, then moves or resizes the window and
// shows the result. A null size or position keeps the present one, and a null source starts at the
// frame's top left. The arguments are checked before anything changes, so a refused frame leaves
// the old one showing.
BOOL PresentLayeredFrame(HWND hwnd, cairo_surface_t* frame, const POINT* position, const SIZE* size,
                         const POINT* source, BYTE alpha) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host || !host->layered() || !ScreenHasRgbaVisual(*host) || frame == nullptr ||
      cairo_surface_get_type(frame) != CAIRO_SURFACE_TYPE_IMAGE) {
    return FALSE;
  }
  RECT window_rect;
  GetWindowRect(hwnd, &window_rect);
  const int width = size != nullptr ? size->cx : window_rect.right - window_rect.left;
  const int height = size != nullptr ? size->cy : window_rect.bottom - window_rect.top;
  const int sx = source != nullptr ? source->x : 0;
  const int sy = source != nullptr ? source->y : 0;
  // The piece must lie wholly inside the frame: with a frame 200 wide, sx = 50 and width = 160
  // reach column 210 and are refused.
  if (width <= 0 || height <= 0 || sx < 0 || sy < 0 ||
      sx + width > cairo_image_surface_get_width(frame) ||
      sy + height > cairo_image_surface_get_height(frame)) {
    return FALSE;
  }
  // The window's own copy is overwritten in place while nobody else holds it: a fresh surface
  // for every frame churns half a megabyte through the C heap per paint.
  cairo_surface_t* kept = host->layered_frame_.get();
  // A count above one means that a caller of GetLayeredWindowFrame still holds the surface.
  // Writing into it would change the picture under that holder, so a new surface is made.
  if (kept == nullptr || cairo_surface_get_reference_count(kept) != 1 ||
      cairo_image_surface_get_width(kept) != width ||
      cairo_image_surface_get_height(kept) != height) {
    SurfaceHolder fresh(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(fresh.get()) != CAIRO_STATUS_SUCCESS) return FALSE;
    host->layered_frame_ = std::move(fresh);
  }
  cairo_surface_flush(frame);
  cairo_t* cr = cairo_create(host->layered_frame_.get());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // The negative offset brings the frame's point (sx, sy) to the window's (0, 0).
  cairo_set_source_surface(cr, frame, -sx, -sy);
  cairo_paint(cr);
  cairo_destroy(cr);
  host->layered_alpha_ = alpha;
  const int x = position != nullptr ? position->x : window_rect.left;
  const int y = position != nullptr ? position->y : window_rect.top;
  if (x != window_rect.left || y != window_rect.top ||
      width != window_rect.right - window_rect.left ||
      height != window_rect.bottom - window_rect.top) {
    // The new frame and alpha are already stored here, so a draw set off by the resize finds them
    // instead of the old frame.
    SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ApplyBoundingShape(*host);
  // The frame is the whole content: on the screen before the call returns, as the platform's
  // layered update is.
  if (host->widget() != nullptr && !DrawOnScreenNow(*host, nullptr)) {
    gtk_widget_queue_draw(host->widget());
  }
  return TRUE;
}

// Returns a new reference that the caller must release. While it is held, PresentLayeredFrame
// writes later frames elsewhere, so the pixels seen through it stay as they are.
cairo_surface_t* GetLayeredWindowFrame(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  return host && host->layered_frame_ ? cairo_surface_reference(host->layered_frame_.get())
                                      : nullptr;
}

BYTE GetLayeredWindowFrameAlpha(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  return host ? host->layered_alpha_ : 255;
}

// These attributes are kept apart from the alpha given with a frame: both alphas can be in force
// at once, this one as the widget's opacity. All values are stored whatever the flags say, and the
// colour key is only recorded here.
BOOL SetLayeredWindowAttributes(HWND hwnd, DWORD colourKey, BYTE alpha, DWORD flags) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host || !host->layered()) return FALSE;
  host->has_layered_attributes_ = true;
  host->layered_key_ = colourKey;
  host->layered_attr_alpha_ = alpha;
  host->layered_flags_ = flags;
  if (host->widget() != nullptr && !host->is_child() && (flags & LWA_ALPHA) != 0) {
    // Maps 0..255 to the toolkit's 0..1, so an alpha of 51 gives an opacity of 0.2.
    gtk_widget_set_opacity(host->widget(), alpha / 255.0);
  }
  return TRUE;
}

// Frames shown through PresentLayeredFrame do not count as stored attributes, so this fails until
// SetLayeredWindowAttributes has succeeded once. Each output pointer may be null.
BOOL GetLayeredWindowAttributes(HWND hwnd, DWORD* colourKey, BYTE* alpha, DWORD* flags) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  if (!host || !host->layered() || !host->has_layered_attributes_) return FALSE;
  if (colourKey != nullptr) *colourKey = host->layered_key_;
  if (alpha != nullptr) *alpha = host->layered_attr_alpha_;
  if (flags != nullptr) *flags = host->layered_flags_;
  return TRUE;
}
