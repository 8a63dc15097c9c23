#pragma once

#include <memory>
#include <string>

// A library of code loaded while the program runs, in the place of LoadLibraryW, GetProcAddress
// and FreeLibrary: what the program needs only later stays off its start-up. Any thread.
class CodeLibrary {
 public:
  // Loads the library at path (or by its file name through the system's search), resolving
  // every symbol now so a missing one fails here, not at a later call. Its code stays in the
  // process until the process ends. Null when it cannot be loaded; *error then says why.
  static std::unique_ptr<CodeLibrary> Load(const std::string& path, std::string* error);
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
  void* handle_;
};
