#pragma once

#include "platform/gfx/gdiplus_types.h"
#include "uilib/base/rect.h"
#include "uilib/render/text_window.h"

#include <string>

class CxFont;
class CxGraphics;
namespace Gdiplus {
class StringFormat;
}

// The run operations the layout engine calls. The default set measures and draws for real
// (MeasureTextRun in (0, 0, 100000, 100) as one line, DrawTextRun, DrawTextShadowed); tests
// give their own to check layout without depending on font rasterisation. UI thread.
class ITextRunOps {
 public:
  virtual ~ITextRunOps() = default;
  virtual Gdiplus::RectF Measure(CxGraphics& g, const wchar_t* text, int count, CxFont* font,
                                 const Gdiplus::StringFormat* format) = 0;
  virtual void Draw(CxGraphics& g, ITextWindow* window, const wchar_t* text, int count,
                    CxFont* font, const Gdiplus::RectF& box, unsigned flags) = 0;
  virtual void DrawShadowed(CxGraphics& g, ITextWindow* window, const CxRect& box,
                            const std::wstring& text) = 0;
};

// The process-wide real operations.
ITextRunOps& DefaultTextRunOps();
