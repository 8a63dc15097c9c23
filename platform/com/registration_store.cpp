#include "platform/com/registration_store.h"

#include <glib/gstdio.h>

#include "platform/shell/file_bytes.h"
#include "platform/shell/shell_text.h"

#include <cstdlib>
#include <vector>

namespace {

// Far above any registration the program writes.
constexpr size_t kMaxStoreBytes = 1 << 20;

// GKeyFile keys may not be empty; the default value gets a name of its own.
std::string EntryName(const std::string& name) { return name.empty() ? "@" : "value:" + name; }

}  // namespace

std::string RegistrationStore::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home ? home : g_get_home_dir()) + "/.config";
  }
  return folder + "/projection-sender/registry.ini";
}

RegistrationStore::RegistrationStore(std::string path)
    : path_(std::move(path)), file_(g_key_file_new()) {
  // Read as the settings file is: never blocking on a FIFO, never through a link, and never a
  // file far larger than any registration. A file that cannot be read is left alone.
  std::string bytes;
  bool missing = false;
  if (!ReadFileBytes(shell_text::FromUtf8(path_), kMaxStoreBytes, bytes, &missing)) {
    usable_ = missing;
    return;
  }
  usable_ = g_key_file_load_from_data(file_, bytes.data(), bytes.size(), G_KEY_FILE_KEEP_COMMENTS,
                                      nullptr);
}

RegistrationStore::~RegistrationStore() { g_key_file_free(file_); }

bool RegistrationStore::SetValue(const std::string& key, const std::string& name,
                                 const std::string& value) {
  if (!usable_ || key.empty()) return false;
  g_key_file_set_string(file_, key.c_str(), EntryName(name).c_str(), value.c_str());
  return Save();
}

std::optional<std::string> RegistrationStore::GetValue(const std::string& key,
                                                       const std::string& name) const {
  gchar* value = g_key_file_get_string(file_, key.c_str(), EntryName(name).c_str(), nullptr);
  if (!value) return std::nullopt;
  std::string text = value;
  g_free(value);
  return text;
}

bool RegistrationStore::HasKey(const std::string& key) const {
  return g_key_file_has_group(file_, key.c_str());
}

bool RegistrationStore::DeleteTree(const std::string& key) {
  if (!usable_ || key.empty()) return false;
  gsize count = 0;
  gchar** groups = g_key_file_get_groups(file_, &count);
  std::vector<std::string> doomed;
  const std::string below = key + "\\";
  for (gsize i = 0; i < count; ++i) {
    std::string group = groups[i];
    if (group == key || group.compare(0, below.size(), below) == 0) doomed.push_back(group);
  }
  g_strfreev(groups);
  if (doomed.empty()) return true;
  for (const auto& group : doomed) g_key_file_remove_group(file_, group.c_str(), nullptr);
  return Save();
}

bool RegistrationStore::Save() {
  gchar* folder = g_path_get_dirname(path_.c_str());
  bool made = g_mkdir_with_parents(folder, 0700) == 0;
  g_free(folder);
  if (!made) return false;
  return g_key_file_save_to_file(file_, path_.c_str(), nullptr);
}
