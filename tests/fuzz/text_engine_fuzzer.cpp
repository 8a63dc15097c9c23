// Drives the text-services engine with random message sequences: random messages and
// parameters, random host property changes, objects, drawing. After every step the storage's
// invariants must hold. Records handed over are real and sized as their callers size them.

#include "platform/text/embeddable_object.h"
#include "platform/text/text_engine.h"
#include "platform/text/text_platform_hooks.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace rtx;

// Turns the fuzz bytes into values, front to back. Reading past the end gives zeros and does not
// fail, so a step that starts near the end of the input still completes, with zero parameters. The
// bytes are not copied: the caller's buffer must outlive the object.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t U32() {
    return Byte() | (Byte() << 8) | (Byte() << 16) | (static_cast<uint32_t>(Byte()) << 24);
  }
  // One byte gives a value from -128 to 127, and another multiplies it by 97 when it is divisible
  // by four, so results reach from -12416 to 12319. The unscaled ones stay near the text and the
  // client area, the scaled ones can land far outside.
  int32_t Small() {
    return static_cast<int32_t>(static_cast<int8_t>(Byte())) * (Byte() % 4 == 0 ? 97 : 1);
  }
  std::wstring Text() {
    // At most 23 characters. Exhausted input gives 0 here and so an empty string.
    const size_t n = Byte() % 24;
    std::wstring t;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t k = Byte();
      static const wchar_t kPool[] = L"ab \r\n\t.w:/h中文\U0001F600\uFFFC\u0301";
      if (k < 200) {
        // The -1 keeps the pool's terminating null out of the draw.
        t.push_back(kPool[k % (sizeof(kPool) / sizeof(wchar_t) - 1)]);
      } else {
        // 21 bits cover the surrogate range and reach past U+10FFFF, so some values are not valid
        // characters.
        t.push_back(static_cast<wchar_t>(U32() & 0x1FFFFF));
      }
    }
    return t;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Answers the engine from plain fields that Step rewrites between messages, so a property can
// differ from one query to the next. Window, caret and scroll bar calls report success and do
// nothing.
class FuzzHost final : public ITextHost {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The host lives on the stack of LLVMFuzzerTestOneInput, so nothing is counted and no Release
  // can free it.
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  HDC TxGetDC() override { return nullptr; }
  int TxReleaseDC(HDC) override { return 1; }
  BOOL TxShowScrollBar(int, BOOL) override { return TRUE; }
  BOOL TxEnableScrollBar(int, int) override { return TRUE; }
  BOOL TxSetScrollRange(int, LONG, LONG, BOOL) override { return TRUE; }
  BOOL TxSetScrollPos(int, int, BOOL) override { return TRUE; }
  void TxInvalidateRect(const RECT*, BOOL) override {}
  void TxViewChange(BOOL) override {}
  BOOL TxCreateCaret(HBITMAP_CARET, int, int) override { return TRUE; }
  BOOL TxShowCaret(BOOL) override { return TRUE; }
  BOOL TxSetCaretPos(int, int) override { return TRUE; }
  BOOL TxSetTimer(UINT, UINT) override { abort(); }  // the engine keeps its own timers
  void TxKillTimer(UINT) override {}
  void TxSetCapture(BOOL) override {}
  void TxSetFocus() override {}
  void TxSetCursor(HCURSOR, BOOL) override {}
  // The point is left as it is: screen and client coordinates coincide here.
  BOOL TxScreenToClient(POINT*) override { return TRUE; }
  BOOL TxClientToScreen(POINT*) override { return TRUE; }
  HRESULT TxActivate(LONG*) override { return S_OK; }
  HRESULT TxDeactivate(LONG) override { return S_OK; }
  HRESULT TxGetClientRect(RECT* r) override {
    *r = client;
    return S_OK;
  }
  HRESULT TxGetViewInset(RECT* r) override {
    *r = inset;
    return S_OK;
  }
  // Hands out the address of the field itself, so a pointer kept by the caller would show whatever
  // Step writes there later.
  HRESULT TxGetCharFormat(const CHARFORMATW** f) override {
    *f = &cf;
    return S_OK;
  }
  HRESULT TxGetParaFormat(const PARAFORMAT** f) override {
    *f = &pf;
    return S_OK;
  }
  // Gives small indexes distinct colours: index 5 becomes 0x050A0F.
  COLORREF TxGetSysColor(int i) override { return static_cast<COLORREF>(i * 0x10203); }
  HRESULT TxGetBackStyle(TXTBACKSTYLE* s) override {
    *s = back;
    return S_OK;
  }
  HRESULT TxGetMaxLength(DWORD* n) override {
    *n = max_length;
    return S_OK;
  }
  HRESULT TxGetScrollBars(DWORD* b) override {
    *b = bars;
    return S_OK;
  }
  HRESULT TxGetPasswordChar(wchar_t* c) override {
    *c = password;
    return S_OK;
  }
  HRESULT TxGetAcceleratorPos(LONG* p) override {
    *p = -1;
    return S_OK;
  }
  HRESULT TxGetExtent(SIZEL*) override { return E_NOTIMPL; }
  HRESULT OnTxCharFormatChange(const CHARFORMATW*) override { return S_OK; }
  HRESULT OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
  HRESULT TxGetPropertyBits(DWORD mask, DWORD* b) override {
    *b = bits & mask;
    return S_OK;
  }
  HRESULT TxNotify(DWORD, void*) override { return S_OK; }
  void* TxImmGetContext() override { return nullptr; }
  void TxImmReleaseContext(void*) override {}
  HRESULT TxGetSelectionBarWidth(LONG* w) override {
    *w = selbar;
    return S_OK;
  }

  RECT client{0, 0, 160, 80};
  RECT inset{};
  LONG selbar = 0;
  CHARFORMAT2W cf;
  PARAFORMAT2 pf;
  TXTBACKSTYLE back = TXTBACK_OPAQUE;
  DWORD max_length = 200;
  DWORD bars = WS_VSCROLL;
  wchar_t password = 0;
  DWORD bits = TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_WORDWRAP;
};

// An embedded object that is really counted, unlike the host and the callback: it deletes itself
// when the last reference goes.
class FuzzObject final : public EmbeddableObject {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    // With viewable false the query fails, and the engine has to cope with an object that cannot
    // be drawn.
    if (iid == IID_IViewObject && viewable) {
      *out = static_cast<IViewObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override {
    // The count is copied first because refs no longer exists after the delete.
    const std::uint32_t left = --refs;
    if (!left) delete this;
    return left;
  }
  HRESULT SetClientSite(IOleClientSite*) override { return S_OK; }
  HRESULT GetExtent(DWORD, SIZEL* s) override {
    *s = extent;
    return S_OK;
  }
  HRESULT GetUserClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT Close(DWORD) override { return S_OK; }
  HRESULT Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, const RECTL*, const RECTL*,
               BOOL (*)(ULONG_PTR), ULONG_PTR) override {
    return S_OK;
  }
  // Holds one reference on the stored sink, given up when the sink is replaced or the object dies.
  // Null disconnects.
  HRESULT SetAdvise(DWORD, DWORD, IAdviseSink* new_sink) override {
    if (sink) sink->Release();
    sink = new_sink;
    if (sink) sink->AddRef();
    return S_OK;
  }
  ~FuzzObject() {
    if (sink) sink->Release();
  }
  SIZEL extent;
  bool viewable = true;
  IAdviseSink* sink = nullptr;
  // The first reference belongs to the creator; Step drops it after InsertObject.
  std::uint32_t refs = 1;
};

// Answers the engine's questions as the input says; may edit the text from inside a callback.
class FuzzCallback final : public IRichEditOleCallback {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  HRESULT GetNewStorage(IStorage**) override { return E_NOTIMPL; }
  HRESULT QueryInsertObject(CLSID*, IStorage*, LONG) override {
    // S_FALSE still passes SUCCEEDED, so the caller must compare with S_OK to notice the refusal.
    // An answer of 4 accepts, 3 refuses.
    return answer % 3 ? S_OK : S_FALSE;
  }
  HRESULT DeleteObject(IOleObject*) override {
    // Edits the text while the engine is still inside its own call, for answers 0, 5, 10 and so
    // on. The null check covers the time before the engine exists.
    if (answer % 5 == 0 && services) {
      LRESULT r;
      services->TxSendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"re"), &r);
    }
    return S_OK;
  }
  HRESULT QueryAcceptData(IDataObject*, UINT*, DWORD, BOOL, void*) override {
    return answer % 2 ? S_OK : S_FALSE;
  }
  HRESULT GetClipboardData(CHARRANGE*, DWORD, IDataObject**) override {
    return answer % 3 ? E_NOTIMPL : E_FAIL;
  }
  HRESULT GetContextMenu(WORD, IOleObject*, CHARRANGE*, HMENU*) override { return S_OK; }
  uint8_t answer = 0;
  // Not counted. It is set once the engine has been created.
  ITextServices* services = nullptr;
};

uint8_t g_keys = 0;  // bit 0: Shift held, bit 1: Ctrl held
short FuzzKeyState(int key) {
  // The high bit of the short marks a held key, as GetKeyState reports it.
  if (key == static_cast<int>(VK_SHIFT)) return (g_keys & 1) ? static_cast<short>(0x8000) : 0;
  if (key == static_cast<int>(VK_CONTROL)) return (g_keys & 2) ? static_cast<short>(0x8000) : 0;
  return 0;
}

// Step picks an entry with op modulo the table size, 41. Ops 28, 69, 110 and 151 all select
// WM_KEYDOWN, with low bits 0, 1, 2 and 3, so each entry meets all four Shift and Ctrl states. An
// even size would lose half of these pairings, and any change of size or order gives existing
// inputs another meaning.
const UINT kMessages[] = {
    WM_SETTEXT,        EM_GETTEXTEX,     EM_GETTEXTLENGTHEX,
    EM_EXGETSEL,       EM_EXSETSEL,      EM_GETSELTEXT,
    EM_REPLACESEL,     WM_UNDO,          WM_COPY,
    EM_CHARFROMPOS,    EM_POSFROMCHAR,   EM_LINEFROMCHAR,
    EM_LINEINDEX,      EM_LINELENGTH,    EM_GETFIRSTVISIBLELINE,
    EM_GETLINECOUNT,   EM_LINESCROLL,    WM_VSCROLL,
    WM_HSCROLL,        EM_SETSCROLLPOS,  EM_SETCHARFORMAT,
    EM_GETCHARFORMAT,  EM_GETPARAFORMAT, EM_SETPARAFORMAT,
    EM_SETEVENTMASK,   EM_AUTOURLDETECT, WM_SETFOCUS,
    WM_KILLFOCUS,      WM_KEYDOWN,       WM_CHAR,
    WM_LBUTTONDOWN,    WM_MOUSEMOVE,     WM_LBUTTONUP,
    WM_LBUTTONDBLCLK,  WM_RBUTTONDOWN,   WM_RBUTTONUP,
    WM_UNICHAR,        WM_DESTROY,       WM_SYSCOLORCHANGE,
    EM_SETOLECALLBACK, EM_HIDESELECTION,
};

// Performs one action chosen by the first byte: from 240 host properties, from 228 objects, from
// 220 layout and drawing, from 200 a random message number, below that a table message. The tests
// run from the highest range down, so each relies on the earlier ones having returned.
void Step(Input& in, ITextServices* services, TextEngine* engine, FuzzHost& host,
          FuzzCallback& callback) {
  const uint8_t op = in.Byte();
  LRESULT r = 0;
  g_keys = op & 3;
  callback.answer = in.Byte();
  if (op >= 240) {
    // Host properties change, reported or not.
    host.bits = in.U32() & 0x7FF;
    // The edges are drawn separately, so the rectangle can be empty or inverted: a left of 500
    // with a right of 210 is possible.
    host.client = RECT{in.Small(), in.Small(), in.Small() + 200, in.Small() + 120};
    host.inset = RECT{in.Byte() * 10, in.Byte() * 10, in.Byte() * 10, in.Byte() * 10};
    host.selbar = in.Byte() * 5;
    host.max_length = in.Byte() % 3 == 0 ? in.U32() : in.Byte() * 4;
    host.password = static_cast<wchar_t>(in.Byte() % 2 ? 0 : L'*');
    host.bars = in.U32() & (WS_VSCROLL | WS_HSCROLL | ES_DISABLENOSCROLL | ES_AUTOHSCROLL);
    host.back = in.Byte() % 2 ? TXTBACK_OPAQUE : TXTBACK_TRANSPARENT;
    // One draw in five claims a random size, though the memory behind it stays a full
    // CHARFORMAT2W.
    host.cf.cbSize = in.Byte() % 5 == 0 ? in.U32() : sizeof(CHARFORMAT2W);
    host.cf.dwMask = in.U32();
    host.cf.yHeight = in.Small() * 20;
    host.pf.cbSize = in.Byte() % 5 == 0 ? in.U32() : sizeof(PARAFORMAT2);
    host.pf.dwMask = in.U32();
    host.pf.wAlignment = in.Byte() % 5;
    host.pf.dxStartIndent = in.Small() * 30;
    // The mask is random too and need not match what was changed above, so the engine may be told
    // of changes that did not happen.
    services->OnTxPropertyBitsChange(in.U32(), in.U32());
    return;
  }
  if (op >= 228) {
    IRichEditOle* ole = nullptr;
    services->TxSendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole), &r);
    if (!ole) return;
    if (op % 2) {
      auto* object = new FuzzObject;
      object->extent = SIZEL{in.Small() * 50, in.Small() * 50};
      object->viewable = in.Byte() % 4 != 0;
      REOBJECT re;
      // The position can be negative or past the end of the text.
      re.cp = in.Small();
      re.poleobj = object;
      re.sizel = in.Byte() % 2 ? SIZEL{} : SIZEL{in.Small() * 100, in.Small() * 100};
      ole->InsertObject(&re);
      // Gives up the creator's reference. If the engine took one of its own, the object lives on;
      // otherwise it is deleted here.
      object->Release();
    } else {
      REOBJECT re;
      re.cp = in.Small();
      // GetObject hands over a counted reference when asked for the object, so it is released
      // again at once.
      if (SUCCEEDED(ole->GetObject(in.Small(), &re, REO_GETOBJ_POLEOBJ)) && re.poleobj)
        re.poleobj->Release();
    }
    ole->Release();
    return;
  }
  if (op >= 220) {
    if (in.Byte() % 2) engine->OnLayoutTimer();  // a slice of the background layout
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 220, 140);
    cairo_t* cr = cairo_create(surface);
    RECT client{0, 0, 200, 120};
    // The update rectangle has a random top left corner and may lie partly or wholly outside the
    // client area, or be inverted.
    engine->Draw(cr, client, RECT{in.Small(), in.Small(), 220, 140},
                 in.Byte() % 2 ? TXTVIEW_ACTIVE : TXTVIEW_INACTIVE);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    LONG v[4];
    BOOL on;
    services->TxGetVScroll(&v[0], &v[1], &v[2], &v[3], &on);
    services->TxGetHScroll(&v[0], &v[1], &v[2], &v[3], &on);
    // The added 1 keeps the width between 1 and 256, so zero is never asked for.
    LONG width = in.Byte() + 1, height = 0;
    SIZEL extent{-1, -1};
    services->TxGetNaturalSize(DVASPECT_CONTENT, nullptr, nullptr, nullptr, TXTNS_FITTOCONTENT,
                               &extent, &width, &height);
    services->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
                            in.Small(), in.Small());
    return;
  }
  const UINT msg =
      op >= 200 ? in.U32() & 0xFFFF : kMessages[op % (sizeof(kMessages) / sizeof(UINT))];
  WPARAM w = in.U32();
  // Goes through int32_t so that the value is sign-extended and negative parameters occur on
  // 64-bit builds too.
  LPARAM l = static_cast<LPARAM>(static_cast<int32_t>(in.U32()));
  // Pointer parameters get real records, sized as their callers size them.
  std::wstring text = in.Text();
  // Declared here, like the records below, because the message parameters point into them until
  // the call at the end has returned. All records are filled whatever the message is, so a changed
  // op byte leaves the meaning of the bytes up to the switch alone.
  std::vector<wchar_t> buffer;
  CHARRANGE range{in.Small(), in.Small()};
  POINTL point{in.Small(), in.Small()};
  POINT scroll{in.Small() * 50, in.Small() * 50};
  CHARFORMAT2W cf;
  cf.cbSize = in.Byte() % 4 == 0 ? sizeof(CHARFORMATW) : sizeof(CHARFORMAT2W);
  // Now and then the record claims an arbitrary size, which may be zero, tiny or huge.
  if (in.Byte() % 7 == 0) cf.cbSize = in.U32();
  cf.dwMask = in.U32();
  cf.dwEffects = in.U32();
  cf.yHeight = in.Small() * 20;
  cf.yOffset = in.Small() * 10;
  cf.wWeight = static_cast<WORD>(in.U32());
  // All 32 places are drawn one by one, so the name ends at the first zero and may have no
  // terminator at all.
  for (int i = 0; i < 32; ++i)
    cf.szFaceName[i] = static_cast<wchar_t>(in.Byte() % 3 ? L'a' + i % 26 : 0);
  PARAFORMAT2 pf;
  pf.cbSize = in.Byte() % 4 == 0 ? sizeof(PARAFORMAT) : sizeof(PARAFORMAT2);
  pf.dwMask = in.U32();
  pf.wAlignment = in.Byte();
  // The count can be negative or larger than the tab array, which itself is always filled
  // completely.
  pf.cTabCount = static_cast<SHORT>(in.Small());
  for (auto& t : pf.rgxTabs) t = static_cast<LONG>(in.U32());
  pf.dxStartIndent = static_cast<LONG>(in.U32());
  pf.dxOffset = static_cast<LONG>(in.U32());
  pf.dxRightIndent = static_cast<LONG>(in.U32());
  GETTEXTEX gt;
  switch (msg) {
    case WM_SETTEXT:
    case EM_REPLACESEL:
      // One time in eight the text pointer is null.
      l = in.Byte() % 8 ? reinterpret_cast<LPARAM>(text.c_str()) : 0;
      break;
    case EM_GETTEXTEX:
      buffer.resize(in.Byte() + 1);
      // The size is in bytes, not characters: with a four-byte wchar_t, 10 characters give 40.
      gt.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
      w = reinterpret_cast<WPARAM>(&gt);
      l = reinterpret_cast<LPARAM>(buffer.data());
      break;
    case EM_GETSELTEXT: {
      CHARRANGE sel;
      // EM_GETSELTEXT carries no buffer size, so the selection is asked for first. A selection
      // from 3 to 8 needs 6 places, the last for the terminator. Nothing may change the selection
      // between the two messages.
      services->TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel), &r);
      buffer.resize(static_cast<size_t>(sel.cpMax - sel.cpMin) + 1);
      l = reinterpret_cast<LPARAM>(buffer.data());
      break;
    }
    case EM_EXGETSEL:
    case EM_EXSETSEL:
      l = reinterpret_cast<LPARAM>(&range);
      break;
    case EM_CHARFROMPOS:
      l = reinterpret_cast<LPARAM>(&point);
      break;
    case EM_POSFROMCHAR:
      // The position goes out through wParam; lParam stays the random character index.
      w = reinterpret_cast<WPARAM>(&point);
      break;
    case EM_SETSCROLLPOS:
      l = reinterpret_cast<LPARAM>(&scroll);
      break;
    case EM_SETCHARFORMAT:
    case EM_GETCHARFORMAT:
      l = reinterpret_cast<LPARAM>(&cf);
      break;
    case EM_GETPARAFORMAT:
    case EM_SETPARAFORMAT:
      l = reinterpret_cast<LPARAM>(&pf);
      break;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // Packs y into the high and x into the low 16 bits. The 40 moves small values into the
      // client area: draws of 10 for y and 20 for x give 50 and 60, or 0x0032003C. The cast to
      // uint16_t stops a negative x from spilling into y.
      l = static_cast<LPARAM>(static_cast<uint32_t>(in.Small() + 40) << 16 |
                              static_cast<uint16_t>(in.Small() + 40));
      break;
    case EM_SETOLECALLBACK:
      // Registers the callback or removes it again, so objects can be handled with and without
      // one.
      l = in.Byte() % 2 ? reinterpret_cast<LPARAM>(&callback) : 0;
      break;
    case EM_GETOLEINTERFACE:
      // lParam is only a random number here, and the engine would store a pointer through it.
      return;  // the interface is asked for above
    default:
      // Messages whose parameters may be pointers are the owner's business, not outside input.
      if (msg >= WM_USER || msg == WM_GETTEXT || msg == WM_SETTEXT) return;
      break;
  }
  services->TxSendMessage(msg, w, l, &r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  FuzzHost host;
  host.cf.cbSize = sizeof(CHARFORMAT2W);
  host.cf.dwMask = CFM_SIZE | CFM_FACE;
  host.cf.yHeight = 200;
  host.cf.szFaceName[0] = L'S';
  host.pf.cbSize = sizeof(PARAFORMAT2);
  // The hooks are process-wide, so they are installed once, on the first run.
  static TextClipboard* clipboard = [] {
    TextPlatformHooks hooks;
    hooks.key_state = FuzzKeyState;
    SetTextPlatformHooks(hooks);
    return GetTextPlatformHooks().clipboard;
  }();
  // The clipboard outlives a run. Setting it again keeps text copied by an earlier input from
  // changing what this one does.
  clipboard->SetText(L"clip\r\nboard");
  FuzzCallback callback;
  IUnknown* unknown = nullptr;
  if (FAILED(CreateTextServices(nullptr, &host, &unknown))) abort();
  // The casts are unchecked: they hold only as long as CreateTextServices returns the IUnknown of
  // a TextEngine.
  auto* services = static_cast<ITextServices*>(static_cast<TextEngine*>(unknown));
  auto* engine = static_cast<TextEngine*>(services);
  services->OnTxInPlaceActivate(nullptr);
  callback.services = services;
  // The step limit bounds the time one long input can take.
  for (int steps = 0; !in.empty() && steps < 64; ++steps) {
    Step(in, services, engine, host, callback);
    // Checked after each step, so a failure points at the step that broke the storage.
    if (!engine->document().Consistent()) abort();
  }
  // The engine goes while host and callback are still alive, since it may call both and counts on
  // neither.
  services->Release();
  return 0;
}
