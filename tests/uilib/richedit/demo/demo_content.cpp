/*
 * Fills a rich edit with sample content by appending piece after piece at the end, and records
 * where each one landed. Runs of text are inserted, then selected and given their format; pictures
 * and the bubble's message take their own routes. Nothing is inserted before earlier content, so
 * the recorded positions hold to the end. The final selection is made last, since each append
 * moves the selection.
 */
#include "tests/uilib/richedit/demo/demo_content.h"

#include <string>

#include "uilib/controls/tab.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/rich_ex.h"

namespace {

constexpr LONG kTwipsPerPoint = 20;

struct StRun {
  LONG points = 0;    // 0: the default size
  uint32_t argb = 0;  // 0: the default colour
  bool bold = false;
  bool italic = false;
};

// Swaps red and blue and drops the alpha, as a COLORREF keeps red in its low byte: 0xFF1565C0
// becomes 0xC06515.
COLORREF ToColorRef(uint32_t argb) {
  return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

// Appends `text` at the end in the run's format; answers its range.
rtx::CHARRANGE Append(CxRichEdit& edit, const std::wstring& text, const StRun& run = {}) {
  const LONG start = edit.GetTextLength();
  edit.InsertText(text, false, false, false);
  const LONG end = edit.GetTextLength();
  rtx::CHARFORMATW format;
  format.cbSize = sizeof(format);
  // Bold and italic are in the mask even when they are off, so a plain run after a bold one does
  // not take over its style.
  format.dwMask = rtx::CFM_BOLD | rtx::CFM_ITALIC | rtx::CFM_SIZE | rtx::CFM_COLOR;
  format.dwEffects = (run.bold ? rtx::CFE_BOLD : 0) | (run.italic ? rtx::CFE_ITALIC : 0);
  // No colour given is the control's own colour, not an explicit black.
  if (run.argb == 0) format.dwEffects |= rtx::CFE_AUTOCOLOR;
  format.yHeight = run.points * kTwipsPerPoint;
  format.crTextColor = ToColorRef(run.argb);
  // The format message acts on the selection, so the new run is selected first and the caret goes
  // back to the end afterwards.
  edit.SetSel(start, end);
  edit.SendTextMessage(rtx::EM_SETCHARFORMAT, rtx::SCF_SELECTION,
                       reinterpret_cast<LPARAM>(&format));
  edit.SetSel(end, end);
  return rtx::CHARRANGE{start, end};
}

// Appends a picture at the end; answers its character, -1 when it was not inserted.
LONG AppendPicture(CxRichEdit& edit, const std::wstring& path, const wchar_t* name) {
  // The picture takes one character, so the length before the insertion is its index.
  const LONG at = edit.GetTextLength();
  edit.SetSel(at, at);
  return edit.InsertImageFile(path, name, false, 0, name) ? at : -1;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

std::wstring DemoPngPath() { return Wide(RICH_EDIT_DEMO_FIXTURES "/green_square.png"); }
std::wstring DemoGifPath() { return Wide(RICH_EDIT_DEMO_FIXTURES "/three_colours.gif"); }

StDemoContent FillDemoContent(CxRichEdit& edit) {
  StDemoContent content;
  content.title = Append(edit, L"富文本演示 Rich text demo", {16, kDemoTitleColor, true, false});
  Append(edit, L"\rSmall 8 pt, ", {8});
  Append(edit, L"normal 11 pt, ", {11});
  content.large = Append(edit, L"large 20 pt.", {20});
  Append(edit, L"\r");
  content.bold = Append(edit, L"Bold", {11, kDemoTextColor, true, false});
  Append(edit, L", ");
  content.italic = Append(edit, L"italic", {11, kDemoTextColor, false, true});
  Append(edit, L", ");
  Append(edit, L"bold italic", {11, kDemoTextColor, true, true});
  Append(edit, L", ");
  content.red = Append(edit, L"red", {11, kDemoRedColor});
  Append(edit, L" and ");
  Append(edit, L"green", {11, kDemoGreenColor});
  Append(edit, L".\rLinks:");
  // The addresses go in with no link effect set here: the control has to find them itself. The
  // space is appended apart, so that it falls in no link's range.
  for (const wchar_t* url : {L"http://example.com/a", L"https://example.org/b", L"www.example.net",
                             L"mailto:someone@example.com"}) {
    Append(edit, L" ");
    content.links.push_back({url, Append(edit, url), true});
  }
  Append(edit, L" but not ");
  content.links.push_back({L"ftp://example.com/c", Append(edit, L"ftp://example.com/c"), false});
  Append(edit, L"\rPictures: ");
  content.png = AppendPicture(edit, DemoPngPath(), L"green square");
  Append(edit, L" and an animated one ");
  content.gif = AppendPicture(edit, DemoGifPath(), L"three colours");
  Append(edit, L"\r");
  // A bubble closes its message with a paragraph of its own.
  const std::wstring message = L"A message in a bubble";
  const LONG bubbleStart = edit.GetTextLength();
  edit.GetRichEx()->SetItemMargins(RECT{6, 2, 6, 2});
  edit.InsertText(message, false, false, true);
  // Ends with the message and leaves out the closing paragraph: 21 characters starting at 100 give
  // 100 to 121.
  content.bubble = rtx::CHARRANGE{bubbleStart, bubbleStart + static_cast<LONG>(message.size())};
  if (CxBubbleCtrl* bubble = edit.GetRichEx()->GetItemControlAt(bubbleStart)) {
    bubble->SetBkColors(kDemoBubbleColor, kDemoBubbleColor, kDemoBubbleColor, kDemoBubbleColor);
    bubble->SetBorderColor(kDemoBubbleBorder, true);
  }
  Append(edit, L"Some selected words in the last line.");
  const std::wstring text = edit.GetText();
  // The last match is taken, and its index in the text serves as a character position; 14 is the
  // phrase's length.
  const LONG selected = static_cast<LONG>(text.rfind(L"selected words"));
  content.selection = rtx::CHARRANGE{selected, selected + 14};
  edit.SetSel(content.selection.cpMin, content.selection.cpMax);
  return content;
}
