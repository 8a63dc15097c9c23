#pragma once

#include <memory>
#include <string>

// A library of code loaded while the program runs, in the place of LoadLibraryW, GetProcAddress
// and FreeLibrary: what the program needs only later stays off its start-up. Any thread.
class CodeLibrary {
 public:
  // Loads the library at path (or by its file name through the system's search), resolving
  // every symbol now so a missing one fails here, not at a later call. Null when it cannot be
  // loaded; *error then says why.
  static std::unique_ptr<CodeLibrary> Load(const std::string& path, std::string* error);
  // As Load, but the code stays mapped until the process ends, after this object too, and so
  // do the addresses found in it: for libraries that register GObject types or whose objects
  // or calls may still be used while the process exits.
  static std::unique_ptr<CodeLibrary> LoadPinned(const std::string& path, std::string* error);
  // A library this process has loaded already (by its file name), without loading it.
  static std::unique_ptr<CodeLibrary> FindLoaded(const std::string& name);
  ~CodeLibrary();
  CodeLibrary(const CodeLibrary&) = delete;
  CodeLibrary& operator=(const CodeLibrary&) = delete;

  // The address of the exported symbol, or null. It stays valid while the library is loaded.
  void* Symbol(const char* name) const;
  template <typename Function>
  Function* Find(const char* name) const {
    return reinterpret_cast<Function*>(Symbol(name));
  }

 private:
  explicit CodeLibrary(void* handle);
  static std::unique_ptr<CodeLibrary> Open(const std::string& path, int flags, std::string* error);
  void* handle_;
};
