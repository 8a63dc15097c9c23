/*
 * Runs real drags on the display with synthetic pointer input and checks what each end sees. Drags
 * go between two windows of this process, from the peer program into a window here, or from here
 * into the peer. A test shows its windows at fixed places, registers a target and starts the drag,
 * through DragFromOurWindow when the source is here or through SlowDrag over the peer's window
 * when it is not. RecordingTarget keeps the raw calls, while TargetRef with Receiver shows which
 * bytes the layer delivers. All tests share one pointer and one button, so each drag has to be
 * finished and the button up before the next begins.
 */
#include "platform/com/clipboard_formats.h"
#include "platform/com/do_drag_drop.h"
#include "uilib/dragdrop/drag_drop_source.h"
#include "uilib/dragdrop/drop_target.h"
#include "platform/com/file_list.h"
#include "platform/com/html_clipboard.h"
#include "platform/com/live_drags.h"
#include "platform/com/module_lock.h"
#include "platform/gfx/dib_codec.h"
#include "platform/gfx/image_codec.h"
#include "platform/win/host_widget.h"
#include "platform/win/win.h"
#include "tests/platform/com/dnd/dnd_fixture.h"
#include "tests/support/slow_drag.h"
#include "tests/support/xtest_input.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace dndtest;
using namespace std::chrono_literals;

// Half of 200 x 150 added to the corner: 100 + 100 = 200 across and 100 + 75 = 175 down.
constexpr POINT kSourceCentre{200, 175};  // of a plain window at (100, 100)
constexpr POINT kTargetCentre{600, 175};  // of a plain window at (500, 100)
// The peer asks for an undecorated window of 120 x 120, so its centre lies 60 in from the corner:
// 100 + 60 = 160 both ways.
constexpr POINT kPeerCentre{160, 160};    // of the peer's window at (100, 100)

// Registering a name a second time yields the id it already has, so repeated calls can be compared
// with each other.
CLIPFORMAT DragFormat() {
  return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"CxDragFormat"));
}

// COM gives one object the same IUnknown pointer whichever interface it is asked through, which
// makes these pointers comparable where two IDataObject pointers need not be. The reference is
// given back at once: the result is for comparing, not for calling, and is null when the query
// fails.
IUnknown* Identity(IUnknown* object) {
  IUnknown* identity = nullptr;
  object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  if (identity) identity->Release();
  return identity;
}

// The TRUE passed to SetData hands the medium to the data object, so nothing is freed here once it
// succeeds. A failed ASSERT leaves this helper and marks the test as failed, but the caller
// carries on.
void Put(IDataObject* data, CLIPFORMAT cf, const std::vector<uint8_t>& bytes) {
  FORMATETC format{cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalFromBytes(bytes);
  ASSERT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A 2 x 1 picture: one red and one blue pixel, as PNG bytes.
std::string TwoPixelPng() {
  // Answers an empty string when encoding fails.
  gfx::ImagePixels pixels;
  pixels.Allocate(2, 1);
  // Alpha, red, green and blue from the top byte down: 0xFFFF0000 is opaque red, 0xFF0000FF opaque
  // blue. The CF_DIB case of the drops from the peer expects these two values back.
  pixels.Row(0)[0] = 0xFFFF0000u;
  pixels.Row(0)[1] = 0xFF0000FFu;
  auto png = gfx::EncodeImage(pixels, gfx::ImageFormat::kPng, 100);
  return png ? std::string(png->begin(), png->end()) : std::string();
}

// A drop target that records what reaches it and answers with a fixed effect.
class RecordingTarget : public IDropTarget {
 public:
  // The data pointer is an Identity, kept for comparison; it is null for "over" and "leave", which
  // bring no data object. A "leave" also has no keys and a zero point.
  struct Event {
    std::string what;
    DWORD keys;
    POINTL point;
    IUnknown* data;
  };
  // The answer is masked into the effects offered to the target. With copy and move offered (1 | 2
  // = 3), an answer of move (2) leaves 2 and an answer of none leaves 0.
  explicit RecordingTarget(DWORD answer) : answer_(answer) {}

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // Counts without ever deleting, because the tests keep their targets on the stack. A count of 0
  // at the end shows that the references taken were given back.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
    events.push_back({"enter", keys, point, Identity(data)});
    *effect &= answer_;
    return S_OK;
  }
  HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override {
    events.push_back({"over", keys, point, nullptr});
    *effect &= answer_;
    return S_OK;
  }
  HRESULT DragLeave() override {
    events.push_back({"leave", 0, {}, nullptr});
    return S_OK;
  }
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
    events.push_back({"drop", keys, point, Identity(data)});
    // Counting starts from 0 here, so the initial -1 keeps its own meaning: no drop came at all,
    // as opposed to a drop whose data lists no format.
    dropped_formats = 0;
    IEnumFORMATETC* formats = nullptr;
    // Next hands out one format per call and stops answering S_OK at the end of the list. The
    // enumerator is a reference of its own and has to be released.
    if (data->EnumFormatEtc(DATADIR_GET, &formats) == S_OK) {
      FORMATETC format{};
      while (formats->Next(1, &format, nullptr) == S_OK) ++dropped_formats;
      formats->Release();
    }
    *effect &= answer_;
    return S_OK;
  }
  // Joins equal neighbours, since the number of "over" calls depends on timing: enter, over, over,
  // over, drop becomes enter, over, drop.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : events)
      if (names.empty() || names.back() != e.what) names.push_back(e.what);
    return names;
  }
  std::vector<Event> events;
  ULONG refs = 0;
  int dropped_formats = -1;  // how many formats the dropped data listed

 private:
  DWORD answer_;
};

// Relies on wchar_t being 32 bits wide, as on Linux, so that the UCS-4 result can be read as wide
// characters. The input has to be valid UTF-8, because the conversion returns null otherwise. GLib
// allocates the result, hence g_free.
std::wstring Wide(const std::string& utf8) {
  glong count = 0;
  gunichar* wide = g_utf8_to_ucs4(utf8.c_str(), -1, nullptr, &count, nullptr);
  std::wstring text(reinterpret_cast<const wchar_t*>(wide), static_cast<size_t>(count));
  g_free(wide);
  return text;
}

// A window's drop target with its one (the window's) reference, given back at scope end.
struct TargetRef {
  CxIDropTargetImpl* target = new CxIDropTargetImpl;
  // The window's registration goes first and the reference after it. In tests that have already
  // called Revoke, this is a second call.
  ~TargetRef() {
    target->Revoke();
    target->Release();
  }
  CxIDropTargetImpl* operator->() const { return target; }
};

// The window's receiver: what was dropped, in the layer's formats.
struct Receiver : IDropDataToDeal {
  std::vector<std::pair<CLIPFORMAT, std::vector<uint8_t>>> got;
  // Copies the bytes out during the call and accepts whatever comes, so the target's own choice
  // alone settles which format arrives.
  bool DropToControl(CLIPFORMAT format, STGMEDIUM* medium) override {
    got.emplace_back(format, BytesFromGlobal(medium->hGlobal));
    return true;
  }
};

class DragDropTest : public ::testing::Test {
 protected:
  // gtk_init_check reports a missing display as false, where gtk_init would end the whole program.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  void SetUp() override { ASSERT_TRUE(test_input::Available()); }
  // The loop is turned after the windows are destroyed so that their removal is dealt with before
  // the next test shows windows in the same places.
  void TearDown() override {
    for (HWND hwnd : windows_) DestroyWindow(hwnd);
    PumpFor(100ms);
  }
  // Remembers the window for TearDown, so a test that stops at a failed ASSERT still has its
  // windows removed.
  HWND Window(int x, int y) {
    HWND hwnd = ShowPlainWindow(x, y);
    windows_.push_back(hwnd);
    return hwnd;
  }
  // Presses on the source window and runs a drag of `data` from it to `to`; `returned` runs
  // the moment DoDragDrop returns.
  HRESULT DragFromOurWindow(CComObjectStack2<CxDragDropSource>& data, POINT to, DWORD allowed,
                            DWORD* effect, IDropSource* source = nullptr,
                            const std::function<void()>& returned = {}) {
    // The button must already be down, and the press seen by the loop, before DoDragDrop takes
    // over; the pauses give the toolkit time to handle each step.
    test_input::MoveTo(kSourceCentre.x, kSourceCentre.y);
    PumpFor(100ms);
    test_input::Press(1);
    PumpFor(200ms);
    // Set going before DoDragDrop, which does not return until the drag is over. It takes over the
    // button pressed above, hence press is false.
    SlowDrag drag(kSourceCentre.x, kSourceCentre.y, to.x, to.y, /*press=*/false);
    // Without a source of its own, a test uses the data object as drop source too;
    // CxDragDropSource plays both parts.
    HRESULT hr = DoDragDrop(data.DataObject(), source ? source : static_cast<IDropSource*>(&data),
                            allowed, effect);
    // Called before the loop turns again, so it sees only what had reached the target by the time
    // DoDragDrop returned.
    if (returned) returned();
    // A drag that was called off can return while the pointer is still on its way. Waiting for the
    // end keeps leftover input out of the next drag.
    PumpUntil([&] { return drag.done(); });
    PumpFor(300ms);
    return hr;
  }

  TempFolder temp_;

 private:
  std::vector<HWND> windows_;
};

// One drag for each answer a target can give. A refusal is not a drop with no effect: the target
// gets "leave" in place of "drop", and DoDragDrop returns DRAGDROP_S_CANCEL.
TEST_F(DragDropTest, DragBetweenOurWindowsHandsTheTargetTheSourceObject) {
  struct Case {
    const char* name;
    DWORD answer;
    HRESULT result;
    DWORD effect;
    std::vector<std::string> events;
  } cases[] = {
      {"copy taken", DROPEFFECT_COPY, DRAGDROP_S_DROP, DROPEFFECT_COPY, {"enter", "over", "drop"}},
      {"move taken", DROPEFFECT_MOVE, DRAGDROP_S_DROP, DROPEFFECT_MOVE, {"enter", "over", "drop"}},
      {"refused", DROPEFFECT_NONE, DRAGDROP_S_CANCEL, DROPEFFECT_NONE, {"enter", "over", "leave"}},
  };
  Window(100, 100);
  HWND target_window = Window(500, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CComObjectStack2<CxDragDropSource> data;
    Put(data.DataObject(), CF_UNICODETEXT, WideBytes(L"between windows"));
    RecordingTarget target(c.answer);
    ASSERT_EQ(RegisterDragDrop(target_window, &target), S_OK);
    // A value that no case expects, so a match below proves that DoDragDrop wrote the effect.
    DWORD effect = 0xFF;
    HRESULT hr = DragFromOurWindow(data, kTargetCentre, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    // Revoked before the checks, because the target is on the stack and a failed ASSERT would
    // leave the scope while the window still had it registered.
    RevokeDragDrop(target_window);
    EXPECT_EQ(hr, c.result);
    EXPECT_EQ(effect, c.effect);
    EXPECT_EQ(target.Names(), c.events);
    ASSERT_FALSE(target.events.empty());
    // The drag of this process came through its token: the very object, not a copy.
    EXPECT_EQ(target.events.front().data, Identity(data.DataObject()));
    // Where the pointer first enters depends on the step size, so the point is only held to the
    // window's width, from 500 up to but not including 700. The button is still down at that
    // moment.
    const auto& first = target.events.front();
    EXPECT_TRUE(first.keys & MK_LBUTTON);
    EXPECT_GE(first.point.x, 500);
    EXPECT_LT(first.point.x, 700);
    if (c.answer != DROPEFFECT_NONE) {
      const auto& drop = target.events.back();
      EXPECT_EQ(drop.data, Identity(data.DataObject()));
      // The release of the button is what makes the drop, so by now the key state no longer has
      // it. The pointer has come to rest, and the point can be checked to within 2 pixels.
      EXPECT_FALSE(drop.keys & MK_LBUTTON);
      EXPECT_NEAR(drop.point.x, kTargetCentre.x, 2);
      EXPECT_NEAR(drop.point.y, kTargetCentre.y, 2);
    }
    EXPECT_EQ(target.refs, 0u);  // the registration and the drag let go of it
  }
}

// A target whose drop ends its window, as a window closed by what was dropped on it does: it
// revokes its registration and destroys the window inside Drop, then notes what is left.
class ClosingTarget : public RecordingTarget {
 public:
  // Holds a reference to the window's widget, so that HasDropSite can still ask it after
  // DestroyWindow; the destructor gives it back.
  explicit ClosingTarget(HWND window)
      : RecordingTarget(DROPEFFECT_COPY),
        window_(window),
        widget_(GTK_WIDGET(g_object_ref(HostWidgetOf(window)))) {}
  ~ClosingTarget() { g_object_unref(widget_); }
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
    // The drop is recorded first, while window and registration still stand. The two values are
    // read after both are gone but before Drop returns, which is the moment the test is about.
    const HRESULT hr = RecordingTarget::Drop(data, keys, point, effect);
    RevokeDragDrop(window_);
    DestroyWindow(window_);
    refs_after_closing = refs;
    site_after_closing = HasDropSite();
    return hr;
  }
  // The toolkit keeps a widget's drop site as its "gtk-drag-dest" data.
  bool HasDropSite() const {
    return g_object_get_data(G_OBJECT(widget_), "gtk-drag-dest") != nullptr;
  }
  // Both start at the values that fail the test, so a Drop that never ran cannot pass for a good
  // one.
  ULONG refs_after_closing = 0;
  bool site_after_closing = false;

 private:
  HWND window_;
  GtkWidget* widget_;
};

// The toolkit reads the drop site after the drop handler returns, and the layer calls the target
// after its registration is gone: both must outlive the drop.
TEST_F(DragDropTest, AWindowClosedInItsOwnDropKeepsTargetAndSiteUntilTheDropReturns) {
  Window(100, 100);
  HWND target_window = Window(500, 100);
  ClosingTarget target(target_window);
  ASSERT_EQ(RegisterDragDrop(target_window, &target), S_OK);
  // Establishes that there is a site to begin with; without this, its absence at the end would
  // prove nothing.
  ASSERT_TRUE(target.HasDropSite());
  CComObjectStack2<CxDragDropSource> data;
  Put(data.DataObject(), CF_UNICODETEXT, WideBytes(L"the last drop"));
  DWORD effect = 0xFF;
  HRESULT hr = DragFromOurWindow(data, kTargetCentre, DROPEFFECT_COPY, &effect);
  EXPECT_EQ(hr, DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  ASSERT_EQ(target.Names().back(), "drop");
  EXPECT_FALSE(IsWindow(target_window));
  EXPECT_EQ(target.refs_after_closing, 1u) << "the drop under way holds its target";
  EXPECT_TRUE(target.site_after_closing) << "the site stays while the drop signal runs";
  EXPECT_FALSE(target.HasDropSite()) << "and goes once it has returned";
  // The registration and the running drop each held a reference, and both have been given back.
  EXPECT_EQ(target.refs, 0u);
}

// The bytes put into the source object must reach the receiver unchanged, under the same format,
// through the layer's own drop target.
TEST_F(DragDropTest, OurDropTargetTakesEachFormatOfADragBetweenOurWindows) {
  const std::string image = temp_.Write("dnd-between.png", TwoPixelPng());
  // The registered format's bytes end in a zero, kept by giving the length: 2 + 5 + 1 = 8. A path
  // that treated them as text would stop at 7, and the hex would differ.
  struct Case {
    const char* name;
    CLIPFORMAT format;
    std::vector<uint8_t> stored;
  } cases[] = {
      {"text", CF_UNICODETEXT, WideBytes(L"between 窗口")},
      {"image file", CF_HDROP, DropFilesFromPaths({Wide(image)})},
      {"registered format", DragFormat(), Bytes(std::string("\x01\x02token\x00", 8))},
  };
  Window(100, 100);
  HWND target_window = Window(500, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TargetRef target;
    for (CLIPFORMAT accepted : {CF_UNICODETEXT, CF_HDROP, DragFormat()})
      target->AcceptFormat(accepted);
    Receiver receiver;
    target->SetReceiver(&receiver);
    ASSERT_EQ(target->Register(target_window), S_OK);
    CComObjectStack2<CxDragDropSource> data;
    Put(data.DataObject(), c.format, c.stored);
    DWORD effect = 0xFF;
    HRESULT hr = DragFromOurWindow(data, kTargetCentre, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    // The receiver is declared after the target and so destroyed before it. Revoking here takes
    // the target off the window before a failed check can end the scope.
    target->Revoke();
    EXPECT_EQ(hr, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);  // a copy, so the source keeps its data
    ASSERT_EQ(receiver.got.size(), 1u);
    EXPECT_EQ(receiver.got[0].first, c.format);
    EXPECT_EQ(Hex(receiver.got[0].second), Hex(c.stored));
  }
}

// A token stands for a live object of this process. When it arrives as a target name offered by
// the peer, it must not lead to that object.
TEST_F(DragDropTest, AnotherProgramNamingOurDragTokenGetsNothingOfOurs) {
  CComObjectStack2<CxDragDropSource> ours;
  Put(ours.DataObject(), CF_UNICODETEXT, WideBytes(L"never handed out"));
  // An invisible widget stands in as the drag's source, since no DoDragDrop runs here. Sinking the
  // floating reference makes it the test's own, matched by the unref after the widget is
  // destroyed.
  GtkWidget* source = gtk_invisible_new();
  g_object_ref_sink(source);
  // Enters the object among the live drags, so the token can be found by name while the peer
  // offers it.
  const std::string token = BeginLiveDrag(ours.DataObject(), source);
  HWND target_window = Window(500, 100);
  RecordingTarget target(DROPEFFECT_COPY);
  ASSERT_EQ(RegisterDragDrop(target_window, &target), S_OK);
  {
    // The token as the name of an outside offer: to this process just an unknown target.
    Peer peer({"source", "100", "100", token, temp_.Write("dnd-token", "\x10\x20\x30\x40")});
    ASSERT_TRUE(peer.ready());
    {
      SlowDrag drag(kPeerCentre.x, kPeerCentre.y, kTargetCentre.x, kTargetCentre.y);
      PumpUntil([&] { return drag.done(); });
    }
    // Waits until the peer reports the end of its drag; only then is the target revoked and the
    // live drag examined.
    EXPECT_FALSE(peer.WaitForLine("end ").empty());
  }
  RevokeDragDrop(target_window);
  // The entry must still be there and not marked as dropped, which shows that the peer's drag was
  // not taken for this one. It is read before EndLiveDrag.
  LiveDrag* live = FindLiveDragByName(token);
  ASSERT_NE(live, nullptr);
  EXPECT_FALSE(live->dropped);
  EndLiveDrag(token);
  gtk_widget_destroy(source);
  g_object_unref(source);

  ASSERT_FALSE(target.events.empty());
  EXPECT_EQ(target.events.front().what, "enter");
  // The "over" and "leave" events hold null and pass by themselves; "enter" and "drop" are the
  // ones tested here.
  for (const auto& e : target.events) EXPECT_NE(e.data, Identity(ours.DataObject())) << e.what;
  EXPECT_EQ(target.Names().back(), "drop");
  EXPECT_EQ(target.dropped_formats, 0);  // nothing the layer could read as a format
}

// A source that is told each answer and calls the drag off once a target would take a copy.
class CancellingSource : public IDropSource {
 public:
  // The counts are fixed because the object lives on the stack of its test.
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // Goes by the latest feedback alone: S_OK until a target answers copy, then cancel. Escape and
  // the release of the button are not acted on, so this source never asks for a drop.
  HRESULT QueryContinueDrag(BOOL, DWORD keys) override {
    ++queries;
    // Stays true once the button has been seen down, whatever later calls report.
    held = held || (keys & MK_LBUTTON);
    return !feedback.empty() && feedback.back() == DROPEFFECT_COPY ? DRAGDROP_S_CANCEL : S_OK;
  }
  HRESULT GiveFeedback(DWORD effect) override {
    feedback.push_back(effect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }
  std::vector<DWORD> feedback;
  int queries = 0;
  bool held = false;
};

// The expected course is feedback of none while no target has answered, then copy from the target
// window, at which the source cancels. DoDragDrop then reports a cancel with no effect, although
// the target was willing.
TEST_F(DragDropTest, SourceHearsTheTargetAndMayCallTheDragOff) {
  Window(100, 100);
  HWND target_window = Window(500, 100);
  RecordingTarget target(DROPEFFECT_COPY);
  ASSERT_EQ(RegisterDragDrop(target_window, &target), S_OK);
  CComObjectStack2<CxDragDropSource> data;
  Put(data.DataObject(), CF_UNICODETEXT, WideBytes(L"called off"));
  CancellingSource source;
  DWORD effect = 0xFF;
  std::vector<std::string> at_return;
  HRESULT hr = DragFromOurWindow(data, kTargetCentre, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect,
                                 &source, [&] { at_return = target.Names(); });
  RevokeDragDrop(target_window);
  EXPECT_EQ(hr, DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  ASSERT_FALSE(source.feedback.empty());
  EXPECT_EQ(source.feedback.front(), DROPEFFECT_NONE);  // before any target answered
  EXPECT_EQ(source.feedback.back(), DROPEFFECT_COPY);
  EXPECT_TRUE(source.held);
  // Read again after the pointer has finished and the loop has turned for a while, so an "enter"
  // or "drop" arriving late would make this list differ from at_return.
  auto names = target.Names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names.front(), "enter");
  EXPECT_EQ(names.back(), "leave");  // called off over the target: it never sees a drop
  EXPECT_EQ(std::count(names.begin(), names.end(), "drop"), 0);
  // The target was left before DoDragDrop returned, and only once.
  EXPECT_EQ(at_return, names);
  EXPECT_EQ(std::count(names.begin(), names.end(), "leave"), 1);
}

// The peer offers one target at a time, and the layer turns it into one of its formats or refuses
// it. Refused are links that are not local files, HTML whose end offset (2) lies before its start
// (9), and bytes that begin like a PNG but do not decode.
TEST_F(DragDropTest, DropsFromAnotherProgramArriveAsData) {
  std::string image = temp_.Write("dnd dropped.png", "\x89PNG\r\n\x1a\n");
  // The list entry is built from the path by cutting at its first space, so "dnd dropped.png" is
  // offered as "dnd%20dropped.png" and must come back with the space. This needs a temp folder
  // whose own path has no space. Cases with a format but no stored bytes are checked by meaning
  // further down.
  struct Case {
    const char* target;
    std::string offered;
    CLIPFORMAT format;  // 0: the drop is refused
    std::vector<uint8_t> stored;
  } cases[] = {
      {"UTF8_STRING", "dropped 文字", CF_UNICODETEXT, WideBytes(L"dropped 文字")},
      {"text/uri-list",
       "# a comment\r\nfile://" + image.substr(0, image.find(' ')) + "%20dropped.png\r\n", CF_HDROP,
       DropFilesFromPaths({Wide(image)})},
      {"CxDragFormat", std::string("\x01\x02token", 7), DragFormat(),
       Bytes(std::string("\x01\x02token", 7))},
      {"text/uri-list", "http://example.invalid/x.png\r\n", 0, {}},
      {"text/uri-list", "file://otherhost/tmp/x.png\r\n", 0, {}},
      {"HTML Format", "Version:0.9\r\nStartHTML:9\r\nEndHTML:2\r\n<p>x</p>", 0, {}},
      {"text/html", "<p>dropped</p>", HtmlClipboardFormat(), {}},
      {"image/png", TwoPixelPng(), CF_DIB, {}},
      {"image/png", "\x89PNG\r\n\x1a\n-not-a-png", 0, {}},
  };
  HWND target_window = Window(500, 100);
  for (const auto& c : cases) {
    // The brackets make a std::string first; two plain character pointers could not be added.
    SCOPED_TRACE(c.target + (" " + c.offered));
    TargetRef target;
    // HTML is not in this list, yet the text/html case expects it: the target takes HTML without
    // being told.
    target->AcceptFormat(CF_UNICODETEXT);
    target->AcceptFormat(CF_HDROP);
    target->AcceptFormat(DragFormat());
    target->AcceptFormat(CF_DIB);
    Receiver receiver;
    target->SetReceiver(&receiver);
    ASSERT_EQ(target->Register(target_window), S_OK);
    // The bytes go through a file because they may hold control bytes, which a program's arguments
    // carry badly.
    Peer peer({"source", "100", "100", c.target, temp_.Write("dnd-offer", c.offered)});
    ASSERT_TRUE(peer.ready());
    {
      SlowDrag drag(kPeerCentre.x, kPeerCentre.y, kTargetCentre.x, kTargetCentre.y);
      PumpUntil([&] { return drag.done(); });
    }
    // The peer prints a success flag and then the GdkDragAction bits; GDK_ACTION_COPY is 2, so a
    // copy that was taken reads "1 2". Waiting for this line means the output searched below
    // covers the whole drag.
    std::string end = peer.WaitForLine("end ");
    target->Revoke();
    // Taken or not, the source is never told to delete what it offered.
    EXPECT_EQ(peer.Output().find("delete"), std::string::npos);
    if (!c.format) {
      EXPECT_TRUE(receiver.got.empty());
      // Just the flag is compared, as the action left over from a refused drag is of no interest.
      EXPECT_EQ(end.substr(0, 2), "0 ");  // the source learns the drop was refused
      continue;
    }
    EXPECT_EQ(end, "1 2");  // taken as a copy
    ASSERT_EQ(receiver.got.size(), 1u);
    EXPECT_EQ(receiver.got[0].first, c.format);
    if (c.format == HtmlClipboardFormat()) {
      // The clipboard form wraps the fragment, so it is unpacked and searched, not compared byte
      // by byte.
      auto html = HtmlFromClipboardFormat(receiver.got[0].second);
      ASSERT_TRUE(html);
      EXPECT_NE(html->find("<p>dropped</p>"), std::string::npos);
    } else if (c.format == CF_DIB) {
      // The picture was converted from PNG to a packed DIB, so its pixels are compared and not its
      // bytes. The width is asserted first because At(1, 0) needs a second column.
      auto pixels = gfx::DecodePackedDib(receiver.got[0].second);
      ASSERT_TRUE(pixels);
      ASSERT_EQ(pixels->width, 2);
      EXPECT_EQ(pixels->At(0, 0), 0xFFFF0000u);
      EXPECT_EQ(pixels->At(1, 0), 0xFF0000FFu);
    } else {
      EXPECT_EQ(Hex(receiver.got[0].second), Hex(c.stored));
    }
  }
}

// The reverse direction: stored is what our source holds in the layer's format, expected what the
// peer must receive under its own target name. A wide-character text has to arrive as UTF-8, and a
// path as a file URI with its space escaped.
TEST_F(DragDropTest, DropIntoAnotherProgramReturnsItsEffect) {
  auto html = ClipboardFormatFromHtml("<b>to the peer</b>");
  struct Case {
    CLIPFORMAT format;
    std::vector<uint8_t> stored;
    const char* wanted;
    std::string expected;
  } cases[] = {
      {CF_UNICODETEXT, WideBytes(L"to the peer 屏"), "UTF8_STRING", "to the peer 屏"},
      {CF_HDROP, DropFilesFromPaths({L"/tmp/a b.png"}), "text/uri-list",
       "file:///tmp/a%20b.png\r\n"},
      {DragFormat(), Bytes("token-bytes"), "CxDragFormat", "token-bytes"},
      {HtmlClipboardFormat(), html, "text/html", *HtmlFromClipboardFormat(html)},
  };
  Window(100, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    // A new peer for each case, because it quits shortly after it has received a drop.
    Peer peer({"target", "500", "100", c.wanted});
    ASSERT_TRUE(peer.ready());
    CComObjectStack2<CxDragDropSource> data;
    Put(data.DataObject(), c.format, c.stored);
    DWORD effect = 0;
    // The centre of the peer's 120 x 120 window at (500, 100): 500 + 60 and 100 + 60.
    HRESULT hr = DragFromOurWindow(data, {560, 160}, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    EXPECT_EQ(hr, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    // The peer prints two lowercase hex digits per byte, and Hex has to do the same. For
    // "token-bytes" the line after the prefix is "CxDragFormat 746f6b656e2d6279746573".
    EXPECT_EQ(peer.WaitForLine("got "), std::string(c.wanted) + " " + Hex(c.expected));
  }
}

TEST_F(DragDropTest, ADropFetchesOnlyTheFormatTheTargetTakes) {
  HWND target_window = Window(500, 100);
  TargetRef target;
  // Both formats are acceptable and the peer lists the picture first, so neither a missing format
  // nor the order of the offer explains why the text is taken.
  target->AcceptFormat(CF_UNICODETEXT);
  target->AcceptFormat(CF_DIB);
  Receiver receiver;
  target->SetReceiver(&receiver);
  ASSERT_EQ(target->Register(target_window), S_OK);
  // Text is taken before pictures: the picture beside it is never asked for.
  Peer peer({"source", "100", "100", "image/png", temp_.Write("big.png", TwoPixelPng()),
             "UTF8_STRING", temp_.Write("text", "just text")});
  ASSERT_TRUE(peer.ready());
  {
    SlowDrag drag(kPeerCentre.x, kPeerCentre.y, kTargetCentre.x, kTargetCentre.y);
    PumpUntil([&] { return drag.done(); });
  }
  EXPECT_EQ(peer.WaitForLine("end "), "1 2");
  ASSERT_EQ(receiver.got.size(), 1u);
  EXPECT_EQ(receiver.got[0].first, CF_UNICODETEXT);
  // The peer prints a "sent" line each time it is asked for data, so a picture fetched and then
  // thrown away would show here even though the receiver never saw it.
  const std::string said = peer.Output();
  EXPECT_NE(said.find("sent UTF8_STRING"), std::string::npos) << said;
  EXPECT_EQ(said.find("sent image/png"), std::string::npos) << said;
}

// With the source gone no ordinary end of the drag can come, yet the target must be told to leave
// and the offer must be let go.
TEST_F(DragDropTest, ADragWhoseSourceDiesOverTheWindowIsLeft) {
  HWND target_window = Window(500, 100);
  RecordingTarget target(DROPEFFECT_COPY);
  ASSERT_EQ(RegisterDragDrop(target_window, &target), S_OK);
  // The count before the drag is the yardstick: it rises while the target is offered data and has
  // to come back to this value.
  const LONG locks_before = ModuleLockCount();
  {
    Peer peer({"source", "100", "100", "UTF8_STRING", temp_.Write("text", "orphaned")});
    ASSERT_TRUE(peer.ready());
    // The pointer is moved by hand here, since the button must still be down when the peer goes
    // away.
    test_input::MoveTo(kPeerCentre.x, kPeerCentre.y);
    PumpFor(150ms);
    test_input::Press(1);
    PumpFor(250ms);
    for (int i = 1; i <= 16; ++i) {
      // Multiplying before dividing makes the last step land exactly on the target: 160 + 440 * 16
      // / 16 = 600. The first step gives 160 + 440 / 16 = 187.
      test_input::MoveTo(kPeerCentre.x + (kTargetCentre.x - kPeerCentre.x) * i / 16,
                         kPeerCentre.y + (kTargetCentre.y - kPeerCentre.y) * i / 16);
      PumpFor(40ms);
    }
    ASSERT_TRUE(PumpUntil([&] { return !target.events.empty(); }, 5s));
    EXPECT_GT(ModuleLockCount(), locks_before);  // the offer the target holds
  }  // the source program is killed with the button still down
  // The ASSERT above guarantees at least one event, so back() is valid.
  EXPECT_TRUE(PumpUntil([&] { return target.Names().back() == "leave"; }, 5s));
  // Nobody else lets go of the button in this test; left down, it would disturb the next one.
  test_input::Release(1);
  PumpFor(100ms);
  RevokeDragDrop(target_window);
  EXPECT_EQ(target.Names().back(), "leave");
  EXPECT_EQ(ModuleLockCount(), locks_before);
  EXPECT_EQ(target.refs, 0u);
}

}  // namespace
