#pragma once

#include <string_view>

// The engine's log lines: GLib's log under the domain "Engine", collected by the program's log
// set-up like every other domain. Thread-safe.
void EngineLogInfo(std::string_view text);
void EngineLogError(std::string_view text);
