#pragma once

#include <string>

// Reads the whole file into bytes. False when it cannot be opened or read (a folder, no
// permission, an I/O error); missing is then set when the file does not exist. Any thread.
bool ReadFileBytes(const std::wstring& path, std::string& bytes, bool* missing = nullptr);
