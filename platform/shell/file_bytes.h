#pragma once

#include <cstddef>
#include <string>

// Opens path for reading without blocking and without following a link in its last component,
// and keeps it only when it is a regular file: a FIFO, a device, a socket or a link could hang
// the caller, never end or lead elsewhere. -1 with errno set otherwise (EINVAL when it is not a
// regular file). The caller closes the descriptor. Path is UTF-8. Any thread.
int OpenRegularFileForReading(const std::string& path);

// Whether the path names a regular file itself: a link at its end is not followed, so it
// answers false for one, as for a FIFO, a device or a folder. Path is wide text. Any thread.
bool IsRegularFile(const std::wstring& path);

// Reads the whole regular file into bytes, refusing anything else (see above) and any file of
// more than max_bytes. False when it cannot be opened or read, or is too large; missing is then
// set when the file does not exist. Any thread.
bool ReadFileBytes(const std::wstring& path, size_t max_bytes, std::string& bytes,
                   bool* missing = nullptr);
