/*
 * Fills in the three media hooks with the real implementations. Nothing is created here: each
 * object is made when its hook is called, and the lambdas capture nothing, so the returned struct
 * can be copied and kept freely.
 */
#include "app/engine/session_media.h"

#include "rtcscreencapture/include/desktop_capturer_factory.h"
#include "rtcscreencapture/include/desktop_parameters.h"
#include "webrtc/screen_captue_fakeaudiocapturemodule.h"

SessionMedia DefaultSessionMedia() {
  SessionMedia media;
  media.make_audio_module = [] {
    return rtc::scoped_refptr<webrtc::AudioDeviceModule>(
        ScreenCaptueFakeAudioCaptureModule::Create());
  };
  media.make_factory = [](rtc::Thread* signaling_thread,
                          rtc::scoped_refptr<webrtc::AudioDeviceModule> module) {
    // Only the signalling thread and the audio module are supplied; the other eight arguments stay
    // null. The module reference is moved in rather than copied.
    return webrtc::CreatePeerConnectionFactory(nullptr, nullptr, signaling_thread,
                                               std::move(module), nullptr, nullptr, nullptr,
                                               nullptr, nullptr, nullptr);
  };
  media.open_screen_capturer = [](int width, int height, int fps) {
    // Frame rate and size must be set before the capturer is created, because they reach it only
    // through these parameters.
    cricket::DesktopParameters parameters(cricket::DesktopParameters::kCaptureTypeScreen, 0);
    parameters.frame_rate = fps;
    parameters.width = width;
    parameters.height = height;
    return cricket::CreateDesktopCapturer(parameters);
  };
  return media;
}
