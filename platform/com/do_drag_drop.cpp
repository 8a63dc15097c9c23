/*
 * Makes a blocking call out of the toolkit's asynchronous drag. DoDragDrop copies the data into
 * bytes per target, starts the drag from an invisible widget and turns the loops until OnEnd sets
 * ended. The signal handlers and the Poll timer share one DragRun on its stack, so all of them
 * must be detached before it returns. The effect comes from the live drag's record when a target
 * of this process took the drop, otherwise from the toolkit.
 */
#include "platform/com/do_drag_drop.h"

#include "platform/com/clipboard_formats.h"
#include "platform/com/data_snapshot.h"
#include "platform/com/drag_actions.h"
#include "platform/com/drop_host.h"
#include "platform/com/live_drags.h"
#include "platform/win/dialog.h"
#include "platform/win/input_constants.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_queue.h"
#include "platform/win/win_messages.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr guint kPollMs = 20;
// Tells the token target apart in OnDataGet; every other info value is an index into served.
constexpr guint kTokenInfo = G_MAXUINT;

// The bytes the drag serves, per target, ready to send.
struct Served {
  std::string target;
  std::vector<uint8_t> bytes;
};

struct DragRun {
  IDropSource* source = nullptr;
  GdkDragContext* context = nullptr;
  std::vector<Served> served;
  std::string token;
  bool ended = false;
  bool failed = false;
  bool succeeded = false;
  bool released = false;  // the button is up: the toolkit drops or cancels from here
  // EffectsForActions cannot return all bits set, so the first poll of a running drag gives
  // feedback even for DROPEFFECT_NONE.
  DWORD last_feedback = ~DWORD{0};
};

std::vector<Served> ServedTargets(IDataObject* data) {
  std::vector<Served> served;
  for (const auto& [format, stored] : CopyGlobalFormats(data)) {
    for (const auto& target : TargetsForFormat(format)) {
      // Several formats may map to one target name: the first that exports successfully wins, and
      // a failed export leaves the name open for a later format.
      if (std::any_of(served.begin(), served.end(),
                      [&target](const Served& s) { return s.target == target; }))
        continue;
      if (auto bytes = ExportFormatBytes(format, target, stored))
        served.push_back({target, std::move(*bytes)});
    }
  }
  return served;
}

void OnDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint info, guint,
               gpointer data) {
  auto& run = *static_cast<DragRun*>(data);
  if (info == kTokenInfo) {
    // Targets of this process find the object through the name; the bytes say nothing.
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, nullptr, 0);
    return;
  }
  if (info >= run.served.size()) return;
  const Served& s = run.served[info];
  gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, s.bytes.data(),
                         static_cast<gint>(s.bytes.size()));
}

gboolean OnFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer data) {
  // The toolkit emits drag-failed before drag-end, so OnEnd can rely on this flag.
  static_cast<DragRun*>(data)->failed = true;
  return TRUE;  // no snap-back animation: the drag ends at once
}

void OnEnd(GtkWidget*, GdkDragContext* context, gpointer data) {
  auto& run = *static_cast<DragRun*>(data);
  run.succeeded = !run.failed && gdk_drag_drop_succeeded(context);
  run.ended = true;
}

// Tells the source the target's current answer and asks whether the drag goes on.
gboolean Poll(gpointer data) {
  auto& run = *static_cast<DragRun*>(data);
  if (run.ended || run.released) return G_SOURCE_REMOVE;
  DWORD feedback = EffectsForActions(gdk_drag_context_get_selected_action(run.context));
  if (feedback != run.last_feedback) {
    run.last_feedback = feedback;
    run.source->GiveFeedback(feedback);
  }
  DWORD keys = DragKeyState(gdk_drag_context_get_device(run.context));
  if (!(keys & MK_LBUTTON)) {
    run.released = true;
    return G_SOURCE_REMOVE;
  }
  // Only DRAGDROP_S_CANCEL stops the drag here; any other answer, a failure included, lets it go
  // on.
  if (run.source->QueryContinueDrag(FALSE, keys) == DRAGDROP_S_CANCEL) {
    gtk_drag_cancel(run.context);
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

// Serves the thread's messages and the toolkit until the drag has ended.
void RunUntilEnded(DragRun& run) {
  while (!run.ended) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Posted again so that the caller's own message loop gets the quit once DoDragDrop has
        // returned.
        PostQuitMessage(static_cast<int>(msg.wParam));
        gtk_drag_cancel(run.context);
        // The cancel ends the drag within the next turns; the quit waits until then.
        while (!run.ended) g_main_context_iteration(nullptr, TRUE);
        return;
      }
      if (!RunPreTranslateHook(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      continue;
    }
    // This call blocks until something happens, so it must not start after the drag has ended.
    // While the button is held, the Poll timer wakes it about every 20 ms.
    if (!run.ended) g_main_context_iteration(nullptr, TRUE);
  }
}

}  // namespace

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD ok_effects, DWORD* effect) {
  if (!data || !source || !effect) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  GdkDragAction actions = ActionsForEffects(ok_effects);
  // Effects without copy, move or link, such as 0, leave nothing to offer.
  if (!actions) return E_INVALIDARG;

  DragRun run;
  run.source = source;
  run.served = ServedTargets(data);
  GtkWidget* widget = gtk_invisible_new();
  // This reference keeps the widget valid past gtk_widget_destroy, until the unref at the end.
  g_object_ref_sink(widget);
  run.token = BeginLiveDrag(data, widget);
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(targets, gdk_atom_intern(run.token.c_str(), FALSE), GTK_TARGET_SAME_APP,
                      kTokenInfo);
  // The index becomes the info by which OnDataGet finds the bytes, so served must keep its order
  // from here on.
  for (size_t i = 0; i < run.served.size(); ++i)
    gtk_target_list_add(targets, gdk_atom_intern(run.served[i].target.c_str(), FALSE), 0,
                        static_cast<guint>(i));
  g_signal_connect(widget, "drag-data-get", G_CALLBACK(OnDataGet), &run);
  g_signal_connect(widget, "drag-failed", G_CALLBACK(OnFailed), &run);
  g_signal_connect(widget, "drag-end", G_CALLBACK(OnEnd), &run);

  gtk_widget_show(widget);
  GdkEvent* trigger = gtk_get_current_event();
  // Button 1 is the left one; -1, -1 lets the toolkit take the start point from the event or the
  // pointer.
  run.context = gtk_drag_begin_with_coordinates(widget, targets, actions, 1, trigger, -1, -1);
  if (trigger) gdk_event_free(trigger);
  gtk_target_list_unref(targets);
  HRESULT result = E_FAIL;
  if (run.context) {
    // Keeps the context readable after the toolkit is done with it: its selected action is still
    // asked for below.
    g_object_ref(run.context);
    g_timeout_add(kPollMs, Poll, &run);
    RunUntilEnded(run);
    // The timer may still be set if the drag ended between two polls, and would then read run
    // after this frame is gone.
    g_source_remove_by_user_data(&run);
    LiveDrag* live = FindLiveDragByName(run.token);
    // A target of ours still entered (the source called the drag off) is left before the
    // caller hears the result.
    LeaveEndedDrag(live);
    // Masking can turn a drop into a cancel: with ok_effects 3 (copy and move), a recorded move
    // (2) stays 2, but a link (4) becomes 0 and yields DRAGDROP_S_CANCEL.
    if (live && live->dropped) {
      *effect = live->effect & ok_effects;
    } else if (run.succeeded) {
      *effect = EffectsForActions(gdk_drag_context_get_selected_action(run.context)) & ok_effects;
    }
    result = *effect != DROPEFFECT_NONE ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    g_object_unref(run.context);
  }
  EndLiveDrag(run.token);
  // Destroying the widget must not reach handlers that still point at run.
  g_signal_handlers_disconnect_by_data(widget, &run);
  gtk_widget_destroy(widget);
  g_object_unref(widget);
  return result;
}
