/*
 * Builds a skinned modal dialog from a table of button descriptions and turns the button used into
 * a yes or no. Init picks the rows for the kind, makes a control from each and wires it to
 * OnAffirm or OnCancel, which store the answer in affirmed_ before ending the wait. The text
 * setters find controls by name, so Init has to run before them. ShowMsgBox carries out the whole
 * order and reads the stored flag, not the end code.
 */
#include "app/shell/msg_box.h"

#include <memory>
#include <vector>

#include "app/shell/control_place.h"
#include "uilib/controls/button.h"
#include "uilib/controls/static_label.h"

namespace {

constexpr int kBackgroundPng = 165;
// WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST; the host acts on the last only.
constexpr DWORD kBoxExStyle = 0x08000088;
// Centred, single line.
constexpr UINT kButtonTextFormat = 37;

// Picks both the answer a button gives and the mouse event that gives it: the press kinds act as
// soon as the left button goes down, the release kind on a completed click.
enum class Ends { kAffirmOnPress, kCancelOnPress, kCancelOnRelease };

// One row per button. The name is the key the text setters search for, while ends alone decides
// the answer, so the two need not agree.
struct ButtonSpec {
  const wchar_t* name;
  CxRect rect;  // created size, then position
  int left, top;
  int images[3];  // normal, hover, pressed; -1 none
  ARGB textColor;
  int fontSize;
  const wchar_t* text;
  Ends ends;
};

// Each part must lie in 0 to 255, or it spills into its neighbour. Argb(254, 1, 120, 215) gives
// 0xFE0178D7.
constexpr ARGB Argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// clang-format off
const ButtonSpec kAffirm6002{L"affirm", CxRect(0, 0, 107, 36), 21, 68, {151, 151, 151},
                             Argb(254, 1, 120, 215), 13, L"确定", Ends::kAffirmOnPress};
const ButtonSpec kCancel6002{L"cancel", CxRect(0, 0, 105, 34), 144, 68, {154, 155, 156},
                             Argb(254, 255, 255, 255), 13, L"取消", Ends::kCancelOnRelease};
const ButtonSpec kQuit6003{L"affirm", CxRect(0, 0, 115, 35), 219, 155, {-1, -1, -1},
                           Argb(255, 255, 255, 255), 16, L"退出", Ends::kAffirmOnPress};
// Named "affirm" like the button beside it, yet it ends the box as a cancel, so Affirmed answers
// false. SetAffirmText is meant for the first of the two.
const ButtonSpec kLeave6003{L"affirm", CxRect(0, 0, 115, 35), 354, 155, {151, 152, 153},
                            Argb(255, 255, 255, 255), 16, L"离开会议", Ends::kCancelOnPress};
const ButtonSpec kAffirm6004{L"affirm", CxRect(0, 0, 115, 35), 354, 155, {151, 152, 153},
                             Argb(255, 255, 255, 255), 16, L"确定", Ends::kAffirmOnPress};
// A kind without buttons would leave a modal box nobody can end: it gets one "确 定".
const ButtonSpec kAffirmOther{L"affirm", CxRect(0, 0, 107, 36), 88, 68, {151, 151, 151},
                              Argb(254, 1, 120, 215), 13, L"确 定", Ends::kAffirmOnPress};
// clang-format on

std::wstring ImageType(int id) { return id > 0 ? L"PNG" : L""; }

}  // namespace

MsgBox::MsgBox(HWND parent) : parent_(parent) {
  host_.SetNotifyWnd(parent);
  host_.SetShowBorder(true);
  host_.SetDragOnClick(true);
  host_.SetRoundCorner(true);
}

void MsgBox::Init(int kind) {
  host_.SetBkImage(kBackgroundPng);

  auto* warning = new CxStatic();
  warning->SetName(L"warning");
  warning->Create(nullptr, CxRect(0, 0, 223, 36), 0);
  Place(warning, 21, 15);
  warning->SetTextColor(Argb(254, 51, 51, 51));
  warning->SetTextFormat(0x5050008);
  warning->SetMarkup(true);
  warning->SetFontSize(13);
  host_.AddControl(warning, true);

  // Holds pointers to the constant rows above, so nothing here is owned or freed.
  std::vector<const ButtonSpec*> buttons;
  // The cancel button of the small box ends at 144 + 105 = 249, inside 284. The rightmost button
  // of the wide kinds ends at 354 + 115 = 469, which needs the 490.
  CxSize size(284, 130);
  switch (kind) {
    case kMsgBoxAffirmCancel:
      buttons = {&kAffirm6002, &kCancel6002};
      break;
    case kMsgBoxLeaveMeeting:
      buttons = {&kQuit6003, &kLeave6003};
      size = CxSize(490, 210);  // their buttons stand beyond 284
      break;
    case kMsgBoxAffirmOnly:
      buttons = {&kAffirm6004};
      size = CxSize(490, 210);
      break;
    default:
      buttons = {&kAffirmOther};
      break;
  }
  for (const ButtonSpec* spec : buttons) {
    auto* button = new CxButton();
    button->SetName(spec->name);
    button->Create(nullptr, spec->rect, 0);
    Place(button, spec->left, spec->top);
    button->SetImageMode(4);
    button->SetTextFormat(kButtonTextFormat);
    const int* ids = spec->images;
    button->SetImages(ids[0], ImageType(ids[0]), ids[1], ImageType(ids[1]), ids[2],
                      ImageType(ids[2]), -1, L"");
    button->SetTextColors(StStateColors{spec->textColor, 0, 0, 0, true});
    button->SetFontSize(spec->fontSize);
    button->SetText(spec->text, false);
    switch (spec->ends) {
      case Ends::kAffirmOnPress:
        // Capturing this is enough: the handler lives in a control of host_, a member of this box,
        // and the box cannot be copied.
        button->ConnectLButtonDown([this] { OnAffirm(); });
        break;
      case Ends::kCancelOnPress:
        button->ConnectLButtonDown([this] { OnCancel(); });
        break;
      case Ends::kCancelOnRelease:
        button->CxAncestor::ConnectClick([this] { OnCancel(); });
        break;
    }
    host_.AddControl(button, true);
  }

  host_.SetLayered(true);
  host_.SetShowBorder(false);
  host_.SetWindowSize(size, true);
}

// The control is looked up at each call and none is cached. Invalidate asks for a repaint, so a
// text changed while the box is on screen becomes visible.
void MsgBox::SetNamedText(const std::wstring& name, const std::wstring& text, bool refit) {
  CxAncestor* control = host_.FindByName(name, true);
  if (control == nullptr) return;
  control->SetText(text, refit);
  control->Invalidate();
}

void MsgBox::SetText(const std::wstring& text) { SetNamedText(L"warning", text, false); }
void MsgBox::SetCaption(const std::wstring& text) { SetNamedText(L"caption", text, true); }
void MsgBox::SetAffirmText(const std::wstring& text) { SetNamedText(L"affirm", text, false); }
void MsgBox::SetCancelText(const std::wstring& text) { SetNamedText(L"cancel", text, false); }

INT_PTR MsgBox::DoModal() {
  // Set before the wait begins, since DoModal returns only after the box has ended.
  host_.SetExStyle(kBoxExStyle);
  return host_.DoModal(parent_);
}

void MsgBox::OnAffirm() {
  // Stored before Close, so the answer is in place when DoModal returns. A box ended in some other
  // way keeps the initial false and counts as not affirmed.
  affirmed_ = true;
  host_.Close();
}

void MsgBox::OnCancel() {
  affirmed_ = false;
  host_.Cancel();
}

bool ShowMsgBox(int kind, HWND parent, std::wstring caption, std::wstring text,
                std::wstring affirmText, std::wstring cancelText) {
  auto box = std::make_shared<MsgBox>(parent);
  box->Init(kind);
  // Set even when empty, because Init gives this label no text. The button texts are skipped when
  // empty so that the row's own text stays: kind 0x6002 with an empty affirmText still shows "确定".
  box->SetText(text);
  if (!caption.empty()) box->SetCaption(caption);
  if (!affirmText.empty()) box->SetAffirmText(affirmText);
  if (!cancelText.empty()) box->SetCancelText(cancelText);
  box->DoModal();
  return box->Affirmed();
}
