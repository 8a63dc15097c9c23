#include "platform/com/ole_clipboard.h"

#include "platform/com/clipboard_formats.h"
#include "platform/com/data_snapshot.h"

#include <gtk/gtk.h>

#include <algorithm>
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

// "HTML Format" under its own name is read only when text/html is not offered.
int TargetRank(const std::string& target) { return target == "HTML Format" ? 1 : 0; }

}  // namespace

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
  GtkClipboard* clipboard = SystemClipboard();
  GdkAtom* atoms = nullptr;
  gint count = 0;
  std::vector<std::string> targets;
  if (gtk_clipboard_wait_for_targets(clipboard, &atoms, &count)) {
    for (gint i = 0; i < count; ++i) {
      gchar* name = gdk_atom_name(atoms[i]);
      targets.emplace_back(name);
      g_free(name);
    }
    g_free(atoms);
  }
  std::stable_sort(targets.begin(), targets.end(), [](const std::string& a, const std::string& b) {
    return TargetRank(a) < TargetRank(b);
  });
  FormatBytes formats;
  for (const auto& target : targets) {
    CLIPFORMAT format = FormatForTarget(target);
    if (!format || std::any_of(formats.begin(), formats.end(),
                               [format](const auto& held) { return held.first == format; }))
      continue;
    GtkSelectionData* selection =
        gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern(target.c_str(), FALSE));
    if (!selection) continue;
    gint length = gtk_selection_data_get_length(selection);
    if (length >= 0) {
      std::span<const uint8_t> bytes(gtk_selection_data_get_data(selection),
                                     static_cast<size_t>(length));
      if (auto stored = ImportFormatBytes(format, target, bytes))
        formats.emplace_back(format, std::move(*stored));
    }
    gtk_selection_data_free(selection);
  }
  return CreateDataSnapshot(std::move(formats), out);
}
