/*
 * Draws gradients, fills, arcs, borders and lines on the context's Direct3D 9 device. Solid shapes
 * are built on the CPU as vertices already in screen space, while outlines go through the one D3DX
 * line that the device holds. Capsules and round rectangles open the viewport over the paint
 * surface and combine arcs with quads or lines; borders and single lines keep the viewport and
 * shift their points into it. Drawing has to happen inside the scene the context has opened.
 * Render states set here stay set, so a later draw must set those it depends on.
 */
#include "uilib/render/draw_d3d9.h"

#include "platform/d3d/d3dx9.h"
#include "uilib/render/cx_d3d9_device.h"
#include "uilib/render/cx_graphics.h"

#include <cmath>
#include <vector>

namespace {

constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;  // 0x44
constexpr double kPi = 3.1415926;

// The field order must match kFvf, position first and then the packed colour, because the device
// reads the array by that layout in steps of sizeof(Vertex).
struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};
static_assert(sizeof(Vertex) == 20, "pre-transformed coloured vertex");

Vertex V(float x, float y, D3DCOLOR c) { return Vertex{x, y, 0.0f, 1.0f, c}; }

// IsD3D9 may reset the device, so it is asked before the pointer is fetched.
IDirect3DDevice9* LiveDevice(CxGraphics& g) {
  return g.IsD3D9() ? g.GetD3D9Device()->GetDevice() : nullptr;
}

double ToRadians(float degrees) { return degrees / 360.0 * 2 * kPi; }

// Saves the viewport and opens it over the whole paint surface for the scope.
class FullViewport {
 public:
  FullViewport(CxGraphics& g, IDirect3DDevice9* device) : device_(device) {
    device_->GetViewport(&saved_);
    // The depth range is carried over from the saved viewport; just the area changes.
    D3DVIEWPORT9 vp{0,
                    0,
                    static_cast<DWORD>(g.GetPaintRect().Width()),
                    static_cast<DWORD>(g.GetPaintRect().Height()),
                    saved_.MinZ,
                    saved_.MaxZ};
    device_->SetViewport(&vp);
  }
  ~FullViewport() { device_->SetViewport(&saved_); }

 private:
  IDirect3DDevice9* device_;
  D3DVIEWPORT9 saved_;
};

// The device's line, antialiased at the width, with the offset that takes paint-surface points
// into the current viewport; null when the device has no line.
ID3DXLine* ViewportLine(CxGraphics& g, IDirect3DDevice9* device, float width, int* dx, int* dy) {
  ID3DXLine* line = g.GetD3D9Device()->GetLine();
  if (!line) return nullptr;
  D3DVIEWPORT9 vp;
  // D3DX lines are measured from the viewport's corner. With the paint rectangle at 0 and a
  // viewport starting at X = 30, dx is -30 and a point at 50 is passed to the line as 20.
  device->GetViewport(&vp);
  *dx = g.GetPaintRect().left - static_cast<int>(vp.X);
  *dy = g.GetPaintRect().top - static_cast<int>(vp.Y);
  line->SetWidth(width);
  line->SetAntialias(TRUE);
  return line;
}

// Takes the points in pairs, each pair a separate segment, so unconnected lines share one Begin
// and End. An odd last point is not drawn.
void DrawLines(ID3DXLine* line, const std::vector<D3DXVECTOR2>& points, D3DCOLOR colour) {
  line->Begin();
  for (size_t i = 0; i + 1 < points.size(); i += 2) line->Draw(&points[i], 2, colour);
  line->End();
}

}  // namespace

void FillGradientRectD3D9(CxGraphics& g, const CxRect* rect, const StGradient* gradient) {
  IDirect3DDevice9* device = LiveDevice(g);
  if (!device || !rect || !gradient || gradient->GetCount() < 2) return;
  const float h = static_cast<float>(rect->Height());
  const Gdiplus::Color* colours = gradient->GetColors();
  const float* pos = gradient->GetPositions();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetFVF(kFvf);
  for (int i = 0; i + 1 < gradient->GetCount(); ++i) {
    // Positions are fractions of the height. With top 10, height 100 and stops at 0, 0.25 and 1,
    // the quads cover 10 to 35 and 35 to 110; neighbours share an edge and its colour, so the
    // blend has no step.
    const float y0 = rect->top + h * pos[i], y1 = rect->top + h * pos[i + 1];
    const D3DCOLOR c0 = colours[i].GetValue(), c1 = colours[i + 1].GetValue();
    Vertex quad[4] = {V(rect->left, y0, c0), V(rect->right, y0, c0), V(rect->left, y1, c1),
                      V(rect->right, y1, c1)};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
  }
}

void DrawArcD3D9(CxGraphics& g, int cx, int cy, int radius, int segments,
                 const Gdiplus::Color& colour, bool fill, float start_degrees, float end_degrees) {
  IDirect3DDevice9* device = LiveDevice(g);
  if (!device) return;
  const D3DCOLOR c = colour.GetValue();
  if (fill) {
    // One step is 5.625 degrees and both angles are truncated to whole steps: 90 to 270 gives 16
    // to 48. That makes 32 triangles from 34 vertices, the centre and 33 rim points.
    const int first = static_cast<int>(start_degrees / 360.0f * 64);
    const int last = static_cast<int>(end_degrees / 360.0f * 64);
    if (last <= first) return;
    std::vector<Vertex> fan;
    fan.reserve(last - first + 2);
    fan.push_back(V(cx, cy, c));
    for (int t = first; t <= last; ++t)
      fan.push_back(V(static_cast<float>(cx + radius * std::cos(t * kPi / 32)),
                      static_cast<float>(cy + radius * std::sin(t * kPi / 32)), c));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // Without culling the fan is drawn whichever way its triangles wind.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Colour and alpha both come from the vertex, so a texture left bound at stage 0 does not tint
    // the fan.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetFVF(kFvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, last - first, fan.data(), sizeof(Vertex));
    return;
  }
  ID3DXLine* line = g.GetD3D9Device()->GetLine();
  if (!line || segments <= 0) return;
  // The points grow with the request: a fixed store of 64 segments would be overrun by a
  // longer arc or a finer step.
  const double step = 2 * kPi / segments;
  const double end = ToRadians(end_degrees);
  std::vector<D3DXVECTOR2> points;
  // Each chord adds both its ends, so inner points appear twice in the polyline. The last chord
  // may pass the end angle: with 50 segments a step is 7.2 degrees, and 0 to 90 takes 13 chords,
  // up to 93.6. When start is not below end there are no points and nothing is drawn.
  for (double t = ToRadians(start_degrees); t < end; t += step) {
    points.emplace_back(static_cast<float>(cx + radius * std::cos(t)),
                        static_cast<float>(cy + radius * std::sin(t)));
    points.emplace_back(static_cast<float>(cx + radius * std::cos(t + step)),
                        static_cast<float>(cy + radius * std::sin(t + step)));
  }
  if (points.size() < 2) return;
  line->Begin();
  line->Draw(points.data(), static_cast<DWORD>(points.size()), c);
  line->End();
}

void DrawCapsuleD3D9(CxGraphics& g, int x, int y, int w, int h, int end_width,
                     const Gdiplus::Color& colour, float, bool fill) {
  IDirect3DDevice9* device = LiveDevice(g);
  if (!device) return;
  const int r = end_width / 2;
  FullViewport viewport(g, device);
  // Angles start at the right and grow clockwise on screen, so 90 to 270 is the left half. The
  // right half runs from -90 to 90 because an arc needs its start below its end.
  DrawArcD3D9(g, x + r + 1, y + r, r, 50, colour, fill, 90, 270);
  DrawArcD3D9(g, x + w - r - 1, y + r, r, 50, colour, fill, -90, 90);
  if (fill) {
    // The body spans exactly from one arc centre to the other, so a translucent colour is not
    // blended twice. For x = 0, w = 100 and end_width = 20 that is 11 to 89.
    CxRect middle(x + r + 1, y, x + w - r - 1, y + h);
    FillRectD3D9(g, &middle, colour);
  } else if (ID3DXLine* line = g.GetD3D9Device()->GetLine()) {
    DrawLines(line,
              {D3DXVECTOR2(x + r, y), D3DXVECTOR2(x + w - r, y), D3DXVECTOR2(x + r, y + h),
               D3DXVECTOR2(x + w - r, y + h)},
              colour.GetValue());
  }
}

void DrawRoundRectD3D9(CxGraphics& g, int x, int y, int w, int h, int corner,
                       const Gdiplus::Color& colour, float, bool fill) {
  IDirect3DDevice9* device = LiveDevice(g);
  if (!device) return;
  // Here corner is the full width of the corner circle: 16 gives a radius of 8.
  const int r = corner / 2;
  FullViewport viewport(g, device);
  DrawArcD3D9(g, x + r, y + r, r, 50, colour, fill, 180, 270);
  DrawArcD3D9(g, x + w - r, y + r, r, 50, colour, fill, -90, 0);
  DrawArcD3D9(g, x + r, y + h - r, r, 50, colour, fill, 90, 180);
  DrawArcD3D9(g, x + w - r, y + h - r, r, 50, colour, fill, 0, 90);
  if (fill) {
    // Three bands leave the four corner squares to the arcs. They meet without overlapping, which
    // keeps a translucent fill even.
    const CxRect parts[3] = {CxRect(x + r, y, x + w - r, y + r), CxRect(x, y + r, x + w, y + h - r),
                             CxRect(x + r, y + h - r, x + w - r, y + h)};
    for (const CxRect& part : parts) FillRectD3D9(g, &part, colour);
  } else if (ID3DXLine* line = g.GetD3D9Device()->GetLine()) {
    DrawLines(line,
              {D3DXVECTOR2(x + r, y), D3DXVECTOR2(x + w - r, y), D3DXVECTOR2(x + r, y + h),
               D3DXVECTOR2(x + w - r, y + h), D3DXVECTOR2(x, y + r), D3DXVECTOR2(x, y + h - r),
               D3DXVECTOR2(x + w, y + r), D3DXVECTOR2(x + w, y + h - r)},
              colour.GetValue());
  }
}

void FillRectD3D9(CxGraphics& g, const CxRect* rect, const Gdiplus::Color& colour) {
  IDirect3DDevice9* device = LiveDevice(g);
  if (!device || !rect || colour.GetA() == 0) return;
  FillQuadD3D9(rect->left, rect->top, rect->Width(), rect->Height(), colour, device);
}

void FillQuadD3D9(int x, int y, int w, int h, const Gdiplus::Color& colour,
                  IDirect3DDevice9* device) {
  if (!device) return;
  const D3DCOLOR c = colour.GetValue();
  Vertex quad[4] = {V(x, y + h, c), V(x, y, c), V(x + w, y + h, c), V(x + w, y, c)};
  // A shader or texture from an earlier draw would otherwise still take part in colouring this
  // quad.
  device->SetPixelShader(nullptr);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetFVF(kFvf);
  device->SetTexture(0, nullptr);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
}

void DrawRectBorderD3D9(CxGraphics& g, CxRect rect, const Gdiplus::Color& colour, int corner,
                        int pen) {
  IDirect3DDevice9* device = LiveDevice(g);
  if (!device || colour.GetA() == 0) return;
  const int p = pen;
  int dx = 0, dy = 0;
  // A pen of 0 or less still gets a line one pixel wide.
  ID3DXLine* line = ViewportLine(g, device, static_cast<float>(p > 0 ? p : 1), &dx, &dy);
  if (!line) return;
  rect = CxRect(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
  if (p / 2 >= 1) rect.Inflate(-p / 2, -p / 2);
  const float l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  std::vector<D3DXVECTOR2> pts;
  if (corner < 1) {
    // Point pairs in the order top, bottom, left, right. The right and bottom sides are pulled in
    // by the pen: with pen 1 and a rectangle from 0 to 10 they run at 9, the last pixel inside.
    pts = {{l, t}, {r - p, t}, {r - p, b - p}, {l, b - p},
           {l, t}, {l, b - p}, {r - p, t},     {r - p, b - p}};
  } else {
    const float c = static_cast<float>(corner - 1);
    // The first four pairs are the shortened sides, the last four are the corners, each cut by a
    // straight diagonal instead of an arc. A corner of 5 gives c = 4, so the top left one runs
    // from (l, t + 4) to (l + 4, t).
    pts = {{l + c, t},     {r - c, t},     {l + c, b - p},     {r - c, b - p},
           {l, t + c + 1}, {l, b - c},     {r - p, t + c},     {r - p, b - c + 1},
           {l, t + c},     {l + c, t},     {r - c - p, t},     {r, t + c + p},
           {l, b - c - p}, {l + c, b - p}, {r - p, b - c - p}, {r - c - p, b - p}};
  }
  DrawLines(line, pts, colour.GetValue());
}

void DrawLineD3D9(CxGraphics& g, const Gdiplus::Color& colour, int x1, int y1, int x2, int y2,
                  float width) {
  IDirect3DDevice9* device = LiveDevice(g);
  if (!device) return;
  int dx = 0, dy = 0;
  ID3DXLine* line = ViewportLine(g, device, width, &dx, &dy);
  if (!line) return;
  DrawLines(line, {D3DXVECTOR2(x1 + dx, y1 + dy), D3DXVECTOR2(x2 + dx, y2 + dy)},
            colour.GetValue());
}
