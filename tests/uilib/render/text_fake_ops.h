#pragma once

#include "platform/gfx/gdiplus.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/text_run_ops.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Run operations with fixed metrics: every character is 10 pixels wide (0 for U+200B), a run is
// |lfHeight| pixels high (16 for 0). Draws are recorded with the context's state at that time.
class FakeTextRunOps : public ITextRunOps {
 public:
  struct Drawn {
    std::wstring text;
    Gdiplus::RectF box;
    Gdiplus::Color colour;
    int weight;
    int underline;
    int height;
    Gdiplus::StringAlignment alignment;
  };

  static int Width(const wchar_t* text, int count) {
    int w = 0;
    for (int i = 0; i < count; ++i) w += text[i] == L'\u200b' ? 0 : 10;
    return w;
  }

  Gdiplus::RectF Measure(CxGraphics& g, const wchar_t* text, int count, CxFont*,
                         const Gdiplus::StringFormat*) override {
    ++measures;
    const int h = g.GetFont().lfHeight ? std::abs(g.GetFont().lfHeight) : 16;
    return Gdiplus::RectF(0, 0, static_cast<float>(Width(text, count)), static_cast<float>(h));
  }
  void Draw(CxGraphics& g, ITextWindow*, const wchar_t* text, int count, CxFont*,
            const Gdiplus::RectF& box, unsigned) override {
    Drawn d{std::wstring(text, count),
            box,
            Gdiplus::Color(),
            g.GetFont().lfWeight,
            g.GetFont().lfUnderline,
            g.GetFont().lfHeight,
            g.GetStringFormat()->GetAlignment()};
    g.GetTextBrush().GetColor(&d.colour);
    drawn.push_back(d);
  }
  void DrawShadowed(CxGraphics& g, ITextWindow* w, const CxRect& box,
                    const std::wstring& text) override {
    Draw(g, w, text.c_str(), static_cast<int>(text.size()), nullptr,
         Gdiplus::RectF(box.left, box.top, box.Width(), box.Height()), 0);
  }

  // The drawn texts, one string each.
  std::vector<std::wstring> Texts() const {
    std::vector<std::wstring> out;
    for (const Drawn& d : drawn) out.push_back(d.text);
    return out;
  }

  std::vector<Drawn> drawn;
  int measures = 0;
};

// A render context on a small in-memory bitmap with a known font: face "NSimSun", -16 pixels.
struct TextCanvas {
  TextCanvas(int w = 200, int h = 200)
      : bitmap(w, h), g(CxGraphics::CxGraphicsOnBitmap(&bitmap, RECT{0, 0, w, h})) {
    LOGFONTW& f = g.GetFont();
    f = LOGFONTW();
    f.lfHeight = -16;
    f.lfWeight = 400;
    std::wcsncpy(f.lfFaceName, L"NSimSun", LF_FACESIZE - 1);
  }
  Gdiplus::Bitmap bitmap;
  CxGraphics g;
};

// A window core stand-in: layered flag and cursor position.
class FakeTextWindow : public ITextWindow {
 public:
  bool IsLayered() const override { return layered; }
  POINT GetCursorPos() const override { return POINT{cursor.x, cursor.y}; }
  bool layered = false;
  CxPoint cursor{-1000, -1000};
};
