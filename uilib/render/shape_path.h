#pragma once

#include "platform/gfx/gdiplus.h"
#include "uilib/base/rect.h"

#include <functional>
#include <string>

// Shape kinds of BuildShapePath.
constexpr int kShapeCapsule = 1;
constexpr int kShapeRoundRect = 2;
constexpr int kShapeEllipse = 3;
constexpr int kShapePie = 4;

// The kind of a piece handed to a path callback.
enum EM_PATH { EM_PATH_LINE = 0, EM_PATH_ARC = 1 };

using PathPieceCallback = std::function<void(Gdiplus::GraphicsPath&, EM_PATH)>;

// Adds a shape to `path` inside `rect` (1 capsule, 2 rounded rectangle, 3 ellipse or arc,
// 4 pie; other kinds add nothing). The pen width comes off the right and bottom edges so that
// a stroke stays inside the rect. Angles in degrees, GDI+ convention.
void BuildShapePath(Gdiplus::GraphicsPath& path, const CxRect* rect, int kind, int corner, int pen,
                    float start, float sweep);

// Fills the path when `fill` is set or pen <= 0, else strokes it with a pen of that width.
void FillOrStrokePath(Gdiplus::Graphics& g, Gdiplus::GraphicsPath& path,
                      const Gdiplus::Color& colour, int pen, bool fill);

// A rounded rectangle (kind 2 only) as eight pieces: four antialiased corner arcs, then four
// crisp sides, each handed to `callback` in its own path.
void DrawRoundRectPieces(Gdiplus::Graphics& g, const CxRect* rect, int kind, int corner, int pen,
                         const PathPieceCallback& callback);

// Width and height of the outline of `text` in `font` (bounds of its glyph path).
Gdiplus::SizeF MeasureStringPath(const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                                 const std::wstring& text);
