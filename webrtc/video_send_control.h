#pragma once

// The send chain as the signalling thread drives it through a share: a chain for the first
// offered format is prepared as soon as the track is added (the capture starts and the encoder
// sets itself up while the offer and the answer travel), linked to the transceiver's sink pad
// once the answer has chosen the codec and webrtcbin has made the pad, and held to the sender's
// limits and the frame-rate ladder every tick. The chain's GStreamer calls (links, state
// changes, encoder settings) all run on the media worker, so that the signalling thread, which
// is the UI thread, never waits for a streaming thread; what it needs back comes as posted
// tasks.

#include <functional>
#include <memory>
#include <optional>

#include "webrtc/encoder_overuse.h"
#include "webrtc/gst_handles.h"
#include "webrtc/h264_quality_mode.h"
#include "webrtc/media_stream_interface.h"
#include "webrtc/media_worker.h"
#include "webrtc/rtp_parameters.h"
#include "webrtc/video_adaptation.h"
#include "webrtc/video_formats.h"
#include "webrtc/video_send_chain.h"

namespace webrtc {

class VideoSendControl {
 public:
  // Posts a task to the signalling thread that runs only while the connection is open.
  using PostToSignalling = std::function<void(std::function<void()>)>;
  // The sender's RTP parameters and the connection's bitrate limits as they stand. Signalling
  // thread.
  struct Limits {
    RtpParameters parameters;
    BitrateSettings bitrate;
  };
  using ReadLimits = std::function<Limits()>;

  // pipeline: the connection's, which stays alive until the teardown that the connection posts
  // to the worker after Close.
  VideoSendControl(std::shared_ptr<MediaWorker> worker, GstElement* pipeline, PostToSignalling post,
                   ReadLimits limits);
  ~VideoSendControl();
  VideoSendControl(const VideoSendControl&) = delete;
  VideoSendControl& operator=(const VideoSendControl&) = delete;

  // Signalling thread, once the track is added: the capture into a chain for the first offered
  // format, prepared on the worker.
  void Prepare(rtc::scoped_refptr<VideoTrackSourceInterface> source);
  // Signalling thread. What the link waits for: the codec the answer chose, and the sink pad
  // webrtcbin made for the transceiver. The chain is linked on the worker once both are known
  // and sends from then on.
  void SetCodec(const NegotiatedVideoCodec& codec);
  void SetSinkPad(GstPadPtr pad);
  // Signalling thread. Whether ICE is up: backlog drops count as overload only then.
  void SetConnected(bool connected);
  // Signalling thread. The sender's limits and the ladder, applied on the worker. periodic: a
  // tick of the rate clock, which judges the encoder's load and may step the ladder.
  void ApplyRates(bool periodic);
  // Signalling thread. No frame reaches a chain from now on (the capture stops with the last
  // one). Returns the chains' unlink, which the caller runs on the worker once the pipeline has
  // stopped (it holds the chains until then).
  std::function<void()> Close();

 private:
  // The encoder's settings of one moment, taken to the worker.
  struct Rates {
    int framerate = 30;
    int scale_numerator = 1;
    int scale_denominator = 1;
    uint32_t bitrate_bps = 0;
    std::optional<H264EncoderOptions> h264_options;
  };

  void TryLink();
  Rates NextRates(bool periodic);
  // Signalling thread, from the worker's results.
  void OnPrepareFailed(const std::shared_ptr<VideoSendChain>& chain);
  void OnLinkFailed(const std::shared_ptr<VideoSendChain>& chain);
  // Worker thread.
  static void SetRates(VideoSendChain& chain, const Rates& rates);

  const std::shared_ptr<MediaWorker> worker_;
  GstElement* const pipeline_;  // not owned
  const PostToSignalling post_;
  const ReadLimits limits_;

  // Signalling thread only.
  bool closed_ = false;
  bool connected_ = false;
  rtc::scoped_refptr<VideoTrackSourceInterface> source_;
  std::optional<NegotiatedVideoCodec> codec_;
  GstPadPtr sink_pad_;
  // Built for the first offered format before the answer; becomes chain_ when the answer picks
  // that format. Shared with the worker's tasks, the last of which releases it there.
  std::shared_ptr<VideoSendChain> prepared_chain_;
  std::shared_ptr<VideoSendChain> chain_;
  EncoderOveruse overuse_;
  long packets_at_last_tick_ = 0;
  std::optional<VideoAdaptation> adaptation_;
  std::optional<H264QualityMode> quality_mode_;
};

}  // namespace webrtc
