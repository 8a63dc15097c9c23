// Timed harness, run by hand under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" build/bench/richedit_huge_paste_bench
// Two offers inside a paste's limits, held on the clipboard by another program (xclip) and
// pasted by the call Ctrl+V makes (CxRichEdit::Paste) into the demo window's empty control at
// its default limit of 32,767 characters:
//   - 16 MB of HTML whose text sits inside nested elements (spans in a link, so both gather
//     it), with a picture after the text;
//   - 40 IMG elements naming one 8192 x 8192 PNG file.
// Time: from the call until the result's first screen is painted and the X server has it
// (UpdateWindow, then a round trip). The reference puts the same result in directly: the text
// the paste left by one replacement, the pictures by inserting the file as often. Rounds
// alternate the two; between rounds the control is emptied. Memory: resident size after each
// paste, once the loop has run what the paste left for later (300 ms), against the size before
// the first paste, less the pixels the paste decoded and its pictures hold. Printed: medians and
// spreads beside the goals (the result within 1 s; memory within 50 MB of before), and the
// machine's load. HUGE_PASTE_BENCH_ONLY=nested|pictures runs one offer.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "platform/com/ole_clipboard.h"
#include "platform/gfx/decode_budget.h"
#include "platform/gfx/image_codec.h"
#include "platform/win/win.h"
#include "tests/platform/com/clipboard/clipboard_peer.h"
#include "tests/support/resident_memory.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/richedit/demo/demo_window.h"
#include "uilib/base/dpi.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;
constexpr double kGoalSeconds = 1.0;
constexpr double kGoalMegabytes = 50;
constexpr int kPictureSide = 8192;
constexpr int kPictures = 40;
constexpr size_t kNestedHtmlBytes = size_t{16} << 20;

// A private folder for the offers' files, removed with them however the run ends.
struct Folder {
  Folder() {
    char pattern[] = "/tmp/huge-paste-XXXXXX";
    path = g_mkdtemp(pattern);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string path;
};

std::string WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string OnePng(int side) {
  gfx::ImagePixels pixels;
  pixels.Allocate(side, side);
  std::fill(pixels.data.begin(), pixels.data.end(), 0xFF3080C0u);
  const auto png = gfx::EncodeImage(pixels, gfx::ImageFormat::kPng, 100);
  return png ? std::string(png->begin(), png->end()) : std::string();
}

// Blocks of plain words, each in a span of its own, all inside one link: the link and each span
// gather the same text. Just under the HTML limit with its header, then a picture. (A text
// node of more than 10 MB would end the parser's reading.)
std::string NestedHtml(const std::string& picture) {
  const std::string tail = "</a><img src=\"file://" + picture + "\">";
  std::string block = "<span>";
  while (block.size() < 64 * 1024) block += "the quick brown fox jumps over the lazy dog again\n";
  block += "</span>";
  std::string html = "<a href=\"x\">";
  while (html.size() + block.size() + tail.size() + 400 < kNestedHtmlBytes) html += block;
  return html + tail;
}

std::string ManyPictures(const std::string& picture) {
  std::string html = "<a>pictures</a>";
  for (int i = 0; i < kPictures; ++i) html += "<img src=\"file://" + picture + "\">";
  return html;
}

struct Offer {
  const char* key;  // HUGE_PASTE_BENCH_ONLY=<key> runs this offer alone
  const char* name;
  std::string file;                 // the HTML xclip serves
  std::function<void()> reference;  // the same result put in directly
};

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::string LoadAverage() {
  std::ifstream load("/proc/loadavg");
  std::string figures;
  std::getline(load, figures);
  return figures;
}

void PrintSeries(const char* name, const char* unit, const bench::Series& series) {
  std::printf("  %-26s median %8.1f %s  (spread %.1f .. %.1f)\n", name, series.Median(), unit,
              series.Low(), series.High());
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  SetScreenDpiForTesting(96);
  const Folder files;
  const std::string& folder = files.path;
  const std::string picture = WriteFile(folder + "/big.png", OnePng(kPictureSide));
  RichEditDemoWindow window;
  if (picture.empty() || !window.Open(40, 40, false)) {
    std::fprintf(stderr, "no picture or no window\n");
    return 1;
  }
  CxRichEdit& edit = window.edit();
  const HWND hwnd = window.m_hWnd;
  GdkDisplay* display = gdk_display_get_default();
  const auto settle = [] { PumpFor(std::chrono::milliseconds(300)); };
  const auto empty = [&] {
    edit.SetText(L"", false);
    settle();
  };
  const auto shown = [&] {
    UpdateWindow(hwnd);
    gdk_display_sync(display);
  };

  std::wstring pastedText;
  int pastedPictures = 0;
  Offer offers[] = {
      {"nested", "16 MB of nested HTML", WriteFile(folder + "/nested.html", NestedHtml(picture)),
       [&] { edit.ReplaceSel(pastedText, true); }},
      {"pictures", "40 pictures of one 8192 x 8192 PNG",
       WriteFile(folder + "/pictures.html", ManyPictures(picture)),
       [&] {
         for (int i = 0; i < pastedPictures; ++i) {
           edit.InsertImageFile(std::wstring(picture.begin(), picture.end()), L"", false, 0, L"");
         }
       }},
  };

  const char* only = std::getenv("HUGE_PASTE_BENCH_ONLY");
  bool met = true;
  for (Offer& offer : offers) {
    if (only && offer.key != std::string(only)) continue;
    ClipboardOwnerPeer peer("text/html", offer.file);
    if (!peer.started() || !PumpUntil([] {
          const auto targets = ClipboardTargets();
          return std::find(targets.begin(), targets.end(), "text/html") != targets.end();
        })) {
      std::fprintf(stderr, "%s: xclip did not take the clipboard\n", offer.name);
      return 1;
    }
    empty();
    // Before the first paste: what a paste leaves behind shows however many follow.
    const double before = ResidentMegabytes();
    bench::Series ours, reference, left;  // ms, ms, MB
    for (int round = 0; round < kRounds; ++round) {
      bench::InRoundOrder(
          round,
          [&] {
            empty();
            const int64_t decodedBefore = gfx::GetDecodeTally().pixels;
            const auto start = Clock::now();
            edit.Paste();
            shown();
            ours.values.push_back(Milliseconds(Clock::now() - start));
            settle();
            const double held =
                static_cast<double>(gfx::GetDecodeTally().pixels - decodedBefore) * 4 / (1 << 20);
            left.values.push_back(ResidentMegabytes() - before - held);
            const std::wstring text = edit.GetText();
            pastedText.clear();
            pastedPictures = 0;
            for (wchar_t ch : text) {
              if (ch == L'\uFFFC') {
                ++pastedPictures;
              } else {
                pastedText += ch;
              }
            }
          },
          [&] {
            empty();
            const auto start = Clock::now();
            offer.reference();
            shown();
            reference.values.push_back(Milliseconds(Clock::now() - start));
          });
    }
    if (pastedText.empty() && pastedPictures == 0) {
      std::fprintf(stderr, "%s: the paste put nothing in, so nothing was measured\n", offer.name);
      return 1;
    }
    std::printf("%s: %zu characters and %d pictures pasted; load %s\n", offer.name,
                pastedText.size(), pastedPictures, LoadAverage().c_str());
    PrintSeries("paste to first screen", "ms", ours);
    PrintSeries("same result put in", "ms", reference);
    PrintSeries("resident growth left", "MB", left);
    const bool fast = ours.Median() <= kGoalSeconds * 1e3;
    const bool small = left.Median() <= kGoalMegabytes;
    std::printf("  goals: first screen within %.0f ms -> %s; memory within %.0f MB -> %s\n",
                kGoalSeconds * 1e3, fast ? "met" : "NOT met", kGoalMegabytes,
                small ? "met" : "NOT met");
    met = met && fast && small;
    empty();
  }
  return met ? 0 : 2;
}
