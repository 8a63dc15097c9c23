#include "platform/com/ole_clipboard.h"

#include "platform/com/clipboard_formats.h"
#include "platform/com/data_snapshot.h"
#include "platform/com/offered_data.h"
#include "platform/com/selection_owner.h"
#include "platform/com/selection_reader.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// What the clipboard serves while this process holds it: bytes per target, ready to send.
// Shared with the pastes made from it, which may outlive the hold.
struct ClipboardCopy {
  std::vector<std::string> targets;
  std::vector<std::vector<uint8_t>> bytes;
};
using SharedCopy = std::shared_ptr<const ClipboardCopy>;

// The copy the clipboard serves now; the toolkit holds a SharedCopy of its own until it lets go.
SharedCopy current_copy;
// The identity of the object the current copy was made from; compared, never called.
const void* current_source = nullptr;

GtkClipboard* SystemClipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

void ServeTarget(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
  const ClipboardCopy& copy = **static_cast<SharedCopy*>(data);
  if (info >= copy.bytes.size()) return;
  const auto& bytes = copy.bytes[info];
  gtk_selection_data_set(selection, gdk_atom_intern(copy.targets[info].c_str(), FALSE), 8,
                         bytes.data(), static_cast<gint>(bytes.size()));
}

void DropCopy(GtkClipboard*, gpointer data) {
  auto* held = static_cast<SharedCopy*>(data);
  if (current_copy == *held) {
    current_copy.reset();
    current_source = nullptr;
  }
  delete held;
}

const void* IdentityOf(IDataObject* data) {
  IUnknown* identity = nullptr;
  if (data->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)) != S_OK || !identity)
    return data;
  identity->Release();
  return identity;
}

// Another program's offer is read on a connection of its own, bounded in time and size, so a
// slow or hostile owner holds the UI thread for the bound at most.
SelectionReadRequest ClipboardRequest() {
  SelectionReadRequest request;
  request.display = gdk_display_get_name(gdk_display_get_default());
  request.selection = "CLIPBOARD";
  request.timeout = kClipboardReadTimeout;
  request.max_bytes = kMaxTransferBytes;
  return request;
}

// While this process holds the clipboard its own loop serves it, and the caller is that loop:
// the copy is read directly, and a hold of some other part of the process offers nothing.
bool HeldByThisProcess() { return SelectionHeldByThisProcess(GDK_SELECTION_CLIPBOARD); }

}  // namespace

std::vector<std::string> ClipboardTargets() {
  if (HeldByThisProcess()) return current_copy ? current_copy->targets : std::vector<std::string>{};
  return ReadSelectionTargets(ClipboardRequest()).value_or(std::vector<std::string>{});
}

HRESULT OleSetClipboard(IDataObject* data) {
  GtkClipboard* clipboard = SystemClipboard();
  if (!data) {
    if (current_copy) gtk_clipboard_clear(clipboard);
    return S_OK;
  }
  auto copy = std::make_shared<ClipboardCopy>();
  for (const auto& [format, stored] : CopyGlobalFormats(data)) {
    for (const auto& target : TargetsForFormat(format)) {
      if (std::find(copy->targets.begin(), copy->targets.end(), target) != copy->targets.end())
        continue;
      auto bytes = ExportFormatBytes(format, target, stored);
      if (!bytes) continue;
      copy->targets.push_back(target);
      copy->bytes.push_back(std::move(*bytes));
    }
  }
  if (copy->targets.empty()) {
    gtk_clipboard_clear(clipboard);
    return S_OK;
  }
  std::vector<GtkTargetEntry> entries;
  for (size_t i = 0; i < copy->targets.size(); ++i)
    entries.push_back({const_cast<gchar*>(copy->targets[i].c_str()), 0, static_cast<guint>(i)});
  auto* held = new SharedCopy(copy);
  // Taking the clipboard over runs the previous copy's DropCopy first.
  if (!gtk_clipboard_set_with_data(clipboard, entries.data(), static_cast<guint>(entries.size()),
                                   ServeTarget, DropCopy, held)) {
    delete held;
    return E_FAIL;
  }
  current_copy = std::move(copy);
  current_source = IdentityOf(data);
  return S_OK;
}

HRESULT OleIsCurrentClipboard(IDataObject* data) {
  return data && current_copy && current_source == IdentityOf(data) ? S_OK : S_FALSE;
}

HRESULT OleFlushClipboard() {
  if (current_copy) gtk_clipboard_store(SystemClipboard());
  current_source = nullptr;
  return S_OK;
}

HRESULT OleGetClipboard(IDataObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  FetchTarget fetch;
  if (!HeldByThisProcess()) {
    fetch = [request = ClipboardRequest()](const std::string& target) {
      return ReadSelection(request, target);
    };
  } else if (SharedCopy copy = current_copy) {
    fetch = [copy](const std::string& target) -> std::optional<std::vector<uint8_t>> {
      auto found = std::find(copy->targets.begin(), copy->targets.end(), target);
      if (found == copy->targets.end()) return std::nullopt;
      return copy->bytes[static_cast<size_t>(found - copy->targets.begin())];
    };
  }
  return CreateOfferedData(OffersFromTargets(ClipboardTargets()), std::move(fetch), out);
}
