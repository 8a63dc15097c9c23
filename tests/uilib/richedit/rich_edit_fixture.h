#pragma once

// A rich edit created in a real window under Xvfb, with a notify sink that records what the
// control reports.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/win/win.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/dpi.h"
#include "uilib/windows/core_ui.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/txt_win_host.h"

class RichEditHostWindow : public CxCoreUi {
 public:
  using CxCoreUi::Create;
};

// Records every notification; answers `answer`.
class RecordingNotifySink : public ICtrlNotifySink {
 public:
  int OnCtrlNotify(CxAncestor*, const StNotifyRecord& record) override {
    records.push_back(record);
    // The record a selection change points at lives only while it is reported.
    if (record.code == rtx::EN_SELCHANGE && record.wParam != 0) {
      selChanges.push_back(*reinterpret_cast<const rtx::SELCHANGE*>(record.wParam));
    }
    return answer;
  }
  int Count(uint32_t code) const {
    int n = 0;
    for (const StNotifyRecord& r : records) n += r.code == code ? 1 : 0;
    return n;
  }
  const StNotifyRecord* Last(uint32_t code) const {
    for (auto it = records.rbegin(); it != records.rend(); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }

  std::vector<StNotifyRecord> records;
  std::vector<rtx::SELCHANGE> selChanges;
  int answer = 0;
};

class RichEditWindowTest : public ::testing::Test {
 protected:
  static constexpr int kEditLeft = 10;
  static constexpr int kEditTop = 10;
  static constexpr int kEditWidth = 300;
  static constexpr int kEditHeight = 200;

  void SetUp() override {
    SetScreenDpiForTesting(96);
    hwnd_ =
        window_.Create(nullptr, RECT{100, 100, 500, 400}, L"rich edit", WS_POPUP | WS_VISIBLE, 0);
    ASSERT_NE(hwnd_, nullptr);
    window_.AddControl(&edit_, false);
    edit_.SetNotifySink(&sink_);
  }
  void TearDown() override {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    PumpFor(std::chrono::milliseconds(20));
  }
  // Creates the control with the style; true when its text services exist.
  bool CreateEdit(int style = kEsMultiline) {
    return edit_.Create(hwnd_,
                        CxRect(kEditLeft, kEditTop, kEditLeft + kEditWidth, kEditTop + kEditHeight),
                        style) == 1;
  }
  void SetLimit(LONG limit) { edit_.GetHost()->HandleMessage(EM_EXLIMITTEXT, 0, limit); }

  RichEditHostWindow window_;
  CxRichEdit edit_;
  RecordingNotifySink sink_;
  HWND hwnd_ = nullptr;
};
