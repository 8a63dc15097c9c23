/*
 * Declares the factory that keeps what its connections have in common: the signalling thread, the
 * network options and the media workers. SetOptions may come from any thread, so the options have
 * a lock; the thread pointer and the workers are fixed at construction and need none.
 */
#pragma once

#include <memory>
#include <mutex>

#include "webrtc/base/thread.h"
#include "webrtc/media_warmup.h"
#include "webrtc/media_worker.h"
#include "webrtc/peer_connection_factory_interface.h"

namespace webrtc {

class PeerConnectionFactory : public PeerConnectionFactoryInterface {
 public:
  void SetOptions(const Options& options) override;
  rtc::scoped_refptr<PeerConnectionInterface> CreatePeerConnection(
      const PeerConnectionInterface::RTCConfiguration& configuration, void* allocator,
      void* cert_generator, PeerConnectionObserver* observer) override;
  RTCErrorOr<rtc::scoped_refptr<PeerConnectionInterface>> CreatePeerConnectionOrError(
      const PeerConnectionInterface::RTCConfiguration& configuration,
      PeerConnectionObserver* observer) override;
  rtc::scoped_refptr<VideoTrackSourceInterface> CreateVideoSource(
      std::unique_ptr<cricket::VideoCapturer> capturer) override;
  rtc::scoped_refptr<VideoTrackInterface> CreateVideoTrack(
      const std::string& label, VideoTrackSourceInterface* source) override;

  AudioDeviceModule* audio_device_module() const { return adm_.get(); }

 protected:
  // Protected, so a factory is made through a derived class, here rtc::RefCountedObject.
  PeerConnectionFactory(rtc::Thread* signaling_thread, std::unique_ptr<rtc::Thread> owned_thread,
                        rtc::scoped_refptr<AudioDeviceModule> adm);
  ~PeerConnectionFactory() override = default;

 private:
  friend rtc::scoped_refptr<PeerConnectionFactoryInterface> CreatePeerConnectionFactory(
      rtc::Thread*, rtc::Thread*, rtc::Thread*, rtc::scoped_refptr<AudioDeviceModule>, void*, void*,
      void*, void*, void*, void*);

  // Set only when the calling thread had to be wrapped, and then signaling_thread_ points to it.
  // Otherwise null, and the factory does not own its signalling thread.
  std::unique_ptr<rtc::Thread> owned_thread_;
  rtc::Thread* const signaling_thread_;
  rtc::scoped_refptr<AudioDeviceModule> adm_;
  // Guards options_.
  std::mutex mutex_;
  Options options_;
  // Shared with the connections, whose teardowns may still be queued when the factory goes.
  const MediaWorkers media_workers_{std::make_shared<MediaWorker>(),
                                    std::make_shared<MediaWorker>()};
  // Declared last, so it is destroyed before the workers and the thread above.
  MediaWarmup warmup_;
};

}  // namespace webrtc
