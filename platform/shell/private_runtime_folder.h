#pragma once

#include <string>

// A folder of the program's own inside the user's runtime folder ($XDG_RUNTIME_DIR, else GLib's
// per-user fallback), private to the user: created with mode 0700 when missing; an existing one
// must be a real folder (not a link) owned by the user, and is narrowed to 0700. Its path
// without a trailing '/', or empty when no such folder can be had (another user's folder, a
// link or a file in the way). Any thread.
std::string PrivateRuntimeFolder(const std::string& name);
