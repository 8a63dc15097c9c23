/*
 * Lays an image over a rectangle by cutting it into corners, edges and a middle, then placing the
 * pieces as copies, tiles or stretched parts. The public functions turn away a missing or unloaded
 * image, work out the cuts from the image size and pass the pieces to Part; layouts of the whole
 * image call Draw directly. A tiling loop shortens its last piece to the space left, and its tile
 * size must be above zero or it would not advance.
 */
#include "uilib/render/image_blits.h"

#include "uilib/base/dpi.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/img.h"

#include <algorithm>

namespace {

bool Drawable(CxImg* img) { return img && img->IsLoaded(); }

// Pieces of zero or negative size are dropped here, so callers can pass a zero inset or an empty
// remainder untested.
void Part(CxGraphics& g, CxImg* img, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  img->DrawPart(g, x, y, w, h, sx, sy, sw, sh);
}

// Draws the top corners, the strips between them and, if asked for, the notch. Here d is the width
// of both the corners and the strips, and s is where the strip starts in the image. Without a
// notch the strip is taken right after the left corner.
void DrawNineGridTopEdge(CxGraphics& g, int left, int top, int right, CxImg* img, int W, int cx,
                         int cy, const StNineGridNotch* notch) {
  int d = std::min(cx, W - 2 * cx);
  int s = cx;
  int n = 0, e = 0;
  const bool notched = notch && notch->edge == 1 && notch->from < notch->to;
  if (notched) {
    const int gx = static_cast<int>(W * notch->from);
    const int hx = static_cast<int>(W * notch->to);
    // The strip comes from the wider plain side of the notch, half of that side serving as corner
    // and half as strip. With W = 100 and a notch from 0.25 to 0.5, gx = 25 and hx = 50, so the
    // right side wins: s = 50 and d = 25.
    if (gx < W - hx) {
      s = hx;
      d = (W - hx) / 2;
    } else {
      s = d = gx / 2;
    }
    // The notch keeps its image width and is centred in the matching span of the target. For a
    // target from 0 to 200 and the numbers above, the span is 50 to 100 and n = 50 + (50 - 25) /
    // 2, truncated to 62; e is 87.
    n = static_cast<int>(left + (right - left) * notch->from +
                         ((right - left) * (notch->to - notch->from) - (hx - gx)) / 2.0);
    e = n + (hx - gx);
    Part(g, img, n, top, hx - gx, cy, gx, 0, hx - gx, cy);
  }
  Part(g, img, left, top, d, cy, 0, 0, d, cy);
  Part(g, img, right - d, top, d, cy, W - d, 0, d, cy);
  // A strip without width would keep the loop below from advancing.
  if (d <= 0) return;
  for (int x = left + d; x < right - d;) {
    // A strip left of the notch is cut to end exactly at n, which lets the equality test below
    // jump over the notch to e.
    int width = (notched && x < n) ? n - x : right - d - x;
    width = std::min(width, d);
    Part(g, img, x, top, width, cy, s, 0, width, cy);
    x += width;
    if (notched && x == n) x = e;
  }
}

}  // namespace

void DrawImageStretch(CxGraphics& g, int left, int top, int right, int bottom, CxImg* img) {
  if (!Drawable(img)) return;
  img->Draw(g, left, top, right - left, bottom - top);
}

void DrawImageTileH(CxGraphics& g, int left, int top, int right, int, CxImg* img) {
  if (!Drawable(img)) return;
  const CxSize size = img->GetSize();
  const int W = size.cx, H = size.cy;
  // This also keeps the divisions by W below from dividing by zero.
  if (W <= 0 || H <= 0 || right <= left) return;
  // A width of 250 with W = 100 gives two whole copies and a rest of 50, cut from the image's left
  // side. The height is the image's own, whatever the rectangle's bottom.
  const int count = (right - left) / W;
  for (int i = 0; i < count; ++i) img->Draw(g, left + i * W, top, W, H);
  const int rest = (right - left) % W;
  if (rest != 0) Part(g, img, left + count * W, top, rest, H, 0, 0, rest, H);
}

void DrawImageCentered(CxGraphics& g, int left, int top, int right, int bottom, CxImg* img) {
  if (!Drawable(img)) return;
  const CxSize size = img->GetSize();
  const int sw = ScaleByDpi(size.cx), sh = ScaleByDpi(size.cy);
  // An image larger than the rectangle gets a negative offset and overhangs it on both sides.
  img->Draw(g, left + (right - left - sw) / 2, top + (bottom - top - sh) / 2, sw, sh);
}

void DrawImageInset(CxGraphics& g, int left, int top, int right, int bottom, CxImg* img,
                    int inset_left, int inset_top, int inset_right, int inset_bottom) {
  if (!Drawable(img)) return;
  // All-zero insets mean centring, not filling the whole rectangle.
  if (inset_left == 0 && inset_top == 0 && inset_right == 0 && inset_bottom == 0) {
    DrawImageCentered(g, left, top, right, bottom, img);
    return;
  }
  img->Draw(g, left + inset_left, top + inset_top, right - left - inset_left - inset_right,
            bottom - top - inset_top - inset_bottom);
}

void DrawImageThreeSliceH(CxGraphics& g, int left, int top, int right, int bottom, CxImg* img,
                          int middle) {
  if (!Drawable(img)) return;
  const CxSize size = img->GetSize();
  const int W = size.cx, H = size.cy, h = bottom - top;
  const int m = middle != 0 ? middle : W / 3;
  // The caps share what the middle leaves. With W = 31 and `middle` 0, m and c are both 10; the
  // right cap starts at 21, so image column 20 is not drawn.
  const int c = (W - m) / 2;
  if (W <= 0 || H <= 0 || m <= 0 || c < 0) return;
  Part(g, img, left, top, c, h, 0, 0, c, H);
  Part(g, img, right - c, top, c, h, W - c, 0, c, H);
  // Stepping by m needs m > 0, which the check above ensures; an image under 3 pixels wide with
  // `middle` 0 stops there.
  for (int x = left + c; x < right - c; x += m) {
    const int piece = std::min(m, right - c - x);
    Part(g, img, x, top, piece, h, c, 0, piece, H);
  }
}

void DrawImageCenterTiled(CxGraphics& g, CxRect rect, CxImg* img) {
  if (!Drawable(img)) return;
  const CxSize size = img->GetSize();
  const int W = size.cx, H = size.cy, h = rect.Height();
  // With W = 90 and a rectangle from 0 to 300, c and d are 30 and x0 is 135. Four strips fill 0 to
  // 120 and a 15-pixel one reaches the middle; the right side runs from 165 in the same way.
  const int c = std::min(W / 3, rect.Width() / 3);
  if (c <= 0 || H <= 0) return;
  const int d = W - 2 * c;
  const int x0 = (rect.left + rect.right) / 2 - d / 2;
  Part(g, img, x0, rect.top, d, h, c, 0, d, H);
  // Strips of the left third, from the left edge up to the middle.
  int x = rect.left;
  for (int i = 0; i < (x0 - rect.left) / c; ++i, x += c)
    Part(g, img, x, rect.top, c, h, 0, 0, c, H);
  // The remainder is cut from the left of the strip, so the pattern breaks off where it meets the
  // middle.
  if (x < x0) Part(g, img, x, rect.top, x0 - x, h, 0, 0, x0 - x, H);
  // Strips of the right third, from the middle's end to the right edge.
  for (x = x0 + d; x + c <= rect.right; x += c) Part(g, img, x, rect.top, c, h, W - c, 0, c, H);
  if (x < rect.right) Part(g, img, x, rect.top, rect.right - x, h, W - c, 0, rect.right - x, H);
}

void DrawImageSliceFixed(CxGraphics& g, int left, int top, int right, int bottom, CxImg* img) {
  if (!Drawable(img)) return;
  const CxSize size = img->GetSize();
  const int W = size.cx, H = size.cy, h = bottom - top;
  const int middle = W - 31;
  // An image without a middle between its caps has nothing to tile.
  if (middle <= 0 || H <= 0) return;
  // 31 is the two caps together, 26 + 5. With W = 41 the middle is 10; a target 100 wide has span
  // 69, so six whole tiles and a rest of 9 end at 95, where the right cap begins.
  const int span = right - left - 31;
  int x = left + 26;
  if (span > 0) {
    for (int i = 0; i < span / middle; ++i, x += middle)
      Part(g, img, x, top, middle, h, 26, 0, middle, H);
    const int rest = span % middle;
    Part(g, img, x, top, rest, h, 26, 0, rest, H);
  }
  // The caps are drawn even when the span leaves no room for a middle.
  Part(g, img, left, top, 26, h, 0, 0, 26, H);
  Part(g, img, right - 5, top, 5, h, W - 5, 0, 5, H);
}

void DrawImageNineGrid(CxGraphics& g, CxRect rect, CxImg* img, const CxRect* insets, int mode,
                       const StNineGridNotch* notch) {
  if (!Drawable(img) || rect.left == rect.right || rect.top == rect.bottom) return;
  // Null insets count as zero and so lead to the automatic grid, the only path here that uses the
  // notch.
  const int L = insets ? insets->left : 0, T = insets ? insets->top : 0;
  const int R = insets ? insets->right : 0, B = insets ? insets->bottom : 0;
  if (L == 0 && T == 0 && R == 0 && B == 0) {
    DrawImageNineGridAuto(g, rect.left, rect.top, rect.right, rect.bottom, false, img, notch);
    return;
  }
  const CxSize size = img->GetSize();
  const int W = size.cx, H = size.cy;
  const int left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
  const int mid_w = W - L - R, mid_h = H - T - B;
  Part(g, img, left, top, L, T, 0, 0, L, T);
  Part(g, img, right - R, top, R, T, W - R, 0, R, T);
  // Insets that leave the image no middle have no edge to tile.
  if (mid_w > 0)
    for (int x = left + L; x < right - R;) {
      // With W = 30, L = R = 10 and a target from 0 to 45, the strips are 10, 10 and 5 wide, each
      // starting at image column L.
      const int p = std::min(mid_w, right - R - x);
      Part(g, img, x, top, p, T, L, 0, p, T);
      x += p;
    }
  Part(g, img, left, bottom - B, L, B, 0, H - B, L, B);
  Part(g, img, right - R, bottom - B, R, B, W - R, H - B, R, B);
  if (mid_w > 0)
    for (int x = left + L; x < right - R;) {
      const int p = std::min(mid_w, right - R - x);
      Part(g, img, x, bottom - B, p, B, L, H - B, p, B);
      x += p;
    }
  if (mid_h > 0)
    for (int y = top + T; y < bottom - B;) {
      const int q = std::min(mid_h, bottom - B - y);
      Part(g, img, left, y, L, q, 0, T, L, q);
      Part(g, img, right - R, y, R, q, W - R, T, R, q);
      y += q;
    }
  // Part drops the stretched centre if the insets leave no middle; the tiled centre needs its own
  // test because its loops would not advance.
  if (mode == 4) {
    Part(g, img, left + L, top + T, right - left - L - R, bottom - top - T - B, L, T, mid_w, mid_h);
  } else if (mode == 5 && mid_w > 0 && mid_h > 0) {
    for (int x = left + L; x < right - R;) {
      const int cw = std::min(mid_w, right - R - x);
      for (int y = top + T; y < bottom - B;) {
        const int ch = std::min(mid_h, bottom - B - y);
        Part(g, img, x, y, cw, ch, L, T, cw, ch);
        y += ch;
      }
      x += cw;
    }
  }
}

void DrawImageNineGridAuto(CxGraphics& g, int left, int top, int right, int bottom, bool,
                           CxImg* img, const StNineGridNotch* notch) {
  if (!Drawable(img)) return;
  const CxSize size = img->GetSize();
  const int W = size.cx, H = size.cy;
  // Taking at most a third of the image leaves W - 2 * cx at least as large as cx, so once cx and
  // cy are positive the loops below advance.
  const int cx = std::min(W / 3, (right - left) / 3);
  const int cy = std::min(H / 3, (bottom - top) / 3);
  if (cx <= 0 || cy <= 0) return;
  DrawNineGridTopEdge(g, left, top, right, img, W, cx, cy, notch);
  // Bottom edge with its corners.
  Part(g, img, left, bottom - cy, cx, cy, 0, H - cy, cx, cy);
  Part(g, img, right - cx, bottom - cy, cx, cy, W - cx, H - cy, cx, cy);
  for (int x = left + cx; x < right - cx;) {
    // On a small target the corners shrink and the middle grows: W = 30 on a width of 12 gives cx
    // = 4 and a middle of 22, of which only 4 columns are drawn.
    const int w = std::min(W - 2 * cx, right - cx - x);
    Part(g, img, x, bottom - cy, w, cy, cx, H - cy, w, cy);
    x += w;
  }
  // Left and right edges.
  for (int y = top + cy; y < bottom - cy;) {
    const int h = std::min(H - 2 * cy, bottom - cy - y);
    Part(g, img, left, y, cx, h, 0, cy, cx, h);
    y += h;
  }
  for (int y = top + cy; y < bottom - cy;) {
    const int h = std::min(H - 2 * cy, bottom - cy - y);
    Part(g, img, right - cx, y, cx, h, W - cx, cy, cx, h);
    y += h;
  }
  Part(g, img, left + cx, top + cy, right - left - 2 * cx, bottom - top - 2 * cy, cx, cy,
       W - 2 * cx, H - 2 * cy);
}

void DrawImageNineGridDpi(CxGraphics& g, int left, int top, int right, int bottom, bool,
                          CxImg* img) {
  if (!Drawable(img)) return;
  const CxSize size = img->GetSize();
  const int W = size.cx, H = size.cy;
  const int f = std::min(W / 3, (right - left) / 3);
  const int h = std::min(H / 3, (bottom - top) / 3);
  if (f <= 0 || h <= 0) return;
  // f and h measure the corner in the image, sl and sm on the target. If scaling turns 10 into 15,
  // ten image pixels are stretched over fifteen.
  const int sl = ScaleByDpi(f), sm = ScaleByDpi(h);
  Part(g, img, left, top, sl, sm, 0, 0, f, h);
  Part(g, img, right - sl, top, sl, sm, W - f, 0, f, h);
  Part(g, img, left, bottom - sm, sl, sm, 0, H - h, f, h);
  Part(g, img, right - sl, bottom - sm, sl, sm, W - f, H - h, f, h);
  // Edges are scaled in thickness only. When the scaled corners meet, as with sl = 15 on a width
  // of 30, the loops do not run and Part drops the centre.
  for (int x = left + sl; x < right - sl;) {
    const int p = std::min(W - 2 * f, right - sl - x);
    Part(g, img, x, top, p, sm, f, 0, p, h);
    Part(g, img, x, bottom - sm, p, sm, f, H - h, p, h);
    x += p;
  }
  for (int y = top + sm; y < bottom - sm;) {
    const int q = std::min(H - 2 * h, bottom - sm - y);
    Part(g, img, left, y, sl, q, 0, h, f, q);
    Part(g, img, right - sl, y, sl, q, W - f, h, f, q);
    y += q;
  }
  Part(g, img, left + sl, top + sm, right - left - 2 * sl, bottom - top - 2 * sm, f, h, W - 2 * f,
       H - 2 * h);
}
