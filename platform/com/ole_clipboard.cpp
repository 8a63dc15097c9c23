#include "platform/com/ole_clipboard.h"

#include "platform/com/clipboard_formats.h"
#include "platform/com/data_snapshot.h"
#include "platform/com/offered_data.h"
#include "platform/com/selection_owner.h"
#include "platform/com/selection_reader.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace {

// What the clipboard serves while this process holds it: bytes per target, ready to send.
struct ClipboardCopy {
  std::vector<std::string> targets;
  std::vector<std::vector<uint8_t>> bytes;
};

ClipboardCopy* current_copy = nullptr;
// The identity of the object the current copy was made from; compared, never called.
const void* current_source = nullptr;

GtkClipboard* SystemClipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

void ServeTarget(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
  auto* copy = static_cast<ClipboardCopy*>(data);
  if (info >= copy->bytes.size()) return;
  const auto& bytes = copy->bytes[info];
  gtk_selection_data_set(selection, gdk_atom_intern(copy->targets[info].c_str(), FALSE), 8,
                         bytes.data(), static_cast<gint>(bytes.size()));
}

void DropCopy(GtkClipboard*, gpointer data) {
  auto* copy = static_cast<ClipboardCopy*>(data);
  if (current_copy == copy) {
    current_copy = nullptr;
    current_source = nullptr;
  }
  delete copy;
}

const void* IdentityOf(IDataObject* data) {
  IUnknown* identity = nullptr;
  if (data->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)) != S_OK || !identity)
    return data;
  identity->Release();
  return identity;
}

using Clock = std::chrono::steady_clock;

// Another program's offer is read on a connection of its own, bounded in time and size, so a
// slow or hostile owner holds the UI thread for the bound at most. Every read for one purpose
// shares the time left until `deadline`; none when it has passed.
std::optional<SelectionReadRequest> ClipboardRequest(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return std::nullopt;
  SelectionReadRequest request;
  request.display = gdk_display_get_name(gdk_display_get_default());
  request.selection = "CLIPBOARD";
  request.timeout = left;
  request.max_bytes = kMaxTransferBytes;
  return request;
}

// While this process holds the clipboard the toolkit serves a read from the holder's handler
// at once, without waiting on anybody.
bool HeldByThisProcess() { return SelectionHeldByThisProcess(GDK_SELECTION_CLIPBOARD); }

std::vector<std::string> HeldTargets() {
  std::vector<std::string> targets;
  GdkAtom* atoms = nullptr;
  gint count = 0;
  if (!gtk_clipboard_wait_for_targets(SystemClipboard(), &atoms, &count)) return targets;
  for (gint i = 0; i < count; ++i) {
    gchar* name = gdk_atom_name(atoms[i]);
    if (name) targets.emplace_back(name);
    g_free(name);
  }
  g_free(atoms);
  return targets;
}

std::optional<std::vector<uint8_t>> HeldBytes(const std::string& target) {
  GtkSelectionData* selection =
      gtk_clipboard_wait_for_contents(SystemClipboard(), gdk_atom_intern(target.c_str(), FALSE));
  if (!selection) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes;
  const gint length = gtk_selection_data_get_length(selection);
  if (length >= 0 && static_cast<size_t>(length) <= kMaxTransferBytes) {
    const guchar* data = gtk_selection_data_get_data(selection);
    bytes.emplace(data, data + length);
  }
  gtk_selection_data_free(selection);
  return bytes;
}

std::vector<std::string> TargetsBefore(Clock::time_point deadline) {
  if (HeldByThisProcess()) return HeldTargets();
  const auto request = ClipboardRequest(deadline);
  if (!request) return {};
  return ReadSelectionTargets(*request).value_or(std::vector<std::string>{});
}

}  // namespace

std::vector<std::string> ClipboardTargets() {
  return TargetsBefore(Clock::now() + kClipboardReadTimeout);
}

HRESULT OleSetClipboard(IDataObject* data) {
  GtkClipboard* clipboard = SystemClipboard();
  if (!data) {
    if (current_copy) gtk_clipboard_clear(clipboard);
    return S_OK;
  }
  auto* copy = new ClipboardCopy;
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
    delete copy;
    gtk_clipboard_clear(clipboard);
    return S_OK;
  }
  std::vector<GtkTargetEntry> entries;
  for (size_t i = 0; i < copy->targets.size(); ++i)
    entries.push_back({const_cast<gchar*>(copy->targets[i].c_str()), 0, static_cast<guint>(i)});
  // Taking the clipboard over runs the previous copy's DropCopy first.
  if (!gtk_clipboard_set_with_data(clipboard, entries.data(), static_cast<guint>(entries.size()),
                                   ServeTarget, DropCopy, copy)) {
    delete copy;
    return E_FAIL;
  }
  current_copy = copy;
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
  // One bound for all the object's reads: the targets and every format a paste takes.
  const Clock::time_point deadline = Clock::now() + kClipboardReadTimeout;
  // Who holds the clipboard is asked again at each read: it may change in between.
  FetchTarget fetch = [deadline](const std::string& target) -> std::optional<std::vector<uint8_t>> {
    if (HeldByThisProcess()) return HeldBytes(target);
    const auto request = ClipboardRequest(deadline);
    if (!request) return std::nullopt;
    return ReadSelection(*request, target);
  };
  return CreateOfferedData(OffersFromTargets(TargetsBefore(deadline)), std::move(fetch), out);
}
