/*
 * Builds a window that shows buttons, labels and a tab row side by side for viewing. Open fills it
 * from top to bottom: three button rows whose columns stand for the four states, a row of labels,
 * and a tab row with its own buttons. The window receives raw pointers while unique pointers keep
 * the controls alive, and the native window is created last, when its content is complete.
 */
#include "tests/uilib/controls/demo/demo_controls.h"

#include <string>

#include "platform/win/win.h"

namespace {

// One column for each button state.
constexpr int kColumns = 4;
constexpr int kWidth = 96;
constexpr int kGap = 8;

// Columns are 96 + 8 = 104 apart, so column 3 starts at 324 and ends at 420, leaving a margin of
// 12 in the 432 wide window.
void Place(CxAncestor& control, int column, int top, int height) {
  const int left = 12 + column * (kWidth + kGap);
  const CxRect pos(left, top, left + kWidth, top + height);
  control.SetPos(&pos, false);
}

// Button i of a row shows state i.
void PutState(CxButton& button, int state) {
  if (state == kStateHover) button.SetHover(true);
  if (state == kStatePressed) button.SetState(&state);
  if (state == kStateDisabled) button.SetEnable(false);
}

// The returned vector owns the buttons, so the caller must keep it as long as the window uses
// them.
std::vector<std::unique_ptr<CxButton>> ButtonRow(DemoControlsWindow& window, int top,
                                                 void (*style)(CxButton&)) {
  std::vector<std::unique_ptr<CxButton>> row;
  for (int state = 0; state < kColumns; ++state) {
    auto button = std::make_unique<CxButton>();
    Place(*button, state, top, 36);
    button->SetTextFormat(0x25);
    button->SetFontSize(12);
    // Runs after the shared format and font so a style can override them, as IconButton does with
    // the format.
    style(*button);
    PutState(*button, state);
    window.AddControl(button.get(), false);
    row.push_back(std::move(button));
  }
  return row;
}

void TextButton(CxButton& button) {
  button.SetBkColors(0xFFE6E9EE, 0xFFCCE4FF, 0xFF3D7CC9, 0xFFF2F2F2);
  button.SetBorderColor(0xFF9AA7B8, false);
  button.SetTextColors(StStateColors{0xFF202020, 0xFF0B4A8B, 0xFFFFFFFF, 0xFFA8A8A8, true});
  button.SetText(L"开始投屏", false);
}

void ImageButton(CxButton& button) {
  button.SetImages(151, L"PNG", 152, L"PNG", 153, L"PNG", 151, L"PNG");
  button.SetImageMode(2);
  // The disabled state reuses image 151 of the normal state, so it is the one drawn grey.
  button.SetButtonImageGray(false, false, false, true);
  button.SetTextColors(StStateColors{0xFF1E88E5, 0xFF1565C0, 0xFF0D47A1, 0xFFB0B0B0, true});
  button.SetText(L"确定", false);
}

void IconButton(CxButton& button) {
  // Icon and caption centred together: the caption starts at its inset.
  button.SetTextFormat(0x24);
  button.SetIcons(kIconBeforeText, 145, L"PNG", 145, L"PNG", 145, L"PNG", 148, L"PNG");
  // Normal and disabled have alpha 0, so no background shows until the button is hovered or
  // pressed.
  button.SetBkColors(0x00000000, 0xFFEAF3FE, 0xFFD5E6FC, 0x00000000);
  button.SetTextColors(StStateColors{0xFF333333, 0xFF1565C0, 0xFF0D47A1, 0xFFAAAAAA, true});
  button.SetText(L"添加", false);
}

std::unique_ptr<CxStatic> Label(DemoControlsWindow& window, int column, int top, int height,
                                const std::wstring& text) {
  auto label = std::make_unique<CxStatic>();
  Place(*label, column, top, height);
  label->SetFontSize(12);
  label->SetText(text, false);
  window.AddControl(label.get(), false);
  return label;
}

}  // namespace

// The body runs before the members are destroyed, so the native window is gone before the controls
// it shows.
DemoControlsWindow::~DemoControlsWindow() {
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
}

bool DemoControlsWindow::Open(int x, int y) {
  text_buttons = ButtonRow(*this, 12, &TextButton);
  image_buttons = ButtonRow(*this, 56, &ImageButton);
  icon_buttons = ButtonRow(*this, 100, &IconButton);
  labels.push_back(Label(*this, 0, 148, 40, L"标签 Label"));
  // The reference is valid until the vector grows again, so the label is set up before the next
  // one is added.
  auto& markup = labels.emplace_back(Label(*this, 1, 148, 40, L"{c #1565C0}设备{/c} {a}详情{/a}"));
  markup->SetMarkup(true);
  auto& lines = labels.emplace_back(Label(*this, 2, 148, 40, L"两行文字\nTwo lines"));
  // Word break and centring without the single-line flag, so the newline starts a second line.
  lines->SetTextFormat(0x11);
  auto& disabled = labels.emplace_back(Label(*this, 3, 148, 40, L"不可用"));
  disabled->SetBkColors(0xFFF0F0F0, 0xFFF0F0F0, 0xFFF0F0F0, 0xFFE0E0E0);
  disabled->SetTextColor(0xFF9E9E9E);
  disabled->SetEnable(false);
  row = std::make_unique<CxTab>();
  const CxRect rowPos(12, 196, 420, 228);
  row->SetPos(&rowPos, false);
  for (const wchar_t* caption : {L"左", L"中间", L"右"}) {
    auto* button = new CxButton();  // the row owns its children
    TextButton(*button);
    // These buttons do not pass through ButtonRow, so the format is set here.
    button->SetTextFormat(0x25);
    // Replaces the caption that TextButton has just set.
    button->SetText(caption, false);
    row->AddChild(button, true);
  }
  AddControl(row.get(), false);
  // The tab row ends at 228, so a height of 240 leaves the same margin of 12 as the sides.
  return Create(nullptr, RECT{x, y, x + 432, y + 240}, L"controls", WS_POPUP | WS_VISIBLE, 0) !=
         nullptr;
}
