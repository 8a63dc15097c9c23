/*
 * Exchanges audio with a registered callback at a steady pace without touching hardware. Starting
 * playout or recording sets a flag and posts a start message to a thread created on first need;
 * there Step calls the callback, works out when the next frame is due and posts its own successor.
 * Stopping clears the flag, and once both flags are clear the thread is taken out of its member
 * and stopped, which ends the chain. InitPlayout or InitRecording must come before the matching
 * start, or that start returns -1.
 */
#include "webrtc/screen_captue_fakeaudiocapturemodule.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Uses the steady clock so that a change to the system time cannot stall or rush the pacing.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

rtc::scoped_refptr<ScreenCaptueFakeAudioCaptureModule>
ScreenCaptueFakeAudioCaptureModule::Create() {
  return rtc::scoped_refptr<ScreenCaptueFakeAudioCaptureModule>(
      new rtc::RefCountedObject<ScreenCaptueFakeAudioCaptureModule>());
}

ScreenCaptueFakeAudioCaptureModule::ScreenCaptueFakeAudioCaptureModule() {
  std::fill(std::begin(send_buffer_), std::end(send_buffer_), kMarkerSample);
}

ScreenCaptueFakeAudioCaptureModule::~ScreenCaptueFakeAudioCaptureModule() {
  // The thread is moved out under the lock but stopped after its release, because a Step still
  // running needs thread_lock_ to finish.
  std::unique_ptr<rtc::Thread> thread;
  {
    std::lock_guard<std::mutex> lock(thread_lock_);
    thread = std::move(process_thread_);
  }
  if (thread) thread->Stop();
}

bool ScreenCaptueFakeAudioCaptureModule::HasProcessThread() const {
  std::lock_guard<std::mutex> lock(thread_lock_);
  return process_thread_ != nullptr;
}

int32_t ScreenCaptueFakeAudioCaptureModule::RegisterAudioCallback(
    webrtc::AudioTransport* audio_callback) {
  // Step holds this lock while it calls the callback, so a swap waits for a call in progress and
  // the old callback gets no further audio once this returns.
  std::lock_guard<std::mutex> lock(callback_lock_);
  audio_callback_ = audio_callback;
  return 0;
}

int32_t ScreenCaptueFakeAudioCaptureModule::SetPlayoutDevice(WindowsDeviceType) {
  return playout_initialized_ ? -1 : 0;
}

int32_t ScreenCaptueFakeAudioCaptureModule::SetRecordingDevice(WindowsDeviceType) {
  return recording_initialized_ ? -1 : 0;
}

int32_t ScreenCaptueFakeAudioCaptureModule::InitPlayout() {
  playout_initialized_ = true;
  return 0;
}

bool ScreenCaptueFakeAudioCaptureModule::PlayoutIsInitialized() const {
  return playout_initialized_;
}

int32_t ScreenCaptueFakeAudioCaptureModule::InitRecording() {
  recording_initialized_ = true;
  return 0;
}

bool ScreenCaptueFakeAudioCaptureModule::RecordingIsInitialized() const {
  return recording_initialized_;
}

int32_t ScreenCaptueFakeAudioCaptureModule::StartPlayout() {
  if (!playout_initialized_) return -1;
  {
    std::lock_guard<std::mutex> lock(state_lock_);
    // Set before StartLoop, so that the first step already finds playout on.
    playing_ = true;
  }
  StartLoop();
  return 0;
}

int32_t ScreenCaptueFakeAudioCaptureModule::StopPlayout() {
  {
    std::lock_guard<std::mutex> lock(state_lock_);
    playing_ = false;
  }
  // If recording is still on, the thread keeps running and only the playout pull ends.
  StopLoopIfIdle();
  return 0;
}

bool ScreenCaptueFakeAudioCaptureModule::Playing() const {
  std::lock_guard<std::mutex> lock(state_lock_);
  return playing_;
}

int32_t ScreenCaptueFakeAudioCaptureModule::StartRecording() {
  if (!recording_initialized_) return -1;
  {
    std::lock_guard<std::mutex> lock(state_lock_);
    recording_ = true;
  }
  StartLoop();
  return 0;
}

int32_t ScreenCaptueFakeAudioCaptureModule::StopRecording() {
  {
    std::lock_guard<std::mutex> lock(state_lock_);
    recording_ = false;
  }
  StopLoopIfIdle();
  return 0;
}

bool ScreenCaptueFakeAudioCaptureModule::Recording() const {
  std::lock_guard<std::mutex> lock(state_lock_);
  return recording_;
}

int32_t ScreenCaptueFakeAudioCaptureModule::SetMicrophoneVolume(uint32_t volume) {
  std::lock_guard<std::mutex> lock(state_lock_);
  // The level is stored as given and is not held to kMaxVolume.
  mic_level_ = volume;
  return 0;
}

int32_t ScreenCaptueFakeAudioCaptureModule::MicrophoneVolume(uint32_t* volume) const {
  std::lock_guard<std::mutex> lock(state_lock_);
  if (volume) *volume = mic_level_;
  return 0;
}

int32_t ScreenCaptueFakeAudioCaptureModule::MaxMicrophoneVolume(uint32_t* max_volume) const {
  if (max_volume) *max_volume = kMaxVolume;
  return 0;
}

int32_t ScreenCaptueFakeAudioCaptureModule::StereoPlayoutIsAvailable(bool* available) const {
  if (available) *available = true;
  return 0;
}

int32_t ScreenCaptueFakeAudioCaptureModule::StereoRecordingIsAvailable(bool* available) const {
  if (available) *available = false;
  return 0;
}

int32_t ScreenCaptueFakeAudioCaptureModule::PlayoutDelay(uint16_t* delay_ms) const {
  if (delay_ms) *delay_ms = 0;
  return 0;
}

void ScreenCaptueFakeAudioCaptureModule::StartLoop() {
  std::lock_guard<std::mutex> lock(thread_lock_);
  // One thread serves both directions: the second start finds it running and only posts another
  // kStart, which OnMessage drops if the loop is already under way.
  if (!process_thread_) {
    process_thread_ = std::make_unique<rtc::Thread>();
    process_thread_->Start();
  }
  process_thread_->Post(this, kStart);
}

void ScreenCaptueFakeAudioCaptureModule::StopLoopIfIdle() {
  {
    std::lock_guard<std::mutex> lock(state_lock_);
    if (playing_ || recording_) return;
  }
  std::unique_ptr<rtc::Thread> thread;
  {
    std::lock_guard<std::mutex> lock(thread_lock_);
    thread = std::move(process_thread_);
  }
  // Stopped outside thread_lock_ for the same reason as in the destructor: Step takes that lock at
  // its end.
  if (thread) thread->Stop();
  // Makes the next start take a fresh time base instead of running a burst of steps for the time
  // spent stopped.
  started_ = false;
}

void ScreenCaptueFakeAudioCaptureModule::OnMessage(rtc::Message* msg) {
  // Each Step posts a successor, so letting a second kStart through would leave two chains running
  // and double the audio rate.
  if (msg->message_id == kStart && started_) return;
  Step();
}

void ScreenCaptueFakeAudioCaptureModule::Step() {
  if (!started_) {
    next_frame_time_ = NowMs();
    started_ = true;
  }
  {
    // Both locks stay held during the callbacks, so a callback must not call methods such as
    // Playing or RegisterAudioCallback on this module from the same thread.
    std::lock_guard<std::mutex> state(state_lock_);
    std::lock_guard<std::mutex> callback(callback_lock_);
    if (audio_callback_ && playing_) {
      memset(receive_buffer_, 0, sizeof(receive_buffer_));
      size_t samples_out = 0;
      int64_t elapsed = 0, ntp = 0;
      audio_callback_->NeedMorePlayData(kSamplesPerFrame, 2, 1, kSamplesPerSecond, receive_buffer_,
                                        samples_out, &elapsed, &ntp);
    }
    if (audio_callback_ && recording_) {
      // Starts from the current level, so a callback that leaves new_level alone changes nothing.
      uint32_t new_level = mic_level_;
      audio_callback_->RecordedDataIsAvailable(send_buffer_, kSamplesPerFrame, 2, 1,
                                               kSamplesPerSecond, 0, 0, mic_level_, false,
                                               new_level);
      mic_level_ = new_level;
    }
  }
  // The due time advances by exactly 10 rather than from now, so delays do not add up. With a
  // start at 1000 and a step ending at 1003, the wait is 7; if it ends at 1025 the wait is -15,
  // held to 0, and the following steps run at once until the schedule is caught up.
  next_frame_time_ += 10;
  int64_t wait = next_frame_time_ - NowMs();
  std::lock_guard<std::mutex> lock(thread_lock_);
  // A null pointer means a stop has already taken the thread, and not posting ends the chain.
  if (process_thread_)
    process_thread_->PostDelayed(static_cast<int>(std::max<int64_t>(wait, 0)), this, kStep);
}
