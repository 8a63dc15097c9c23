/*
 * Ties each dlopen reference to one object: the loading functions differ only in flags, and the
 * destructor gives the reference back. Failure yields a null pointer, so no object exists without
 * a handle.
 */
#include "platform/win/code_library.h"

#include <dlfcn.h>

CodeLibrary::CodeLibrary(void* handle) : handle_(handle) {}

CodeLibrary::~CodeLibrary() { dlclose(handle_); }

std::unique_ptr<CodeLibrary> CodeLibrary::Open(const std::string& path, int flags,
                                               std::string* error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | flags);
  if (handle == nullptr) {
    if (error != nullptr) {
      // Reading dlerror clears it, so the one result is kept for both test and copy.
      const char* reason = dlerror();
      *error = reason != nullptr ? reason : "cannot load " + path;
    }
    return nullptr;
  }
  return std::unique_ptr<CodeLibrary>(new CodeLibrary(handle));
}

std::unique_ptr<CodeLibrary> CodeLibrary::Load(const std::string& path, std::string* error) {
  return Open(path, 0, error);
}

std::unique_ptr<CodeLibrary> CodeLibrary::LoadPinned(const std::string& path, std::string* error) {
  return Open(path, RTLD_NODELETE, error);
}

std::unique_ptr<CodeLibrary> CodeLibrary::FindLoaded(const std::string& name) {
  // RTLD_NOLOAD still counts a reference on success, which the destructor's dlclose balances.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  return std::unique_ptr<CodeLibrary>(new CodeLibrary(handle));
}

void* CodeLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }
