#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/data_object.h"
#include "platform/com/com_ref.h"
#include "platform/text/text_services.h"
#include "uilib/base/ctrl_data.h"
#include "uilib/base/rect.h"
#include "uilib/windows/ancestor.h"
#include "uilib/controls/menu.h"
#include "uilib/controls/menu_callback.h"
#include "uilib/controls/scroll.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/richedit/html_records.h"

class CTxtWinHost;
class CxGraphics;
class CxRichEdit;
class CxRichEx;
class CxRichSurface;
class HtmlClipboard;
struct PastedImage;
struct StBubbleItem;

// Notifications the rich edit raises to its notify sink (code, wParam, lParam). The text
// services' own codes (EN_CHANGE, EN_SELCHANGE, EN_LINK, EN_MAXTEXT...) are passed on as they are.
inline constexpr uint32_t kRichNotifyHScrollRange = 0x40000000;
inline constexpr uint32_t kRichNotifyVScrollRange = 0x40000001;
inline constexpr uint32_t kRichNotifyBubblePainted = 0x40000002;
inline constexpr uint32_t kRichNotifyImageDown = 0x40000003;
inline constexpr uint32_t kRichNotifyImageDblClk = 0x40000004;
inline constexpr uint32_t kRichNotifyImageActiveDown = 0x40000007;
inline constexpr uint32_t kRichNotifyContextMenu = 0x40000008;
inline constexpr uint32_t kRichNotifyImageHover = 0x40000009;
inline constexpr uint32_t kRichNotifyImageUp = 0x4000000a;  // inside the control only
inline constexpr uint32_t kRichNotifyMenuItem = 0x4000000b;
inline constexpr uint32_t kRichNotifyPasted = 0x4000000c;
inline constexpr uint32_t kRichNotifyPasteFiles = 0x4000000d;
inline constexpr uint32_t kRichNotifyEnterKey = 0x4000000e;
inline constexpr uint32_t kRichNotifyCharRefused = 0x4000000f;
inline constexpr uint32_t kRichNotifyWheelAtTop = 0x50000000;
inline constexpr uint32_t kRichNotifyWheelAtEnd = 0x50000001;

// What a copy puts on the clipboard beside "HTML Format": nothing, the text (wide,
// zero-terminated) or one picture (a packed DIB).
struct StCopyData {
  enum Kind { kNone = 0, kText = 1, kPicture = 2 };
  std::vector<uint8_t> bytes;
  int kind = kNone;
};

// The style bit (WS_BORDER's) that makes a rich edit accept digits only.
inline constexpr int kRichStyleDigitsOnly = 0x800000;

// The caret's blink period (ms). The control-timer service hands a control's interval back in
// lParam of each tick, which sets the tick apart from the owner window's own timers.
inline constexpr DWORD kRichCaretBlinkInterval = 800;

// The rich edit's drawn caret.
struct StRichCaret {
  rtx::HBITMAP_CARET bitmap = nullptr;  // stored from the text services' request, not read
  int32_t x = 0;                        // window pixels
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool visible = false;         // the blink phase
  bool enabled = true;          // the control draws its caret only while set
  uint32_t timerId = 0;         // from the control-timer service
  uint32_t color = 0xFF000000;  // ARGB
};

// One range of the character filter; bounds are inclusive and compare as unsigned.
struct StCharRange {
  enum : uint32_t { kRefuse = 0, kAccept = 1 };
  uint32_t type = kRefuse;
  uint32_t low = 0;
  uint32_t high = 0;
};

// Sees the rich edit's keyboard messages before (non-zero: consumed) and after the text
// services.
class IRichKeyHook {
 public:
  virtual int PreKeyMessage(CxRichEdit* control, const CxMsg& message) = 0;
  virtual int PostKeyMessage(CxRichEdit* control, const CxMsg& message) = 0;

 protected:
  ~IRichKeyHook() = default;
};

// The rich edit towards its text host and its embedded image controls.
class IRichImpl {
 public:
  virtual void ShowScrollBar(int bar, bool show) = 0;
  virtual void EnableScrollBar(int bar, int arrows) = 0;
  virtual int SetScrollRange(int bar, int min, int max) = 0;
  virtual void SetScrollPos(int bar, int pos) = 0;
  virtual bool CreateCaret(rtx::HBITMAP_CARET bitmap, int width, int height) = 0;
  virtual bool ShowCaret(bool show) = 0;
  virtual bool SetCaretPos(int x, int y) = 0;
  virtual RECT GetClientRect() = 0;
  virtual RECT GetObjectRect(int cp, IOleObject* object) = 0;
  // data: the text services' data pointer or the control's own word; extra: lParam.
  virtual int OnTxNotify(UINT code, WPARAM data, LPARAM extra) = 0;
  virtual void SetHoverObject(IUnknown* object, bool over) = 0;
  virtual bool IsLayered() = 0;
  virtual CxRichEdit* GetControl() = 0;

 protected:
  ~IRichImpl() = default;
};

// Made before an edit; when active, reports the edit to the bubble items as it ends.
class StTextChangeGuard {
 public:
  StTextChangeGuard(CxRichEdit* owner, bool active);
  ~StTextChangeGuard();
  StTextChangeGuard(const StTextChangeGuard&) = delete;
  StTextChangeGuard& operator=(const StTextChangeGuard&) = delete;

 private:
  int32_t selStart_ = 0;
  int32_t selEnd_ = 0;
  int32_t oldLength_ = 0;
  bool active_ = false;
  CxRichEx* items_ = nullptr;
  CxRichEdit* owner_ = nullptr;
};

// Made before a message's text is inserted; when active, closes the inserted range with a new
// bubble as it ends.
class StBubbleAppendGuard {
 public:
  StBubbleAppendGuard(CxRichEdit* owner, bool active, bool atSelection);
  ~StBubbleAppendGuard();
  StBubbleAppendGuard(const StBubbleAppendGuard&) = delete;
  StBubbleAppendGuard& operator=(const StBubbleAppendGuard&) = delete;

 private:
  int32_t oldLength_ = 0;
  int32_t insertAt_ = 0;
  bool active_ = false;
  bool atSelection_ = false;
  CxRichEx* items_ = nullptr;
  CxRichEdit* owner_ = nullptr;
};

// The library's windowless rich text control ("RichEdit"): edits formatted text through the
// text services of platform/text, reached through its own text host (CTxtWinHost), and draws
// its text, caret, vertical scroll bar, embedded images and bubbles itself. Without text
// services (before Create, after a failed Create or after OnDestroy) every text operation does
// nothing and answers its neutral value. Positions count wchar_t. UI thread only.
class CxRichEdit : public CxAncestor,
                   public CxIMessageFilter,
                   public IScrollImpl,
                   public IRichImpl,
                   public IMenuCallBack {
 public:
  CxRichEdit();
  ~CxRichEdit() override;

  // ---- Structure, creation and text operations ----
  std::string GetClassName() override;
  // 1 with text services, else 0.
  int Create(HWND owner, CxRect rect, int style) override;
  void SetOwnerWindow(HWND window, CxWndCore* core) override;
  void Detach() override;
  int OnDestroy(WPARAM wParam, LPARAM lParam, int* handled) override;
  std::wstring GetText() override;
  void SetText(const std::wstring& text, bool refit) override;
  // The control's font becomes the default character format.
  void ApplyFont() override;
  void ModifyTextStyle(UINT remove, UINT add) override;
  virtual void SetTextColor(uint32_t argb);

  void SetDefaultCharFormat(const rtx::CHARFORMATW& format);
  void GetDefaultCharFormat(rtx::CHARFORMATW* format);
  void GetParaFormat(rtx::PARAFORMAT2* format);
  bool IsRichText();
  bool IsPassword();
  void SetDigitsOnly(bool on);
  // An existing key keeps its range.
  void AddCharRange(uint32_t key, const StCharRange& range);
  bool IsCharAllowed(wchar_t ch) const;
  // The text without the characters the filter refuses.
  std::wstring FilterText(const std::wstring& text) const;

  LRESULT SendTextMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void GetSel(LONG* start, LONG* end);
  LRESULT SetSelection(const rtx::CHARRANGE& range);
  // (0, -1) selects everything.
  void SetSel(LONG first, LONG last);
  LONG CharFromPos(int x, int y);
  POINT PosFromChar(LONG cp);
  LONG LineFromChar(LONG cp);
  LONG LineIndex(LONG line);
  LONG LineLength(LONG cp);
  LONG GetFirstVisibleLine();
  LONG GetLineCount();
  LONG GetTextLength();
  std::wstring GetSelText();
  void ReplaceSel(const std::wstring& text, bool canUndo);
  void InsertTextAt(LONG cp, const std::wstring& text, bool canUndo);
  // True when the whole text went in; a cut insert raises EN_MAXTEXT.
  bool InsertText(const std::wstring& text, bool canUndo, bool atSelection, bool makeBubble);
  // Characters that can still be added while the selection is replaced.
  LONG GetRoomLeft();
  CxRect GetHostRect();
  // One reference for the caller; null without text services.
  rtx::IRichEditOle* GetRichEditOle();
  void NotifyBubbleItem(StBubbleItem* item);
  void Undo();
  void Delete();
  void SelectAll() { SetSel(0, -1); }
  void ClearAll() { SetText(std::wstring(), false); }

  CTxtWinHost* GetHost() const { return host_; }
  rtx::ITextServices* GetTextServices() const;
  void SetKeyHook(IRichKeyHook* hook) { keyHook_ = hook; }
  IRichKeyHook* GetKeyHook() const { return keyHook_; }
  void SetBubbleTracking(bool on) { bubbleTracking_ = on; }
  bool IsBubbleTracking() const { return bubbleTracking_; }
  // While either flag is set, caret moves, scroll-bar updates and layout requests from the text
  // services are ignored.
  void SuspendUpdates(bool first, bool second) {
    updateSuspended_[0] = first;
    updateSuspended_[1] = second;
  }
  bool IsUpdateSuspended() const { return updateSuspended_[0] || updateSuspended_[1]; }
  void SetObjectMargins(int left, int right) {
    objectMarginLeft_ = left;
    objectMarginRight_ = right;
  }
  void SetCaretLook(bool enabled, uint32_t argb) {
    caret_.enabled = enabled;
    caret_.color = argb;
  }
  const StRichCaret& GetCaret() const { return caret_; }
  CxScroll* GetVScroll() { return &vScroll_; }
  CxScroll* GetHScroll() { return &hScroll_; }
  CxMenu* GetContextMenu() { return &contextMenu_; }
  bool IsImeAllowed() const { return imeAllowed_; }

  // IRichImpl slots of this part.
  bool IsLayered() override;
  CxRichEdit* GetControl() override { return this; }

  // ---- Layout, scroll bars, wheel, caret and painting ----
  int Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
            CxSize* size) override;
  int OnTimer(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseWheel(WPARAM wParam, LPARAM lParam, int* handled) override;
  void SetTextInset(const CxRect* rect, bool scale) override;
  void SetRect(const CxRect* rect, bool scale) override;
  int GetHeight() override;
  void SetNeedLayout(bool value, bool quiet) override;
  void OnScrollChanged(uint32_t orientation, uint32_t unused) override;
  void ShowScrollBar(int bar, bool show) override;
  void EnableScrollBar(int bar, int arrows) override;
  int SetScrollRange(int bar, int min, int max) override;
  void SetScrollPos(int bar, int pos) override;
  bool CreateCaret(rtx::HBITMAP_CARET bitmap, int width, int height) override;
  bool ShowCaret(bool show) override;
  bool SetCaretPos(int x, int y) override;
  RECT GetClientRect() override;
  // bar: kScrollVertical or kScrollHorizontal.
  void GetScrollInfo(StScrollInfo* info, uint32_t bar);
  CxRect GetTextRect();
  void UpdateHostRect();
  void LayoutScrollBars();
  void RefreshItems(bool show, bool noBatch);
  void ScrollToEndLater();
  // The host's ScrollWindowEx: the view's pixels move with the text through the window, with
  // the caret, the bubbles and the pictures kept right; what they cannot follow (a picture or
  // image behind the text, bubbles going sideways) is repainted instead.
  int ScrollWindowEx(int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                     RECT* updateRect, UINT flags);

 private:
  void MoveBar(CxScroll* scroll, int pos);

 public:
 private:
  // What the wheel turned short of a whole notch, kept for its next turn the same way.
  int wheelRemainder_ = 0;

 public:
  // ---- Input: keys, mouse, input method, focus and context menu ----
  LRESULT FilterMessage(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnTxNotify(UINT code, WPARAM data, LPARAM extra) override;
  LRESULT OnMenuNotify(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  int OnLButtonDown(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnLButtonDblClk(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnLButtonUp(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnRButtonDown(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnRButtonUp(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseMove(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseHover(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnSetCursor(WPARAM wParam, LPARAM lParam, int* handled) override;
  void SetFocus() override;
  void SetFocusFlag(bool on) override;
  bool KillFocus() override;
  void SetVisible(bool visible) override;
  int HandleShortcutKey(UINT msg, WPARAM wParam, LPARAM lParam);
  int FilterKeyMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  bool AcceptTouchTap(UINT msg, WPARAM wParam, LPARAM lParam);
  void DisableIme(bool on);

 private:
  // The control's own mouse operations, then the text services unless those took the message.
  void PassMouseOn(UINT msg, WPARAM wParam, LPARAM lParam, int* handled);
  // The input method's windows go to the caret.
  void PlaceCandidateWindow();
  void PlaceCompositionWindow();
  void ShowContextMenu();
  void RunMenuCommand(CxAncestor* item, WPARAM wParam);

 public:
  // ---- Embedded image objects ----
  bool InsertImage(const std::wstring& path, const std::wstring& name, bool autoFit,
                   const std::wstring& resourceType, uintptr_t userData,
                   const std::wstring& toolTip);
  bool InsertImageFile(const std::wstring& path, const std::wstring& name, bool autoFit,
                       uintptr_t userData, const std::wstring& toolTip);
  bool InsertImageResource(HINSTANCE module, int id, const std::wstring& name,
                           const std::wstring& resourceType, bool autoFit, uintptr_t userData,
                           const std::wstring& toolTip);
  bool InsertImageBitmap(HBITMAP bitmap, const std::wstring& name, bool autoFit, uintptr_t userData,
                         const std::wstring& toolTip);
  bool InsertImageData(const uint8_t* bytes, size_t length, const std::wstring& name, bool autoFit,
                       uintptr_t userData, const std::wstring& toolTip);
  bool InsertBitmap(HBITMAP bitmap, const std::wstring& name);
  // mode: 0 forward only, 1 notify, 2 hit; +4 closes the tooltip over no picture.
  bool DispatchToObject(int mode, const CxMsg& message, uint32_t code);
  RECT GetObjectRect(int cp, IOleObject* object) override;
  void SetHoverObject(IUnknown* object, bool over) override;
  RECT CalcObjectRect(int cp, int textLength, IOleObject* object);
  void FitObjectsToWidth();
  void RelayoutObjects(bool noBatch);
  void DrawObjects(CxGraphics* graphics, const RECT& clip);
  void ClearObjectRects();
  // Repaints the pictures whose place lies in `area`: a picture keeps where it was last drawn
  // (its animation repaints there), which a move of the pixels leaves behind.
  void RepaintPicturesIn(const RECT& area);
  IUnknown* GetHoverObject() const { return hoverObject_; }
  void GetObjectMargins(int* left, int* right) const {
    *left = objectMarginLeft_;
    *right = objectMarginRight_;
  }

  // ---- Copy, paste and drop ----
  // Nothing with an empty selection (the clipboard keeps what it holds) or in a password
  // control.
  void Copy();
  // Nothing when read-only or a password control.
  void Cut();
  // "HTML Format" holding a picture, else the text, else pictures and files.
  void Paste();
  bool PasteHtml();
  bool PasteText();
  // Offered files are the owner's: kRichNotifyPasteFiles with the DROPFILES block (an HGLOBAL,
  // valid during the call) in wParam.
  bool PasteClipboardImages();
  // dataObject: an IDataObject offering "HTML Format" or CF_UNICODETEXT; x, y in window pixels.
  bool DealDropDrag(void* dataObject, DWORD keyState, int x, int y) override;
  // The selection (text read at `start`) as text, pictures written as their alternative text or
  // tag, or as the packed DIB of its first unnamed picture when allowed.
  StCopyData GetDataToCopy(const std::wstring& text, LONG start, bool allowPicture);
  // The selection as runs and pictures (by file path, in the private picture folder when the
  // picture has no file of its own).
  void BuildHtml(HtmlClipboard& html, const std::wstring& text, LONG start);
  // The OLE callback's data for the current selection, read from range.cpMin: CF_UNICODETEXT
  // is the text without pictures, any other format "HTML Format". False (medium untouched)
  // when there is nothing to give.
  bool GetDragAndDropData(CLIPFORMAT format, STGMEDIUM* medium, const rtx::CHARRANGE& range);
  // Text records go in at the end of the text, or at the selection for a drop (onlyIfPictures
  // false); false when onlyIfPictures is set and no record is a picture.
  bool InsertHtmlRecords(const HtmlRecords& records, bool onlyIfPictures);

 private:
  // A checked picture of other programs' HTML, named `name`; pictures of one source share the
  // image decoded under `poolKey`. What its load decodes is charged to `pixelsLeft` and refused
  // when it does not fit. False, without a message, when it does not go in.
  bool InsertPastedImage(const PastedImage& image, const std::wstring& name,
                         const std::wstring& poolKey, int64_t& pixelsLeft);
  bool PasteHtmlFrom(IDataObject* data);
  bool PasteTextFrom(IDataObject* data);
  bool PasteImagesFrom(IDataObject* data);
  // Replaces the selection with as much of the text as the limit leaves room for; a cut text
  // raises EN_MAXTEXT.
  void ReplaceSelWithinRoom(const std::wstring& text);

 public:
  // ---- Parts owned with the bubble items, the surface and the OLE callback ----
  // The bubble items; made on first use.
  CxRichEx* GetRichEx();
  // The off-screen surface; made on first use.
  CxRichSurface* GetSurface();

 protected:
  // Hooks into the parts made elsewhere, called by this part's life cycle.
  void SetItemsOwner(HWND window, CxWndCore* core);
  void ReleaseSurfaceResources();
  // The OLE callback for the host and this control, one reference for the caller.
  rtx::IRichEditOleCallback* MakeOleCallBack();

 private:
  void CreateHost(HWND owner, int style);
  void OnHostNotify(CxMsg message);
  void ReleaseHost();

 protected:
  IUnknown* hoverObject_ = nullptr;  // not owned
  bool imeAllowed_ = true;
  void* savedImeContext_ = nullptr;  // the window's input context while taken away
  bool mouseInside_ = false;
  int32_t vBarWidth_ = 0;
  int32_t hBarHeight_ = 0;
  CTxtWinHost* host_ = nullptr;  // one reference
  bool scrollToEndPending_ = false;
  CxScroll vScroll_{kScrollVertical};
  CxScroll hScroll_{kScrollHorizontal};
  IRichKeyHook* keyHook_ = nullptr;  // not owned
  StRichCaret caret_;
  int32_t objectMarginLeft_ = 0;
  int32_t objectMarginRight_ = 0;
  ComRef<rtx::IRichEditOleCallback> oleCallBack_;
  std::unique_ptr<CxRichSurface, void (*)(CxRichSurface*)> surface_{nullptr, nullptr};
  CxMenu contextMenu_;
  std::map<uint32_t, StCharRange> charFilter_;
  bool bubbleTracking_ = false;
  std::unique_ptr<CxRichEx, void (*)(CxRichEx*)> richEx_{nullptr, nullptr};
  bool updateSuspended_[2] = {false, false};
  bool touchKeyboardShown_ = false;
  CxRect textInset_;
  bool surfaceFlag_ = false;
};
