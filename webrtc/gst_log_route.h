#pragma once

// Leads GStreamer's warnings and errors into the program's log (rtc logging) instead of
// standard error. GST_DEBUG, when set, still chooses what GStreamer reports. Once per process
// (later calls do nothing); callable before or after gst_init, any thread.
void RouteGStreamerLogToRtcLog();
