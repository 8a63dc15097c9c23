/*
 * Pairs handle types with deleters that call the matching release function, so a unique_ptr gives
 * up the one reference or block it owns when it goes out of scope.
 */
#pragma once

// Owners for GStreamer and GLib handles.

#include <gst/gst.h>

#include <memory>

namespace webrtc {

struct GstObjectUnref {
  void operator()(gpointer object) const { gst_object_unref(object); }
};
struct GstCapsUnref {
  void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
struct GstPromiseUnref {
  void operator()(GstPromise* promise) const { gst_promise_unref(promise); }
};
// Memory from GLib's allocator has to go back through g_free, not delete.
struct GFreeDeleter {
  void operator()(gpointer data) const { g_free(data); }
};

using GstElementPtr = std::unique_ptr<GstElement, GstObjectUnref>;
using GstPadPtr = std::unique_ptr<GstPad, GstObjectUnref>;
using GstCapsPtr = std::unique_ptr<GstCaps, GstCapsUnref>;
using GstPromisePtr = std::unique_ptr<GstPromise, GstPromiseUnref>;
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

// A pipeline that is brought to NULL before it is released.
struct GstPipelineStop {
  // The order matters: GStreamer wants an element in the NULL state before its last reference
  // goes.
  void operator()(GstElement* pipeline) const {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
};
using GstPipelinePtr = std::unique_ptr<GstElement, GstPipelineStop>;

}  // namespace webrtc
