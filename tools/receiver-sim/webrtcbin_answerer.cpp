/*
 * Answers a WebRTC offer with a GStreamer webrtcbin pipeline, decodes the video that arrives and
 * keeps counters and the last picture for the caller. OnOffer builds one pipeline and one Shared
 * block per session. Setting the offer, making the answer and setting it locally then follow one
 * another through promise callbacks, and the answer leaves through the listener. An incoming pad
 * gets a decode bin whose probes and appsink fill Shared from GStreamer's threads. Callbacks that
 * need Shared hold their own shared_ptr to it, so it outlives the pipeline. Stop ends a session
 * before the next one begins.
 */
#include "tools/receiver-sim/webrtcbin_answerer.h"

#include "webrtc/webrtcbin_setup.h"

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/rtp/gstrtpbuffer.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <chrono>
#include <cstdio>

// One session's state, written by GStreamer's threads and read by the answerer. A new offer gets a
// new block, so counts start from zero and a late callback of an old session touches only its own
// block. Plain counters are atomic, so their getters need no lock.
struct WebrtcbinAnswerer::Shared {
  std::mutex mutex;
  Listener* listener = nullptr;  // guarded by mutex
  bool ended = false;            // guarded by mutex
  // Neither pointer holds a reference: webrtcbin belongs to the pipeline, which the answerer's
  // pipeline_ keeps alive.
  GstElement* webrtcbin = nullptr;
  GstElement* pipeline = nullptr;
  // Nothing writes this map afterwards, which is why OnIceCandidate can read it without the mutex.
  std::map<int, std::string> mids;   // set before the pipeline runs
  GstSample* last_sample = nullptr;  // guarded by mutex
  std::atomic<int> frames{0};
  std::atomic<int> width{0};
  std::atomic<int> height{0};
  std::atomic<int> key_frame_requests{0};
  std::atomic<int> key_frames{0};
  std::atomic<int> pictures_changed{0};
  uint64_t last_picture = 0;  // guarded by mutex: a hash of the last picture
  // 0 until a pad's caps name an SSRC. The storm waits for it, since its feedback has to name the
  // stream it is about.
  std::atomic<uint32_t> media_ssrc{0};
  // -1 until the first packet, because 0 is a valid sequence number.
  std::atomic<int> last_seq{-1};
  std::atomic<bool> storm_stop{false};
  std::string codec;                       // guarded by mutex
  std::vector<GstElement*> jitterbuffers;  // guarded by mutex; our references
  std::vector<GstElement*> rtx_receivers;  // guarded by mutex; our references

  // Runs when the last holder lets go of the block, so nobody else can be using it and no lock is
  // needed.
  ~Shared() {
    if (last_sample) gst_sample_unref(last_sample);
    for (GstElement* jitterbuffer : jitterbuffers) gst_object_unref(jitterbuffer);
    for (GstElement* receiver : rtx_receivers) gst_object_unref(receiver);
  }
};

namespace {

using SharedPtr = std::shared_ptr<WebrtcbinAnswerer::Shared>;

// Signal connections want a notify with two arguments, probes and promises one with a single
// argument. Both free the heap-held shared_ptr given as user data, ending that callback's hold on
// the session.
void DeleteShared(gpointer data, GClosure*) { delete static_cast<SharedPtr*>(data); }
void DeleteSharedNotify(gpointer data) { delete static_cast<SharedPtr*>(data); }

// Hands a local ICE candidate to the listener without its "a=" prefix. An empty candidate, which
// only marks the end of gathering, is not passed on.
void OnIceCandidate(GstElement*, guint mline_index, gchar* candidate, gpointer data) {
  SharedPtr& shared = *static_cast<SharedPtr*>(data);
  if (!candidate || !*candidate) return;
  std::string text = candidate;
  if (text.rfind("a=", 0) == 0) text = text.substr(2);
  auto mid = shared->mids.find(static_cast<int>(mline_index));
  std::string mid_text = mid != shared->mids.end() ? mid->second : std::to_string(mline_index);
  // The listener is called with the mutex held, so once Stop has set ended no further call can
  // reach it. In return the listener must not call methods that take this mutex, such as codec(),
  // from inside the callback.
  std::lock_guard<std::mutex> lock(shared->mutex);
  if (shared->ended || !shared->listener) return;
  shared->listener->OnLocalCandidate(mid_text, static_cast<int>(mline_index), text);
}

// A hash of a picture's luma, from every 61st byte: enough to tell a changed picture.
uint64_t PictureHash(GstBuffer* buffer, gsize luma_size) {
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return 0;
  uint64_t hash = 1469598103934665603ull;
  // Both bounds matter: map.size keeps the loop inside the buffer and luma_size keeps it out of
  // the chroma planes. With 2073600 luma bytes (1920 by 1080, no padding) it reads 33994 of them.
  for (gsize i = 0; i < map.size && i < luma_size; i += 61)
    hash = (hash ^ map.data[i]) * 1099511628211ull;
  gst_buffer_unmap(buffer, &map);
  return hash;
}

// Runs on the appsink's streaming thread for each decoded frame. The pulled sample is ours and
// becomes last_sample, which SaveLastFramePng and SampleLastFrame read.
GstFlowReturn OnNewSample(GstAppSink* sink, gpointer data) {
  SharedPtr& shared = *static_cast<SharedPtr*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_OK;
  GstVideoInfo info;
  uint64_t picture = 0;
  if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) {
    shared->width = GST_VIDEO_INFO_WIDTH(&info);
    shared->height = GST_VIDEO_INFO_HEIGHT(&info);
    // In I420 the second plane starts where luma ends, so its offset serves as the luma size.
    // Hashing before the lock is taken keeps readers from waiting for it.
    picture = PictureHash(gst_sample_get_buffer(sample),
                          static_cast<gsize>(GST_VIDEO_INFO_PLANE_OFFSET(&info, 1)));
  }
  std::lock_guard<std::mutex> lock(shared->mutex);
  // last_picture starts at 0, so the first picture counts as a change too: pictures A, A, B give
  // 2.
  if (picture != shared->last_picture) ++shared->pictures_changed;
  shared->last_picture = picture;
  // Dropping the old sample here cannot pull it from under a reader, which either holds the mutex
  // or has its own reference.
  if (shared->last_sample) gst_sample_unref(shared->last_sample);
  shared->last_sample = sample;
  ++shared->frames;
  return GST_FLOW_OK;
}

// Receivers built on libwebrtc report about every second; webrtcbin's default is several
// seconds apart, which a sender's liveness check would take for a lost peer.
void ReportOften(GstElement* webrtcbin) {
  GstElement* rtpbin = gst_bin_get_by_name(GST_BIN(webrtcbin), "rtpbin");
  if (!rtpbin) return;
  GObject* session = nullptr;
  g_signal_emit_by_name(rtpbin, "get-internal-session", 0u, &session);
  if (session) {
    // The property is in nanoseconds, so this is half a second. The cast gives the variadic call
    // exactly the 64-bit type it will read.
    g_object_set(session, "rtcp-min-interval", static_cast<guint64>(500 * GST_MSECOND), nullptr);
    g_object_unref(session);
  }
  gst_object_unref(rtpbin);
}

// NACK is off by default on a transceiver; turning it on at creation lets the answer include it.
void OnNewTransceiver(GstElement*, GstWebRTCRTPTransceiver* transceiver, gpointer) {
  g_object_set(transceiver, "do-nack", TRUE, nullptr);
}

void OnNewJitterbuffer(GstElement*, GstElement* jitterbuffer, guint, guint, gpointer data) {
  SharedPtr& shared = *static_cast<SharedPtr*>(data);
  // webrtcbin 1.22 leaves its jitter buffers without retransmission even when NACK was
  // negotiated; a WebRTC receiver asks for lost packets. It asks for one only when a later
  // packet shows it missing: a sender may stay quiet (a still screen sends a picture a
  // second), and a packet guessed due from the last packets' spacing would be given up as lost
  // and dropped when it comes, costing a key frame each time.
  g_object_set(jitterbuffer, "do-retransmission", TRUE, "rtx-next-seqnum", FALSE, nullptr);
  std::lock_guard<std::mutex> lock(shared->mutex);
  shared->jitterbuffers.push_back(GST_ELEMENT(gst_object_ref(jitterbuffer)));
}

// The signal reports elements at any depth, so this also sees the retransmission receivers that
// are created deep inside webrtcbin. Their references are kept for packets_resent.
void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory || g_strcmp0(GST_OBJECT_NAME(factory), "rtprtxreceive") != 0) return;
  SharedPtr& shared = *static_cast<SharedPtr*>(data);
  std::lock_guard<std::mutex> lock(shared->mutex);
  shared->rtx_receivers.push_back(GST_ELEMENT(gst_object_ref(element)));
}

// Counts key-frame requests travelling upstream out of the depayloader. The storm's PLIs are
// pushed out as finished RTCP and do not pass this pad, so they are not in the count.
GstPadProbeReturn OnUpstreamEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
  if (gst_video_event_is_force_key_unit(GST_PAD_PROBE_INFO_EVENT(info))) {
    ++(*static_cast<SharedPtr*>(data))->key_frame_requests;
  }
  return GST_PAD_PROBE_OK;
}

// The last sequence number received, for the storm's NACKs.
GstPadProbeReturn OnMediaPacket(GstPad*, GstPadProbeInfo* info, gpointer data) {
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  if (gst_rtp_buffer_map(GST_PAD_PROBE_INFO_BUFFER(info), GST_MAP_READ, &rtp)) {
    (*static_cast<SharedPtr*>(data))->last_seq = gst_rtp_buffer_get_seq(&rtp);
    gst_rtp_buffer_unmap(&rtp);
  }
  return GST_PAD_PROBE_OK;
}

// Key frames as the depayloader marks them (no delta-unit flag).
GstPadProbeReturn OnEncodedFrame(GstPad*, GstPadProbeInfo* info, gpointer data) {
  if (!GST_BUFFER_FLAG_IS_SET(GST_PAD_PROBE_INFO_BUFFER(info), GST_BUFFER_FLAG_DELTA_UNIT))
    ++(*static_cast<SharedPtr*>(data))->key_frames;
  return GST_PAD_PROBE_OK;
}

// A streaming thread: the decoder for whatever codec the sender chose.
void OnPadAdded(GstElement* webrtcbin, GstPad* pad, gpointer data) {
  SharedPtr& shared = *static_cast<SharedPtr*>(data);
  // Source pads carry received media; webrtcbin's sink pads are for sending.
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  // Done here rather than in OnOffer because the RTP session exists once media arrives; earlier
  // there may be none to configure.
  ReportOften(webrtcbin);
  GstCaps* caps = gst_pad_get_current_caps(pad);
  // Queried caps only tell what the pad could carry. If they hold no ssrc, media_ssrc stays as it
  // was.
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  guint ssrc = 0;
  if (gst_structure_get_uint(gst_caps_get_structure(caps, 0), "ssrc", &ssrc))
    shared->media_ssrc = ssrc;
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &OnMediaPacket, new SharedPtr(shared),
                    &DeleteSharedNotify);
  // The encoding name picks the decode chain. Anything but VP8 and VP9, a missing name included,
  // is handled as H264.
  const gchar* encoding =
      gst_structure_get_string(gst_caps_get_structure(caps, 0), "encoding-name");
  // A frame with a lost packet that no resend recovers is not shown; a key frame is asked for.
  std::string description = g_strcmp0(encoding, "VP8") == 0 ? "rtpvp8depay name=depay ! vp8dec"
                            : g_strcmp0(encoding, "VP9") == 0
                                ? "rtpvp9depay name=depay ! vp9dec"
                                : "rtph264depay name=depay ! h264parse ! avdec_h264";
  {
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->codec = encoding ? encoding : "H264";
  }
  gst_caps_unref(caps);
  // sync=false takes frames as soon as they are decoded instead of at their timestamps. I420 gives
  // PictureHash and SampleLastFrame a known layout of three planes.
  description +=
      " ! videoconvert ! appsink name=frames emit-signals=true sync=false "
      "caps=video/x-raw,format=I420";
  GError* error = nullptr;
  // TRUE turns the unlinked end of the chain into a ghost pad, the "sink" that is linked to
  // webrtcbin's pad below.
  GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
  if (!bin) {
    fprintf(stderr, "answerer: %s\n", error ? error->message : "bad decode chain");
    if (error) g_error_free(error);
    return;
  }
  GstElement* depay = gst_bin_get_by_name(GST_BIN(bin), "depay");
  // After a loss the depayloader asks upstream for a key frame and holds back output until one
  // comes. Those requests are what OnUpstreamEvent counts.
  g_object_set(depay, "request-keyframe", TRUE, "wait-for-keyframe", TRUE, nullptr);
  GstPad* depay_sink = gst_element_get_static_pad(depay, "sink");
  gst_pad_add_probe(depay_sink, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &OnUpstreamEvent,
                    new SharedPtr(shared), &DeleteSharedNotify);
  gst_object_unref(depay_sink);
  GstPad* depay_src = gst_element_get_static_pad(depay, "src");
  gst_pad_add_probe(depay_src, GST_PAD_PROBE_TYPE_BUFFER, &OnEncodedFrame, new SharedPtr(shared),
                    &DeleteSharedNotify);
  gst_object_unref(depay_src);
  gst_object_unref(depay);
  GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "frames");
  g_signal_connect_data(sink, "new-sample", G_CALLBACK(&OnNewSample), new SharedPtr(shared),
                        &DeleteShared, GConnectFlags(0));
  gst_object_unref(sink);
  // The bin joins the pipeline and is brought to its state before the pads are linked, so the
  // first packet does not meet an inactive pad.
  gst_bin_add(GST_BIN(shared->pipeline), bin);
  gst_element_sync_state_with_parent(bin);
  GstPad* sink_pad = gst_element_get_static_pad(bin, "sink");
  gst_pad_link(pad, sink_pad);
  gst_object_unref(sink_pad);
}

// Last step of the exchange: sets the answer as the local description and gives its text to the
// listener.
void OnAnswerCreated(GstPromise* promise, gpointer data) {
  SharedPtr& shared = *static_cast<SharedPtr*>(data);
  const GstStructure* reply = gst_promise_get_reply(promise);
  GstWebRTCSessionDescription* answer = nullptr;
  // The reply is null when the promise was interrupted, as can happen during teardown.
  if (reply && gst_structure_has_field(reply, "answer")) {
    gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
  }
  if (!answer) {
    fprintf(stderr, "answerer: no answer was made\n");
    return;
  }
  // Candidate gathering can start from here, so the listener may get local candidates before the
  // answer itself.
  g_signal_emit_by_name(shared->webrtcbin, "set-local-description", answer, nullptr);
  gchar* text = gst_sdp_message_as_text(answer->sdp);
  std::string sdp = text;
  g_free(text);
  // gst_structure_get handed out a copy of the description, so it is ours to free.
  gst_webrtc_session_description_free(answer);
  std::lock_guard<std::mutex> lock(shared->mutex);
  if (!shared->ended && shared->listener) shared->listener->OnAnswerCreated(sdp);
}

// Second step of the exchange: an answer can be made only once the offer has been applied, hence
// the chain of promises instead of two calls in a row.
void OnOfferSet(GstPromise* promise, gpointer data) {
  SharedPtr& shared = *static_cast<SharedPtr*>(data);
  const GstStructure* reply = gst_promise_get_reply(promise);
  if (reply && gst_structure_has_field(reply, "error")) {
    fprintf(stderr, "answerer: the offer was refused\n");
    return;
  }
  GstPromise* next = gst_promise_new_with_change_func(&OnAnswerCreated, new SharedPtr(shared),
                                                      &DeleteSharedNotify);
  g_signal_emit_by_name(shared->webrtcbin, "create-answer", nullptr, next);
  gst_promise_unref(next);
}

}  // namespace

WebrtcbinAnswerer::WebrtcbinAnswerer(std::vector<std::string> local_addresses)
    : local_addresses_(std::move(local_addresses)) {
  // Must come before any other GStreamer call. Repeated calls are allowed, so several answerers
  // can exist in one process.
  gst_init(nullptr, nullptr);
  warmup_ = std::make_unique<webrtc::MediaWarmup>();
}

// Stop also joins the storm thread; destroying a std::thread that is still joinable would
// terminate the program.
WebrtcbinAnswerer::~WebrtcbinAnswerer() { Stop(); }

// Before the first offer this makes a Shared just to hold the pointer, and OnOffer carries it over
// to each new session. Null ends the calls. Since callbacks run under the same mutex, the old
// listener is no longer in use when this returns.
void WebrtcbinAnswerer::SetListener(Listener* listener) {
  if (!shared_) shared_ = std::make_shared<Shared>();
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->listener = listener;
}

// Can be called repeatedly. shared_ stays in place, so the counters and the last picture remain
// readable until the next offer.
void WebrtcbinAnswerer::Stop() {
  if (shared_) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->ended = true;
    shared_->storm_stop = true;
  }
  // The storm thread reaches webrtcbin through a pointer without a reference, so it has to finish
  // before the pipeline is released.
  if (storm_.joinable()) storm_.join();
  if (pipeline_) {
    // Going to NULL waits for the streaming threads, and one of them may be waiting for the mutex.
    // The lock must be released by now or the two would block each other.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
  }
}

void WebrtcbinAnswerer::OnSessionEnded() { Stop(); }

// Each offer starts from scratch with a new pipeline and new counts. One that does not parse still
// ends the running session and starts none.
void WebrtcbinAnswerer::OnOffer(const std::string& sdp) {
  Listener* listener = nullptr;
  if (shared_) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    listener = shared_->listener;
  }
  Stop();
  GstSDPMessage* message = nullptr;
  if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK) {
    fprintf(stderr, "answerer: the offer does not parse\n");
    return;
  }
  shared_ = std::make_shared<Shared>();
  shared_->listener = listener;
  shared_->mids = webrtc::MediaIds(sdp);
  // A new pipeline comes with a floating reference; sinking it makes it ours, to be dropped in
  // Stop.
  pipeline_ = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)));
  GstElement* webrtcbin = gst_element_factory_make("webrtcbin", nullptr);
  // Connected before webrtcbin is added, so that no element created inside it is missed.
  g_signal_connect_data(pipeline_, "deep-element-added", G_CALLBACK(&OnElementAdded),
                        new SharedPtr(shared_), &DeleteShared, GConnectFlags(0));
  gst_bin_add(GST_BIN(pipeline_), webrtcbin);
  shared_->pipeline = pipeline_;
  shared_->webrtcbin = webrtcbin;
  webrtc::ConfigureHostIce(webrtcbin, local_addresses_);
  g_signal_connect_data(webrtcbin, "on-ice-candidate", G_CALLBACK(&OnIceCandidate),
                        new SharedPtr(shared_), &DeleteShared, GConnectFlags(0));
  g_signal_connect_data(webrtcbin, "pad-added", G_CALLBACK(&OnPadAdded), new SharedPtr(shared_),
                        &DeleteShared, GConnectFlags(0));
  g_signal_connect(webrtcbin, "on-new-transceiver", G_CALLBACK(&OnNewTransceiver), nullptr);
  // Connected before the pipeline runs, so a jitter buffer is set up before its stream's packets
  // reach it.
  if (GstElement* rtpbin = gst_bin_get_by_name(GST_BIN(webrtcbin), "rtpbin")) {
    g_signal_connect_data(rtpbin, "new-jitterbuffer", G_CALLBACK(&OnNewJitterbuffer),
                          new SharedPtr(shared_), &DeleteShared, GConnectFlags(0));
    gst_object_unref(rtpbin);
  }
  gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  // The rates are looked at here, so SetStorm has to come before the offer. Stop has already
  // joined the previous thread; assigning over a running one would terminate the program.
  if (pli_per_second_ > 0 || nack_per_second_ > 0) {
    storm_ = std::thread(&WebrtcbinAnswerer::RunStorm, this, shared_);
  }

  // The description takes over the parsed message, so freeing the offer at the end frees both.
  GstWebRTCSessionDescription* offer =
      gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, message);
  GstPromise* promise =
      gst_promise_new_with_change_func(&OnOfferSet, new SharedPtr(shared_), &DeleteSharedNotify);
  // Goes in only after all signals are connected; OnOfferSet carries on when it has been applied.
  g_signal_emit_by_name(webrtcbin, "set-remote-description", offer, promise);
  gst_promise_unref(promise);
  gst_webrtc_session_description_free(offer);
}

void WebrtcbinAnswerer::OnRemoteCandidate(const std::string&, int sdp_mline_index,
                                          const std::string& candidate) {
  // Without a pipeline there is nothing to give the candidate to, and a negative index would
  // become a huge one in the unsigned cast.
  if (!pipeline_ || sdp_mline_index < 0) return;
  // The reverse of OnIceCandidate: "candidate:1 ..." goes in as "a=candidate:1 ...", and a prefix
  // already there is not doubled.
  std::string attribute = candidate.rfind("a=", 0) == 0 ? candidate : "a=" + candidate;
  g_signal_emit_by_name(shared_->webrtcbin, "add-ice-candidate",
                        static_cast<guint>(sdp_mline_index), attribute.c_str());
}

// Like the other counter getters, gives 0 before there is a Shared and keeps the last session's
// value after Stop.
int WebrtcbinAnswerer::frames_decoded() const { return shared_ ? shared_->frames.load() : 0; }
std::string WebrtcbinAnswerer::codec() const {
  if (!shared_) return {};
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->codec;
}

int WebrtcbinAnswerer::last_width() const { return shared_ ? shared_->width.load() : 0; }
int WebrtcbinAnswerer::last_height() const { return shared_ ? shared_->height.load() : 0; }

int WebrtcbinAnswerer::key_frames() const { return shared_ ? shared_->key_frames.load() : 0; }

int WebrtcbinAnswerer::pictures_changed() const {
  return shared_ ? shared_->pictures_changed.load() : 0;
}

void WebrtcbinAnswerer::SetStorm(int pli_per_second, int nack_per_second, int nack_entries) {
  pli_per_second_ = pli_per_second;
  nack_per_second_ = nack_per_second;
  nack_entries_ = nack_entries;
}

namespace {

// RTCP is big-endian: 0x1234 goes out as 0x12, 0x34.
void PutU16(std::vector<uint8_t>* out, unsigned value) {
  out->push_back(static_cast<uint8_t>(value >> 8));
  out->push_back(static_cast<uint8_t>(value));
}

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
  PutU16(out, value >> 16);
  PutU16(out, value & 0xffff);
}

// One compound RTCP packet as a receiver sends it: an empty receiver report, then a key-frame
// request (PLI) or a NACK of nack_entries entries, the first for the 17 packets from pid on,
// each further one for the 17 before.
std::vector<uint8_t> FeedbackPacket(uint32_t own_ssrc, uint32_t media_ssrc, bool pli, int pid,
                                    int nack_entries) {
  // Version 2 with no report blocks, then the receiver report type. The length field counts 32-bit
  // words less one, so 1 covers the header and the SSRC.
  std::vector<uint8_t> out = {0x80, 201};
  PutU16(&out, 1);
  PutU32(&out, own_ssrc);
  // The low five bits hold feedback format 1, which means PLI under type 206 and generic NACK
  // under type 205.
  out.push_back(0x81);
  out.push_back(pli ? 206 : 205);
  // The two SSRCs make 2 and each NACK entry adds one word, so three entries give 5.
  PutU16(&out, pli ? 2 : 2 + nack_entries);
  PutU32(&out, own_ssrc);
  PutU32(&out, media_ssrc);
  for (int entry = 0; !pli && entry < nack_entries; ++entry) {
    // The mask wraps below zero as sequence numbers do: pid 5 in entry 1 gives -12, sent as 65524.
    // The full bit mask after it asks for the 16 packets following that one as well.
    PutU16(&out, static_cast<unsigned>(pid - 17 * entry) & 0xffff);
    PutU16(&out, 0xffff);
  }
  return out;
}

}  // namespace

// Wakes every 10 ms and saves up fractional credit, so rates that do not divide evenly still come
// out right: 250 a second adds 2.5 per tick, which sends 2 packets, then 3. The packets go
// straight out on rtpbin's RTCP pad, past the session's own timing.
void WebrtcbinAnswerer::RunStorm(std::shared_ptr<Shared> shared) {
  using namespace std::chrono_literals;
  GstElement* rtpbin = nullptr;
  GstPad* rtcp = nullptr;
  uint32_t own_ssrc = 0;
  double pli_credit = 0;
  double nack_credit = 0;
  for (auto next = std::chrono::steady_clock::now(); !shared->storm_stop;) {
    next += 10ms;
    // Sleeping until a fixed schedule, not for a fixed time, lets a late tick be made up by the
    // following ones.
    std::this_thread::sleep_until(next);
    // Ticks skipped here earn no credit, so a pause is not followed by a burst.
    if (!storm_running_ || shared->media_ssrc == 0 || shared->last_seq < 0) continue;
    if (!rtpbin) {
      rtpbin = gst_bin_get_by_name(GST_BIN(shared->webrtcbin), "rtpbin");
      if (!rtpbin) continue;
      GObject* session = nullptr;
      g_signal_emit_by_name(rtpbin, "get-internal-session", 0u, &session);
      if (session) {
        guint ssrc = 0;
        g_object_get(session, "internal-ssrc", &ssrc, nullptr);
        // Feedback carries the session's own SSRC, so it appears to come from the same receiver as
        // the regular reports.
        own_ssrc = ssrc;
        g_object_unref(session);
      }
    }
    // The session's own reports have set up the way out (its caps) before any is injected.
    if (!rtcp) rtcp = gst_element_get_static_pad(rtpbin, "send_rtcp_src_0");
    if (!rtcp || !gst_pad_has_current_caps(rtcp)) continue;
    pli_credit += pli_per_second_ / 100.0;
    nack_credit += nack_per_second_ / 100.0;
    for (; pli_credit >= 1 || nack_credit >= 1;) {
      bool pli = pli_credit >= 1;
      (pli ? pli_credit : nack_credit) -= 1;
      // Starts 20 behind the newest packet, so it asks for packets already sent: with the newest
      // at 100, the first entry covers 80 to 96 and the second 63 to 79.
      std::vector<uint8_t> packet =
          FeedbackPacket(own_ssrc, shared->media_ssrc, pli, shared->last_seq - 20, nack_entries_);
      // The push takes over the buffer, which has its own copy of the bytes.
      gst_pad_push(rtcp, gst_buffer_new_memdup(packet.data(), packet.size()));
    }
  }
  if (rtcp) gst_object_unref(rtcp);
  if (rtpbin) gst_object_unref(rtpbin);
}

int WebrtcbinAnswerer::key_frame_requests() const {
  return shared_ ? shared_->key_frame_requests.load() : 0;
}

namespace {

// A counter of the session's jitter buffer statistics, over every stream received.
int JitterbufferStat(WebrtcbinAnswerer::Shared* shared, const char* name) {
  // References are collected under the mutex and the statistics read after it is released, so
  // callbacks do not wait while the elements gather them.
  std::vector<GstElement*> jitterbuffers;
  {
    std::lock_guard<std::mutex> lock(shared->mutex);
    for (GstElement* jitterbuffer : shared->jitterbuffers) {
      jitterbuffers.push_back(GST_ELEMENT(gst_object_ref(jitterbuffer)));
    }
  }
  guint64 total = 0;
  for (GstElement* jitterbuffer : jitterbuffers) {
    GstStructure* stats = nullptr;
    g_object_get(jitterbuffer, "stats", &stats, nullptr);
    gst_object_unref(jitterbuffer);
    guint64 value = 0;
    // A buffer without this counter adds nothing to the total.
    if (stats && gst_structure_get_uint64(stats, name, &value)) total += value;
    if (stats) gst_structure_free(stats);
  }
  return static_cast<int>(total);
}

}  // namespace

int WebrtcbinAnswerer::packets_lost() const {
  return shared_ ? JitterbufferStat(shared_.get(), "num-lost") : 0;
}

int WebrtcbinAnswerer::packets_recovered() const {
  return shared_ ? JitterbufferStat(shared_.get(), "rtx-success-count") : 0;
}

uint32_t WebrtcbinAnswerer::rtcp_ssrc() const {
  if (!shared_ || !shared_->webrtcbin) return 0;
  GstElement* rtpbin = gst_bin_get_by_name(GST_BIN(shared_->webrtcbin), "rtpbin");
  if (!rtpbin) return 0;
  GObject* session = nullptr;
  g_signal_emit_by_name(rtpbin, "get-internal-session", 0u, &session);
  guint ssrc = 0;
  if (session) {
    g_object_get(session, "internal-ssrc", &ssrc, nullptr);
    g_object_unref(session);
  }
  gst_object_unref(rtpbin);
  return ssrc;
}

// Sums over the receivers that OnElementAdded found, with the same lock pattern as
// JitterbufferStat. Without any retransmission receiver the result is 0.
int WebrtcbinAnswerer::packets_resent() const {
  if (!shared_) return 0;
  std::vector<GstElement*> receivers;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    for (GstElement* receiver : shared_->rtx_receivers)
      receivers.push_back(GST_ELEMENT(gst_object_ref(receiver)));
  }
  guint total = 0;
  for (GstElement* receiver : receivers) {
    guint packets = 0;
    g_object_get(receiver, "num-rtx-packets", &packets, nullptr);
    total += packets;
    gst_object_unref(receiver);
  }
  return static_cast<int>(total);
}

bool WebrtcbinAnswerer::SaveLastFramePng(const std::string& path) {
  if (!shared_) return false;
  GstSample* sample = nullptr;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Our own reference lets the mutex go before the slow conversion, while OnNewSample may
    // already replace last_sample.
    if (shared_->last_sample) sample = gst_sample_ref(shared_->last_sample);
  }
  if (!sample) return false;
  GstCaps* png = gst_caps_new_empty_simple("image/png");
  GError* error = nullptr;
  // Blocks the caller for up to five seconds.
  GstSample* converted = gst_video_convert_sample(sample, png, 5 * GST_SECOND, &error);
  gst_caps_unref(png);
  gst_sample_unref(sample);
  if (!converted) {
    if (error) g_error_free(error);
    return false;
  }
  bool written = false;
  GstMapInfo map;
  GstBuffer* buffer = gst_sample_get_buffer(converted);
  if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    if (FILE* file = fopen(path.c_str(), "wb")) {
      written = fwrite(map.data, 1, map.size, file) == map.size;
      // fclose writes out what is still buffered, so a full disk may show only here. It stands
      // first in the condition so that the file is closed even after a short write.
      written = fclose(file) == 0 && written;
    }
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(converted);
  return written;
}

// Holds the mutex throughout, so the sample cannot be replaced while it is mapped. The outputs are
// written only on success.
bool WebrtcbinAnswerer::SampleLastFrame(int x, int y, int* luma, int* u, int* v) {
  if (!shared_) return false;
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (!shared_->last_sample) return false;
  GstVideoInfo info;
  if (!gst_video_info_from_caps(&info, gst_sample_get_caps(shared_->last_sample))) return false;
  if (x < 0 || y < 0 || x >= GST_VIDEO_INFO_WIDTH(&info) || y >= GST_VIDEO_INFO_HEIGHT(&info)) {
    return false;
  }
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(shared_->last_sample),
                           GST_MAP_READ)) {
    return false;
  }
  // Rows lie a stride apart, which can be more than the width. U and V have half the size each
  // way, so the point 101, 51 takes its chroma from 50, 25.
  auto plane = [&frame](int index, int px, int py) {
    const auto* data = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, index));
    return static_cast<int>(data[py * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, index) + px]);
  };
  *luma = plane(0, x, y);
  *u = plane(1, x / 2, y / 2);
  *v = plane(2, x / 2, y / 2);
  gst_video_frame_unmap(&frame);
  return true;
}
