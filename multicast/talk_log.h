#pragma once

#include <string>
#include <string_view>

// Where the socket's diagnostics go: GLib's log under the domain "CGroupTalk", so the program's
// log set-up (a GLib log writer) collects them; both calls are thread-safe.

// An info-severity line of the program's log.
void TalkLogInfo(std::string_view text);

// A developer trace line (what a debugger output window would show).
void TalkDebugOutput(std::string_view text);

// Returns the text with every "a=ice-pwd:" value replaced by "***", so that logged SDP never
// carries the ICE password.
std::string MaskIcePwd(std::string_view text);
