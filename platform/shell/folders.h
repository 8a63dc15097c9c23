#pragma once

#include <string>

// The host's counterparts of the special folders. Paths are wide text with '/' separators.

// The user's local application-data folder: $XDG_DATA_HOME when it is an absolute path, else
// the home folder's ".local/share". Any thread; reads the environment on every call so tests can
// point it elsewhere. Empty when no home folder can be found. The folder may not exist yet.
std::wstring GetLocalAppDataFolder();

// The temporary folder (GLib's choice: $TMPDIR, else /tmp), without a trailing '/'. Any thread.
std::wstring GetTempFolder();

// Any thread. True when the path names an existing folder (symbolic links followed).
bool IsFolder(const std::wstring& path);

// Any thread. True when something other than a regular file is at path: a folder, a link (not
// followed), a FIFO, a device or a socket. False for a regular file and for nothing at all.
bool IsSomethingElseThanAFile(const std::wstring& path);

// Any thread. Creates the folder and any missing parents, each private to the user (0700).
// True when the path is a folder afterwards (an existing folder is fine).
bool CreateFolder(const std::wstring& path);
