/*
 * Splits an edit control into an engine without a window and a host that has one. Control runs
 * both ways: the owner passes messages, drawing and activation in through ITextServices, and the
 * engine calls back through ITextHost for a DC, rectangles, formats, scroll bars and the caret. A
 * host method can therefore be entered while a services call is still on the stack. When a host
 * setting changes, the host stores it first and then calls OnTxPropertyBitsChange, so that the
 * engine reads the new value.
 */
#pragma once

// The windowless text services: the host interface the engine calls back and the services
// interface the rich edit drives. CreateTextServices makes the engine for one host.

#include "platform/text/text_ole.h"

namespace rtx {

using HBITMAP_CARET = void*;
using INT = int;

struct ITextHost : IUnknown {
  virtual HDC TxGetDC() = 0;
  // Pairs with TxGetDC, one release for each DC obtained.
  virtual int TxReleaseDC(HDC dc) = 0;
  virtual BOOL TxShowScrollBar(int bar, BOOL show) = 0;
  virtual BOOL TxEnableScrollBar(int bar, int arrows) = 0;
  virtual BOOL TxSetScrollRange(int bar, LONG min, LONG max, BOOL redraw) = 0;
  virtual BOOL TxSetScrollPos(int bar, int pos, BOOL redraw) = 0;
  virtual void TxInvalidateRect(const RECT* rect, BOOL erase) = 0;
  virtual void TxViewChange(BOOL update) = 0;
  virtual BOOL TxCreateCaret(HBITMAP_CARET bitmap, int width, int height) = 0;
  virtual BOOL TxShowCaret(BOOL show) = 0;
  virtual BOOL TxSetCaretPos(int x, int y) = 0;
  virtual BOOL TxSetTimer(UINT id, UINT timeout) = 0;
  virtual void TxKillTimer(UINT id) = 0;
  virtual void TxSetCapture(BOOL capture) = 0;
  virtual void TxSetFocus() = 0;
  virtual void TxSetCursor(HCURSOR cursor, BOOL text) = 0;
  virtual BOOL TxScreenToClient(POINT* point) = 0;
  virtual BOOL TxClientToScreen(POINT* point) = 0;
  // The state stored through old_state is what the matching TxDeactivate is to be given back.
  virtual HRESULT TxActivate(LONG* old_state) = 0;
  virtual HRESULT TxDeactivate(LONG new_state) = 0;
  virtual HRESULT TxGetClientRect(RECT* rect) = 0;
  virtual HRESULT TxGetViewInset(RECT* inset) = 0;  // HIMETRIC
  // Yields a pointer, not a copy, so the structure must stay in place for as long as the engine
  // may read it.
  virtual HRESULT TxGetCharFormat(const CHARFORMATW** format) = 0;
  virtual HRESULT TxGetParaFormat(const PARAFORMAT** format) = 0;
  virtual COLORREF TxGetSysColor(int index) = 0;
  virtual HRESULT TxGetBackStyle(TXTBACKSTYLE* style) = 0;
  virtual HRESULT TxGetMaxLength(DWORD* length) = 0;
  virtual HRESULT TxGetScrollBars(DWORD* scroll_bars) = 0;
  virtual HRESULT TxGetPasswordChar(wchar_t* ch) = 0;
  virtual HRESULT TxGetAcceleratorPos(LONG* pos) = 0;
  virtual HRESULT TxGetExtent(SIZEL* extent) = 0;
  virtual HRESULT OnTxCharFormatChange(const CHARFORMATW* format) = 0;
  virtual HRESULT OnTxParaFormatChange(const PARAFORMAT* format) = 0;
  virtual HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) = 0;
  virtual HRESULT TxNotify(DWORD code, void* data) = 0;
  virtual void* TxImmGetContext() = 0;
  virtual void TxImmReleaseContext(void* context) = 0;
  virtual HRESULT TxGetSelectionBarWidth(LONG* width) = 0;  // HIMETRIC
};

struct ITextServices : IUnknown {
  // There are two answers: the HRESULT tells how the call went, and *result holds what the message
  // itself returns, such as the count for EM_GETLINECOUNT.
  virtual HRESULT TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result) = 0;
  virtual HRESULT TxDraw(DWORD aspect, LONG index, void* aspect_info, void* target_device,
                         HDC draw_dc, HDC target_dc, const RECTL* bounds, const RECTL* wbounds,
                         RECT* update, BOOL (*keep_going)(ULONG_PTR), ULONG_PTR keep_going_arg,
                         LONG view) = 0;
  virtual HRESULT TxGetHScroll(LONG* min, LONG* max, LONG* pos, LONG* page, BOOL* enabled) = 0;
  virtual HRESULT TxGetVScroll(LONG* min, LONG* max, LONG* pos, LONG* page, BOOL* enabled) = 0;
  virtual HRESULT OnTxSetCursor(DWORD aspect, LONG index, void* aspect_info, void* target_device,
                                HDC draw_dc, HDC target_dc, const RECT* client, INT x, INT y) = 0;
  virtual HRESULT OnTxInPlaceDeactivate() = 0;
  virtual HRESULT OnTxInPlaceActivate(const RECT* client) = 0;
  virtual HRESULT OnTxUIActivate() = 0;
  virtual HRESULT OnTxUIDeactivate() = 0;
  // The platform hands out a BSTR here; this buffer is an ordinary array and must not go to
  // SysFreeString.
  virtual HRESULT TxGetText(wchar_t** text) = 0;  // caller frees with delete[]
  virtual HRESULT TxSetText(const wchar_t* text) = 0;
  // Width and height are read as well as written: when fitting to content, the width passed in is
  // the one to wrap at.
  virtual HRESULT TxGetNaturalSize(DWORD aspect, HDC draw_dc, HDC target_dc, void* target_device,
                                   DWORD mode, const SIZEL* extent, LONG* width, LONG* height) = 0;
  // Bits outside the mask mean nothing: mask 4 with bits 0 switches TXTBIT_READONLY off, and mask
  // 4 with bits 4 switches it on.
  virtual HRESULT OnTxPropertyBitsChange(DWORD mask, DWORD bits) = 0;
};

// The engine for `host`. The host owns the services, so the engine keeps no reference to it:
// the host must outlive them. `out` receives the services with one reference. E_INVALIDARG
// without a host or out pointer.
HRESULT CreateTextServices(IUnknown* outer, ITextHost* host, IUnknown** out);

}  // namespace rtx
