#pragma once

#include <functional>
#include <memory>

#include "webrtc/audio_device_module.h"
#include "webrtc/base/ref_count.h"
#include "webrtc/peer_connection_factory_interface.h"
#include "webrtc/video_capturer.h"

// What the session controller needs of the media stack, gathered so tests can put fakes in its
// place: the silent audio module, the peer-connection factory and the screen capturer.
struct SessionMedia {
  // UI thread. The audio module the factory holds; null when it cannot be made.
  std::function<rtc::scoped_refptr<webrtc::AudioDeviceModule>()> make_audio_module;
  // UI thread. The factory over that module, with the UI thread as signalling thread; null on
  // failure.
  std::function<rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface>(
      rtc::Thread* signaling_thread, rtc::scoped_refptr<webrtc::AudioDeviceModule> module)>
      make_factory;
  // UI thread. A screen capturer delivering frames of the size at the rate; the caller owns it.
  std::function<std::unique_ptr<cricket::VideoCapturer>(int width, int height, int fps)>
      open_screen_capturer;
};

// The program's media: the silent audio module, webrtcbin's factory and the X11 screen capturer.
SessionMedia DefaultSessionMedia();
