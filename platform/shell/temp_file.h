#pragma once

#include <cstddef>
#include <string>

// New private files: each is created exclusively (it must not exist yet, so nothing already
// there is overwritten or followed) with mode 0600. On any failure a partly written file is
// removed again. Paths are UTF-8. Any thread.

// Creates path and writes count bytes into it. False on failure.
bool WriteNewFile(const std::string& path, const void* bytes, size_t count);

// Creates path and copies the regular file source into it. False on failure, also when source
// is not a regular file (a link, FIFO or device is refused without waiting) or holds more than
// max_bytes.
bool CopyToNewFile(const std::string& source, const std::string& path, size_t max_bytes);

// True when the path names an existing file or folder.
bool PathExists(const std::string& path);
