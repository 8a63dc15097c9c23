#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/text/text_services.h"
#include "platform/win/host_window.h"
#include "uilib/base/ctrl_data.h"
#include "uilib/base/delegate.h"

class IRichImpl;

// The text services' notifications as the rich edit receives them: {code, data, 0}.
using TxNotifyDelegate = LFuction<void, CxMsg>;

// The host's second face: the few window messages the rich edit sends it directly.
class ITextEditControl : public IUnknown {
 public:
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

 protected:
  ~ITextEditControl() = default;
};

inline constexpr IID IID_ITextEditControl = {
    0x5B3A7D1E, 0x92C4, 0x4F0A, {0x8E, 0x61, 0x3D, 0x27, 0xB9, 0x05, 0xC4, 0x7A}};

// Messages the host handles itself, and the options of EM_SETOPTIONS.
inline constexpr UINT EM_GETRECT = 0x00B2;
inline constexpr UINT EM_SETRECT = 0x00B3;
inline constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
inline constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
inline constexpr UINT EM_SETOPTIONS = WM_USER + 77;
inline constexpr UINT EM_GETOPTIONS = WM_USER + 78;
inline constexpr WPARAM ECOOP_SET = 1;
inline constexpr WPARAM ECOOP_OR = 2;
inline constexpr WPARAM ECOOP_AND = 3;
inline constexpr WPARAM ECOOP_XOR = 4;
inline constexpr DWORD ECO_AUTOWORDSELECTION = 0x1;
inline constexpr DWORD ECO_SELECTIONBAR = 0x01000000;

// Style bits the host reads (edit and rich-edit values).
inline constexpr DWORD kEsCenter = 0x1;
inline constexpr DWORD kEsRight = 0x2;
inline constexpr DWORD kEsMultiline = 0x4;
inline constexpr DWORD kEsPassword = 0x20;
inline constexpr DWORD kEsAutoVScroll = 0x40;
inline constexpr DWORD kEsAutoHScroll = 0x80;
inline constexpr DWORD kEsNoHideSel = 0x100;
inline constexpr DWORD kEsReadOnly = 0x800;
inline constexpr DWORD kEsWantReturn = 0x1000;
inline constexpr DWORD kEsDisableNoScroll = 0x2000;
inline constexpr DWORD kEsSunken = 0x4000;
inline constexpr DWORD kEsSaveSel = 0x8000;
inline constexpr DWORD kWsHScroll = 0x100000;
inline constexpr DWORD kWsVScroll = 0x200000;
inline constexpr DWORD kEsVertical = 0x400000;
inline constexpr DWORD kWsBorder = 0x800000;
inline constexpr DWORD kEsSelectionBar = 0x1000000;

// The host's state flags.
inline constexpr DWORD kHostBorder = 0x1;
inline constexpr DWORD kHostInDialog = 0x8;
inline constexpr DWORD kHostAutoWordSel = 0x10;
inline constexpr DWORD kHostVertical = 0x20;
inline constexpr DWORD kHostIconic = 0x40;
inline constexpr DWORD kHostHidden = 0x80;
inline constexpr DWORD kHostOwnBackground = 0x100;
inline constexpr DWORD kHostResizedHidden = 0x1000;
inline constexpr DWORD kHostWordWrap = 0x2000;
inline constexpr DWORD kHostRichText = 0x8000;
inline constexpr DWORD kHostInPlaceActive = 0x20000;
inline constexpr DWORD kHostTransparent = 0x40000;
inline constexpr DWORD kHostTimerRunning = 0x80000;

// Metrics every host shares: the first four are read by each Initialize, the rest by
// RefreshSystemMetrics (zero until then).
struct StTxtHostMetrics {
  int32_t xPerInch = 96;
  int32_t yPerInch = 96;
  int32_t charWidth = 0;   // system font's average character width
  int32_t charHeight = 0;  // and height
  int32_t borderWidth = 0;
  int32_t borderHeight = 0;
  int32_t vScrollWidth = 0;
  int32_t hScrollHeight = 0;
  COLORREF windowText = 0;
};
StTxtHostMetrics& TxtHostMetrics();
void RefreshSystemMetrics();

// Unit conversions of the host (MulDiv rounding): HIMETRIC is 1/2540 inch.
int HimetricFromPixels(int pixels, int perInch);
int PixelsFromHimetric(int himetric, int perInch);

// The process-wide factory of text services.
class RichEditLibrary {
 public:
  static HRESULT CreateServices(IUnknown* outer, rtx::ITextHost* host, IUnknown** out);
  static HRESULT QueryServices(IUnknown* unknown, rtx::ITextServices** out);
};

// The text host of one rich edit: answers the text services from its own state, forwards
// scroll-bar, caret and invalidation requests to the control (IRichImpl) and notifications
// through a delegate. Its window is the window that owns the control; its client rectangle is
// the control's rectangle in that window. Reference counted; UI thread only.
class CTxtWinHost final : public rtx::ITextHost, public ITextEditControl {
 public:
  CTxtWinHost();
  CTxtWinHost(const CTxtWinHost&) = delete;
  CTxtWinHost& operator=(const CTxtWinHost&) = delete;

  // IUnknown (both faces)
  HRESULT QueryInterface(REFIID iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  // ITextHost
  HDC TxGetDC() override;
  int TxReleaseDC(HDC dc) override;
  BOOL TxShowScrollBar(int bar, BOOL show) override;
  BOOL TxEnableScrollBar(int bar, int arrows) override;
  BOOL TxSetScrollRange(int bar, LONG min, LONG max, BOOL redraw) override;
  BOOL TxSetScrollPos(int bar, int pos, BOOL redraw) override;
  void TxInvalidateRect(const RECT* rect, BOOL erase) override;
  void TxViewChange(BOOL update) override;
  BOOL TxCreateCaret(rtx::HBITMAP_CARET bitmap, int width, int height) override;
  BOOL TxShowCaret(BOOL show) override;
  BOOL TxSetCaretPos(int x, int y) override;
  BOOL TxSetTimer(UINT id, UINT timeout) override;
  void TxKillTimer(UINT id) override;
  void TxSetCapture(BOOL capture) override;
  void TxSetFocus() override;
  void TxSetCursor(HCURSOR cursor, BOOL text) override;
  BOOL TxScreenToClient(POINT* point) override;
  BOOL TxClientToScreen(POINT* point) override;
  HRESULT TxActivate(LONG* old_state) override;
  HRESULT TxDeactivate(LONG new_state) override;
  HRESULT TxGetClientRect(RECT* rect) override;
  HRESULT TxGetViewInset(RECT* inset) override;
  HRESULT TxGetCharFormat(const rtx::CHARFORMATW** format) override;
  HRESULT TxGetParaFormat(const rtx::PARAFORMAT** format) override;
  COLORREF TxGetSysColor(int index) override;
  HRESULT TxGetBackStyle(rtx::TXTBACKSTYLE* style) override;
  HRESULT TxGetMaxLength(DWORD* length) override;
  HRESULT TxGetScrollBars(DWORD* scroll_bars) override;
  HRESULT TxGetPasswordChar(wchar_t* ch) override;
  HRESULT TxGetAcceleratorPos(LONG* pos) override;
  HRESULT TxGetExtent(SIZEL* extent) override;
  HRESULT OnTxCharFormatChange(const rtx::CHARFORMATW* format) override;
  HRESULT OnTxParaFormatChange(const rtx::PARAFORMAT* format) override;
  HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override;
  HRESULT TxNotify(DWORD code, void* data) override;
  void* TxImmGetContext() override;
  void TxImmReleaseContext(void* context) override;
  HRESULT TxGetSelectionBarWidth(LONG* width) override;

  // ITextEditControl
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The host's own handler for a message of its window.
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

  // Count 1 and text services on success. The creation record may be null.
  BOOL Initialize(HWND window, const CREATESTRUCTW* create,
                  std::unique_ptr<TxNotifyDelegate> notify);
  void SetRichImpl(IRichImpl* owner) { owner_ = owner; }
  // The control lets go of the host: nothing reaches it any more, though the text services may
  // keep the host until the call they are in returns.
  void ForgetOwner() {
    owner_ = nullptr;
    ownerGone_ = true;
  }
  void SetWindow(HWND window) { window_ = window; }
  HWND GetWindow() const { return window_; }
  rtx::ITextServices* GetTextServices() const { return services_; }
  DWORD GetStyle() const { return style_; }
  void ModifyStyle(DWORD remove, DWORD add);
  void CopyClientRect(RECT* rect) const { *rect = client_; }
  const RECT* GetClientRectRef() const { return &client_; }
  void MoveClientRect(const RECT& rect, bool updateExtent);
  HRESULT SetBackTransparent(bool transparent);
  HRESULT ActivateInPlace(const RECT& rect);
  bool IsInPlaceActive() const { return (flags_ & kHostInPlaceActive) != 0; }
  bool IsRichText() const { return (flags_ & kHostRichText) != 0; }
  bool IsPassword() const { return (style_ & kEsPassword) != 0; }
  bool IsReadOnly() const { return (style_ & kEsReadOnly) != 0; }
  bool IsSunken() const { return (style_ & kEsSunken) != 0; }
  // The sunken border of ES_SUNKEN around the control's rectangle, drawn on `dc` (the window's
  // client coordinates) after the text, as WM_PAINT and WM_NCPAINT do.
  void DrawSunkenBorder(HDC dc);
  HRESULT GetInsertObjectResult() const { return insertObjectResult_; }
  DWORD GetFlags() const { return flags_; }
  LONG GetSelectionBarWidth() const { return selBarWidth_; }
  const RECT& GetViewInset() const { return viewInset_; }
  const SIZEL& GetExtent() const { return extent_; }

 private:
  ~CTxtWinHost();
  bool FillDefaultCharFormat(const LOGFONTW& font);
  bool FillDefaultParaFormat();
  void ResetViewInset();
  LRESULT SetOptions(WPARAM operation, LPARAM options);
  LRESULT GetOptions() const;
  void SetRect(const RECT* rect);
  void GetRect(RECT* rect) const;
  bool HandleDialogChar(WPARAM ch);
  bool HandleDialogKey(WPARAM key);
  LRESULT GetDialogCode(WPARAM key, LPARAM message);
  LRESULT PassOn(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnEditable() {}
  void OnReadOnly() {}
  static void OnEngineTimer(HWND, UINT, UINT_PTR id, DWORD);

  void (*plainNotify_)(DWORD code) = nullptr;
  std::unique_ptr<TxNotifyDelegate> notify_;
  IRichImpl* owner_ = nullptr;
  bool ownerGone_ = false;  // the delegate's control is gone; the delegate is kept until then
  int32_t refs_ = 0;
  HWND window_ = nullptr;
  rtx::ITextServices* services_ = nullptr;
  DWORD style_ = kEsMultiline;
  DWORD exStyle_ = 0;
  DWORD flags_ = 0;
  LONG selBarWidth_ = 0;
  COLORREF background_ = 0;
  LONG maxLength_ = 0x7FFF;
  DWORD eventMask_ = 0;
  RECT client_{};
  RECT viewInset_{};  // HIMETRIC
  SIZEL extent_;      // HIMETRIC
  rtx::CHARFORMAT2W charFormat_;
  rtx::PARAFORMAT2 paraFormat_;
  LONG acceleratorPos_ = -1;
  wchar_t passwordChar_ = 0;
  HRESULT insertObjectResult_ = S_OK;
  // The text services' timers run window-less, so their ids never meet the owner window's:
  // text-services id -> our timer.
  std::map<UINT, UINT_PTR> timers_;
};
