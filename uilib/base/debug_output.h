#pragma once

#include <string>
#include <string_view>

// The library's diagnostics channel in place of a debugger's output: each call is one GLib
// debug message of the log domain kDebugOutputDomain (shown with G_MESSAGES_DEBUG=uilib).
inline constexpr char kDebugOutputDomain[] = "uilib";

// Any thread. Writes UTF-8 text as it is (line ends included).
void OutputDebugText(std::string_view text);
// Any thread. Writes wide text converted to UTF-8.
void OutputDebugText(const std::wstring& text);
