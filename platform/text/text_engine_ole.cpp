// The engine's embedded objects: the rich-edit OLE interface, insertion, lookup and view
// changes.

#include "platform/text/text_engine.h"

#include <algorithm>

#include "platform/text/unknown_only.h"

namespace rtx {

// Hands out client sites; the engine keeps no state in them.
class ClientSite final : public UnknownOnly<IOleClientSite> {
 public:
  HRESULT SaveObject() override { return E_NOTIMPL; }
  HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT GetContainer(IOleContainer**) override { return E_NOTIMPL; }
  HRESULT ShowObject() override { return E_NOTIMPL; }
  HRESULT OnShowWindow(BOOL) override { return E_NOTIMPL; }
  HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

 private:
  ~ClientSite() override = default;
};

// IRichEditOle over the engine; outlives it safely (calls then fail).
class TextEngine::OleInterface final : public UnknownOnly<IRichEditOle> {
 public:
  // Holds a plain pointer without a reference, so it does not keep the engine alive. Detach has to
  // clear it before the engine goes.
  explicit OleInterface(TextEngine* engine) : engine_(engine) {}
  void Detach() { engine_ = nullptr; }

  HRESULT GetClientSite(IOleClientSite** site) override {
    if (!site) return E_INVALIDARG;
    *site = new ClientSite;
    return S_OK;
  }
  LONG GetObjectCount() override {
    // After Detach the count is 0, while the object calls below answer E_FAIL.
    return engine_ ? static_cast<LONG>(engine_->doc_.objects().size()) : 0;
  }
  LONG GetLinkCount() override { return 0; }
  HRESULT GetObject(LONG iob, REOBJECT* object, DWORD flags) override {
    return engine_ ? engine_->GetObject(iob, object, flags) : E_FAIL;
  }
  HRESULT InsertObject(REOBJECT* object) override {
    return engine_ ? engine_->InsertObject(object) : E_FAIL;
  }

 private:
  // Private, so the object can end only through its reference count and not by a direct delete.
  ~OleInterface() override = default;
  TextEngine* engine_;
};

// Receives the objects' view changes.
class TextEngine::ViewSink final : public UnknownOnly<IAdviseSink> {
 public:
  explicit ViewSink(TextEngine* engine) : engine_(engine) {}
  void Detach() { engine_ = nullptr; }
  void OnViewChange(DWORD, LONG) override {
    // Objects may still hold the sink after the engine has detached it; their late notices are
    // dropped here.
    if (engine_) engine_->OnObjectViewChange();
  }
  // Only view changes move the text.
  void OnDataChange(FORMATETC*, STGMEDIUM*) override {}
  void OnRename(IMoniker*) override {}
  void OnSave() override {}
  void OnClose() override {}

 private:
  ~ViewSink() override = default;
  TextEngine* engine_;
};

// Objects that offer no IViewObject are passed over without an error, since they have no view
// changes to report.
void TextEngine::Advise(const EmbeddedObject& object, bool on) {
  IViewObject* viewer = nullptr;
  if (!object.object ||
      FAILED(object.object->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&viewer))) ||
      !viewer)
    return;
  // Created when first needed and then shared by all the engine's objects, so a notice does not
  // tell which object changed.
  if (on && !view_sink_) view_sink_ = new ViewSink(this);
  // Passing null removes the sink set earlier.
  viewer->SetAdvise(DVASPECT_CONTENT, 0, on ? view_sink_ : nullptr);
  viewer->Release();
}

bool TextEngine::GetOleInterface(IRichEditOle** out) {
  if (!out) return false;
  if (!ole_) ole_ = new OleInterface(this);
  // The caller receives a reference of its own; the engine keeps the first one until
  // ReleaseAllObjects.
  ole_->AddRef();
  *out = ole_;
  return true;
}

HRESULT TextEngine::InsertObject(REOBJECT* object) {
  if (!object || object->cbStruct != sizeof(REOBJECT) || !object->poleobj) return E_INVALIDARG;
  // The callback may veto the insertion, and is asked before anything changes. Without a callback,
  // insertion is allowed.
  if (callback_ && callback_->QueryInsertObject(&object->clsid, object->pstg, object->cp) != S_OK)
    return E_FAIL;
  const bool at_selection = object->cp == REO_CP_SELECTION;
  // An explicit position is clamped into the text and replaces nothing; only REO_CP_SELECTION
  // replaces the selected range.
  const int from = at_selection ? SelMin() : std::clamp<LONG>(object->cp, 0, Length());
  const int to = at_selection ? SelMax() : from;
  const Operation operation(this);
  HRESULT hr = S_OK;
  // The object counts as one character. At length 100 with a limit of 100, replacing one selected
  // character gives 100 and fits, while inserting at a bare caret gives 101 and is refused.
  if (Length() - (to - from) + 1 > max_length_) {
    maxtext_ = true;
    hr = E_OUTOFMEMORY;
  } else {
    auto embedded = std::make_shared<EmbeddedObject>();
    embedded->object = ComRef<IOleObject>(object->poleobj);
    embedded->site = ComRef<IOleClientSite>(object->polesite);
    embedded->storage = ComRef<IStorage>(object->pstg);
    embedded->clsid = object->clsid;
    embedded->aspect = object->dvaspect;
    embedded->flags = object->dwFlags;
    embedded->user = object->dwUser;
    embedded->extent = object->sizel;
    // An extent of zero both ways means the caller gave none, so the object is asked; if that
    // fails, it stays zero.
    if (embedded->extent.cx == 0 && embedded->extent.cy == 0) {
      SIZEL size;
      if (SUCCEEDED(object->poleobj->GetExtent(DVASPECT_CONTENT, &size))) embedded->extent = size;
    }
    // OLE extents are in hundredths of a millimetre, 2540 to the inch, so each side is held
    // between 0 and 100 inches.
    embedded->extent.cx = std::clamp<LONG>(embedded->extent.cx, 0, 2540 * 100);
    embedded->extent.cy = std::clamp<LONG>(embedded->extent.cy, 0, 2540 * 100);
    // Must come before the pointer is moved into the fragment, which leaves `embedded` empty.
    Advise(*embedded, true);
    Fragment fragment;
    fragment.text.assign(1, kObjectChar);
    fragment.uniform_format = InsertionFormat();
    fragment.objects.push_back(PlacedObject{0, std::move(embedded)});
    ReplaceFragment(from, to, fragment, EditKind::kOther, true);
    undo_.Seal();
    SetSelection(from + 1, from + 1, true);
  }
  return hr;
}

HRESULT TextEngine::GetObject(LONG iob, REOBJECT* object, DWORD flags) {
  if (!object || object->cbStruct != sizeof(REOBJECT)) return E_INVALIDARG;
  const auto& objects = doc_.objects();
  const PlacedObject* found = nullptr;
  // A non-negative iob is an index into the object list. REO_IOB_USE_CP looks for an object
  // exactly at object->cp, and REO_IOB_SELECTION takes the first one listed inside the selection.
  if (iob >= 0) {
    if (iob < static_cast<LONG>(objects.size())) found = &objects[iob];
  } else if (iob == REO_IOB_USE_CP) {
    if (object->cp >= 0) {
      for (const auto& placed : objects)
        if (placed.cp == object->cp) found = &placed;
    }
  } else if (iob == REO_IOB_SELECTION) {
    for (const auto& placed : objects) {
      if (placed.cp >= SelMin() && placed.cp < SelMax()) {
        found = &placed;
        break;
      }
    }
  }
  if (!found) return E_INVALIDARG;
  const EmbeddedObject& o = *found->object;
  object->cp = found->cp;
  object->clsid = o.clsid;
  // Interface pointers are cleared first, so the caller never reads back its own old values. Only
  // poleobj is filled in, on request, with a reference the caller must release.
  object->poleobj = nullptr;
  object->pstg = nullptr;
  object->polesite = nullptr;
  if ((flags & REO_GETOBJ_POLEOBJ) && o.object) {
    object->poleobj = o.object.get();
    object->poleobj->AddRef();
  }
  object->sizel = o.extent;
  object->dvaspect = o.aspect;
  object->dwFlags = o.flags;
  object->dwUser = o.user;
  return S_OK;
}

void TextEngine::OnObjectViewChange() {
  bool moved = false;
  for (const auto& placed : doc_.objects()) {
    SIZEL size;
    if (!placed.object->object || FAILED(placed.object->object->GetExtent(DVASPECT_CONTENT, &size)))
      continue;
    size.cx = std::clamp<LONG>(size.cx, 0, 2540 * 100);
    size.cy = std::clamp<LONG>(size.cy, 0, 2540 * 100);
    // An object whose clamped size is unchanged costs no layout work; only its picture may differ.
    if (size.cx == placed.object->extent.cx && size.cy == placed.object->extent.cy) continue;
    placed.object->extent = size;
    layout_.InvalidateParagraph(doc_.ParagraphAt(placed.cp));
    moved = true;
  }
  // Scroll bars and caret depend on the layout, so they are refreshed only if some extent changed.
  // The repaint below happens regardless.
  if (moved) {
    UpdateScrollBars();
    UpdateCaret();
  }
  Invalidate();
}

// Takes the sink off the document's objects while they can still be reached, then drops the undo
// records and the callback.
void TextEngine::ReleaseAllObjects() {
  for (const auto& placed : doc_.objects()) Advise(*placed.object, false);
  undo_.Clear();
  callback_ = ComRef<IRichEditOleCallback>();
  if (view_sink_) {
    // Detach precedes Release because others may still hold references; the sink and the interface
    // then outlive the engine without pointing at it.
    view_sink_->Detach();
    view_sink_->Release();
    view_sink_ = nullptr;
  }
  if (ole_) {
    ole_->Detach();
    ole_->Release();
    ole_ = nullptr;
  }
}

}  // namespace rtx
