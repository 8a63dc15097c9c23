#include "webrtc/media_warmup.h"

#include <gst/gst.h>

#include "webrtc/gst_handles.h"

namespace webrtc {
namespace {

void MakeAndDrop(const char* factory) {
  GstElementPtr element(gst_element_factory_make(factory, nullptr));
  if (element) gst_object_ref_sink(element.get());
}

}  // namespace

MediaWarmup::MediaWarmup()
    : worker_([] {
        // dtlsdec's instance set-up generates the process-wide certificate.
        MakeAndDrop("dtlsdec");
        MakeAndDrop("webrtcbin");
      }) {}

MediaWarmup::~MediaWarmup() = default;

}  // namespace webrtc
