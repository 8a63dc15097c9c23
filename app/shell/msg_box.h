#pragma once

#include <string>

#include "platform/win/win.h"
#include "uilib/windows/dlg_host.h"

// Kinds of the skinned message box: the buttons it gets.
inline constexpr int kMsgBoxAffirmCancel = 0x6002;  // "affirm" and "cancel"
inline constexpr int kMsgBoxLeaveMeeting = 0x6003;  // "退出" (affirm), "离开会议" (cancel)
inline constexpr int kMsgBoxAffirmOnly = 0x6004;    // one "确定"

// The program's own modal message box: a skinned, borderless, layered dialog with a message
// and image buttons by kind. Each box keeps its own answer. UI thread only.
class MsgBox {
 public:
  explicit MsgBox(HWND parent);
  MsgBox(const MsgBox&) = delete;
  MsgBox& operator=(const MsgBox&) = delete;

  // Builds the background, the message label and the buttons of the kind.
  void Init(int kind);
  // Texts of the controls named "warning", "caption", "affirm" (the first one) and "cancel";
  // nothing when the kind made no such control.
  void SetText(const std::wstring& text);
  void SetCaption(const std::wstring& text);
  void SetAffirmText(const std::wstring& text);
  void SetCancelText(const std::wstring& text);
  // Runs the box modally over the parent, topmost and centred on it; the host's end code.
  INT_PTR DoModal();
  void OnAffirm();
  void OnCancel();

  // True only when the affirm handler ended this box.
  bool Affirmed() const { return affirmed_; }
  CxDlgHost& Host() { return host_; }

 private:
  void SetNamedText(const std::wstring& name, const std::wstring& text, bool refit);

  CxDlgHost host_;
  HWND parent_;
  bool affirmed_ = false;
};

// Shows a box of kind over parent with the texts (empty ones keep the defaults; the caption is
// never shown) and waits for it: true when its affirm button ended it, false otherwise.
bool ShowMsgBox(int kind, HWND parent, std::wstring caption, std::wstring text,
                std::wstring affirmText, std::wstring cancelText);
