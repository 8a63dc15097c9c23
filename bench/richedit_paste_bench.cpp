// Timed harness, run by hand under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" build/bench/richedit_paste_bench
// A library window holding a 520 x 360 CxRichEdit. One sample empties the control, inserts the
// records of a pasted HTML fragment (InsertHtmlRecords, as a drop does) and repaints the window
// until its pixels reach the X server (UpdateWindow). The reference sample does the same with
// the same final text put in by one ReplaceSel: the engine's own cost of those characters. Rounds
// alternate the two; printed are the medians over the rounds and their spread beside the goal
// (4,000 records in under 0.5 s), and the ratio to the reference.
#include <cstdio>
#include <string>

#include "bench/interleave.h"
#include "platform/text/text_document.h"
#include "platform/win/win.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/core_ui.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

constexpr int kRounds = 9;
constexpr double kGoalSeconds = 0.5;

class BenchWindow : public CxCoreUi {
 public:
  using CxCoreUi::Create;
};

struct Workload {
  const char* name;
  HtmlRecords records;
  std::wstring text;  // what the records become in the control
};

Workload Paragraphs(int count) {
  Workload w{"4,000 paragraphs", {}, {}};
  for (int i = 0; i < count; ++i) {
    const std::wstring line = L"paragraph " + std::to_wstring(i) + L" of the pasted page";
    w.records.push_back(HtmlRecord{L"DT", line});
    w.text += (i == 0 ? L"" : L"\r\n") + line + L"\r\n";
  }
  return w;
}

Workload Links(int count) {
  Workload w{"4,000 one-letter links", {}, {}};
  for (int i = 0; i < count; ++i) {
    const std::wstring letter(1, static_cast<wchar_t>(L'a' + i % 26));
    w.records.push_back(HtmlRecord{L"A", letter});
    w.text += letter;
  }
  return w;
}

Workload Blocks(int count) {
  Workload w{"4,000 text blocks", {}, {}};
  for (int i = 0; i < count; ++i) {
    const std::wstring words = L"block " + std::to_wstring(i);
    w.records.push_back(HtmlRecord{L"P", words});
    w.text += words + L" ";
  }
  return w;
}

}  // namespace

int main() {
  SetScreenDpiForTesting(96);
  BenchWindow window;
  const HWND hwnd =
      window.Create(nullptr, RECT{100, 100, 640, 480}, L"paste bench", WS_POPUP | WS_VISIBLE, 0);
  CxRichEdit edit;
  window.AddControl(&edit, false);
  if (hwnd == nullptr || edit.Create(hwnd, CxRect(10, 10, 530, 370), kEsMultiline) != 1) {
    std::fprintf(stderr, "no window or no rich edit\n");
    return 1;
  }
  edit.GetHost()->HandleMessage(EM_EXLIMITTEXT, 0, 1 << 22);
  UpdateWindow(hwnd);
  bool met = true;
  for (const Workload& w : {Paragraphs(4000), Links(4000), Blocks(4000)}) {
    const auto ours = [&] {
      edit.SetText(L"", false);
      edit.InsertHtmlRecords(w.records, false);
      UpdateWindow(hwnd);
    };
    const auto reference = [&] {
      edit.SetText(L"", false);
      edit.ReplaceSel(w.text, true);
      UpdateWindow(hwnd);
    };
    ours();
    if (edit.GetText() != rtx::StoredFormOf(w.text)) {
      std::fprintf(stderr, "%s: the paste did not give the expected text\n", w.name);
      return 1;
    }
    const bench::Comparison result = bench::Interleave(ours, reference, kRounds, 1);
    std::printf("%s\n", w.name);
    bench::PrintTime("pasted records", result.ours);
    bench::PrintTime("one replacement", result.reference);
    const bool ok = result.ours.Median() < kGoalSeconds;
    std::printf("  goal: under %.0f ms -> %s; ratio to one replacement median %.2f\n",
                kGoalSeconds * 1e3, ok ? "met" : "NOT met", result.ratio.Median());
    met = met && ok;
  }
  DestroyWindow(hwnd);
  return met ? 0 : 2;
}
