/*
 * Runs the OLE clipboard functions against real X11 partners: xclip processes that read or own the
 * selection, and FakeClipboardOwner for owners that misbehave. Data goes in through Put and its
 * wrappers as global memory on an IDataObject, and comes back through Xclip, as another program
 * sees it, or through Read on the object from OleGetClipboard. GTK must be able to open a display,
 * and the fixture empties the clipboard after each test. Where an xclip process owns the
 * clipboard, the test waits for its target first, because the process takes over at a moment of
 * its own.
 */
#include "platform/com/clipboard_formats.h"
#include "platform/com/clipboard_query.h"
#include "uilib/dragdrop/drag_drop_source.h"
#include "platform/com/file_list.h"
#include "platform/com/html_clipboard.h"
#include "platform/com/ole_clipboard.h"
#include "platform/gfx/dib_codec.h"
#include "platform/gfx/image_codec.h"
#include "tests/platform/com/clipboard/clipboard_peer.h"
#include "tests/platform/com/clipboard/fake_owner.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

// The lindex of -1 asks for the whole content, and global memory is the one medium these tests
// use.
FORMATETC Format(CLIPFORMAT cf) { return {cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

void Put(IDataObject* data, CLIPFORMAT cf, std::span<const uint8_t> bytes) {
  FORMATETC format = Format(cf);
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalFromBytes(bytes);
  // With TRUE the data object owns the medium once the call succeeds, so the block is not freed
  // here. A failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
}

// The terminator is part of the block: "one" is stored as four wchar_t units. Readers that treat
// the data as a C string depend on it.
void PutWide(IDataObject* data, const std::wstring& text) {
  Put(data, CF_UNICODETEXT,
      {reinterpret_cast<const uint8_t*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t)});
}

// Adds no terminator, so the block holds exactly the bytes of the string, zeros included.
void PutBytes(IDataObject* data, CLIPFORMAT cf, const std::string& bytes) {
  Put(data, cf, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// An empty optional means that GetData refused the format. The bytes have to be fetched before
// ReleaseStgMedium gives up the block.
std::optional<std::vector<uint8_t>> Read(IDataObject* data, CLIPFORMAT cf) {
  FORMATETC format = Format(cf);
  STGMEDIUM medium{};
  if (data->GetData(&format, &medium) != S_OK) return std::nullopt;
  auto bytes = BytesFromGlobal(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return bytes;
}

// The marker tells a target that is not offered from one that is offered empty. RunPeer keeps the
// main context turning meanwhile, which is needed because this process is the one serving the data
// to xclip.
std::string Xclip(const std::string& target) {
  auto result = RunPeer({"xclip", "-o", "-selection", "clipboard", "-t", target});
  return result.exited_ok ? result.output : "<xclip failed>";
}

// A 2 x 1 DIB: one red and one half-transparent blue pixel.
std::vector<uint8_t> SmallDib() {
  gfx::ImagePixels pixels;
  pixels.Allocate(2, 1);
  pixels.Row(0)[0] = 0xFFFF0000u;
  pixels.Row(0)[1] = 0x80000080u;
  std::vector<uint8_t> dib(40, 0);
  auto rows = gfx::EncodeDibRows(pixels, 32);
  // The fourth word packs two 16-bit fields: 1 plane in the low half and 32 bits per pixel in the
  // high half, which relies on little-endian order. The six words fill 24 of the 40 header bytes;
  // the rest stay zero.
  uint32_t header[] = {40, 2, 1, 1 | (32u << 16), 0, static_cast<uint32_t>(rows.size())};
  std::memcpy(dib.data(), header, sizeof header);
  dib.insert(dib.end(), rows.begin(), rows.end());
  return dib;
}

// Gives each test a temporary folder for the files that xclip offers, and the means to wait for
// changes of ownership.
class OleClipboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  void SetUp() override {
    gchar* made = g_dir_make_tmp("com-clipboard-XXXXXX", nullptr);
    folder_ = made ? made : "";
    g_free(made);
  }
  void TearDown() override {
    // TearDown runs after the objects of the test body are gone; emptying the clipboard keeps this
    // test's data from being offered in the next one.
    OleSetClipboard(nullptr);
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path reaches xclip.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Holds the clipboard with a placeholder format of our own, so that a target left over from
  // an earlier peer cannot pass for the next peer's offer.
  void TakeClipboard() {
    // The placeholder dies when this function returns; the clipboard goes on offering its own copy
    // of the data.
    CComObjectStack2<CxDragDropSource> placeholder;
    PutBytes(placeholder.DataObject(),
             static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"CxPlaceholder")), "x");
    ASSERT_EQ(OleSetClipboard(placeholder.DataObject()), S_OK);
  }
  // Waits until the clipboard offers `target` (the peer needs a moment to take it).
  bool WaitForTarget(const std::string& target) {
    // Each failed round sleeps ten times 2 ms, so 500 rounds give the peer at least 10 seconds,
    // plus the time the queries take.
    for (int i = 0; i < 500; ++i) {
      GdkAtom* atoms = nullptr;
      gint count = 0;
      if (gtk_clipboard_wait_for_targets(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), &atoms,
                                         &count)) {
        bool found = false;
        for (gint j = 0; j < count; ++j) {
          gchar* name = gdk_atom_name(atoms[j]);
          found = found || target == name;
          g_free(name);
        }
        g_free(atoms);
        if (found) return true;
      }
      // Owner changes reach GTK's target cache through the main context.
      for (int k = 0; k < 10; ++k) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(2000);
      }
    }
    return false;
  }
  // Turns the main context until the object is no longer the clipboard's.
  bool PumpUntilNotCurrent(IDataObject* data) {
    // At most 2500 rounds of 2 ms, about 5 seconds. The loss of the selection is an event, so
    // sleeping without turning the main context would never show it.
    for (int i = 0; i < 2500 && OleIsCurrentClipboard(data) == S_OK; ++i) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      g_usleep(2000);
    }
    // Compared with S_FALSE rather than "not S_OK", so that an error code does not pass for a
    // released object.
    return OleIsCurrentClipboard(data) == S_FALSE;
  }
  std::string folder_;
};

TEST_F(OleClipboardTest, AnotherProcessReadsTheCopyAfterTheSourceIsGone) {
  CLIPFORMAT drag = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"CxDragFormat"));
  {
    auto source = std::make_unique<CComObjectStack2<CxDragDropSource>>();
    PutWide(source->DataObject(), L"投屏 text");
    auto html = ClipboardFormatFromHtml("<b>bold</b>");
    Put(source->DataObject(), HtmlClipboardFormat(), html);
    // Seven bytes, two control characters and "token": a registered format has to pass without any
    // text conversion.
    PutBytes(source->DataObject(), drag, std::string("\x01\x02token", 7));
    Put(source->DataObject(), CF_DIB, SmallDib());
    ASSERT_EQ(OleSetClipboard(source->DataObject()), S_OK);
  }  // the source object dies; the clipboard holds its own copy
  EXPECT_EQ(Xclip("UTF8_STRING"), "投屏 text");
  // The peer gets the plain document with its fragment markers, without the header that the
  // in-process HTML format puts in front.
  EXPECT_EQ(Xclip("text/html"),
            "<html><body><!--StartFragment--><b>bold</b><!--EndFragment--></body></html>");
  EXPECT_EQ(Xclip("CxDragFormat"), std::string("\x01\x02token", 7));
  // Only a DIB was put on the object, so this PNG has to be made by the clipboard layer.
  std::string png = Xclip("image/png");
  auto decoded =
      gfx::DecodeWithPixbuf("png", {reinterpret_cast<const uint8_t*>(png.data()), png.size()});
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 2);
  EXPECT_EQ(decoded->At(0, 0), 0xFFFF0000u);

  // In-process, the same data comes back in the layer's formats.
  IDataObject* pasted = nullptr;
  ASSERT_EQ(OleGetClipboard(&pasted), S_OK);
  auto wide = Read(pasted, CF_UNICODETEXT);
  ASSERT_TRUE(wide);
  EXPECT_STREQ(reinterpret_cast<const wchar_t*>(wide->data()), L"投屏 text");
  auto html = Read(pasted, HtmlClipboardFormat());
  ASSERT_TRUE(html);
  EXPECT_EQ(*HtmlFromClipboardFormat(*html),
            "<html><body><!--StartFragment--><b>bold</b><!--EndFragment--></body></html>");
  auto dib = Read(pasted, CF_DIB);
  ASSERT_TRUE(dib);
  auto pixels = gfx::DecodePackedDib(*dib);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->At(0, 0), 0xFFFF0000u);
  pasted->Release();
}

TEST_F(OleClipboardTest, EachNewCopyClearsTheFormatsOfTheOneBefore) {
  CComObjectStack2<CxDragDropSource> first;
  PutWide(first.DataObject(), L"one");
  Put(first.DataObject(), HtmlClipboardFormat(), ClipboardFormatFromHtml("<i>one</i>"));
  ASSERT_EQ(OleSetClipboard(first.DataObject()), S_OK);
  // Shows that HTML really was on offer, so that its absence further down can only come from the
  // second copy.
  ASSERT_EQ(Xclip("text/html").find("<i>one</i>") != std::string::npos, true);

  CComObjectStack2<CxDragDropSource> second;
  PutWide(second.DataObject(), L"two");
  ASSERT_EQ(OleSetClipboard(second.DataObject()), S_OK);
  EXPECT_EQ(Xclip("UTF8_STRING"), "two");
  // The second object carries text only. If the HTML of the first survived, a paste would mix two
  // copies.
  EXPECT_EQ(Xclip("text/html"), "<xclip failed>");
  IDataObject* pasted = nullptr;
  ASSERT_EQ(OleGetClipboard(&pasted), S_OK);
  FORMATETC html = Format(HtmlClipboardFormat());
  EXPECT_EQ(pasted->QueryGetData(&html), DV_E_FORMATETC);
  pasted->Release();
}

TEST_F(OleClipboardTest, OutsideOffersArriveAsData) {
  CLIPFORMAT drag = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"CxDragFormat"));
  const auto framed = ClipboardFormatFromHtml("<p>from outside</p>");
  // The length is given because a plain literal would end at the zero: 2 control bytes, 5 of
  // "token", the zero and 4 of "tail" make 12.
  const std::string token("\x01\x02token\x00tail", 12);
  // Each case offers raw bytes under one target and reads them back as one format. The refused
  // ones are an HTML header whose end lies far past the data, one whose end (2) comes before its
  // start (9), text that is not valid UTF-8, and a PNG signature without a picture behind it.
  struct Case {
    const char* target;
    std::string bytes;
    CLIPFORMAT format;
    bool accepted;
  } cases[] = {
      {"text/html", "<p>from outside</p>", HtmlClipboardFormat(), true},
      {"HTML Format", "Version:0.9\r\nStartHTML:0000000040\r\nEndHTML:0000999999\r\n<p>x</p>",
       HtmlClipboardFormat(), false},
      {"HTML Format", "Version:0.9\r\nStartHTML:9\r\nEndHTML:2\r\n<p>x</p>", HtmlClipboardFormat(),
       false},
      {"HTML Format", std::string(framed.begin(), framed.end()), HtmlClipboardFormat(), true},
      {"UTF8_STRING", "plain 文字", CF_UNICODETEXT, true},
      {"UTF8_STRING", "\xff\xfe\xfd", CF_UNICODETEXT, false},
      {"image/png", "\x89PNG\r\n\x1a\n-not-a-png", CF_DIB, false},
      // The registered drag format comes by its name, byte for byte, zeros included.
      {"CxDragFormat", token, drag, true},
  };
  for (const auto& c : cases) {
    // Several cases share a target name, so the trace adds the index, taken from the distance to
    // the start of the array.
    SCOPED_TRACE(std::string(c.target) + " case " + std::to_string(&c - cases));
    // Needed in every round: neighbouring cases offer the same target, and without the placeholder
    // WaitForTarget could be satisfied by the offer of the round before.
    TakeClipboard();
    ClipboardOwnerPeer peer(c.target, WriteFile("offer", c.bytes));
    ASSERT_TRUE(peer.started());
    ASSERT_TRUE(WaitForTarget(c.target));
    IDataObject* pasted = nullptr;
    // Succeeds for the refused cases too; bad data shows only when the format is read.
    ASSERT_EQ(OleGetClipboard(&pasted), S_OK);
    auto got = Read(pasted, c.format);
    EXPECT_EQ(got.has_value(), c.accepted);
    if (got && c.format == HtmlClipboardFormat()) {
      auto html = HtmlFromClipboardFormat(*got);
      ASSERT_TRUE(html);
      EXPECT_NE(html->find("<p>from outside</p>"), std::string::npos);
    }
    if (got && c.format == CF_UNICODETEXT) {
      // The offered bytes hold no terminator, so this comparison also depends on the import adding
      // one.
      EXPECT_STREQ(reinterpret_cast<const wchar_t*>(got->data()), L"plain 文字");
    }
    if (got && c.format == drag) {
      EXPECT_EQ(std::string(got->begin(), got->end()), token);
    }
    pasted->Release();
  }
}

TEST_F(OleClipboardTest, FormatAvailabilityFollowsTheOfferOfWhoeverHoldsTheClipboard) {
  CLIPFORMAT drag = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"CxDragFormat"));
  CComObjectStack2<CxDragDropSource> ours;
  PutWide(ours.DataObject(), L"ours");
  Put(ours.DataObject(), HtmlClipboardFormat(), ClipboardFormatFromHtml("<i>ours</i>"));
  ASSERT_EQ(OleSetClipboard(ours.DataObject()), S_OK);
  // For our own copy, only the two formats put on the object count as available; a DIB, the
  // registered drag format and the number 0 do not.
  struct Case {
    UINT format;
    BOOL offered;
  } ours_cases[] = {{CF_UNICODETEXT, TRUE},
                    {HtmlClipboardFormat(), TRUE},
                    {CF_DIB, FALSE},
                    {drag, FALSE},
                    {0, FALSE}};
  for (const auto& c : ours_cases)
    EXPECT_EQ(IsClipboardFormatAvailable(c.format), c.offered) << c.format;

  // Another program's offer, malformed or not, is judged by its target names alone.
  ClipboardOwnerPeer peer("HTML Format", WriteFile("offer", "Version:0.9\r\nnot a header"));
  ASSERT_TRUE(WaitForTarget("HTML Format"));
  Case theirs[] = {{HtmlClipboardFormat(), TRUE}, {CF_UNICODETEXT, FALSE}, {drag, FALSE}};
  for (const auto& c : theirs)
    EXPECT_EQ(IsClipboardFormatAvailable(c.format), c.offered) << c.format;
}

TEST_F(OleClipboardTest, OutsidePngBecomesABitmap) {
  // The picture goes from DIB to PNG, through xclip, and back to a DIB; its width and the opaque
  // red pixel must survive the trip.
  auto png = gfx::EncodeImage(*gfx::DecodePackedDib(SmallDib()), gfx::ImageFormat::kPng, 100);
  ASSERT_TRUE(png);
  TakeClipboard();
  ClipboardOwnerPeer peer("image/png",
                          WriteFile("image.png", std::string(png->begin(), png->end())));
  ASSERT_TRUE(WaitForTarget("image/png"));
  IDataObject* pasted = nullptr;
  ASSERT_EQ(OleGetClipboard(&pasted), S_OK);
  auto dib = Read(pasted, CF_DIB);
  ASSERT_TRUE(dib);
  auto pixels = gfx::DecodePackedDib(*dib);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 2);
  EXPECT_EQ(pixels->At(0, 0), 0xFFFF0000u);
  pasted->Release();
}

TEST_F(OleClipboardTest, CurrentObjectIsKnownUntilReplacedOrFlushed) {
  CComObjectStack2<CxDragDropSource> first;
  PutWide(first.DataObject(), L"first");
  CComObjectStack2<CxDragDropSource> second;
  PutWide(second.DataObject(), L"second");
  // Both objects exist, but neither has been put on the clipboard yet, so existing alone must not
  // make one current.
  EXPECT_EQ(OleIsCurrentClipboard(first.DataObject()), S_FALSE);
  ASSERT_EQ(OleSetClipboard(first.DataObject()), S_OK);
  EXPECT_EQ(OleIsCurrentClipboard(first.DataObject()), S_OK);
  EXPECT_EQ(OleIsCurrentClipboard(second.DataObject()), S_FALSE);
  // Null is no object, so it does not count as current even though the call itself is allowed.
  EXPECT_EQ(OleIsCurrentClipboard(nullptr), S_FALSE);

  ASSERT_EQ(OleSetClipboard(second.DataObject()), S_OK);
  EXPECT_EQ(OleIsCurrentClipboard(first.DataObject()), S_FALSE);
  EXPECT_EQ(OleIsCurrentClipboard(second.DataObject()), S_OK);

  // A flush lets go of the object; what was copied stays on offer.
  EXPECT_EQ(OleFlushClipboard(), S_OK);
  EXPECT_EQ(OleIsCurrentClipboard(second.DataObject()), S_FALSE);
  EXPECT_EQ(Xclip("UTF8_STRING"), "second");

  // Another program taking the clipboard ends it too.
  ASSERT_EQ(OleSetClipboard(first.DataObject()), S_OK);
  ClipboardOwnerPeer peer("UTF8_STRING", WriteFile("other", "other"));
  ASSERT_TRUE(WaitForTarget("UTF8_STRING"));
  // The wait above may already be met by our own text, which is offered as UTF8_STRING too. Only
  // this wait proves that the other process has taken over.
  ASSERT_TRUE(PumpUntilNotCurrent(first.DataObject()));
}

TEST_F(OleClipboardTest, FilesTravelAsUriLists) {
  CComObjectStack2<CxDragDropSource> source;
  Put(source.DataObject(), CF_HDROP, DropFilesFromPaths({L"/tmp/a b.png", L"/tmp/c"}));
  ASSERT_EQ(OleSetClipboard(source.DataObject()), S_OK);
  // The space becomes %20, and every entry ends in CR LF, the last one included.
  EXPECT_EQ(Xclip("text/uri-list"), "file:///tmp/a%20b.png\r\nfile:///tmp/c\r\n");

  // A local file URI gives a path; one that names another host, or uses another scheme, gives
  // none.
  struct Case {
    std::string offered;
    std::vector<std::wstring> paths;  // empty: left out
  } cases[] = {
      {"file:///srv/x.png\r\n", {L"/srv/x.png"}},
      {"file://elsewhere/srv/x.png\r\n", {}},
      {"ftp://example.invalid/x\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered);
    TakeClipboard();
    ClipboardOwnerPeer peer("text/uri-list", WriteFile("files", c.offered));
    ASSERT_TRUE(WaitForTarget("text/uri-list"));
    IDataObject* pasted = nullptr;
    ASSERT_EQ(OleGetClipboard(&pasted), S_OK);
    auto block = Read(pasted, CF_HDROP);
    // A list without a usable path must make the read fail, not produce an empty CF_HDROP block.
    EXPECT_EQ(block.has_value(), !c.paths.empty());
    if (block) {
      EXPECT_EQ(PathsFromDropFiles(*block), c.paths);
    }
    pasted->Release();
  }
}

TEST_F(OleClipboardTest, ASilentOwnerHoldsAPasteForTheBoundAtMost) {
  FakeClipboardOwner owner(FakeClipboardOwner::kSilent);
  ASSERT_TRUE(owner.owns());
  // One second of slack on top of the read timeout allows for scheduling, not for a second
  // timeout.
  const auto bound = kClipboardReadTimeout + std::chrono::seconds(1);
  auto started = std::chrono::steady_clock::now();
  IDataObject* pasted = nullptr;
  ASSERT_EQ(OleGetClipboard(&pasted), S_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - started, bound);
  FORMATETC html = Format(HtmlClipboardFormat());
  EXPECT_EQ(pasted->QueryGetData(&html), DV_E_FORMATETC);  // no offer could be read
  pasted->Release();
  // The clock starts again because this query asks the owner anew and has to keep the bound by
  // itself.
  started = std::chrono::steady_clock::now();
  EXPECT_EQ(IsClipboardFormatAvailable(HtmlClipboardFormat()), FALSE);
  EXPECT_LT(std::chrono::steady_clock::now() - started, bound);
}

TEST_F(OleClipboardTest, AnOfferPastTheCapIsRefusedBeforeItIsTransferred) {
  // This owner answers TARGETS at once, so text/html counts as offered; only reading it meets the
  // announced 104857600 bytes.
  FakeClipboardOwner owner(FakeClipboardOwner::kHuge);
  ASSERT_TRUE(owner.owns());
  IDataObject* pasted = nullptr;
  ASSERT_EQ(OleGetClipboard(&pasted), S_OK);
  FORMATETC html = Format(HtmlClipboardFormat());
  EXPECT_EQ(pasted->QueryGetData(&html), S_OK);  // offered
  EXPECT_FALSE(Read(pasted, HtmlClipboardFormat()));
  pasted->Release();
  // The announced size alone refused it: not one piece was taken.
  EXPECT_EQ(owner.sent(), 0u);
}

}  // namespace
