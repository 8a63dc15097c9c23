/*
 * Plays the part of the window a text engine is normally embedded in, so that tests can run the
 * engine without a display. The engine pulls its settings through the TxGet calls, which read the
 * public fields, and its effects on the window land in vectors, counters or last-value fields that
 * a test reads afterwards. A test sets the fields it cares about and then calls Create, which
 * builds the engine over this host and activates it. The engine is given a plain pointer to the
 * host and the format getters return pointers into it, so the host has to outlive the engine.
 */
#pragma once

// A text host for the engine's tests: fixed properties the test may change, and a record of
// every call the engine makes back.

#include "platform/text/text_engine.h"
#include "platform/text/text_services.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace rtx::testing {

class FakeTextHost : public ITextHost {
 public:
  FakeTextHost() {
    // The mask says which fields of the record hold a value. Heights are in twips, 20 to the
    // point, so 200 below is 10 points, and CFE_AUTOCOLOR makes the text take the window text
    // colour instead of crTextColor.
    char_format.cbSize = sizeof(CHARFORMAT2W);
    char_format.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_ITALIC;
    char_format.dwEffects = CFE_AUTOCOLOR;
    char_format.yHeight = 200;
    std::wcscpy(char_format.szFaceName, L"DejaVu Sans");
    para_format.cbSize = sizeof(PARAFORMAT2);
    para_format.dwMask = PFM_ALIGNMENT;
    para_format.wAlignment = PFA_LEFT;
  }

  // The engine made for this host (one reference, released by the test's fixture).
  ITextServices* Create() {
    IUnknown* unknown = nullptr;
    if (FAILED(CreateTextServices(nullptr, this, &unknown))) return nullptr;
    ITextServices* services = nullptr;
    unknown->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&services));
    // QueryInterface added a reference of its own, so the one from creation is dropped here and
    // the caller is left with exactly one.
    unknown->Release();
    services->OnTxInPlaceActivate(&client);
    return services;
  }

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // Just a count: reaching zero deletes nothing, because the host belongs to the code that
  // declared it.
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }

  HDC TxGetDC() override { return nullptr; }
  int TxReleaseDC(HDC) override { return 1; }
  BOOL TxShowScrollBar(int bar, BOOL show) override {
    // The four scroll bar calls share one log, so a test can check their order as well as their
    // values; showing bar 1 reads "show 1 1".
    Log("show " + std::to_string(bar) + " " + std::to_string(show));
    return TRUE;
  }
  BOOL TxEnableScrollBar(int bar, int arrows) override {
    Log("enable " + std::to_string(bar) + " " + std::to_string(arrows));
    return TRUE;
  }
  BOOL TxSetScrollRange(int bar, LONG min, LONG max, BOOL) override {
    Log("range " + std::to_string(bar) + " " + std::to_string(min) + " " + std::to_string(max));
    return TRUE;
  }
  BOOL TxSetScrollPos(int bar, int pos, BOOL) override {
    Log("pos " + std::to_string(bar) + " " + std::to_string(pos));
    // SB_HORZ is 0 and SB_VERT is 1, so the bar number is the index, and the mask keeps it inside
    // the two elements.
    scroll_pos[bar & 1] = pos;
    return TRUE;
  }
  void TxInvalidateRect(const RECT* rect, BOOL) override {
    ++invalidations;
    invalidated.push_back(rect != nullptr ? *rect : client);
  }
  void TxViewChange(BOOL) override {}
  INT TxScrollWindowEx(INT dx, INT dy, const RECT* scroll, const RECT* clip, HRGN, RECT*,
                       UINT flags) override {
    scrolls.push_back(Scroll{dx, dy, scroll != nullptr ? *scroll : client,
                             clip != nullptr ? *clip : client, flags});
    // No pixels move here. A region code other than ERROR tells the engine that the scroll worked.
    return SIMPLEREGION;
  }
  BOOL TxCreateCaret(HBITMAP_CARET, int w, int h) override {
    caret_w = w;
    caret_h = h;
    return TRUE;
  }
  BOOL TxShowCaret(BOOL show) override {
    caret_visible = show;
    return TRUE;
  }
  BOOL TxSetCaretPos(int x, int y) override {
    caret = POINT{x, y};
    return TRUE;
  }
  BOOL TxSetTimer(UINT, UINT) override {
    // The timer is reported as started, but no tick will come from this host.
    ++host_timers;
    return TRUE;
  }
  void TxKillTimer(UINT) override {}
  void TxSetCapture(BOOL) override {}
  void TxSetFocus() override {}
  void TxSetCursor(HCURSOR cursor, BOOL) override { last_cursor = cursor; }
  // Leaving the point as it is makes client and screen coordinates the same.
  BOOL TxScreenToClient(POINT*) override { return TRUE; }
  BOOL TxClientToScreen(POINT*) override { return TRUE; }
  HRESULT TxActivate(LONG*) override { return S_OK; }
  HRESULT TxDeactivate(LONG) override { return S_OK; }
  HRESULT TxGetClientRect(RECT* rect) override {
    *rect = client;
    return S_OK;
  }
  HRESULT TxGetViewInset(RECT* inset) override {
    *inset = inset_himetric;
    return S_OK;
  }
  HRESULT TxGetCharFormat(const CHARFORMATW** format) override {
    *format = &char_format;
    return S_OK;
  }
  HRESULT TxGetParaFormat(const PARAFORMAT** format) override {
    *format = &para_format;
    return S_OK;
  }
  COLORREF TxGetSysColor(int index) override {
    switch (index) {
      case COLOR_WINDOW:
        return RGB(255, 255, 255);
      case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
      case COLOR_HIGHLIGHT:
        // Pixel tests recognise a selection by this strong blue, so a change here has to agree
        // with their colour test.
        return RGB(0, 0, 200);
      case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
      default:
        return RGB(128, 128, 128);
    }
  }
  HRESULT TxGetBackStyle(TXTBACKSTYLE* style) override {
    *style = back_style;
    return S_OK;
  }
  HRESULT TxGetMaxLength(DWORD* length) override {
    *length = max_length;
    return S_OK;
  }
  HRESULT TxGetScrollBars(DWORD* bars) override {
    *bars = scroll_bars;
    return S_OK;
  }
  HRESULT TxGetPasswordChar(wchar_t* ch) override {
    *ch = password_char;
    return S_OK;
  }
  HRESULT TxGetAcceleratorPos(LONG* pos) override {
    *pos = -1;
    return S_OK;
  }
  HRESULT TxGetExtent(SIZEL*) override { return E_NOTIMPL; }
  HRESULT OnTxCharFormatChange(const CHARFORMATW*) override { return S_OK; }
  HRESULT OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
  HRESULT TxGetPropertyBits(DWORD mask, DWORD* out) override {
    *out = bits & mask;
    return S_OK;
  }
  HRESULT TxNotify(DWORD code, void* data) override {
    // Recorded before the callback runs, so a callback that calls Count already sees this code.
    // The callback runs inside the engine's own call.
    notifications.push_back(code);
    if (code == EN_SELCHANGE && data) last_selchange = *static_cast<SELCHANGE*>(data);
    if (code == EN_LINK && data) last_link = *static_cast<ENLINK*>(data);
    if (on_notify) on_notify(code);
    return S_OK;
  }
  void* TxImmGetContext() override { return nullptr; }
  void TxImmReleaseContext(void*) override {}
  HRESULT TxGetSelectionBarWidth(LONG* width) override {
    *width = selbar_himetric;
    return S_OK;
  }

  void Log(const std::string& line) { scroll_log.push_back(line); }
  int Count(DWORD code) const {
    int n = 0;
    for (DWORD c : notifications) n += c == code;
    return n;
  }

  std::uint32_t refs = 1;
  RECT client{0, 0, 200, 100};
  // HIMETRIC units, 2540 to the inch: at 96 DPI a value of 265 is 265 * 96 / 2540, about 10
  // pixels.
  RECT inset_himetric{};
  LONG selbar_himetric = 0;
  DWORD bits = TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_WORDWRAP;
  DWORD scroll_bars = WS_VSCROLL | ES_AUTOVSCROLL;
  DWORD max_length = 32767;
  wchar_t password_char = 0;
  TXTBACKSTYLE back_style = TXTBACK_OPAQUE;
  CHARFORMAT2W char_format;
  PARAFORMAT2 para_format;

  std::vector<DWORD> notifications;
  std::vector<std::string> scroll_log;
  SELCHANGE last_selchange;
  ENLINK last_link;
  std::function<void(DWORD)> on_notify;
  int invalidations = 0;
  std::vector<RECT> invalidated;  // null (the whole client) recorded as the client
  struct Scroll {
    int dx, dy;
    RECT scroll, clip;  // null recorded as the client
    UINT flags;
  };
  std::vector<Scroll> scrolls;
  int host_timers = 0;
  int caret_w = 0, caret_h = 0;
  BOOL caret_visible = FALSE;
  POINT caret{};
  int scroll_pos[2] = {0, 0};
  HCURSOR last_cursor = nullptr;
};

}  // namespace rtx::testing
