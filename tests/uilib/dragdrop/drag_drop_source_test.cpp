/*
 * Exercises CxDragDropSource in its two roles: a store of clipboard media served through the data
 * object interface, and the drop source that steers a drag. SetData takes over a medium under its
 * format key, GetData hands out either a copy or a counted share of it, and EnumFormatEtc lists
 * the keys. Most checks are about ownership: who frees a block, and when a release object is let
 * go. Keeper makes that visible through its count, while the stores live on the stack and are not
 * freed by counting.
 */
#include "platform/com/clipboard_formats.h"
#include "uilib/dragdrop/drag_drop_source.h"
#include "platform/com/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

FORMATETC Format(CLIPFORMAT cf, DWORD tymed = TYMED_HGLOBAL) {
  // No target device and index -1 ask for the whole content, the usual form of a format request.
  return {cf, nullptr, DVASPECT_CONTENT, -1, tymed};
}

STGMEDIUM GlobalMedium(const std::string& text) {
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  // The terminating zero is copied too, as TextOf needs it to find the end. The block belongs to
  // the caller until SetData takes it or ReleaseStgMedium frees it.
  medium.hGlobal =
      GlobalFromBytes({reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1});
  return medium;
}

std::string TextOf(HGLOBAL block) {
  auto bytes = BytesFromGlobal(block);
  // Reads up to the zero and not to the end of the block, since GlobalAlloc may round a block's
  // size up.
  return std::string(reinterpret_cast<const char*>(bytes.data()));
}

// Counts its own releases, standing in for a medium's release object.
struct Keeper : IUnknown {
  // Starts with the one reference that travels with the medium. Release deletes nothing, as tests
  // keep the object on the stack, so 0 simply means that the store has let go.
  int refs = 1;
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = this;
    ++refs;
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
};

TEST(CxDragDropSource, LookupResultsByKeyAndMediumType) {
  CComObjectStack2<CxDragDropSource> store;
  FORMATETC text = Format(CF_TEXT);
  STGMEDIUM medium = GlobalMedium("hello");
  // TRUE passes ownership to the store, so the test does not release the medium afterwards.
  ASSERT_EQ(store.SetData(&text, &medium, TRUE), S_OK);

  // The requested medium type is a mask: HGLOBAL with ISTREAM overlaps the stored HGLOBAL and
  // succeeds, ISTREAM alone gives DV_E_TYMED. Index 0 differs from the stored -1 and counts as
  // another format. The last case only needs a device pointer that is not null.
  struct Case {
    FORMATETC format;
    HRESULT expected;
  } cases[] = {
      {Format(CF_TEXT), S_OK},
      {Format(CF_TEXT, TYMED_ISTREAM), DV_E_TYMED},
      {Format(CF_TEXT, TYMED_HGLOBAL | TYMED_ISTREAM), S_OK},
      {Format(CF_UNICODETEXT), DV_E_FORMATETC},
      {{CF_TEXT, nullptr, DVASPECT_CONTENT, 0, TYMED_HGLOBAL}, DV_E_FORMATETC},
      {{CF_TEXT, reinterpret_cast<DVTARGETDEVICE*>(&medium), DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
       DV_E_DVTARGETDEVICE},
  };
  for (auto& c : cases) EXPECT_EQ(store.QueryGetData(&c.format), c.expected) << c.format.cfFormat;
}

TEST(CxDragDropSource, GetDataHandsOutIndependentCopies) {
  CComObjectStack2<CxDragDropSource> store;
  FORMATETC text = Format(CF_TEXT);
  STGMEDIUM medium = GlobalMedium("copy me");
  ASSERT_EQ(store.SetData(&text, &medium, TRUE), S_OK);
  STGMEDIUM first{}, second{};
  ASSERT_EQ(store.GetData(&text, &first), S_OK);
  ASSERT_EQ(store.GetData(&text, &second), S_OK);
  EXPECT_NE(first.hGlobal, second.hGlobal);
  // The store owns this block by now; its handle is only compared, not used.
  EXPECT_NE(first.hGlobal, medium.hGlobal);
  // Without a release object the receiver owns its copy, and ReleaseStgMedium frees the block
  // itself.
  EXPECT_EQ(first.pUnkForRelease, nullptr);
  // Freeing the first copy must harm neither the second one nor the stored block, which the third
  // request reads again.
  ReleaseStgMedium(&first);
  EXPECT_EQ(TextOf(second.hGlobal), "copy me");
  ReleaseStgMedium(&second);
  STGMEDIUM third{};
  ASSERT_EQ(store.GetData(&text, &third), S_OK);
  EXPECT_EQ(TextOf(third.hGlobal), "copy me");
  ReleaseStgMedium(&third);
}

TEST(CxDragDropSource, SetDataTakesOverAndReplacesPerKey) {
  CComObjectStack2<CxDragDropSource> store;
  FORMATETC text = Format(CF_TEXT);
  STGMEDIUM refused = GlobalMedium("not taken");
  // With FALSE the caller would stay the owner. The store refuses that, keeps nothing, and leaves
  // the medium for the test to release.
  EXPECT_EQ(store.SetData(&text, &refused, FALSE), E_NOTIMPL);
  EXPECT_EQ(store.QueryGetData(&text), DV_E_FORMATETC);
  ReleaseStgMedium(&refused);

  // The first medium is shared through a release object, so its release is observable.
  Keeper keeper;
  STGMEDIUM shared = GlobalMedium("first");
  shared.pUnkForRelease = &keeper;
  // Remembered for the end of the test: ReleaseStgMedium calls a release object instead of freeing
  // the block, so the block stays the test's to free.
  HGLOBAL shared_block = shared.hGlobal;
  ASSERT_EQ(store.SetData(&text, &shared, TRUE), S_OK);
  STGMEDIUM out{};
  ASSERT_EQ(store.GetData(&text, &out), S_OK);
  EXPECT_EQ(out.hGlobal, shared_block);  // shared, with one more reference on the keeper
  // The keeper's count runs 1 at the start, 2 while out is held, 1 after out is released, and 0
  // once the replacement drops the stored medium.
  EXPECT_EQ(keeper.refs, 2);
  ReleaseStgMedium(&out);
  STGMEDIUM replacement = GlobalMedium("second");
  ASSERT_EQ(store.SetData(&text, &replacement, TRUE), S_OK);
  EXPECT_EQ(keeper.refs, 0);
  GlobalFree(shared_block);

  IEnumFORMATETC* formats = nullptr;
  ASSERT_EQ(store.EnumFormatEtc(DATADIR_GET, &formats), S_OK);
  FORMATETC seen[4];
  ULONG count = 0;
  // Fewer formats than the four asked for give S_FALSE. A count of 1 shows that the second SetData
  // replaced the entry and did not add another.
  EXPECT_EQ(formats->Next(4, seen, &count), S_FALSE);
  EXPECT_EQ(count, 1u);
  formats->Release();
  ASSERT_EQ(store.GetData(&text, &out), S_OK);
  EXPECT_EQ(TextOf(out.hGlobal), "second");
  ReleaseStgMedium(&out);
}

TEST(CxDragDropSource, MediumReleasedByTheObjectItselfHoldsNoReference) {
  CComObjectStack2<CxDragDropSource> store;
  FORMATETC text = Format(CF_TEXT);
  STGMEDIUM medium = GlobalMedium("self");
  HGLOBAL block = medium.hGlobal;
  // The store is named as its own release object. Keeping that would make it hold a reference on
  // itself, so the medium has to be stored without one.
  medium.pUnkForRelease = static_cast<IDropSource*>(&store);
  ASSERT_EQ(store.SetData(&text, &medium, TRUE), S_OK);
  // Without a release object the block is the store's own and is handed out as a copy.
  STGMEDIUM out{};
  ASSERT_EQ(store.GetData(&text, &out), S_OK);
  EXPECT_NE(out.hGlobal, block);
  EXPECT_EQ(out.pUnkForRelease, nullptr);
  ReleaseStgMedium(&out);
}

TEST(CxDragDropSource, ClearedStoreServesNothingOfTheFillBefore) {
  CComObjectStack2<CxDragDropSource> store;
  FORMATETC text = Format(CF_TEXT), html = Format(HtmlClipboardFormat());
  Keeper keeper;
  STGMEDIUM first_text = GlobalMedium("yesterday");
  first_text.pUnkForRelease = &keeper;
  HGLOBAL first_block = first_text.hGlobal;
  ASSERT_EQ(store.SetData(&text, &first_text, TRUE), S_OK);
  STGMEDIUM first_html = GlobalMedium("<b>yesterday</b>");
  ASSERT_EQ(store.SetData(&html, &first_html, TRUE), S_OK);

  // The next fill has no text: after a clear only what it stores is served.
  store.Clear();
  EXPECT_EQ(keeper.refs, 0);  // the earlier medium went back to its owner
  // The keeper only counted the release, so the block is still there to be freed.
  GlobalFree(first_block);
  STGMEDIUM second_html = GlobalMedium("<b>today</b>");
  ASSERT_EQ(store.SetData(&html, &second_html, TRUE), S_OK);
  EXPECT_EQ(store.QueryGetData(&text), DV_E_FORMATETC);
  STGMEDIUM out{};
  ASSERT_EQ(store.GetData(&html, &out), S_OK);
  EXPECT_EQ(TextOf(out.hGlobal), "<b>today</b>");
  ReleaseStgMedium(&out);
  IEnumFORMATETC* formats = nullptr;
  ASSERT_EQ(store.EnumFormatEtc(DATADIR_GET, &formats), S_OK);
  FORMATETC seen[4];
  ULONG count = 0;
  formats->Next(4, seen, &count);
  formats->Release();
  // One entry, not two: Clear emptied the list of formats along with the media.
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(seen[0].cfFormat, HtmlClipboardFormat());
}

TEST(CxDragDropSource, EnumeratorsKeepTheirOwnListInEitherDirection) {
  CComObjectStack2<CxDragDropSource> store;
  FORMATETC text = Format(CF_TEXT), unicode = Format(CF_UNICODETEXT);
  STGMEDIUM a = GlobalMedium("a");
  ASSERT_EQ(store.SetData(&text, &a, TRUE), S_OK);
  IEnumFORMATETC* early = nullptr;
  // Both directions are served from the same list, so DATADIR_SET works like DATADIR_GET.
  ASSERT_EQ(store.EnumFormatEtc(DATADIR_SET, &early), S_OK);
  STGMEDIUM b = GlobalMedium("b");
  ASSERT_EQ(store.SetData(&unicode, &b, TRUE), S_OK);
  IEnumFORMATETC* late = nullptr;
  ASSERT_EQ(store.EnumFormatEtc(DATADIR_GET, &late), S_OK);

  FORMATETC seen[4];
  ULONG count = 0;
  late->Next(4, seen, &count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(seen[0].cfFormat, CF_TEXT);
  EXPECT_EQ(seen[1].cfFormat, CF_UNICODETEXT);
  // The earlier enumerator still walks the list it was given, unharmed by the later refill.
  early->Next(4, seen, &count);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(seen[0].cfFormat, CF_TEXT);
  IEnumFORMATETC* clone = nullptr;
  // Next has left late at its end. Reset goes back to 0 and Skip(1) moves to 1, and the clone
  // takes over that position, so its first format is CF_UNICODETEXT. It must also survive the
  // release of late.
  ASSERT_EQ(late->Reset(), S_OK);
  ASSERT_EQ(late->Skip(1), S_OK);
  ASSERT_EQ(late->Clone(&clone), S_OK);
  late->Release();
  early->Release();
  // The count pointer may be null when a single element is requested.
  EXPECT_EQ(clone->Next(1, seen, nullptr), S_OK);
  EXPECT_EQ(seen[0].cfFormat, CF_UNICODETEXT);
  EXPECT_EQ(clone->Skip(1), S_FALSE);
  clone->Release();
}

TEST(CxDragDropSource, DropSourceAnswers) {
  CComObjectStack2<CxDragDropSource> source;
  // Escape cancels even while the button is held.
  EXPECT_EQ(source.QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
  EXPECT_EQ(source.QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
  // A release of the button ends the drag by the last feedback. None has been given yet, so it
  // cancels; after COPY it drops, and after NONE it cancels again.
  EXPECT_EQ(source.QueryContinueDrag(FALSE, 0), DRAGDROP_S_CANCEL);
  EXPECT_EQ(source.GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
  EXPECT_EQ(source.QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
  source.GiveFeedback(DROPEFFECT_NONE);
  EXPECT_EQ(source.QueryContinueDrag(FALSE, 0), DRAGDROP_S_CANCEL);

  void* p = nullptr;
  EXPECT_EQ(source.QueryInterface(IID_IDropSource, &p), S_OK);
  EXPECT_EQ(p, static_cast<IDropSource*>(&source));
  EXPECT_EQ(source.QueryInterface(IID_IUnknown, &p), S_OK);
  // COM identifies an object by its IUnknown pointer, so this query has to give the same pointer
  // each time, here that of the data object.
  EXPECT_EQ(p, source.DataObject());
  EXPECT_EQ(source.QueryInterface(IID_IDropTarget, &p), E_NOINTERFACE);
  // Preset to something other than null, to show that a failed query clears the output.
  p = &source;
  EXPECT_EQ(source.QueryInterface(IID_IStream, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  // The count of an object on the stack stays at 1 in both directions, so the pointers queried
  // above need no release.
  EXPECT_EQ(source.AddRef(), 1u);
  EXPECT_EQ(source.Release(), 1u);
}

}  // namespace
