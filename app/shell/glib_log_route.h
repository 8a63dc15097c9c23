#pragma once

// Leads every GLib log message (the engine's, the sockets', the toolkit's) into the program's
// log at the matching severity: errors and criticals as errors, warnings as warnings, messages
// and infos as info, debug as verbose. The line names its domain. Once per process (later
// calls do nothing); any thread.
void RouteGLibLogToRtcLog();
