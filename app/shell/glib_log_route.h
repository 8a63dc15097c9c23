#pragma once

// Leads every GLib log message (the engine's, the sockets', the toolkit's) into the program's
// log at the matching severity: errors and criticals as errors, warnings as warnings, messages
// and infos as info, debug as verbose. The line names its domain. Repeats of one text within a
// few seconds are counted instead of written (log_repeats.h); a fatal message is in the file
// before GLib ends the process. Once per process (later calls do nothing); any thread.
void RouteGLibLogToRtcLog();
