#pragma once

#include <cstddef>
#include <string>

// Folder, file and resource helpers. Paths are wide text with '/' separators. Any thread.

// The executable's full path; empty when it cannot be read.
std::wstring GetModuleFilePath();

// The executable's folder, ending with '/'; the whole path when it holds no '/'.
std::wstring GetModuleFolder();

// A new private file (mode 0600, created exclusively) in the temporary folder, named by a new
// GUID with ".tmp": a copy of sourcePath when that names an existing file, else the given
// bytes. Its path, or empty when the file could not be made completely (nothing is left
// behind then). A source that exists but is not a regular file (a link, FIFO or device) or holds
// more than 64 MiB is not copied, and the result is empty.
std::wstring MakeTempFileCopy(const std::wstring& sourcePath, const void* bytes, size_t count);

// Appends the bytes of the program's resource of that type and number to out; appends nothing
// when there is no such resource or it is empty. Resources live in the program itself, so
// module names no other place to look.
void LoadResourceBytes(const void* module, int id, const std::wstring& type, std::string& out);

// The text after the last '.' of the whole path, lower-cased; "" without a dot.
std::wstring GetFileExtension(const std::wstring& path);

// Appends the text as UTF-8 (no byte-order mark, no line end added) to the file, creating it
// private to the user when missing. Nothing for an empty path; a file that cannot be opened
// or written is skipped silently.
void AppendUtf8ToFile(const std::wstring& path, const std::wstring& text);
