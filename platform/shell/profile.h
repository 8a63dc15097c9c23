#pragma once

#include <cstdint>

// Private-profile (.ini) files in the Windows layout, in the shape of the Win32 calls.
// A file starting with a UTF-16LE byte-order mark is read as UTF-16, any other as UTF-8 (a bad
// byte reads as U+FFFD); a rewrite keeps the file's encoding. Any thread; writes in this process
// are serialised, and each write replaces the file atomically. Only a regular file of at most
// 1 MiB, not a link, is read or rewritten: anything else reads as unreadable and is not written.

// Copies the value of key_name in section app_name of the file (or default_value, null meaning
// empty, with trailing blanks removed, when the file, section or key is missing or unreadable)
// into returned, cut to size - 1 characters and NUL-terminated. Returns the number of
// characters copied. app_name and key_name must be given; a null one yields the default.
uint32_t GetPrivateProfileStringW(const wchar_t* app_name, const wchar_t* key_name,
                                  const wchar_t* default_value, wchar_t* returned, uint32_t size,
                                  const wchar_t* file_name);

// Sets key_name=value in section app_name, creating the file (mode 0600), the section or the key
// as needed; other lines stay as they were. The new content goes to a temporary file in the
// same folder, is flushed to disk and renamed over the file, so readers see the old or the new
// file, never a part. False, with the file unchanged, when an argument is null, a name or the
// value holds a line break or NUL (it would corrupt the file's other entries), or any file
// operation fails.
bool WritePrivateProfileStringW(const wchar_t* app_name, const wchar_t* key_name,
                                const wchar_t* value, const wchar_t* file_name);
