#pragma once

#include <glib.h>

#include <optional>
#include <string>

// The registry of the server's register and unregister entry points: a key file with one group
// per key path ("CLSID\\{...}\\InprocServer32"), values by name ("" is the key's default value).
// Every change is written back at once. UI thread.
class RegistrationStore {
 public:
  // $XDG_CONFIG_HOME (else ~/.config) + "/projection-sender/registry.ini", read from the
  // environment on every call so tests can point it at a private folder.
  static std::string DefaultPath();

  explicit RegistrationStore(std::string path);
  ~RegistrationStore();
  RegistrationStore(const RegistrationStore&) = delete;
  RegistrationStore& operator=(const RegistrationStore&) = delete;

  // False when the file exists but cannot be read as a key file; the store then refuses changes
  // so a damaged file is never overwritten.
  bool IsUsable() const { return usable_; }

  bool SetValue(const std::string& key, const std::string& name, const std::string& value);
  std::optional<std::string> GetValue(const std::string& key, const std::string& name) const;
  bool HasKey(const std::string& key) const;
  // Removes the key and every key below it; true when the file is written (or nothing was there).
  bool DeleteTree(const std::string& key);

 private:
  bool Save();

  std::string path_;
  GKeyFile* file_;
  bool usable_ = true;
};
