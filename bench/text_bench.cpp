// Lays out a 200-character markup caption (colour, bold, a link, Chinese and Latin text) in a
// 280-pixel-wide caption rectangle with DrawMarkupText in measuring mode, and compares the time
// with the same layout built with plain pango calls (an attribute list for the tags, wrapping
// at the width, the extent and the link's rectangles). The ratio is taken with the measuring
// cache emptied before every layout, so both sides shape the whole caption each time; the
// repaint figure (cache kept) is printed beside it. Both sides are interleaved round by round
// (bench/interleave.h); medians and spreads are printed.

#include "bench/interleave.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/text_layout_cache.h"
#include "platform/gfx/text_measure_cache.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/markup_text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 280;
constexpr int kIterations = 100;
constexpr int kRounds = 41;
constexpr double kGoal = 1.5;

const wchar_t kMarkup[] =
    L"设备 {b}Living-Room TV{/b} 已连接到无线网络，正在等待投屏请求。{c #00ff00}(正在投屏){/c} "
    L"请在电视上确认后开始共享桌面画面，如果长时间没有响应，请检查网络设置或重新启动接收端设备。"
    L"{a}查看帮助文档{/a} The receiver reports 1920x1080 at 30 frames per second over H.264.";

// The same caption without tags, and where the tags were.
struct PlainCaption {
  std::string utf8;
  struct Span {
    int start, end;
    char kind;
  };
  std::vector<Span> spans;
};

PlainCaption StripTags() {
  PlainCaption out;
  std::wstring text;
  std::vector<std::pair<int, char>> open;
  const std::wstring m = kMarkup;
  auto utf8Length = [](const std::wstring& w) {
    int n = 0;
    for (wchar_t c : w) n += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    return n;
  };
  for (size_t i = 0; i < m.size(); ++i) {
    if (m[i] == L'{') {
      const size_t close = m.find(L'}', i);
      if (m[i + 1] == L'/') {
        out.spans.push_back({open.back().first, utf8Length(text), open.back().second});
        open.pop_back();
      } else {
        open.push_back({utf8Length(text), static_cast<char>(m[i + 1])});
      }
      i = close;
      continue;
    }
    text += m[i];
  }
  char* s = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(text.c_str()),
                           static_cast<glong>(text.size()), nullptr, nullptr, nullptr);
  out.utf8 = s;
  g_free(s);
  return out;
}

int PangoLayoutCaption(PangoContext* context, const PangoFontDescription* font,
                       const PlainCaption& caption) {
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, caption.utf8.data(), static_cast<int>(caption.utf8.size()));
  pango_layout_set_width(layout, kWidth * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  PangoAttrList* attrs = pango_attr_list_new();
  for (const auto& span : caption.spans) {
    PangoAttribute* a = span.kind == 'b'   ? pango_attr_weight_new(PANGO_WEIGHT_BOLD)
                        : span.kind == 'c' ? pango_attr_foreground_new(0, 65535, 0)
                                           : pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    a->start_index = span.start;
    a->end_index = span.end;
    pango_attr_list_insert(attrs, a);
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  PangoRectangle link;
  for (const auto& span : caption.spans)
    if (span.kind == 'a') pango_layout_index_to_pos(layout, span.start, &link);
  g_object_unref(layout);
  return w + h;
}

}  // namespace

int main() {
  Gdiplus::Bitmap bitmap(298, 423);
  CxGraphics g = CxGraphics::CxGraphicsOnBitmap(&bitmap, RECT{0, 0, 298, 423});
  LOGFONTW& font = g.GetFont();
  font = LOGFONTW();
  font.lfHeight = -12;
  font.lfWeight = 400;
  std::wcsncpy(font.lfFaceName, L"\u5fae\u8f6f\u96c5\u9ed1", LF_FACESIZE - 1);
  const LOGFONTW saved = font;

  int sink = 0;
  auto layOut = [&] {
    g.SetFont(saved);
    CxRect rect(0, 0, kWidth, 400);
    StTextLinkTable links;
    int count = StTextLinkTable::kCapacity;
    sink += DrawMarkupText(g, nullptr, nullptr, rect, kMarkup, links.links, &count,
                           DT_CALCRECT | DT_WORDBREAK, false, nullptr);
    sink += rect.bottom;
  };
  const PlainCaption caption = StripTags();
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  PangoFontDescription* desc = pango_font_description_from_string("Microsoft YaHei");
  pango_font_description_set_absolute_size(desc, 12 * PANGO_SCALE);
  auto plainLayout = [&] { sink += PangoLayoutCaption(context, desc, caption); };
  // Cold: every layout shapes its text anew, as the plain pango calls do.
  const bench::Comparison cold = bench::Interleave(
      [&] {
        gfx::TextMeasureCache::Clear();
        gfx::ClearShapedTexts();
        layOut();
      },
      plainLayout, kRounds, kIterations);
  // Warm: a repaint of the same caption finds its runs already shaped.
  const bench::Comparison warm = bench::Interleave(layOut, plainLayout, kRounds, kIterations);
  pango_font_description_free(desc);
  g_object_unref(context);

  std::printf("markup caption layout (200 characters, %d px wide), %d interleaved rounds:\n",
              kWidth, kRounds);
  bench::PrintTime("DrawMarkupText", cold.ours);
  bench::PrintTime("plain pango calls", cold.reference);
  const bool met = bench::PrintRatio(cold.ratio, kGoal);
  std::printf("repaint of the same caption (runs already shaped):\n");
  bench::PrintTime("DrawMarkupText", warm.ours);
  bench::PrintTime("plain pango calls", warm.reference);
  std::printf("  ratio ours/reference  median %.2f  (spread %.2f .. %.2f)\n", warm.ratio.Median(),
              warm.ratio.Low(), warm.ratio.High());
  if (sink == 42) std::printf("\n");  // keeps the work from being optimised away
  return met ? 0 : 2;
}
