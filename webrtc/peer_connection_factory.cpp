/*
 * Starts GStreamer, checks that webrtcbin exists and hands out a factory whose connections share
 * one signalling thread and one pair of media workers. CreatePeerConnectionOrError does the work
 * for a new connection; CreatePeerConnection goes through it, logs an error and turns it into
 * null. Sources and tracks are made without touching the factory's own state.
 */
#include "webrtc/peer_connection_factory.h"

#include <gst/gst.h>
#include <malloc.h>

#include <utility>

#include "webrtc/base/logging.h"
#include "webrtc/peer_connection.h"
#include "webrtc/video_track.h"

namespace webrtc {
namespace {

void FixMmapThreshold() {
  // A fixed threshold keeps 3 MB frame buffers in mmap: glibc's rising default moves them into
  // the heap after the first teardown, where they fragment it and resident memory grows per share.
  [[maybe_unused]] static const bool fixed = [] {
    // mallopt returns 1 on success, and setting the threshold by hand also stops glibc from
    // adjusting it. The static initializer runs this once per process, however many factories are
    // made.
    bool ok = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
    if (!ok) RTC_LOG(LS_WARNING) << "mallopt(M_MMAP_THRESHOLD) failed";
    return ok;
  }();
}

}  // namespace

rtc::scoped_refptr<PeerConnectionFactoryInterface> CreatePeerConnectionFactory(
    rtc::Thread*, rtc::Thread*, rtc::Thread* signaling_thread,
    rtc::scoped_refptr<AudioDeviceModule> default_adm, void*, void*, void*, void*, void*, void*) {
  GError* error = nullptr;
  // Unlike gst_init, this reports a failure instead of ending the process. The error is ours to
  // free and may be null.
  if (!gst_init_check(nullptr, nullptr, &error)) {
    RTC_LOG(LS_ERROR) << "GStreamer failed to start: " << (error ? error->message : "");
    if (error) g_error_free(error);
    return nullptr;
  }
  // The lookup only proves that the plugin is there, so its reference is dropped at once.
  GstElementFactory* webrtcbin = gst_element_factory_find("webrtcbin");
  if (!webrtcbin) {
    RTC_LOG(LS_ERROR) << "webrtcbin is not installed";
    return nullptr;
  }
  gst_object_unref(webrtcbin);
  FixMmapThreshold();
  std::unique_ptr<rtc::Thread> owned;
  // The given thread comes first, then the one already attached to the caller, and only then a new
  // wrapper. Moving owned into the factory leaves the wrapper at the same address, so the raw
  // pointer stays valid.
  if (!signaling_thread) signaling_thread = rtc::Thread::Current();
  if (!signaling_thread) {
    owned = rtc::Thread::WrapCurrent();
    signaling_thread = owned.get();
  }
  return rtc::scoped_refptr<PeerConnectionFactoryInterface>(
      new rtc::RefCountedObject<PeerConnectionFactory>(signaling_thread, std::move(owned),
                                                       std::move(default_adm)));
}

PeerConnectionFactory::PeerConnectionFactory(rtc::Thread* signaling_thread,
                                             std::unique_ptr<rtc::Thread> owned_thread,
                                             rtc::scoped_refptr<AudioDeviceModule> adm)
    : owned_thread_(std::move(owned_thread)),
      signaling_thread_(signaling_thread),
      adm_(std::move(adm)) {}

void PeerConnectionFactory::SetOptions(const Options& options) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_ = options;
}

rtc::scoped_refptr<PeerConnectionInterface> PeerConnectionFactory::CreatePeerConnection(
    const PeerConnectionInterface::RTCConfiguration& configuration, void*, void*,
    PeerConnectionObserver* observer) {
  auto result = CreatePeerConnectionOrError(configuration, observer);
  if (!result.ok()) {
    RTC_LOG(LS_ERROR) << "CreatePeerConnection: " << ToString(result.error().type()) << " "
                      << result.error().message();
    return nullptr;
  }
  return result.MoveValue();
}

RTCErrorOr<rtc::scoped_refptr<PeerConnectionInterface>>
PeerConnectionFactory::CreatePeerConnectionOrError(
    const PeerConnectionInterface::RTCConfiguration& configuration,
    PeerConnectionObserver* observer) {
  int ignore_mask;
  {
    // Only the copy is made under the lock, so SetOptions on another thread never waits for a
    // connection to be built.
    std::lock_guard<std::mutex> lock(mutex_);
    ignore_mask = options_.network_ignore_mask;
  }
  return GstPeerConnection::Create(configuration, observer, signaling_thread_, ignore_mask,
                                   media_workers_);
}

rtc::scoped_refptr<VideoTrackSourceInterface> PeerConnectionFactory::CreateVideoSource(
    std::unique_ptr<cricket::VideoCapturer> capturer) {
  return VideoTrackSource::Create(std::move(capturer));
}

rtc::scoped_refptr<VideoTrackInterface> PeerConnectionFactory::CreateVideoTrack(
    const std::string& label, VideoTrackSourceInterface* source) {
  return VideoTrack::Create(label, rtc::scoped_refptr<VideoTrackSourceInterface>(source));
}

}  // namespace webrtc
