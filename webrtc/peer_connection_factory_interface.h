#pragma once

#include <memory>
#include <string>

#include "webrtc/audio_device_module.h"
#include "webrtc/base/ref_count.h"
#include "webrtc/media_stream_interface.h"
#include "webrtc/peer_connection_interface.h"
#include "webrtc/video_capturer.h"

namespace rtc {
class Thread;
}

namespace webrtc {

class PeerConnectionFactoryInterface : public rtc::RefCountInterface {
 public:
  // Network adapter kinds whose addresses ICE leaves out (bits of network_ignore_mask).
  enum AdapterType {
    ADAPTER_TYPE_ETHERNET = 1 << 0,
    ADAPTER_TYPE_WIFI = 1 << 1,
    ADAPTER_TYPE_VPN = 1 << 3,
    ADAPTER_TYPE_LOOPBACK = 1 << 4,
  };
  struct Options {
    // Loopback is left out unless a caller asks for it (tests on one host do).
    int network_ignore_mask = ADAPTER_TYPE_LOOPBACK;
  };

  // Any thread; applies to connections made afterwards.
  virtual void SetOptions(const Options& options) = 0;
  // Signalling thread. Null when the configuration is refused (DTLS switched off) or the
  // media stack is missing; CreatePeerConnectionOrError says why.
  virtual rtc::scoped_refptr<PeerConnectionInterface> CreatePeerConnection(
      const PeerConnectionInterface::RTCConfiguration& configuration, void* allocator,
      void* cert_generator, PeerConnectionObserver* observer) = 0;
  virtual RTCErrorOr<rtc::scoped_refptr<PeerConnectionInterface>> CreatePeerConnectionOrError(
      const PeerConnectionInterface::RTCConfiguration& configuration,
      PeerConnectionObserver* observer) = 0;
  // Takes the capturer; the source owns it from here on.
  virtual rtc::scoped_refptr<VideoTrackSourceInterface> CreateVideoSource(
      std::unique_ptr<cricket::VideoCapturer> capturer) = 0;
  virtual rtc::scoped_refptr<VideoTrackInterface> CreateVideoTrack(
      const std::string& label, VideoTrackSourceInterface* source) = 0;
};

// Signalling thread = the given one, or the calling thread (wrapped) when null; network and
// worker threads are GStreamer's own, so those arguments are ignored. The audio module is held
// for the factory's life. The codec factory arguments stand for the built-in codecs and may
// be null. Null when GStreamer or webrtcbin is not available.
rtc::scoped_refptr<PeerConnectionFactoryInterface> CreatePeerConnectionFactory(
    rtc::Thread* network_thread, rtc::Thread* worker_thread, rtc::Thread* signaling_thread,
    rtc::scoped_refptr<AudioDeviceModule> default_adm, void* audio_encoder_factory,
    void* audio_decoder_factory, void* video_encoder_factory, void* video_decoder_factory,
    void* audio_mixer, void* audio_processing);

}  // namespace webrtc
