#include "platform/com/drop_host.h"

#include "platform/com/clipboard_formats.h"
#include "platform/com/drag_actions.h"
#include "platform/com/live_drags.h"
#include "platform/com/offered_data.h"
#include "platform/com/selection_owner.h"
#include "platform/com/selection_reader.h"
#include "platform/win/host_widget.h"
#include "platform/win/host_window.h"

#include <gdk/gdkx.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A drag source that dies over a window sends no leave: its drag selection losing its owner
// tells, checked this often.
constexpr guint kSourceWatchMs = 250;
// Each read of a dropped format gives up after this long.
constexpr std::chrono::milliseconds kDropReadTimeout{2000};

// The drag's data lives in this selection while the drag runs.
const char* const kDragSelection = "XdndSelection";

std::vector<Offer> OffersOf(GdkDragContext* context) {
  std::vector<std::string> names;
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
    if (name) names.emplace_back(name);
    g_free(name);
  }
  return OffersFromTargets(std::move(names));
}

struct DropHost {
  HWND hwnd = nullptr;
  GtkWidget* widget = nullptr;  // referenced while hooked
  IDropTarget* target = nullptr;
  GdkDragContext* context = nullptr;  // the drag the target has entered, referenced
  IDataObject* data = nullptr;        // what the target got at DragEnter
  LiveDrag* live = nullptr;           // set when the drag is this process's own
  guint pending_leave = 0;
  guint source_watch = 0;  // while another program's drag is entered
};

std::map<HWND, std::unique_ptr<DropHost>>& Hosts() {
  static std::map<HWND, std::unique_ptr<DropHost>> hosts;
  return hosts;
}

// The toolkit reads a widget's drop site again after our drop handler returns, and a target may
// close its window inside its drop: the site is unset only once the signal is over, on the next
// idle turn.
struct DropSite {
  int drops_running = 0;
  bool unset_wanted = false;
  guint unset_source = 0;  // the idle that unsets it; it holds a reference on the widget
};

std::map<GtkWidget*, DropSite>& Sites() {
  static std::map<GtkWidget*, DropSite> sites;
  return sites;
}

gboolean UnsetSiteNow(gpointer data) {
  auto* widget = static_cast<GtkWidget*>(data);
  Sites().erase(widget);
  gtk_drag_dest_unset(widget);
  g_object_unref(widget);
  return G_SOURCE_REMOVE;
}

void UnsetDropSite(GtkWidget* widget) {
  auto found = Sites().find(widget);
  if (found != Sites().end() && found->second.drops_running > 0) {
    found->second.unset_wanted = true;
    return;
  }
  gtk_drag_dest_unset(widget);
}

// No targets of its own: every drag is offered, and the target decides. A site whose unset is
// still waiting is kept as it is: setting it again would free it just the same.
void SetDropSite(GtkWidget* widget) {
  auto found = Sites().find(widget);
  if (found != Sites().end() && (found->second.unset_wanted || found->second.unset_source)) {
    DropSite& site = found->second;
    if (site.unset_source) {
      g_source_remove(site.unset_source);
      g_object_unref(widget);
    }
    site.unset_wanted = false;
    site.unset_source = 0;
    if (site.drops_running == 0) Sites().erase(found);
    return;
  }
  gtk_drag_dest_set(
      widget, static_cast<GtkDestDefaults>(0), nullptr, 0,
      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
}

// Marks the widget's drop signal as running, for its lifetime.
class DropSignalScope {
 public:
  explicit DropSignalScope(GtkWidget* widget) : widget_(GTK_WIDGET(g_object_ref(widget))) {
    ++Sites()[widget_].drops_running;
  }
  ~DropSignalScope() {
    DropSite& site = Sites()[widget_];
    if (--site.drops_running == 0 && site.unset_wanted) {
      site.unset_wanted = false;
      site.unset_source = g_idle_add(UnsetSiteNow, g_object_ref(widget_));
    }
    if (site.drops_running == 0 && !site.unset_source) Sites().erase(widget_);
    g_object_unref(widget_);
  }
  DropSignalScope(const DropSignalScope&) = delete;
  DropSignalScope& operator=(const DropSignalScope&) = delete;

 private:
  GtkWidget* widget_;
};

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
  if (host.source_watch) g_source_remove(host.source_watch);
  host.source_watch = 0;
  ReleaseInterface(host.data);
  if (host.context) g_object_unref(host.context);
  host.context = nullptr;
  host.live = nullptr;
}

// The target lets go of the drag; the host has forgotten it first, so a target that closes
// its window here leaves nothing behind.
void LeaveNow(DropHost& host) {
  if (!host.context) return;
  IDropTarget* target = host.target;
  target->AddRef();
  ForgetDrag(host);
  target->DragLeave();
  target->Release();
}

GdkAtom DragSelection() { return gdk_atom_intern_static_string(kDragSelection); }

// Whether the drag's selection still has an owner; a source that died took it along.
bool DragSourceAlive(GtkWidget* widget) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  if (!GDK_IS_X11_DISPLAY(display)) return true;
  return XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display),
                            gdk_x11_atom_to_xatom_for_display(display, DragSelection())) != None;
}

gboolean WatchSource(gpointer data) {
  auto& host = *static_cast<DropHost*>(data);
  if (DragSourceAlive(host.widget)) return G_SOURCE_CONTINUE;
  host.source_watch = 0;
  LeaveNow(host);
  return G_SOURCE_REMOVE;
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
    // Until the drop only the formats are known.
    CreateOfferedData(OffersOf(context), nullptr, &host.data);
    host.source_watch = g_timeout_add(kSourceWatchMs, WatchSource, &host);
  }
  DWORD effect = allowed;
  if (FAILED(host.target->DragEnter(host.data, keys, point, &effect))) effect = DROPEFFECT_NONE;
  return effect & allowed;
}

gboolean OnMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto& host = *static_cast<DropHost*>(data);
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
  if (host.context != context || host.pending_leave) return;
  host.pending_leave = g_idle_add(
      [](gpointer data) -> gboolean {
        auto& host = *static_cast<DropHost*>(data);
        host.pending_leave = 0;
        LeaveNow(host);
        return G_SOURCE_REMOVE;
      },
      &host);
}

// Another program's drop: each format is read from the drag's source when the target first
// asks for it, bounded in time and size. A drag selection this process holds (a drag of ours
// that is not a live one) would be served by the loop this read blocks: it gives nothing.
IDataObject* OutsideDrop(DropHost& host, guint time) {
  FetchTarget fetch;
  if (!SelectionHeldByThisProcess(DragSelection())) {
    SelectionReadRequest request;
    request.display = gdk_display_get_name(gtk_widget_get_display(host.widget));
    request.selection = kDragSelection;
    request.time = time;
    request.timeout = kDropReadTimeout;
    request.max_bytes = kMaxTransferBytes;
    fetch = [request](const std::string& target) { return ReadSelection(request, target); };
  }
  IDataObject* dropped = nullptr;
  CreateOfferedData(OffersOf(host.context), std::move(fetch), &dropped);
  return dropped;
}

// Hands the drop to the target and its answer to the source. The host lets go of the drag
// first, so a target that closes its window on the drop leaves nothing behind; the target
// itself lives through its Drop by the reference taken here.
gboolean OnDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                gpointer data) {
  const DropSignalScope running(widget);
  auto& host = *static_cast<DropHost*>(data);
  CancelPendingLeave(host);
  const DWORD allowed = EffectsForActions(gdk_drag_context_get_actions(context));
  const DWORD keys =
      DragKeyState(gdk_drag_context_get_device(context)) & ~(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
  const POINTL point = ScreenPoint(host, x, y);
  if (host.context != context) Enter(host, context, keys, point, allowed);
  IDataObject* dropped = nullptr;
  if (host.live) {
    dropped = host.live->data;
    dropped->AddRef();
  } else {
    dropped = OutsideDrop(host, time);
  }
  g_object_ref(context);
  LiveDrag* live = host.live;
  IDropTarget* target = host.target;
  target->AddRef();
  ForgetDrag(host);
  DWORD effect = allowed;
  HRESULT hr = E_FAIL;
  if (dropped) {
    hr = target->Drop(dropped, keys, point, &effect);
    dropped->Release();
  } else {
    target->DragLeave();
  }
  target->Release();
  effect &= allowed;
  const GdkDragAction action =
      SUCCEEDED(hr) ? ChosenAction(effect, gdk_drag_context_get_suggested_action(context))
                    : static_cast<GdkDragAction>(0);
  if (live && action) {
    live->dropped = true;
    live->effect = EffectsForActions(action);
  }
  if (action) gdk_drag_status(context, action, time);
  gtk_drag_finish(context, action != 0, action == GDK_ACTION_MOVE, time);
  g_object_unref(context);
  return TRUE;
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
  SetDropSite(widget);
  g_signal_connect(widget, "drag-motion", G_CALLBACK(OnMotion), host.get());
  g_signal_connect(widget, "drag-leave", G_CALLBACK(OnLeave), host.get());
  g_signal_connect(widget, "drag-drop", G_CALLBACK(OnDrop), host.get());
  Hosts()[hwnd] = std::move(host);
  return true;
}

void DetachDropHost(HWND hwnd) {
  auto found = Hosts().find(hwnd);
  if (found == Hosts().end()) return;
  std::unique_ptr<DropHost> host = std::move(found->second);
  Hosts().erase(found);
  LeaveNow(*host);
  g_signal_handlers_disconnect_by_data(host->widget, host.get());
  UnsetDropSite(host->widget);
  g_object_unref(host->widget);
}

void LeaveEndedDrag(const LiveDrag* live) {
  if (!live) return;
  std::vector<HWND> entered;
  for (const auto& [hwnd, host] : Hosts())
    if (host->live == live) entered.push_back(hwnd);
  // A leave may close windows: each host is looked up again.
  for (HWND hwnd : entered) {
    auto found = Hosts().find(hwnd);
    if (found != Hosts().end() && found->second->live == live) LeaveNow(*found->second);
  }
}
