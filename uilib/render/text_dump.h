#pragma once

#include <string>

// Appends the two diagnostic lines of a failed text measurement to "UiLib.Dump" in the user's
// local application-data folder (made private when missing). The file is opened append-only,
// never through a symbolic link, and created with mode 0600; an unknown folder or a file that
// cannot be opened writes nothing. Any thread.
void AppendMeasureDump(const std::wstring& firstLine, const std::wstring& secondLine);

// The file the dump goes to; empty when the folder is unknown.
std::wstring GetMeasureDumpPath();
