#pragma once

// The text-services engine: storage, layout, selection, scrolling, caret, input, undo,
// objects and notifications behind ITextServices. UI thread only; every host call is
// synchronous. Positions count wchar_t; '\r' marks a paragraph; U+FFFC holds an object.

#include "platform/text/text_layout.h"
#include "platform/text/text_services.h"
#include "platform/text/undo_stack.h"

#include <atomic>

namespace rtx {

class TextEngine final : public ITextServices {
 public:
  explicit TextEngine(ITextHost* host);
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  // IUnknown
  HRESULT QueryInterface(REFIID iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  // ITextServices
  HRESULT TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  HRESULT TxDraw(DWORD aspect, LONG index, void* aspect_info, void* target_device, HDC draw_dc,
                 HDC target_dc, const RECTL* bounds, const RECTL* wbounds, RECT* update,
                 BOOL (*keep_going)(ULONG_PTR), ULONG_PTR keep_going_arg, LONG view) override;
  HRESULT TxGetHScroll(LONG* min, LONG* max, LONG* pos, LONG* page, BOOL* enabled) override;
  HRESULT TxGetVScroll(LONG* min, LONG* max, LONG* pos, LONG* page, BOOL* enabled) override;
  HRESULT OnTxSetCursor(DWORD aspect, LONG index, void* aspect_info, void* target_device,
                        HDC draw_dc, HDC target_dc, const RECT* client, INT x, INT y) override;
  HRESULT OnTxInPlaceDeactivate() override;
  HRESULT OnTxInPlaceActivate(const RECT* client) override;
  HRESULT OnTxUIActivate() override { return S_OK; }
  HRESULT OnTxUIDeactivate() override { return S_OK; }
  HRESULT TxGetText(wchar_t** text) override;
  HRESULT TxSetText(const wchar_t* text) override;
  HRESULT TxGetNaturalSize(DWORD aspect, HDC draw_dc, HDC target_dc, void* target_device,
                           DWORD mode, const SIZEL* extent, LONG* width, LONG* height) override;
  HRESULT OnTxPropertyBitsChange(DWORD mask, DWORD bits) override;

  // Draws into a cairo context whose origin is the host window's client origin; `update` is
  // in the same space. TxDraw comes here.
  void Draw(cairo_t* cr, const RECT& client, const RECT& update, LONG view);

  // The storage, for tests and the fuzz target's invariant checks.
  const TextDocument& document() const { return doc_; }

  // The auto-scroll timer's tick (drag selection outside the view).
  void OnAutoScrollTimer();
  // The background layout's tick: lays out a slice of what a large edit left estimated and
  // brings the scroll bars to the real heights. UI thread.
  void OnLayoutTimer();
  // Whether paragraphs are still waiting for the background layout.
  bool laying_out() const { return layout_timer_ != 0; }

 private:
  class OleInterface;
  class ViewSink;
  friend class OleInterface;
  friend class ViewSink;
  ~TextEngine();

  // One outside call that may notify the host: the engine and its host both live until the
  // call's notifications are delivered, whatever a handler releases; the outermost call
  // delivers them as it ends.
  class Operation {
   public:
    explicit Operation(TextEngine* engine);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

   private:
    TextEngine* engine_;
    ITextHost* host_;
  };

  // Host properties.
  void ReadHost(bool initial);
  void ReadHostFormats(DWORD mask);
  LayoutParams MakeLayoutParams() const;
  bool Has(DWORD bit) const { return (bits_ & bit) != 0; }
  RECT ViewRect() const;  // client rect minus inset and selection bar

  // Dispatch.
  HRESULT Dispatch(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result);
  HRESULT HandleKeyDown(WPARAM key, LRESULT* result);
  HRESULT HandleChar(char32_t code);
  HRESULT HandleMouse(UINT msg, WPARAM wparam, LPARAM lparam);
  void Flush();

  // Text and selection.
  int Length() const { return doc_.length(); }
  int SelMin() const { return std::min(anchor_, active_); }
  int SelMax() const { return std::max(anchor_, active_); }
  void SetSelection(int anchor, int active, bool scroll);
  LRESULT SetSelectionRange(LONG cp_min, LONG cp_max);
  int InsertionFormat() const;
  std::wstring Normalize(const wchar_t* text, size_t count) const;
  bool ReadString(LPARAM lparam, std::wstring* out) const;
  // Replaces [from, to) with plain text in the insertion format, honouring the limit. Answers
  // the characters inserted; `cut` is set when the limit cut the text.
  int ReplaceText(int from, int to, std::wstring text, EditKind kind, bool undoable, bool* cut);
  void ReplaceFragment(int from, int to, const Fragment& fragment, EditKind kind, bool undoable);
  // Asks the host to redraw what an edit changed on the screen; old_height is the layout's
  // height before it.
  void InvalidateChangedParagraphs(const ParagraphChange& change, int old_height);
  void ReleaseRemovedObjects(const std::vector<PlacedObject>& removed);
  void SetAllText(const std::wstring& text);
  bool Undo();
  bool Redo();
  // Puts a taken record's text back and keeps its opposite for the other direction.
  void Reapply(UndoRecord record, bool as_redo);
  bool UserEditAllowed() const { return !Has(TXTBIT_READONLY); }
  void DeleteBackward(bool word);
  void DeleteForward(bool word);
  bool Copy(DWORD reco);
  bool Cut();
  bool Paste();

  // Formats.
  LRESULT SetCharFormat(WPARAM scope, const CHARFORMATW* record);
  LRESULT GetCharFormat(WPARAM scope, CHARFORMATW* record);
  LRESULT SetParaFormat(const PARAFORMAT* record);
  LRESULT GetParaFormat(PARAFORMAT* record);

  // Geometry and view.
  POINT ContentToClient(int x, int y) const;
  POINT ClientToContent(int x, int y) const;
  int CpFromClient(int x, int y);
  void ScrollTo(int x, int y, bool notify_v, bool notify_h);
  void ScrollCaretIntoView();
  void UpdateScrollBars();
  void UpdateCaret();
  void Invalidate();
  int MaxScrollY();
  int MaxScrollX();

  // Input helpers.
  bool KeyHeld(WPARAM key) const;
  void MoveCaret(int target, bool extend);
  int LineMove(int cp, int lines);
  void SendLink(UINT msg, WPARAM wparam, LPARAM lparam, int cp_start, int cp_end);
  bool LinkUnder(int x, int y, int* start, int* end);
  WORD SelectionType() const;
  void StartAutoScroll();
  void StopAutoScroll();
  // Starts the background layout while paragraphs are left estimated.
  void ScheduleLayout();
  void StopLayoutTimer();

  // Objects.
  bool GetOleInterface(IRichEditOle** out);
  HRESULT InsertObject(REOBJECT* object);
  HRESULT GetObject(LONG iob, REOBJECT* object, DWORD flags);
  void OnObjectViewChange();
  void ReleaseAllObjects();
  // Registers (or drops) the engine's view-change sink on an object that can be drawn.
  void Advise(const EmbeddedObject& object, bool on);
  HRESULT Notify(DWORD code, void* data);

  std::atomic<std::uint32_t> refs_{1};
  ITextHost* host_;
  TextDocument doc_;
  TextLayout layout_{doc_};
  UndoStack undo_;
  ComRef<IRichEditOleCallback> callback_;
  OleInterface* ole_ = nullptr;
  ViewSink* view_sink_ = nullptr;

  // Host properties.
  DWORD bits_ = 0;
  DWORD scroll_bars_ = 0;
  int max_length_ = 32767;
  CharFormat default_format_;
  ParaFormat default_para_;
  bool have_default_para_ = false;
  RECT client_{};
  RECT inset_px_{};
  int selbar_px_ = 0;
  TXTBACKSTYLE back_style_ = TXTBACK_OPAQUE;
  wchar_t password_char_ = 0;

  // State.
  int anchor_ = 0;
  int active_ = 0;
  int insert_format_ = -1;  // set by SCF_SELECTION on an empty selection
  DWORD event_mask_ = 0;
  bool auto_url_ = false;
  bool selection_hidden_ = false;  // EM_HIDESELECTION
  LPARAM lang_options_ = 0;
  bool focused_ = false;
  bool in_place_active_ = false;
  int scroll_x_ = 0;
  int scroll_y_ = 0;
  bool dragging_ = false;
  POINT drag_point_{};
  UINT_PTR auto_scroll_timer_ = 0;
  UINT_PTR layout_timer_ = 0;
  int caret_height_ = 0;
  bool caret_shown_ = false;
  int preferred_x_ = -1;      // kept across Up/Down
  HDC current_dc_ = nullptr;  // the DC of the running TxDraw, for the objects

  // Notification state of the running operation.
  int depth_ = 0;
  bool changed_ = false;
  bool selection_moved_ = false;
  bool maxtext_ = false;
  CHARRANGE last_reported_{0, 0};

  // Scroll-bar values last handed to the host (-1: never).
  struct BarState {
    int shown = -1;
    int enabled = -1;
    LONG max = -1;
    int pos = -1;
  } vbar_, hbar_;
};

}  // namespace rtx
