#pragma once

// Leads GStreamer's warnings and errors into the program's log (rtc logging) instead of
// standard error. GST_DEBUG, when set, still chooses what GStreamer reports; repeats of one
// statement within a few seconds are counted instead of written (log_repeats.h). Once per
// process (later calls do nothing); callable before or after gst_init, any thread.
void RouteGStreamerLogToRtcLog();
