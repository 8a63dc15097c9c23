/*
 * Answers the whole audio device interface with constants, keeping real state only for the
 * callback, the microphone level, the start flags and the pacing thread. Three mutexes split that
 * state: the loop takes state_lock_ and then callback_lock_ around the callbacks, releases both,
 * and takes thread_lock_ to post its next step. New code that needs two of them should keep that
 * order.
 */
#pragma once

// The silent audio device module the factory holds: no devices, fixed answers, and only when
// playout or recording is started, a 10 ms loop on a thread of its own that pulls playout
// audio and pushes a fixed buffer of 440 samples of value 10000.

#include <cstdint>
#include <memory>
#include <mutex>

#include "webrtc/audio_device_module.h"
#include "webrtc/base/thread.h"

class ScreenCaptueFakeAudioCaptureModule : public webrtc::AudioDeviceModule,
                                           public rtc::MessageHandler {
 public:
  // 440 samples at 44000 per second last 10 ms, which matches the step in the loop; change one and
  // the others must follow.
  static constexpr int kSamplesPerFrame = 440;
  static constexpr uint32_t kSamplesPerSecond = 44000;
  // Also the microphone level until SetMicrophoneVolume or a recording callback changes it.
  static constexpr uint32_t kMaxVolume = 14392;
  static constexpr int16_t kMarkerSample = 10000;

  // Any thread; never fails.
  static rtc::scoped_refptr<ScreenCaptueFakeAudioCaptureModule> Create();

  // Whether the pacing thread exists (for checks that a share never starts it).
  bool HasProcessThread() const;

  // The inline answers below that return 0 leave their output arguments unwritten, so a 0 from
  // them does not mean that a value was delivered.
  int32_t ActiveAudioLayer(AudioLayer*) const override { return 0; }
  int32_t RegisterAudioCallback(webrtc::AudioTransport* audio_callback) override;
  int32_t Init() override { return 0; }
  int32_t Terminate() override { return 0; }
  // Init keeps no state, so this stays false even after Init has returned 0.
  bool Initialized() const override { return false; }
  // With zero devices reported, a caller that loops over the device count never gets to ask for a
  // name.
  int16_t PlayoutDevices() override { return 0; }
  int16_t RecordingDevices() override { return 0; }
  int32_t PlayoutDeviceName(uint16_t, char[kAdmMaxDeviceNameSize], char[kAdmMaxGuidSize]) override {
    return 0;
  }
  int32_t RecordingDeviceName(uint16_t, char[kAdmMaxDeviceNameSize],
                              char[kAdmMaxGuidSize]) override {
    return 0;
  }
  // Selecting by index is accepted at any time, while the WindowsDeviceType overload returns -1
  // once playout is initialized. The recording pair differs in the same way.
  int32_t SetPlayoutDevice(uint16_t) override { return 0; }
  int32_t SetPlayoutDevice(WindowsDeviceType) override;
  int32_t SetRecordingDevice(uint16_t) override { return 0; }
  int32_t SetRecordingDevice(WindowsDeviceType) override;
  int32_t PlayoutIsAvailable(bool*) override { return 0; }
  int32_t InitPlayout() override;
  bool PlayoutIsInitialized() const override;
  int32_t RecordingIsAvailable(bool*) override { return 0; }
  int32_t InitRecording() override;
  bool RecordingIsInitialized() const override;
  int32_t StartPlayout() override;
  int32_t StopPlayout() override;
  bool Playing() const override;
  int32_t StartRecording() override;
  int32_t StopRecording() override;
  bool Recording() const override;
  int32_t InitSpeaker() override { return 0; }
  bool SpeakerIsInitialized() const override { return false; }
  int32_t InitMicrophone() override { return 0; }
  bool MicrophoneIsInitialized() const override { return false; }
  int32_t SpeakerVolumeIsAvailable(bool*) override { return 0; }
  int32_t SetSpeakerVolume(uint32_t) override { return 0; }
  int32_t SpeakerVolume(uint32_t*) const override { return 0; }
  int32_t MaxSpeakerVolume(uint32_t*) const override { return 0; }
  int32_t MinSpeakerVolume(uint32_t*) const override { return 0; }
  int32_t MicrophoneVolumeIsAvailable(bool*) override { return 0; }
  int32_t SetMicrophoneVolume(uint32_t volume) override;
  int32_t MicrophoneVolume(uint32_t* volume) const override;
  int32_t MaxMicrophoneVolume(uint32_t* max_volume) const override;
  int32_t MinMicrophoneVolume(uint32_t*) const override { return 0; }
  int32_t SpeakerMuteIsAvailable(bool*) override { return 0; }
  int32_t SetSpeakerMute(bool) override { return 0; }
  int32_t SpeakerMute(bool*) const override { return 0; }
  int32_t MicrophoneMuteIsAvailable(bool*) override { return 0; }
  int32_t SetMicrophoneMute(bool) override { return 0; }
  int32_t MicrophoneMute(bool*) const override { return 0; }
  int32_t StereoPlayoutIsAvailable(bool* available) const override;
  int32_t SetStereoPlayout(bool) override { return 0; }
  int32_t StereoPlayout(bool*) const override { return 0; }
  int32_t StereoRecordingIsAvailable(bool* available) const override;
  // Agrees with StereoRecordingIsAvailable: mono is accepted, and asking for stereo fails.
  int32_t SetStereoRecording(bool enable) override { return enable ? -1 : 0; }
  int32_t StereoRecording(bool*) const override { return 0; }
  int32_t PlayoutDelay(uint16_t* delay_ms) const override;
  bool BuiltInAECIsAvailable() const override { return false; }
  bool BuiltInAGCIsAvailable() const override { return false; }
  bool BuiltInNSIsAvailable() const override { return false; }
  // Turning a built-in effect on or off fails alike, in line with the three availability answers
  // above.
  int32_t EnableBuiltInAEC(bool) override { return -1; }
  int32_t EnableBuiltInAGC(bool) override { return -1; }
  int32_t EnableBuiltInNS(bool) override { return -1; }

  // The process thread's steps.
  void OnMessage(rtc::Message* msg) override;

 protected:
  // Protected, so that instances come from Create and their lifetime is governed by the reference
  // count.
  ScreenCaptueFakeAudioCaptureModule();
  ~ScreenCaptueFakeAudioCaptureModule() override;

 private:
  // kStart begins a chain of steps and is ignored while one runs; kStep continues it.
  enum MessageId : uint32_t { kStart = 0, kStep = 1 };
  void StartLoop();
  void StopLoopIfIdle();
  void Step();

  // Held for the length of each callback, not just while the pointer is read.
  mutable std::mutex callback_lock_;
  // Not owned. Its owner must register null or another callback before destroying it.
  webrtc::AudioTransport* audio_callback_ = nullptr;  // guarded by callback_lock_
  mutable std::mutex state_lock_;
  bool recording_ = false;           // guarded by state_lock_
  bool playing_ = false;             // guarded by state_lock_
  uint32_t mic_level_ = kMaxVolume;  // guarded by state_lock_
  // Neither initialized flag returns to false, so stopping does not allow another
  // WindowsDeviceType selection, and a restart needs no new init.
  bool playout_initialized_ = false;
  bool recording_initialized_ = false;
  // Process thread only.
  bool started_ = false;
  // When the next step is due, in steady clock milliseconds.
  int64_t next_frame_time_ = 0;
  mutable std::mutex thread_lock_;
  // Null whenever the loop is idle; StartLoop creates it and StopLoopIfIdle or the destructor
  // moves it out.
  std::unique_ptr<rtc::Thread> process_thread_;  // guarded by thread_lock_
  // Cleared before each pull. The played audio goes no further than this buffer.
  int16_t receive_buffer_[kSamplesPerFrame] = {};
  // Filled once in the constructor and sent unchanged with every recorded frame.
  int16_t send_buffer_[kSamplesPerFrame];
};
