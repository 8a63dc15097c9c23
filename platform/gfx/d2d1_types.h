/*
 * Plain aggregates and 32-bit enumerations that carry geometry, colours and creation options into
 * the renderer's calls. They hold values alone, so copies are independent and nothing has to be
 * released. The helpers in namespace D2D1 just fill the structs in and check nothing, so range and
 * order checks fall to the code that receives them.
 */
#pragma once

#include "platform/gfx/hresult.h"

#include <cstdint>

// Direct2D-shaped value types and enumerations (values are Direct2D's own).

struct D2D1_COLOR_F {
  // The default is transparent black, so a colour that is meant to show needs its alpha set too.
  float r = 0, g = 0, b = 0, a = 0;
};
struct D2D1_POINT_2F {
  float x = 0, y = 0;
};
struct D2D1_SIZE_F {
  float width = 0, height = 0;
};
struct D2D1_SIZE_U {
  uint32_t width = 0, height = 0;
};
// Holds edges, not a size: {10, 10, 30, 20} is 20 wide and 10 high.
struct D2D1_RECT_F {
  float left = 0, top = 0, right = 0, bottom = 0;
};
struct D2D1_ROUNDED_RECT {
  D2D1_RECT_F rect;
  float radiusX = 0, radiusY = 0;
};
struct D2D1_ELLIPSE {
  D2D1_POINT_2F point;
  float radiusX = 0, radiusY = 0;
};
// Row-vector 3 x 2 affine matrix.
struct D2D1_MATRIX_3X2_F {
  // Maps (x, y) to (x * _11 + y * _21 + _31, x * _12 + y * _22 + _32); the defaults are the
  // identity. With _11 = _22 = 2 and _31 = 5, the point (3, 4) lands on (11, 8).
  float _11 = 1, _12 = 0, _21 = 0, _22 = 1, _31 = 0, _32 = 0;
};

enum D2D1_FACTORY_TYPE : uint32_t {
  D2D1_FACTORY_TYPE_SINGLE_THREADED = 0,
  D2D1_FACTORY_TYPE_MULTI_THREADED = 1,
};
enum D2D1_ANTIALIAS_MODE : uint32_t {
  D2D1_ANTIALIAS_MODE_PER_PRIMITIVE = 0,
  D2D1_ANTIALIAS_MODE_ALIASED = 1,
};
enum D2D1_FIGURE_BEGIN : uint32_t { D2D1_FIGURE_BEGIN_FILLED = 0, D2D1_FIGURE_BEGIN_HOLLOW = 1 };
enum D2D1_FIGURE_END : uint32_t { D2D1_FIGURE_END_OPEN = 0, D2D1_FIGURE_END_CLOSED = 1 };
enum D2D1_SWEEP_DIRECTION : uint32_t {
  D2D1_SWEEP_DIRECTION_COUNTER_CLOCKWISE = 0,
  D2D1_SWEEP_DIRECTION_CLOCKWISE = 1,
};
enum D2D1_ARC_SIZE : uint32_t { D2D1_ARC_SIZE_SMALL = 0, D2D1_ARC_SIZE_LARGE = 1 };
enum D2D1_RENDER_TARGET_TYPE : uint32_t {
  D2D1_RENDER_TARGET_TYPE_DEFAULT = 0,
  D2D1_RENDER_TARGET_TYPE_SOFTWARE = 1,
  D2D1_RENDER_TARGET_TYPE_HARDWARE = 2,
};
enum D2D1_ALPHA_MODE : uint32_t {
  D2D1_ALPHA_MODE_UNKNOWN = 0,
  D2D1_ALPHA_MODE_PREMULTIPLIED = 1,
  D2D1_ALPHA_MODE_STRAIGHT = 2,
  D2D1_ALPHA_MODE_IGNORE = 3,
};
enum DXGI_FORMAT : uint32_t { DXGI_FORMAT_UNKNOWN = 0, DXGI_FORMAT_B8G8R8A8_UNORM = 87 };
enum D2D1_RENDER_TARGET_USAGE : uint32_t { D2D1_RENDER_TARGET_USAGE_NONE = 0 };
enum D2D1_FEATURE_LEVEL : uint32_t { D2D1_FEATURE_LEVEL_DEFAULT = 0 };
enum D2D1_BITMAP_INTERPOLATION_MODE : uint32_t {
  D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR = 0,
  D2D1_BITMAP_INTERPOLATION_MODE_LINEAR = 1,
};

struct D2D1_PIXEL_FORMAT {
  DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
  D2D1_ALPHA_MODE alphaMode = D2D1_ALPHA_MODE_UNKNOWN;
};

struct D2D1_RENDER_TARGET_PROPERTIES {
  D2D1_RENDER_TARGET_TYPE type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
  D2D1_PIXEL_FORMAT pixelFormat;
  float dpiX = 0, dpiY = 0;
  D2D1_RENDER_TARGET_USAGE usage = D2D1_RENDER_TARGET_USAGE_NONE;
  D2D1_FEATURE_LEVEL minLevel = D2D1_FEATURE_LEVEL_DEFAULT;
};

struct D2D1_BITMAP_PROPERTIES {
  D2D1_PIXEL_FORMAT pixelFormat;
  float dpiX = 96, dpiY = 96;
};

// Gives the end of the arc, not its start, which is the sink's current point. `size` holds the two
// radii; the sweep and size flags choose among the arcs that fit them.
struct D2D1_ARC_SEGMENT {
  D2D1_POINT_2F point;
  D2D1_SIZE_F size;
  float rotationAngle = 0;
  D2D1_SWEEP_DIRECTION sweepDirection = D2D1_SWEEP_DIRECTION_CLOCKWISE;
  D2D1_ARC_SIZE arcSize = D2D1_ARC_SIZE_SMALL;
};

// The top bit is the failure bit of an HRESULT. The literal is unsigned because it does not fit a
// signed 32-bit integer, hence the cast.
constexpr HRESULT D2DERR_WRONG_STATE = static_cast<HRESULT>(0x88990001u);
constexpr HRESULT D2DERR_NOT_INITIALIZED = static_cast<HRESULT>(0x88990002u);

namespace D2D1 {
inline D2D1_POINT_2F Point2F(float x, float y) { return {x, y}; }
inline D2D1_SIZE_F SizeF(float w, float h) { return {w, h}; }
inline D2D1_RECT_F RectF(float l, float t, float r, float b) { return {l, t, r, b}; }
// Alpha defaults to 1 here, unlike the struct's own 0, so ColorF(1, 0, 0) is opaque red.
inline D2D1_COLOR_F ColorF(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }
inline D2D1_ROUNDED_RECT RoundedRect(const D2D1_RECT_F& r, float rx, float ry) {
  return {r, rx, ry};
}
}  // namespace D2D1
