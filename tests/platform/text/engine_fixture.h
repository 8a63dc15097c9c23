/*
 * Creates an engine before each test and releases it afterwards; the helpers go through Send, so
 * tests drive the engine by messages as a client would.
 */
#pragma once

// A fixture holding one engine over a FakeTextHost, with short forms of the messages.

#include "tests/platform/text/fake_text_host.h"

#include <gtest/gtest.h>

#include <string>

namespace rtx::testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(); }
  void TearDown() override {
    if (services_) services_->Release();
  }
  // A test may call this again to start over with a new engine. The logs are cleared last, so
  // notifications and scrolling from creation do not count in the test.
  void Make() {
    if (services_) services_->Release();
    services_ = host_.Create();
    ASSERT_NE(services_, nullptr);
    host_.notifications.clear();
    host_.scroll_log.clear();
  }
  // The cast is unchecked and relies on the host creating a TextEngine.
  TextEngine& engine() { return *static_cast<TextEngine*>(services_); }

  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0, HRESULT* hr = nullptr) {
    LRESULT result = 0;
    const HRESULT h = services_->TxSendMessage(msg, w, l, &result);
    if (hr) *hr = h;
    return result;
  }
  void SetText(const wchar_t* text) { Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }
  // The reported length leaves out the terminator, so the buffer is one longer, and cb counts
  // bytes: 3 characters with a 4-byte wchar_t give 16.
  std::wstring Text() {
    const LRESULT n = Send(EM_GETTEXTLENGTHEX, 0, 0);
    std::wstring buffer(static_cast<size_t>(n) + 1, L'\0');
    GETTEXTEX info;
    info.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&info), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(wcslen(buffer.c_str()));
    return buffer;
  }
  void Select(LONG a, LONG b) {
    CHARRANGE r{a, b};
    Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
  }
  CHARRANGE Selection() {
    // The odd start values make an unanswered message visible, since a real selection would not be
    // -5, -5.
    CHARRANGE r{-5, -5};
    Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  void ReplaceSel(const wchar_t* text, bool undo = true) {
    Send(EM_REPLACESEL, undo, reinterpret_cast<LPARAM>(text));
  }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) Send(WM_CHAR, static_cast<WPARAM>(c));
  }
  POINTL PosFromChar(LONG cp) {
    POINTL p{-99, -99};
    Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), cp);
    return p;
  }
  LONG CharFromPos(LONG x, LONG y) {
    POINTL p{x, y};
    return static_cast<LONG>(Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&p)));
  }

  // TearDown releases the engine while this host is still alive.
  FakeTextHost host_;
  ITextServices* services_ = nullptr;
};

}  // namespace rtx::testing
