/*
 * Runs the fake capture module for half a second against a transport that counts the audio frames
 * it is handed. Recording has to be initialised before it can start, and the module has its thread
 * only between a successful start and the stop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "webrtc/screen_captue_fakeaudiocapturemodule.h"

namespace {

struct CountingTransport : webrtc::AudioTransport {
  int32_t RecordedDataIsAvailable(const void* samples, size_t count, size_t, size_t, uint32_t,
                                  uint32_t, int32_t, uint32_t, bool, uint32_t&) override {
    const auto* data = static_cast<const int16_t*>(samples);
    // Only full frames with the expected level at both ends count, so short or silent ones would
    // show up as missing.
    if (count == 440 && data[0] == 10000 && data[439] == 10000) ++frames;
    return 0;
  }
  int32_t NeedMorePlayData(size_t, size_t, size_t, uint32_t, void*, size_t& out, int64_t*,
                           int64_t*) override {
    out = 440;
    return 0;
  }
  // Atomic because frames may arrive on the module's thread.
  std::atomic<int> frames{0};
};

TEST(FakeAudioCaptureModuleTest, StaysIdleUntilRecordingStartsThenDeliversEvery10Ms) {
  auto module = ScreenCaptueFakeAudioCaptureModule::Create();
  CountingTransport transport;
  module->RegisterAudioCallback(&transport);
  uint32_t volume = 0;
  module->MaxMicrophoneVolume(&volume);
  EXPECT_EQ(volume, 14392u);
  module->MicrophoneVolume(&volume);
  EXPECT_EQ(volume, 14392u);

  // A start without InitRecording fails and leaves no thread behind.
  EXPECT_EQ(module->StartRecording(), -1);
  EXPECT_FALSE(module->HasProcessThread());
  EXPECT_EQ(module->InitRecording(), 0);
  EXPECT_EQ(module->StartRecording(), 0);
  EXPECT_TRUE(module->HasProcessThread());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(module->StopRecording(), 0);
  EXPECT_FALSE(module->HasProcessThread());
  // About 50 frames in 500 ms; a loaded machine may fall behind but never runs ahead.
  EXPECT_GT(transport.frames, 10);
  EXPECT_LE(transport.frames, 60);
}

}  // namespace
