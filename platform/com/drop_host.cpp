#include "platform/com/drop_host.h"

#include "platform/com/clipboard_formats.h"
#include "platform/com/com_object.h"
#include "platform/com/data_snapshot.h"
#include "platform/com/drag_actions.h"
#include "platform/com/format_enumerator.h"
#include "platform/com/live_drags.h"
#include "platform/win/host_widget.h"
#include "platform/win/host_window.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxDropFormats = 16;
constexpr size_t kMaxDropBytes = size_t{64} << 20;

// The formats an outside drag offers; their data comes only with the drop.
class OfferedFormats : public ComObjectRoot, public IDataObject {
 public:
  OfferedFormats(IUnknown* outer, std::vector<CLIPFORMAT> formats)
      : ComObjectRoot(outer), formats_(std::move(formats)) {}
  COM_DELEGATING_UNKNOWN()

  HRESULT GetData(FORMATETC* format, STGMEDIUM*) override {
    HRESULT hr = QueryGetData(format);
    return FAILED(hr) ? hr : E_UNEXPECTED;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* format) override {
    if (!format) return E_INVALIDARG;
    if (format->ptd) return DV_E_DVTARGETDEVICE;
    if (std::find(formats_.begin(), formats_.end(), format->cfFormat) == formats_.end())
      return DV_E_FORMATETC;
    return (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
  }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    return EnumerateReadableFormats(formats_, direction, out);
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IDataObject ? static_cast<IDataObject*>(this) : nullptr;
  }
  std::vector<CLIPFORMAT> formats_;
};

struct Offer {
  CLIPFORMAT format;
  std::string target;
};

// "HTML Format" under its own name only when text/html is not there.
int TargetRank(const std::string& target) { return target == "HTML Format" ? 1 : 0; }

// One target per format this layer carries, in the drag's order.
std::vector<Offer> OffersOf(GdkDragContext* context) {
  std::vector<std::string> names;
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
    if (name) names.emplace_back(name);
    g_free(name);
  }
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return TargetRank(a) < TargetRank(b);
  });
  std::vector<Offer> offers;
  for (const auto& name : names) {
    CLIPFORMAT format = FormatForTarget(name);
    if (!format || offers.size() == kMaxDropFormats ||
        std::any_of(offers.begin(), offers.end(),
                    [format](const Offer& o) { return o.format == format; }))
      continue;
    offers.push_back({format, name});
  }
  return offers;
}

struct DropHost {
  HWND hwnd = nullptr;
  GtkWidget* widget = nullptr;  // referenced while hooked
  IDropTarget* target = nullptr;
  GdkDragContext* context = nullptr;  // the drag the target has entered, referenced
  IDataObject* data = nullptr;        // what the target got at DragEnter
  LiveDrag* live = nullptr;           // set when the drag is this process's own
  guint pending_leave = 0;
  // The drop under way: offers still to fetch and what came in.
  bool dropping = false;
  std::vector<Offer> to_fetch;
  size_t next_fetch = 0;
  FormatBytes fetched;
  size_t fetched_bytes = 0;
  DWORD keys = 0;
  POINTL point{};
};

std::map<HWND, std::unique_ptr<DropHost>>& Hosts() {
  static std::map<HWND, std::unique_ptr<DropHost>> hosts;
  return hosts;
}

POINTL ScreenPoint(const DropHost& host, gint x, gint y) {
  POINT point{x, y};
  ClientToScreen(host.hwnd, &point);
  return {point.x, point.y};
}

void CancelPendingLeave(DropHost& host) {
  if (host.pending_leave) g_source_remove(host.pending_leave);
  host.pending_leave = 0;
}

// Forgets the drag the target had entered (without telling the target).
void ForgetDrag(DropHost& host) {
  CancelPendingLeave(host);
  ReleaseInterface(host.data);
  if (host.context) g_object_unref(host.context);
  host.context = nullptr;
  host.live = nullptr;
  host.dropping = false;
  host.to_fetch.clear();
  host.fetched.clear();
  host.fetched_bytes = 0;
}

// The target lets go of the drag; a drop under way ends refused for the source.
void LeaveNow(DropHost& host) {
  if (!host.context) return;
  host.target->DragLeave();
  if (host.dropping) gtk_drag_finish(host.context, FALSE, FALSE, GDK_CURRENT_TIME);
  ForgetDrag(host);
}

// Enters the target with a drag seen for the first time.
DWORD Enter(DropHost& host, GdkDragContext* context, DWORD keys, POINTL point, DWORD allowed) {
  LeaveNow(host);
  host.context = GDK_DRAG_CONTEXT(g_object_ref(context));
  host.live = FindLiveDrag(context);
  if (host.live) {
    host.data = host.live->data;
    host.data->AddRef();
  } else {
    std::vector<CLIPFORMAT> formats;
    for (const auto& offer : OffersOf(context)) formats.push_back(offer.format);
    CreateComObject<OfferedFormats>(nullptr, IID_IDataObject, reinterpret_cast<void**>(&host.data),
                                    std::move(formats));
  }
  DWORD effect = allowed;
  if (FAILED(host.target->DragEnter(host.data, keys, point, &effect))) effect = DROPEFFECT_NONE;
  return effect & allowed;
}

gboolean OnMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto& host = *static_cast<DropHost*>(data);
  if (host.dropping) return TRUE;
  DWORD allowed = EffectsForActions(gdk_drag_context_get_actions(context));
  DWORD keys = DragKeyState(gdk_drag_context_get_device(context));
  POINTL point = ScreenPoint(host, x, y);
  DWORD effect;
  if (host.context != context) {
    effect = Enter(host, context, keys, point, allowed);
  } else {
    CancelPendingLeave(host);  // back over the window within the same drag
    effect = allowed;
    if (FAILED(host.target->DragOver(keys, point, &effect))) effect = DROPEFFECT_NONE;
    effect &= allowed;
  }
  gdk_drag_status(context, ChosenAction(effect, gdk_drag_context_get_suggested_action(context)),
                  time);
  return TRUE;
}

// The toolkit leaves just before a drop: the leave waits for the next idle turn, and a drop
// in between cancels it.
void OnLeave(GtkWidget*, GdkDragContext* context, guint, gpointer data) {
  auto& host = *static_cast<DropHost*>(data);
  if (host.context != context || host.dropping || host.pending_leave) return;
  host.pending_leave = g_idle_add(
      [](gpointer data) -> gboolean {
        auto& host = *static_cast<DropHost*>(data);
        host.pending_leave = 0;
        LeaveNow(host);
        return G_SOURCE_REMOVE;
      },
      &host);
}

// Hands the drop to the target and its answer to the source. The host lets go of the drag
// first, so a target that closes its window on the drop leaves nothing behind.
void FinishDrop(DropHost& host, IDataObject* dropped, guint time) {
  GdkDragContext* context = GDK_DRAG_CONTEXT(g_object_ref(host.context));
  LiveDrag* live = host.live;
  DWORD keys = host.keys;
  POINTL point = host.point;
  IDropTarget* target = host.target;
  target->AddRef();
  ForgetDrag(host);
  DWORD allowed = EffectsForActions(gdk_drag_context_get_actions(context));
  DWORD effect = allowed;
  HRESULT hr = target->Drop(dropped, keys, point, &effect);
  target->Release();
  effect &= allowed;
  GdkDragAction action = SUCCEEDED(hr)
                             ? ChosenAction(effect, gdk_drag_context_get_suggested_action(context))
                             : static_cast<GdkDragAction>(0);
  if (live && action) {
    live->dropped = true;
    live->effect = EffectsForActions(action);
  }
  if (action) gdk_drag_status(context, action, time);
  gtk_drag_finish(context, action != 0, action == GDK_ACTION_MOVE, time);
  g_object_unref(context);
}

void FetchNext(DropHost& host, guint time) {
  if (host.next_fetch < host.to_fetch.size()) {
    const Offer& offer = host.to_fetch[host.next_fetch];
    gtk_drag_get_data(host.widget, host.context, gdk_atom_intern(offer.target.c_str(), FALSE),
                      time);
    return;
  }
  IDataObject* snapshot = nullptr;
  if (CreateDataSnapshot(std::move(host.fetched), &snapshot) != S_OK) {
    LeaveNow(host);
    return;
  }
  FinishDrop(host, snapshot, time);
  snapshot->Release();
}

gboolean OnDrop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto& host = *static_cast<DropHost*>(data);
  CancelPendingLeave(host);
  if (host.dropping) return FALSE;
  DWORD keys = DragKeyState(gdk_drag_context_get_device(context));
  POINTL point = ScreenPoint(host, x, y);
  if (host.context != context)
    Enter(host, context, keys, point, EffectsForActions(gdk_drag_context_get_actions(context)));
  host.keys = keys & ~(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
  host.point = point;
  host.dropping = true;
  if (host.live) {
    IDataObject* own = host.live->data;
    own->AddRef();
    FinishDrop(host, own, time);
    own->Release();
    return TRUE;
  }
  host.to_fetch = OffersOf(context);
  host.next_fetch = 0;
  FetchNext(host, time);
  return TRUE;
}

void OnDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
                    guint, guint time, gpointer data) {
  auto& host = *static_cast<DropHost*>(data);
  if (!host.dropping || host.context != context || host.next_fetch >= host.to_fetch.size()) return;
  const Offer& offer = host.to_fetch[host.next_fetch++];
  gint length = selection ? gtk_selection_data_get_length(selection) : -1;
  if (length >= 0 && host.fetched_bytes + static_cast<size_t>(length) <= kMaxDropBytes) {
    std::span<const uint8_t> bytes(gtk_selection_data_get_data(selection),
                                   static_cast<size_t>(length));
    if (auto stored = ImportFormatBytes(offer.format, offer.target, bytes)) {
      host.fetched_bytes += stored->size();
      host.fetched.emplace_back(offer.format, std::move(*stored));
    }
  }
  FetchNext(host, time);
}

}  // namespace

bool AttachDropHost(HWND hwnd, IDropTarget* target) {
  GtkWidget* widget = HostWidgetOf(hwnd);
  if (!widget || !target) return false;
  DetachDropHost(hwnd);
  auto host = std::make_unique<DropHost>();
  host->hwnd = hwnd;
  host->widget = GTK_WIDGET(g_object_ref(widget));
  host->target = target;
  // No targets of its own: every drag is offered, and the target decides.
  gtk_drag_dest_set(
      widget, static_cast<GtkDestDefaults>(0), nullptr, 0,
      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
  g_signal_connect(widget, "drag-motion", G_CALLBACK(OnMotion), host.get());
  g_signal_connect(widget, "drag-leave", G_CALLBACK(OnLeave), host.get());
  g_signal_connect(widget, "drag-drop", G_CALLBACK(OnDrop), host.get());
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnDataReceived), host.get());
  Hosts()[hwnd] = std::move(host);
  return true;
}

void DetachDropHost(HWND hwnd) {
  auto found = Hosts().find(hwnd);
  if (found == Hosts().end()) return;
  std::unique_ptr<DropHost> host = std::move(found->second);
  Hosts().erase(found);
  LeaveNow(*host);
  ForgetDrag(*host);
  g_signal_handlers_disconnect_by_data(host->widget, host.get());
  gtk_drag_dest_unset(host->widget);
  g_object_unref(host->widget);
}
