#pragma once

// The encoding half of a share: appsrc (I420) -> videoscale -> capsfilter -> encoder ->
// payloader -> capsfilter (RTP caps) -> queue, added to the pipeline and linked to webrtcbin's
// sink pad once the answer has chosen the codec. The queue puts a thread between the encoder
// and webrtcbin, which holds what it is given until the DTLS handshake is done: the first key
// frame is encoded meanwhile instead of after it, and only an encoder that falls behind backs
// the chain up.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "webrtc/frame_pacer.h"
#include "webrtc/gst_handles.h"
#include "webrtc/h264_skip_picture.h"
#include "webrtc/h264_quality_mode.h"
#include "webrtc/key_frame_request.h"
#include "webrtc/video_capturer.h"
#include "webrtc/video_formats.h"

namespace webrtc {

class VideoSendChain : public rtc::VideoSinkInterface<VideoFrame> {
 public:
  // rtp_caps: the caps of the chosen payload type as the transceiver offered it.
  VideoSendChain(NegotiatedVideoCodec codec, std::string rtp_caps);
  ~VideoSendChain() override;
  VideoSendChain(const VideoSendChain&) = delete;
  VideoSendChain& operator=(const VideoSendChain&) = delete;

  // The calls below that change elements (Prepare, Link, StartSending, Unlink and the encoder's
  // settings) may wait for the chain's streaming thread, inside the encoder for a large frame
  // perhaps: they run on a thread where waiting costs nothing (the media worker), never on the
  // UI thread. Each of them finishes before the next starts.

  // Builds the elements into pipeline, links them up to the RTP caps and brings them to the
  // pipeline's state; with a size, gives the encoder its input format, so that its set-up (a few
  // hundred milliseconds for a large screen) runs while the connection is still being
  // negotiated. False when an element is missing or a link fails (nothing is left in the
  // pipeline then).
  bool Prepare(GstElement* pipeline, int width, int height);
  // Prepares the chain if that was not done and links it to sink_pad. False when the chain
  // cannot be prepared or linked, or the pipeline is not playing.
  bool Link(GstElement* pipeline, GstPad* sink_pad);
  // After Link and the encoder's settings (so that the first picture is not spent at the
  // encoder's default rate): frames go out from now on, the one held first.
  void StartSending();
  // Stops taking frames and removes the elements from the pipeline.
  void Unlink();
  // Any thread. The frame held for Link, taken away (null when none), so that a chain that
  // replaces this one can send it instead.
  rtc::scoped_refptr<I420Buffer> TakeHeldFrame();
  void HoldFrame(rtc::scoped_refptr<I420Buffer> frame);

  // Capture thread. Pushes the frame with its running time as PTS (until StartSending, holds it
  // instead, so a capture may start before the chain is ready), unless the chain is not playing,
  // the frame-rate limit's budget for the last second is spent, or the encoder is behind (then
  // counted as a backlog drop while the connection is up).
  void OnFrame(const VideoFrame& frame) override;
  // The receiver asked for a key frame (any thread): the next frame that goes out is made one,
  // a few a second at most. Nothing is queued for it, whatever the number of requests.
  void OnKeyFrameRequested() { key_frame_.Request(); }

  // The encoder's target bitrate and the source limits of adaptation.
  void SetTargetBitrate(uint32_t bitrate_bps);
  void SetFramerateLimit(int fps);
  void SetScale(int numerator, int denominator);
  // The H.264 quality mode's encoder options (openh264enc only).
  void ApplyH264Options(const H264EncoderOptions& options);

  // Any thread. Whether the connection is up: backlog drops count as encoder overload only then
  // (before, the stream waits for the handshake and a full queue says nothing of the encoder).
  void SetConnected(bool connected);
  // Frames dropped because the encoder was behind while connected, since the last call.
  int TakeBacklogDrops() { return backlog_drops_.exchange(0); }
  int frames_pushed() const { return frames_pushed_.load(); }
  // Any thread. The first frame the encoder made, a key frame, has gone on: the encoder has
  // made another since. Until then, frames backed up behind it say nothing of its load.
  bool key_frame_out() const { return frames_encoded_.load() >= 2; }
  // RTP packets that have left the chain (its queue) for webrtcbin.
  long packets_sent() const { return packets_sent_.load(); }
  // Unchanged refreshes sent as our own skip picture instead of being encoded.
  int skip_pictures_sent() const { return skip_pictures_sent_.load(); }
  // Key-frame requests waiting for a frame to honour them.
  bool key_frame_pending() const { return key_frame_.pending(); }
  const NegotiatedVideoCodec& codec() const { return codec_; }
  // Which encoder element the chain uses ("openh264enc", "x264enc", "vp8enc", "vp9enc").
  const std::string& encoder_name() const { return encoder_name_; }

 private:
  bool Build();
  // The elements in the pipeline, the encoder not running yet: the probes on its pads.
  void WatchEncoder();
  // The elements in the pipeline. Removes them again.
  void RemoveElements();
  // The encoder's streaming thread: an input buffer is about to be encoded / an access unit
  // has come out of the encoder (counted for every codec, followed for H.264's skip pictures).
  static GstPadProbeReturn OnEncoderInput(GstPad* pad, GstPadProbeInfo* info, gpointer chain);
  static GstPadProbeReturn OnEncoderOutput(GstPad* pad, GstPadProbeInfo* info, gpointer chain);
  GstPadProbeReturn SkipUnchangedRefresh(GstBuffer* buffer);
  void UpdateScaleCaps();
  // push_mutex_ held. Sets the input caps for frames of this size.
  void SetInputSizeLocked(int width, int height);
  // push_mutex_ held.
  void PushLocked(const rtc::scoped_refptr<I420Buffer>& source,
                  std::chrono::steady_clock::time_point now);

  const NegotiatedVideoCodec codec_;
  const std::string rtp_caps_;
  std::string encoder_name_;
  GstElement* pipeline_ = nullptr;  // not owned
  // Element references of our own while the chain is in the pipeline.
  GstElementPtr appsrc_, scale_, scale_filter_, encoder_, payloader_, rtp_filter_, queue_;

  std::mutex push_mutex_;  // guards playing_, the frame size, the held frame and the pacing below
  bool playing_ = false;
  // Until StartSending: frames are held, the latest one kept.
  bool holding_ = true;
  rtc::scoped_refptr<I420Buffer> held_frame_;
  GstClockTime base_time_ = 0;
  int width_ = 0;
  int height_ = 0;
  FramePacer pacer_;
  KeyFrameRequest key_frame_;
  gulong key_frame_probe_ = 0;
  gulong packet_probe_ = 0;
  gulong input_probe_ = 0;
  gulong output_probe_ = 0;
  // The last frame pushed and its PTS: the same buffer again is a refresh of an unchanged
  // screen (a shared buffer is never written to).
  rtc::scoped_refptr<I420Buffer> last_source_;
  GstClockTime last_pts_ = GST_CLOCK_TIME_NONE;
  std::mutex refresh_mutex_;  // guards the two below
  // The refresh that may go out as a skip picture, if the frame pushed before it (after_pts)
  // is what last went out to the receiver.
  GstClockTime refresh_pts_ = GST_CLOCK_TIME_NONE;
  GstClockTime refresh_after_pts_ = GST_CLOCK_TIME_NONE;
  // The encoder's streaming thread only.
  H264SkipPictureWriter skip_writer_;
  GstClockTime sent_pts_ = GST_CLOCK_TIME_NONE;
  int scale_num_ = 1;
  int scale_den_ = 1;
  std::atomic<bool> connected_{false};
  std::atomic<int> backlog_drops_{0};
  std::atomic<int> frames_pushed_{0};
  std::atomic<int> frames_encoded_{0};
  std::atomic<long> packets_sent_{0};
  std::atomic<int> skip_pictures_sent_{0};
};

}  // namespace webrtc
