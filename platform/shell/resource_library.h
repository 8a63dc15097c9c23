#pragma once

#include <string>

struct _GResource;

// A resource library: a compiled resource bundle file (the format glib-compile-resources
// writes) holding resources the way the program keeps its own ("/sender/<TYPE>/<number>"), in
// the place of a resource-only library. Looked up with FindResourceData (resources.h). The
// handles are in the shape of LoadLibraryW and FreeLibrary. Any thread.
struct ResourceLibrary;

// Loads the bundle at path: a regular file (a link, FIFO or device is refused without waiting)
// of at most 64 MiB in the bundle format. Null otherwise. The caller frees it.
ResourceLibrary* LoadResourceLibrary(const std::wstring& path);
// Null does nothing.
void FreeResourceLibrary(ResourceLibrary* library);

// The library's bundle, for the look-up.
_GResource* ResourceLibraryBundle(const ResourceLibrary* library);
