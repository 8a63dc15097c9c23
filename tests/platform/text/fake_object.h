#pragma once

// An embedded object for the engine's tests: it reports an extent, records how it is drawn,
// closed and advised, and paints its bounds in one colour.

#include "platform/gfx/gdi_dc.h"
#include "platform/text/embeddable_object.h"
#include "platform/text/text_ole.h"

#include <cairo.h>

#include <vector>

namespace rtx::testing {

class FakeObject final : public EmbeddableObject {
 public:
  // In the initializer the inner name is the parameter, which hides the member.
  explicit FakeObject(SIZEL extent) : extent(extent) {}

  // IUnknown is handed out through the IOleObject base each time, so repeated queries give the
  // same pointer. Only a successful query adds a reference.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IViewObject) {
      *out = static_cast<IViewObject*>(this);
    } else if (iid == IID_IUnknown) {
      *out = static_cast<IOleObject*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }  // lives on the test's stack

  HRESULT SetClientSite(IOleClientSite*) override { return S_OK; }
  HRESULT GetExtent(DWORD, SIZEL* size) override {
    *size = extent;
    return S_OK;
  }
  HRESULT GetUserClassID(CLSID* clsid) override {
    *clsid = CLSID{};
    return S_OK;
  }
  HRESULT Close(DWORD) override {
    ++closed;
    return S_OK;
  }
  HRESULT Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, const RECTL* bounds, const RECTL*,
               BOOL (*)(ULONG_PTR), ULONG_PTR) override {
    // Recorded before the dc is looked at, so a draw without a surface still counts. The bounds
    // are stored as passed: with left 10 and an x offset of 5 the record says 10 while the paint
    // starts at 15.
    drawn.push_back(*bounds);
    if (cairo_surface_t* surface = dc ? GetDCSurface(dc) : nullptr) {
      cairo_t* cr = cairo_create(surface);
      cairo_set_source_rgb(cr, 0, 0.8, 0);
      cairo_rectangle(cr, bounds->left + paint_offset.x, bounds->top + paint_offset.y,
                      bounds->right - bounds->left, bounds->bottom - bounds->top);
      cairo_fill(cr);
      cairo_destroy(cr);
    }
    return S_OK;
  }
  // Holds one reference on the current sink. Passing null gives it back and leaves no sink.
  HRESULT SetAdvise(DWORD, DWORD, IAdviseSink* new_sink) override {
    if (sink) sink->Release();
    sink = new_sink;
    if (sink) sink->AddRef();
    return S_OK;
  }

  SIZEL extent;
  POINT paint_offset{};  // the client's top-left, added as the rich edit's objects do
  // Starts at 1 for the test's own reference, so a return to 1 shows that the engine gave back
  // what it took.
  std::uint32_t refs = 1;
  int closed = 0;
  std::vector<RECTL> drawn;
  IAdviseSink* sink = nullptr;
};

class FakeCallback final : public IRichEditOleCallback {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }
  HRESULT GetNewStorage(IStorage**) override { return E_NOTIMPL; }
  HRESULT QueryInsertObject(CLSID*, IStorage*, LONG) override { return insert_answer; }
  HRESULT DeleteObject(IOleObject* object) override {
    // Stores the bare pointer without a reference, so it serves for comparing identities.
    deleted.push_back(object);
    return S_OK;
  }
  HRESULT QueryAcceptData(IDataObject*, UINT*, DWORD reco, BOOL really, void*) override {
    // Keeps the really flag too, which lets a test tell a mere query from an actual transfer.
    accept_calls.push_back({reco, really});
    return accept_answer;
  }
  HRESULT GetClipboardData(CHARRANGE* range, DWORD reco, IDataObject**) override {
    // The range is copied out because the pointer belongs to the caller; the call is then
    // declined.
    clipboard_calls.push_back({range->cpMin, range->cpMax, reco});
    return E_NOTIMPL;
  }
  HRESULT GetContextMenu(WORD seltype, IOleObject* object, CHARRANGE* range, HMENU*) override {
    // The range is stored by value, so the record stays valid after the caller's range is gone.
    menus.push_back({seltype, object, *range});
    return S_OK;
  }

  struct Menu {
    WORD seltype;
    IOleObject* object;
    CHARRANGE range;
  };
  struct Accept {
    DWORD reco;
    BOOL really;
  };
  struct Clip {
    LONG min, max;
    DWORD reco;
  };
  std::uint32_t refs = 1;
  // Both answers start as consent; a test sets a failure code here to see how the engine takes a
  // refusal.
  HRESULT insert_answer = S_OK;
  HRESULT accept_answer = S_OK;
  std::vector<IOleObject*> deleted;
  std::vector<Accept> accept_calls;
  std::vector<Clip> clipboard_calls;
  std::vector<Menu> menus;
};

}  // namespace rtx::testing
