#pragma once

#include <string>

// The running program's full path (the target of /proc/self/exe), or empty when it cannot be
// read. Any thread.
std::wstring GetModuleFileName();
