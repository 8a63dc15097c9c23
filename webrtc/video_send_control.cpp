#include "webrtc/video_send_control.h"

#include <string>
#include <utility>
#include <vector>

#include "webrtc/base/logging.h"
#include "webrtc/degradation_preference.h"
#include "webrtc/target_bitrate.h"

namespace webrtc {
namespace {

// "20 fps, scale 3/4"
std::string LadderStep(const VideoAdaptation& adaptation) {
  return std::to_string(adaptation.framerate()) + " fps, scale " +
         std::to_string(adaptation.scale_numerator()) + "/" +
         std::to_string(adaptation.scale_denominator());
}

}  // namespace

VideoSendControl::VideoSendControl(std::shared_ptr<MediaWorker> worker, GstElement* pipeline,
                                   PostToSignalling post, ReadLimits limits)
    : worker_(std::move(worker)),
      pipeline_(pipeline),
      post_(std::move(post)),
      limits_(std::move(limits)) {}

VideoSendControl::~VideoSendControl() = default;

void VideoSendControl::Prepare(rtc::scoped_refptr<VideoTrackSourceInterface> source) {
  if (closed_ || !source || source_) return;
  source_ = std::move(source);
  // The answer picks the first offered format unless the receiver cannot take it; a chain for
  // that one is built now, so that its encoder and the capture start while the offer and the
  // answer travel.
  const SdpVideoFormat format = SupportedEncoderFormats().front();
  auto chain = std::make_shared<VideoSendChain>(
      NegotiatedVideoCodec{kFirstVideoPayloadType, format.name, format.parameters},
      CodecCaps(format, kFirstVideoPayloadType, true));
  // The capture first: its first frame (a few hundred milliseconds of fresh buffers) comes
  // while the chain is built; the chain holds it.
  source_->AddOrUpdateSink(chain.get(), rtc::VideoSinkWants());
  int width = 0;
  int height = 0;
  source_->GetOutputSize(&width, &height);
  prepared_chain_ = chain;
  worker_->Post([this, chain, pipeline = pipeline_, width, height, post = post_] {
    if (!chain->Prepare(pipeline, width, height)) post([this, chain] { OnPrepareFailed(chain); });
  });
}

void VideoSendControl::OnPrepareFailed(const std::shared_ptr<VideoSendChain>& chain) {
  // Taken for the link meanwhile: the link prepares it again and reports its own failure.
  if (chain != prepared_chain_) return;
  source_->RemoveSink(chain.get());
  prepared_chain_.reset();
}

void VideoSendControl::SetCodec(const NegotiatedVideoCodec& codec) {
  codec_ = codec;
  TryLink();
}

void VideoSendControl::SetSinkPad(GstPadPtr pad) {
  if (sink_pad_) return;
  sink_pad_ = std::move(pad);
  TryLink();
}

void VideoSendControl::SetConnected(bool connected) {
  connected_ = connected;
  if (chain_) chain_->SetConnected(connected);
}

void VideoSendControl::TryLink() {
  if (closed_ || chain_ || !codec_ || !sink_pad_) return;
  std::shared_ptr<VideoSendChain> chain = std::move(prepared_chain_);
  std::shared_ptr<VideoSendChain> replaced;
  bool prepare = false;
  int width = 0;
  int height = 0;
  if (!chain || chain->codec().name != codec_->name ||
      chain->codec().payload_type != codec_->payload_type) {
    std::vector<SdpVideoFormat> formats = SupportedEncoderFormats();
    // NegotiatedSendCodec has checked that the payload type was offered as this format.
    const int index = codec_->payload_type - kFirstVideoPayloadType;
    auto chosen = std::make_shared<VideoSendChain>(
        *codec_, CodecCaps(formats[index], codec_->payload_type, index == 0));
    if (source_) {
      source_->GetOutputSize(&width, &height);
      // The capture goes on for the chosen chain: it gets its sink before the other one goes,
      // and the frame that one held.
      source_->AddOrUpdateSink(chosen.get(), rtc::VideoSinkWants());
      if (chain) source_->RemoveSink(chain.get());
    }
    if (chain) chosen->HoldFrame(chain->TakeHeldFrame());
    replaced = std::move(chain);
    chain = std::move(chosen);
    prepare = true;
  }
  chain_ = chain;
  // Read once the first sink has started the source: the ladder counts down from its real rate
  // (15 for the slow receivers), not from an assumed 30.
  adaptation_.emplace(source_ ? source_->framerate() : 30);
  const bool screencast = source_ && source_->is_screencast();
  quality_mode_.emplace(
      screencast ? VideoCodecMode::kScreensharing : VideoCodecMode::kRealtimeVideo, true);
  chain_->SetConnected(connected_);
  const Rates rates = NextRates(false);
  std::shared_ptr<GstPad> pad(GST_PAD(gst_object_ref(sink_pad_.get())), GstObjectUnref());
  worker_->Post([this, chain, replaced, prepare, width, height, rates, pad, pipeline = pipeline_,
                 post = post_] {
    if (replaced) replaced->Unlink();
    const bool linked =
        (!prepare || chain->Prepare(pipeline, width, height)) && chain->Link(pipeline, pad.get());
    if (!linked) {
      post([this, chain] { OnLinkFailed(chain); });
      return;
    }
    SetRates(*chain, rates);
    chain->StartSending();
  });
}

void VideoSendControl::OnLinkFailed(const std::shared_ptr<VideoSendChain>& chain) {
  if (chain != chain_) return;
  if (source_) source_->RemoveSink(chain.get());
  chain_.reset();
}

void VideoSendControl::ApplyRates(bool periodic) {
  if (closed_ || !chain_) return;
  const Rates rates = NextRates(periodic);
  worker_->Post([chain = chain_, rates] { SetRates(*chain, rates); });
}

VideoSendControl::Rates VideoSendControl::NextRates(bool periodic) {
  const Limits limits = limits_();
  adaptation_->SetPreference(
      GetDegradationPreference(limits.parameters.degradation_preference, true, ""));
  if (periodic) {
    const int drops = chain_->TakeBacklogDrops();
    const long packets = chain_->packets_sent();
    const bool frames_left = packets != packets_at_last_tick_;
    packets_at_last_tick_ = packets;
    switch (overuse_.OnTick(drops, frames_left, chain_->key_frame_out())) {
      case EncoderOveruse::Verdict::kStepDown:
        if (adaptation_->OnOveruse()) {
          RTC_LOG(LS_INFO) << "Encoder behind (" << drops << " frames dropped): down to "
                           << LadderStep(*adaptation_);
        }
        break;
      case EncoderOveruse::Verdict::kStepUp:
        if (adaptation_->OnUnderuse())
          RTC_LOG(LS_INFO) << "Encoder keeps up: up to " << LadderStep(*adaptation_);
        break;
      case EncoderOveruse::Verdict::kKeep:
        break;
    }
  }
  const int target = TargetSendBitrate(limits.bitrate, limits.parameters.encodings.empty()
                                                           ? nullptr
                                                           : &limits.parameters.encodings.front());
  quality_mode_->SetRateAllocation(static_cast<uint32_t>(target),
                                   static_cast<uint32_t>(adaptation_->framerate()), true);
  Rates rates;
  rates.framerate = adaptation_->framerate();
  rates.scale_numerator = adaptation_->scale_numerator();
  rates.scale_denominator = adaptation_->scale_denominator();
  rates.bitrate_bps = static_cast<uint32_t>(target);
  rates.h264_options = quality_mode_->switched_options();
  return rates;
}

void VideoSendControl::SetRates(VideoSendChain& chain, const Rates& rates) {
  chain.SetFramerateLimit(rates.framerate);
  chain.SetScale(rates.scale_numerator, rates.scale_denominator);
  if (rates.h264_options) chain.ApplyH264Options(*rates.h264_options);
  chain.SetTargetBitrate(rates.bitrate_bps);
}

std::function<void()> VideoSendControl::Close() {
  if (closed_) return [] {};
  closed_ = true;
  if (source_) {
    if (chain_) source_->RemoveSink(chain_.get());
    if (prepared_chain_) source_->RemoveSink(prepared_chain_.get());
  }
  source_ = nullptr;
  std::shared_ptr<GstPad> pad;
  if (sink_pad_) pad.reset(sink_pad_.release(), GstObjectUnref());
  return [chain = std::move(chain_), prepared = std::move(prepared_chain_), pad] {
    if (chain) chain->Unlink();
    if (prepared) prepared->Unlink();
  };
}

}  // namespace webrtc
