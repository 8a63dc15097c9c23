/*
 * Declares two abstract interfaces between an audio device layer and its user. The module is given
 * its transport through RegisterAudioCallback; recorded samples are pushed into that transport,
 * and samples to play are pulled from it. The module's playout and recording halves mirror each
 * other: choose a device, initialise, start, stop, with a query for the state reached. Methods
 * returning int32_t use that value as a status, so what they report travels through pointer
 * parameters.
 */
#pragma once

// The audio device interface the peer-connection factory holds, and the transport through
// which recorded and played audio would travel.

#include <cstddef>
#include <cstdint>

#include "webrtc/base/ref_count.h"

namespace webrtc {

class AudioTransport {
 public:
  virtual ~AudioTransport() = default;
  // Recording direction: the samples are read-only input, and new_mic_level is the callee's way to
  // answer with a microphone level.
  virtual int32_t RecordedDataIsAvailable(const void* audio_samples, size_t samples,
                                          size_t bytes_per_sample, size_t channels,
                                          uint32_t samples_per_sec, uint32_t total_delay_ms,
                                          int32_t clock_drift, uint32_t current_mic_level,
                                          bool key_pressed, uint32_t& new_mic_level) = 0;
  // Playout direction: audio_samples is the caller's buffer for the callee to fill, and
  // samples_out tells how much was delivered.
  virtual int32_t NeedMorePlayData(size_t samples, size_t bytes_per_sample, size_t channels,
                                   uint32_t samples_per_sec, void* audio_samples,
                                   size_t& samples_out, int64_t* elapsed_time_ms,
                                   int64_t* ntp_time_ms) = 0;
};

// Reference counted: holders share one module and give it up by releasing their reference, not by
// deleting it.
class AudioDeviceModule : public rtc::RefCountInterface {
 public:
  enum AudioLayer { kPlatformDefaultAudio = 0, kDummyAudio = 7 };
  // Both values are negative, so neither can equal a uint16_t device index. They need their own
  // overloads: cast to uint16_t, -1 would become index 65535.
  enum WindowsDeviceType { kDefaultCommunicationDevice = -1, kDefaultDevice = -2 };
  static constexpr size_t kAdmMaxDeviceNameSize = 128;
  static constexpr size_t kAdmMaxGuidSize = 128;

  virtual int32_t ActiveAudioLayer(AudioLayer* audio_layer) const = 0;
  virtual int32_t RegisterAudioCallback(AudioTransport* audio_callback) = 0;
  virtual int32_t Init() = 0;
  virtual int32_t Terminate() = 0;
  virtual bool Initialized() const = 0;
  virtual int16_t PlayoutDevices() = 0;
  virtual int16_t RecordingDevices() = 0;
  // Array parameters are plain pointers in C++, so the compiler checks no bounds: the caller must
  // bring 128 chars for each of name and guid.
  virtual int32_t PlayoutDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize],
                                    char guid[kAdmMaxGuidSize]) = 0;
  virtual int32_t RecordingDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize],
                                      char guid[kAdmMaxGuidSize]) = 0;
  // Device indexes count from 0, so the last one is PlayoutDevices() - 1. An int argument selects
  // this overload, since an int does not convert implicitly to the enum below.
  virtual int32_t SetPlayoutDevice(uint16_t index) = 0;
  virtual int32_t SetPlayoutDevice(WindowsDeviceType device) = 0;
  virtual int32_t SetRecordingDevice(uint16_t index) = 0;
  virtual int32_t SetRecordingDevice(WindowsDeviceType device) = 0;
  virtual int32_t PlayoutIsAvailable(bool* available) = 0;
  // Comes after the device is chosen and before StartPlayout; InitRecording has the same place in
  // the recording half.
  virtual int32_t InitPlayout() = 0;
  virtual bool PlayoutIsInitialized() const = 0;
  virtual int32_t RecordingIsAvailable(bool* available) = 0;
  virtual int32_t InitRecording() = 0;
  virtual bool RecordingIsInitialized() const = 0;
  virtual int32_t StartPlayout() = 0;
  virtual int32_t StopPlayout() = 0;
  virtual bool Playing() const = 0;
  virtual int32_t StartRecording() = 0;
  virtual int32_t StopRecording() = 0;
  virtual bool Recording() const = 0;
  virtual int32_t InitSpeaker() = 0;
  virtual bool SpeakerIsInitialized() const = 0;
  virtual int32_t InitMicrophone() = 0;
  virtual bool MicrophoneIsInitialized() const = 0;
  virtual int32_t SpeakerVolumeIsAvailable(bool* available) = 0;
  // Volumes are on the device's own scale, which runs from MinSpeakerVolume to MaxSpeakerVolume,
  // so scale a percentage to that range first.
  virtual int32_t SetSpeakerVolume(uint32_t volume) = 0;
  virtual int32_t SpeakerVolume(uint32_t* volume) const = 0;
  virtual int32_t MaxSpeakerVolume(uint32_t* max_volume) const = 0;
  virtual int32_t MinSpeakerVolume(uint32_t* min_volume) const = 0;
  virtual int32_t MicrophoneVolumeIsAvailable(bool* available) = 0;
  virtual int32_t SetMicrophoneVolume(uint32_t volume) = 0;
  virtual int32_t MicrophoneVolume(uint32_t* volume) const = 0;
  virtual int32_t MaxMicrophoneVolume(uint32_t* max_volume) const = 0;
  virtual int32_t MinMicrophoneVolume(uint32_t* min_volume) const = 0;
  virtual int32_t SpeakerMuteIsAvailable(bool* available) = 0;
  virtual int32_t SetSpeakerMute(bool enable) = 0;
  virtual int32_t SpeakerMute(bool* enabled) const = 0;
  virtual int32_t MicrophoneMuteIsAvailable(bool* available) = 0;
  virtual int32_t SetMicrophoneMute(bool enable) = 0;
  virtual int32_t MicrophoneMute(bool* enabled) const = 0;
  virtual int32_t StereoPlayoutIsAvailable(bool* available) const = 0;
  virtual int32_t SetStereoPlayout(bool enable) = 0;
  virtual int32_t StereoPlayout(bool* enabled) const = 0;
  virtual int32_t StereoRecordingIsAvailable(bool* available) const = 0;
  virtual int32_t SetStereoRecording(bool enable) = 0;
  virtual int32_t StereoRecording(bool* enabled) const = 0;
  virtual int32_t PlayoutDelay(uint16_t* delay_ms) const = 0;
  virtual bool BuiltInAECIsAvailable() const = 0;
  virtual bool BuiltInAGCIsAvailable() const = 0;
  virtual bool BuiltInNSIsAvailable() const = 0;
  // Built-in effects depend on the platform, so ask the matching IsAvailable method before
  // enabling one.
  virtual int32_t EnableBuiltInAEC(bool enable) = 0;
  virtual int32_t EnableBuiltInAGC(bool enable) = 0;
  virtual int32_t EnableBuiltInNS(bool enable) = 0;
};

}  // namespace webrtc
