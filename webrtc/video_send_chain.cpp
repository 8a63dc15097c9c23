/*
 * Turns captured I420 frames into RTP packets through a chain of GStreamer elements. A control
 * thread builds the elements, links them to a sink pad, sets the encoder up and then releases the
 * frame held so far; the expected order is Prepare, Link, settings, StartSending, Unlink. Frames
 * come in through OnFrame on the capture thread, and PushLocked stamps them and hands them to
 * appsrc, both under push_mutex_. Probes on the encoder's pads run beside that: they turn
 * key-frame requests into a flag, count output and, for H.264, replace the refresh of an unchanged
 * picture with a small skip picture. refresh_mutex_ guards the pair of timestamps that tells the
 * streaming thread which frame is such a refresh.
 */
#include "webrtc/video_send_chain.h"

#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>

#include <algorithm>
#include <utility>

#include "webrtc/base/logging.h"

namespace webrtc {
namespace {

// Frames waiting in appsrc beyond this mean the encoder does not keep up.
constexpr guint64 kMaxQueuedFrames = 3;

// The factory returns a floating reference. Sinking it here makes it ours, so gst_bin_add takes a
// second one and the element outlives its removal from the pipeline. Null when the element is not
// installed; Build checks for that once at its end.
GstElementPtr Make(const char* factory) {
  GstElement* element = gst_element_factory_make(factory, nullptr);
  if (!element) return nullptr;
  return GstElementPtr(GST_ELEMENT(gst_object_ref_sink(element)));
}

// Balances the AddRef in PushLocked. GStreamer calls it when the last user of the wrapped memory
// lets go, on whichever thread that happens.
void ReleaseFrameBuffer(gpointer data) { static_cast<I420Buffer*>(data)->Release(); }

// Only key-frame requests are taken out; other upstream events travel on to the encoder. The
// request comes back as a downstream event that PushLocked sends ahead of a frame.
GstPadProbeReturn OnUpstreamEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
  if (!gst_video_event_is_force_key_unit(GST_PAD_PROBE_INFO_EVENT(info))) return GST_PAD_PROBE_OK;
  // Taken here as a flag: the encoder would queue every request of a storm.
  static_cast<VideoSendChain*>(data)->OnKeyFrameRequested();
  return GST_PAD_PROBE_DROP;
}

// The data pointer is the packet counter itself, not the chain. A list of 12 packets counts as 12,
// and since fetch_add returns the value before the addition, the first packets alone trigger the
// log line.
GstPadProbeReturn OnPacketsOut(GstPad*, GstPadProbeInfo* info, gpointer data) {
  long packets = 1;
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
    packets = gst_buffer_list_length(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
  }
  if (static_cast<std::atomic<long>*>(data)->fetch_add(packets) == 0)
    RTC_LOG(LS_INFO) << "First video packets sent";
  return GST_PAD_PROBE_OK;
}

}  // namespace

VideoSendChain::VideoSendChain(NegotiatedVideoCodec codec, std::string rtp_caps)
    : codec_(std::move(codec)), rtp_caps_(std::move(rtp_caps)) {}

// The probes carry a raw pointer to this object, so they and the streaming threads must be gone
// before the members are.
VideoSendChain::~VideoSendChain() { Unlink(); }

// Creates and configures the elements without touching a pipeline. A codec name other than the
// three below leaves encoder_ null and so fails in the common check, like a missing element.
bool VideoSendChain::Build() {
  appsrc_ = Make("appsrc");
  scale_ = Make("videoscale");
  scale_filter_ = Make("capsfilter");
  rtp_filter_ = Make("capsfilter");
  queue_ = Make("queue");
  if (codec_.name == "H264") {
    encoder_ = Make("openh264enc");
    if (encoder_) {
      encoder_name_ = "openh264enc";
      gst_util_set_object_arg(G_OBJECT(encoder_.get()), "usage-type", "screen");
      gst_util_set_object_arg(G_OBJECT(encoder_.get()), "complexity", "low");
      gst_util_set_object_arg(G_OBJECT(encoder_.get()), "rate-control", "bitrate");
      // Frame skipping lets the encoder drop input to hold its bitrate. A pushed frame is
      // therefore no proof of a sent one, which is why SkipUnchangedRefresh compares against
      // sent_pts_.
      g_object_set(encoder_.get(), "enable-frame-skip", TRUE, "gop-size", 300, nullptr);
    } else if ((encoder_ = Make("x264enc"))) {
      encoder_name_ = "x264enc";
      // No look-ahead and no B-frames: pictures leave the encoder in input order and without
      // delay.
      gst_util_set_object_arg(G_OBJECT(encoder_.get()), "tune", "zerolatency");
      gst_util_set_object_arg(G_OBJECT(encoder_.get()), "speed-preset", "ultrafast");
      g_object_set(encoder_.get(), "key-int-max", 300, nullptr);
    }
    payloader_ = Make("rtph264pay");
    if (payloader_) {
      // With -1 the parameter sets go out with every IDR picture, so a receiver can start or
      // recover at any of them.
      g_object_set(payloader_.get(), "config-interval", -1, nullptr);
      gst_util_set_object_arg(G_OBJECT(payloader_.get()), "aggregate-mode", "zero-latency");
    }
  } else if (codec_.name == "VP8") {
    encoder_ = Make("vp8enc");
    encoder_name_ = "vp8enc";
    if (encoder_) {
      // deadline is a 64-bit property and g_object_set is variadic: a plain int here would be read
      // with the wrong width. The value 1 asks for the fastest, real-time encoding.
      g_object_set(encoder_.get(), "deadline", G_GINT64_CONSTANT(1), "cpu-used", 8,
                   "keyframe-max-dist", 300, nullptr);
      gst_util_set_object_arg(G_OBJECT(encoder_.get()), "end-usage", "cbr");
    }
    payloader_ = Make("rtpvp8pay");
  } else if (codec_.name == "VP9") {
    encoder_ = Make("vp9enc");
    encoder_name_ = "vp9enc";
    if (encoder_) {
      // Real time: no look-ahead, every frame out as it comes.
      g_object_set(encoder_.get(), "deadline", G_GINT64_CONSTANT(1), "cpu-used", 8,
                   "keyframe-max-dist", 300, "lag-in-frames", 0, nullptr);
      gst_util_set_object_arg(G_OBJECT(encoder_.get()), "end-usage", "cbr");
    }
    payloader_ = Make("rtpvp9pay");
  }
  if (!appsrc_ || !scale_ || !scale_filter_ || !encoder_ || !payloader_ || !rtp_filter_ ||
      !queue_) {
    RTC_LOG(LS_ERROR) << "Missing GStreamer elements for sending " << codec_.name;
    return false;
  }
  // PushLocked writes the timestamps, so appsrc must not. Not blocking matters because the push
  // happens on the capture thread with push_mutex_ held; OnFrame limits the backlog by dropping
  // frames instead.
  g_object_set(appsrc_.get(), "is-live", TRUE, "do-timestamp", FALSE, "format", GST_FORMAT_TIME,
               "block", FALSE, nullptr);
  // The payload type must be the one the answer chose. The packet size leaves room for the headers
  // added later within a usual 1500-byte Ethernet frame.
  g_object_set(payloader_.get(), "pt", codec_.payload_type, "mtu", 1200, nullptr);
  GstCapsPtr caps(gst_caps_from_string(rtp_caps_.c_str()));
  if (!caps) {
    RTC_LOG(LS_ERROR) << "Bad RTP caps " << rtp_caps_;
    return false;
  }
  g_object_set(rtp_filter_.get(), "caps", caps.get(), nullptr);
  // Bounded by time alone: a key frame is a few hundred packets, and about a second of video
  // may wait for the handshake before the encoder is held back.
  g_object_set(queue_.get(), "max-size-buffers", 0u, "max-size-bytes", 0u, nullptr);
  return true;
}

// A chain that already sits in a pipeline refuses a second Prepare. When Build fails, the pipeline
// has not been touched yet.
bool VideoSendChain::Prepare(GstElement* pipeline, int width, int height) {
  if (pipeline_ || !Build()) return false;
  GstElement* chain[] = {appsrc_.get(),    scale_.get(),      scale_filter_.get(), encoder_.get(),
                         payloader_.get(), rtp_filter_.get(), queue_.get()};
  for (GstElement* element : chain) gst_bin_add(GST_BIN(pipeline), element);
  // Set before linking, because RemoveElements needs it to take the elements out again when a step
  // below fails.
  pipeline_ = pipeline;
  if (!gst_element_link_many(appsrc_.get(), scale_.get(), scale_filter_.get(), encoder_.get(),
                             payloader_.get(), rtp_filter_.get(), queue_.get(), nullptr)) {
    RTC_LOG(LS_ERROR) << "Linking the " << encoder_name_ << " chain failed";
    RemoveElements();
    return false;
  }
  // Now, before the encoder runs: it holds its element's lock while it sets itself up and
  // while it encodes, and reaching its pads later would wait for that.
  WatchEncoder();
  // Elements added to a running pipeline stay in their initial state until they are told to follow
  // it.
  for (GstElement* element : chain) {
    if (!gst_element_sync_state_with_parent(element)) {
      RTC_LOG(LS_ERROR) << "The send chain did not follow the pipeline's state";
      RemoveElements();
      return false;
    }
  }
  std::lock_guard<std::mutex> lock(push_mutex_);
  // The caps travel down as soon as appsrc's thread runs: the encoder sets itself up for them
  // while nothing downstream of the chain is linked yet.
  if (width > 0 && height > 0) SetInputSizeLocked(width, height);
  return true;
}

// When the pipeline is not playing the result is false but the chain stays linked, and Unlink
// takes it down. The failures before that leave no elements behind.
bool VideoSendChain::Link(GstElement* pipeline, GstPad* sink_pad) {
  if (!pipeline_ && !Prepare(pipeline, 0, 0)) return false;
  GstPadPtr src(gst_element_get_static_pad(queue_.get(), "src"));
  // What leaves the chain is fixed by its RTP caps: they are checked against the sink pad here,
  // and the pads linked without asking the elements upstream again (the caps check and the
  // renegotiation a link starts would reach into an encoder busy setting itself up or encoding
  // a large frame, a few hundred milliseconds on a busy machine, and webrtcbin's handshake
  // waits behind a link under way).
  GstCapsPtr accepted(gst_pad_query_caps(sink_pad, nullptr));
  GstCapsPtr sent(gst_caps_from_string(rtp_caps_.c_str()));
  // Starting from this value makes caps that do not intersect take the same failure path as a
  // refused link.
  GstPadLinkReturn pad_link = GST_PAD_LINK_NOFORMAT;
  if (accepted && sent && gst_caps_can_intersect(sent.get(), accepted.get())) {
    pad_link = gst_pad_link_full(
        src.get(), sink_pad,
        GstPadLinkCheck(GST_PAD_LINK_CHECK_HIERARCHY | GST_PAD_LINK_CHECK_NO_RECONFIGURE));
  }
  if (pad_link != GST_PAD_LINK_OK) {
    RTC_LOG(LS_ERROR) << "Linking the " << encoder_name_ << " chain failed (" << pad_link << ")";
    Unlink();
    return false;
  }
  // Payloaders may push single packets or whole lists, so both kinds are watched.
  packet_probe_ = gst_pad_add_probe(
      src.get(), GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
      &OnPacketsOut, &packets_sent_, nullptr);
  std::lock_guard<std::mutex> lock(push_mutex_);
  // Frames before PLAYING could be stamped against a clock that is not running yet.
  GstState state = GST_STATE_NULL;
  // A zero timeout reads the current state without waiting for a change under way. The base time
  // is kept alongside, since PushLocked subtracts it from the clock to get a frame's PTS.
  gst_element_get_state(appsrc_.get(), &state, nullptr, 0);
  playing_ = state == GST_STATE_PLAYING;
  base_time_ = gst_element_get_base_time(pipeline_);
  RTC_LOG(LS_INFO) << "Sending " << codec_.name << " (payload " << codec_.payload_type << ") with "
                   << encoder_name_ << (playing_ ? "" : ", not playing");
  return playing_;
}

// Key-frame requests arrive from downstream, so they are caught on the encoder's source pad. The
// output probe serves all codecs, because key_frame_out depends on its count; the input probe
// exists for H.264 only, where skip pictures can stand in for frames.
void VideoSendChain::WatchEncoder() {
  GstPadPtr encoded(gst_element_get_static_pad(encoder_.get(), "src"));
  key_frame_probe_ = gst_pad_add_probe(encoded.get(), GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
                                       &OnUpstreamEvent, this, nullptr);
  if (codec_.name == "H264") {
    // The writer and sent_pts_ follow one encoder's stream, so they start afresh with a new
    // encoder.
    skip_writer_ = H264SkipPictureWriter();
    sent_pts_ = GST_CLOCK_TIME_NONE;
    GstPadPtr input(gst_element_get_static_pad(encoder_.get(), "sink"));
    input_probe_ = gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_BUFFER,
                                     &VideoSendChain::OnEncoderInput, this, nullptr);
  }
  output_probe_ = gst_pad_add_probe(encoded.get(), GST_PAD_PROBE_TYPE_BUFFER,
                                    &VideoSendChain::OnEncoderOutput, this, nullptr);
}

// Does nothing while the chain is not playing, so frames go on being held. The held frame skips
// the pacer and backlog checks of OnFrame, but once pushed it is charged to the pacer like any
// other.
void VideoSendChain::StartSending() {
  std::lock_guard<std::mutex> lock(push_mutex_);
  if (!playing_) return;
  holding_ = false;
  rtc::scoped_refptr<I420Buffer> held = std::move(held_frame_);
  if (held) PushLocked(held, std::chrono::steady_clock::now());
}

// Stops the intake first and lets the lock go before stopping elements, so the capture thread
// finds playing_ false and returns rather than waiting for the encoder. The held frame is
// discarded: a caller that wants it for another chain must call TakeHeldFrame before this.
// Repeated calls are harmless.
void VideoSendChain::Unlink() {
  {
    std::lock_guard<std::mutex> lock(push_mutex_);
    playing_ = false;
    holding_ = false;
    held_frame_ = nullptr;
    // The capturer may have the buffer back for its pool.
    last_source_ = nullptr;
    last_pts_ = GST_CLOCK_TIME_NONE;
  }
  if (!pipeline_) return;
  if (key_frame_probe_) {
    GstPadPtr encoded(gst_element_get_static_pad(encoder_.get(), "src"));
    gst_pad_remove_probe(encoded.get(), key_frame_probe_);
    key_frame_probe_ = 0;
  }
  if (input_probe_) {
    GstPadPtr input(gst_element_get_static_pad(encoder_.get(), "sink"));
    gst_pad_remove_probe(input.get(), input_probe_);
    input_probe_ = 0;
  }
  if (output_probe_) {
    GstPadPtr encoded(gst_element_get_static_pad(encoder_.get(), "src"));
    gst_pad_remove_probe(encoded.get(), output_probe_);
    output_probe_ = 0;
  }
  if (packet_probe_) {
    GstPadPtr out(gst_element_get_static_pad(queue_.get(), "src"));
    gst_pad_remove_probe(out.get(), packet_probe_);
    packet_probe_ = 0;
  }
  RemoveElements();
}

// Going to NULL ends an element's streaming thread and must come before the element is released.
// The parent check passes over elements that are not in this pipeline. Our own references stay,
// and clearing pipeline_ lets Prepare run again.
void VideoSendChain::RemoveElements() {
  GstElement* chain[] = {appsrc_.get(),    scale_.get(),      scale_filter_.get(), encoder_.get(),
                         payloader_.get(), rtp_filter_.get(), queue_.get()};
  for (GstElement* element : chain) {
    if (!element) continue;
    gst_element_set_state(element, GST_STATE_NULL);
    if (GST_OBJECT_PARENT(element) == GST_OBJECT(pipeline_)) {
      gst_bin_remove(GST_BIN(pipeline_), element);
    }
  }
  pipeline_ = nullptr;
}

rtc::scoped_refptr<I420Buffer> VideoSendChain::TakeHeldFrame() {
  std::lock_guard<std::mutex> lock(push_mutex_);
  return std::move(held_frame_);
}

// A frame already held came from the capturer and is newer than one carried over from a replaced
// chain, so it wins. After StartSending the frame is ignored.
void VideoSendChain::HoldFrame(rtc::scoped_refptr<I420Buffer> frame) {
  std::lock_guard<std::mutex> lock(push_mutex_);
  if (holding_ && !held_frame_) held_frame_ = std::move(frame);
}

void VideoSendChain::OnFrame(const VideoFrame& frame) {
  const rtc::scoped_refptr<I420Buffer>& source = frame.video_frame_buffer();
  if (!source) return;
  std::lock_guard<std::mutex> lock(push_mutex_);
  // Tested before playing_, since capture may begin before Link; a newer frame replaces the one
  // held.
  if (holding_) {
    held_frame_ = source;
    return;
  }
  if (!playing_) return;
  auto now = std::chrono::steady_clock::now();
  // Comes before the backlog test, so a frame over the rate limit is never counted as encoder
  // overload.
  if (!pacer_.Allows(now)) return;
  // With two frames waiting this one still goes in; with three it is dropped.
  if (gst_app_src_get_current_level_buffers(GST_APP_SRC(appsrc_.get())) >= kMaxQueuedFrames) {
    if (connected_.load()) ++backlog_drops_;
    return;
  }
  PushLocked(source, now);
}

// Either change of state restarts the drop count.
void VideoSendChain::SetConnected(bool connected) {
  connected_.store(connected);
  // What was dropped before belongs to the wait for the connection, not to the encoder.
  backlog_drops_.store(0);
}

void VideoSendChain::SetInputSizeLocked(int width, int height) {
  width_ = width;
  height_ = height;
  // A frame rate of 0/1 means variable: timing comes from the timestamps alone.
  GstCapsPtr caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width",
                                      G_TYPE_INT, width_, "height", G_TYPE_INT, height_,
                                      "framerate", GST_TYPE_FRACTION, 0, 1, nullptr));
  gst_app_src_set_caps(GST_APP_SRC(appsrc_.get()), caps.get());
  UpdateScaleCaps();
}

// Wraps the frame without copying, stamps it, decides whether it is a key frame or a possible
// skip, and pushes it. The steady clock value serves pacing and key-frame spacing; the PTS comes
// from the pipeline's clock.
void VideoSendChain::PushLocked(const rtc::scoped_refptr<I420Buffer>& source,
                                std::chrono::steady_clock::time_point now) {
  GstAppSrc* appsrc = GST_APP_SRC(appsrc_.get());
  if (source->width() != width_ || source->height() != height_) {
    SetInputSizeLocked(source->width(), source->height());
  }
  // The frame's own memory goes downstream; the buffer keeps a reference on it.
  source->AddRef();
  // Read-only memory makes an element that wants to write take a copy first. As long as the chain
  // holds this reference, the capturer is not the sole owner and may not reuse the buffer.
  GstBuffer* buffer = gst_buffer_new_wrapped_full(
      GST_MEMORY_FLAG_READONLY, const_cast<uint8_t*>(source->DataY()), source->size(), 0,
      source->size(), source.get(), &ReleaseFrameBuffer);
  gsize offsets[3] = {0, static_cast<gsize>(source->DataU() - source->DataY()),
                      static_cast<gsize>(source->DataV() - source->DataY())};
  gint strides[3] = {source->StrideY(), source->StrideU(), source->StrideV()};
  // The planes are packed tightly, while GStreamer's default I420 layout rounds strides up to a
  // multiple of four. At 1366x768 the strides are 1366, 683 and 683, where the default would be
  // 1368, 684 and 684; without this metadata the picture would come out sheared.
  gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, GST_VIDEO_FORMAT_I420, width_,
                                 height_, 3, offsets, strides);
  GstClock* clock = gst_element_get_clock(pipeline_);
  if (clock) {
    GstClockTime now_clock = gst_clock_get_time(clock);
    // Clock times are unsigned: a clock not yet past the base time would otherwise wrap to a huge
    // PTS. With no clock at all the PTS stays invalid, and the frame cannot count as a refresh.
    GST_BUFFER_PTS(buffer) = now_clock > base_time_ ? now_clock - base_time_ : 0;
    gst_object_unref(clock);
  }
  // Read now, because the push below gives the buffer away.
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  const bool key_frame = key_frame_.TakeForFrame(now);
  // Comparing addresses is enough: last_source_ keeps its buffer alive, so no other frame can turn
  // up at the same address.
  const bool unchanged = source.get() == last_source_.get();
  last_source_ = source;
  {
    // Written before the push, as the encoder's thread may reach the frame at once. If a buffer
    // went out at 100 ms and comes again at 1100 ms, the pair is 1100 and 100; for any other frame
    // both are invalid. A request still waiting rules a skip out as well, for it needs a real
    // picture.
    std::lock_guard<std::mutex> refresh_lock(refresh_mutex_);
    const bool skippable = unchanged && !key_frame && !key_frame_.pending() &&
                           GST_CLOCK_TIME_IS_VALID(pts) && GST_CLOCK_TIME_IS_VALID(last_pts_);
    refresh_pts_ = skippable ? pts : GST_CLOCK_TIME_NONE;
    refresh_after_pts_ = skippable ? last_pts_ : GST_CLOCK_TIME_NONE;
  }
  if (key_frame) {
    // Serialized: appsrc sends it downstream right before this frame.
    gst_element_send_event(
        appsrc_.get(), gst_video_event_new_downstream_force_key_unit(
                           GST_CLOCK_TIME_NONE, GST_CLOCK_TIME_NONE, GST_CLOCK_TIME_NONE, TRUE, 0));
  }
  // appsrc takes the buffer whether or not it accepts it. A refused frame uses up no frame-rate
  // budget.
  if (gst_app_src_push_buffer(appsrc, buffer) == GST_FLOW_OK) {
    last_pts_ = pts;
    pacer_.OnSent(now);
    ++frames_pushed_;
  }
}

GstPadProbeReturn VideoSendChain::OnEncoderInput(GstPad*, GstPadProbeInfo* info, gpointer chain) {
  return static_cast<VideoSendChain*>(chain)->SkipUnchangedRefresh(GST_PAD_PROBE_INFO_BUFFER(info));
}

// Runs just before the encoder takes a buffer. Dropping the buffer means a skip picture has gone
// out in its place; every doubtful case returns OK and lets the encoder do its normal work.
GstPadProbeReturn VideoSendChain::SkipUnchangedRefresh(GstBuffer* buffer) {
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  {
    std::lock_guard<std::mutex> lock(refresh_mutex_);
    // Only when the receiver has the picture this one repeats: the encoder may have dropped
    // the frame before it.
    const bool repeat =
        GST_CLOCK_TIME_IS_VALID(pts) && pts == refresh_pts_ && refresh_after_pts_ == sent_pts_;
    // The candidate is good for one look. If an older queued frame gets here first, the refresh
    // behind it is simply encoded.
    refresh_pts_ = GST_CLOCK_TIME_NONE;
    if (!repeat) return GST_PAD_PROBE_OK;
  }
  // Asked again because a request may have arrived while the frame waited in appsrc.
  if (key_frame_.pending()) return GST_PAD_PROBE_OK;
  std::vector<uint8_t> picture = skip_writer_.Write();
  if (picture.empty()) return GST_PAD_PROBE_OK;
  GstBuffer* out = gst_buffer_new_memdup(picture.data(), picture.size());
  // Nothing is reordered, so decoding and presentation times are equal. The delta flag marks the
  // picture as one that cannot be decoded on its own.
  GST_BUFFER_PTS(out) = pts;
  GST_BUFFER_DTS(out) = pts;
  GST_BUFFER_FLAG_SET(out, GST_BUFFER_FLAG_DELTA_UNIT);
  // This thread is the one the encoder pushes from, so the picture lands in order after its
  // last frame.
  GstPadPtr encoded(gst_element_get_static_pad(encoder_.get(), "src"));
  // This push passes through OnEncoderOutput too, so sent_pts_ becomes this PTS. After a skip at
  // 1100 ms, a refresh at 2100 ms that follows it can be skipped in turn.
  if (gst_pad_push(encoded.get(), out) != GST_FLOW_OK) return GST_PAD_PROBE_OK;
  ++skip_pictures_sent_;
  return GST_PAD_PROBE_DROP;
}

GstPadProbeReturn VideoSendChain::OnEncoderOutput(GstPad*, GstPadProbeInfo* info, gpointer chain) {
  auto* self = static_cast<VideoSendChain*>(chain);
  ++self->frames_encoded_;
  if (self->codec_.name != "H264") return GST_PAD_PROBE_OK;
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  // Frames the encoder drops never get here, so the value stays at the last picture that really
  // left, and a refresh of a dropped frame is encoded.
  self->sent_pts_ = GST_BUFFER_PTS(buffer);
  GstMapInfo map;
  if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    self->skip_writer_.Observe(map.data, map.size);
    gst_buffer_unmap(buffer, &map);
  }
  return GST_PAD_PROBE_OK;
}

// The units differ: x264enc takes kilobits, so 1500000 becomes 1500, while the others take bits
// per second. Before the encoder exists the call has no effect.
void VideoSendChain::SetTargetBitrate(uint32_t bitrate_bps) {
  if (!encoder_) return;
  if (encoder_name_ == "openh264enc") {
    g_object_set(encoder_.get(), "bitrate", bitrate_bps, nullptr);
  } else if (encoder_name_ == "x264enc") {
    g_object_set(encoder_.get(), "bitrate", bitrate_bps / 1000, nullptr);
  } else if (encoder_name_ == "vp8enc" || encoder_name_ == "vp9enc") {
    g_object_set(encoder_.get(), "target-bitrate", static_cast<gint>(bitrate_bps), nullptr);
  }
}

void VideoSendChain::SetFramerateLimit(int fps) {
  std::lock_guard<std::mutex> lock(push_mutex_);
  pacer_.SetRate(fps);
}

// May come before the elements exist: the ratio is kept and applied once an input size is set. A
// ratio with a non-positive part leaves the previous one in force.
void VideoSendChain::SetScale(int numerator, int denominator) {
  std::lock_guard<std::mutex> lock(push_mutex_);
  if (numerator <= 0 || denominator <= 0) return;
  scale_num_ = numerator;
  scale_den_ = denominator;
  UpdateScaleCaps();
}

void VideoSendChain::UpdateScaleCaps() {
  if (!scale_filter_) return;
  GstCapsPtr caps;
  // Bare caps leave the size open, so frames pass the scaler at their own size, odd or not.
  if (scale_num_ == scale_den_ || width_ == 0) {
    caps.reset(gst_caps_new_empty_simple("video/x-raw"));
  } else {
    // Even sizes: I420 chroma is subsampled by two.
    int width = std::max(2, width_ * scale_num_ / scale_den_ / 2 * 2);
    // Multiplying first keeps the fraction from being lost to integer division. At 1/2, 1366x768
    // gives 683x384, and the width is then rounded down to 682; the minimum of 2 keeps tiny
    // sources from reaching zero.
    int height = std::max(2, height_ * scale_num_ / scale_den_ / 2 * 2);
    caps.reset(gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, width, "height", G_TYPE_INT,
                                   height, nullptr));
  }
  g_object_set(scale_filter_.get(), "caps", caps.get(), nullptr);
}

// Replaces the complexity, rate control and frame skipping that Build chose. With x264enc or
// another codec the call does nothing.
void VideoSendChain::ApplyH264Options(const H264EncoderOptions& options) {
  if (encoder_name_ != "openh264enc") return;
  // The profile stays the negotiated one: switching it mid-stream would break receivers that
  // answered for Baseline. The other options follow the quality mode.
  const char* complexity = options.complexity >= 2 ? "high" : "low";
  const char* rate_control = options.rate_control == 0 ? "quality" : "bitrate";
  gst_util_set_object_arg(G_OBJECT(encoder_.get()), "complexity", complexity);
  gst_util_set_object_arg(G_OBJECT(encoder_.get()), "rate-control", rate_control);
  g_object_set(encoder_.get(), "enable-frame-skip", options.frame_skip ? TRUE : FALSE, nullptr);
}

}  // namespace webrtc
