/*
 * Passes the layout engine's measure and draw calls straight on to the free text run functions;
 * the class keeps no state, so one shared object can serve every caller.
 */
#include "uilib/render/text_run_ops.h"

#include "platform/gfx/draw_text_flags.h"
#include "uilib/render/text_run.h"

namespace {

class RealTextRunOps : public ITextRunOps {
 public:
  Gdiplus::RectF Measure(CxGraphics& g, const wchar_t* text, int count, CxFont* font,
                         const Gdiplus::StringFormat* format) override {
    Gdiplus::RectF out;
    MeasureTextRun(g, text, count, font, Gdiplus::RectF(0, 0, 100000, 100), format, &out,
                   DT_SINGLELINE);
    return out;
  }
  void Draw(CxGraphics& g, ITextWindow* window, const wchar_t* text, int count, CxFont* font,
            const Gdiplus::RectF& box, unsigned flags) override {
    DrawTextRun(g, window, text, count, font, box, flags);
  }
  void DrawShadowed(CxGraphics& g, ITextWindow* window, const CxRect& box,
                    const std::wstring& text) override {
    DrawTextShadowed(g, window, box, text);
  }
};

}  // namespace

ITextRunOps& DefaultTextRunOps() {
  // Built on the first call and kept until the process exits; callers borrow the reference and
  // must not delete it.
  static RealTextRunOps ops;
  return ops;
}
