/*
 * Puts a peer connection that sends one video track on top of a GStreamer webrtcbin. Calls check
 * and change shared state under mutex_, then OnMedia queues the webrtcbin work on a worker thread.
 * Results come back through signals and promises on foreign threads, and PostToPc carries them to
 * the signalling thread while Life still points to the connection. After ICE first connects, a
 * periodic tick on the signalling thread judges liveness from received packets and adjusts the
 * send rates. Close cuts Life first, so late callbacks are dropped, and then hands the pipeline to
 * the workers to be stopped and released.
 */
#include "webrtc/peer_connection.h"

#define GST_USE_UNSTABLE_API
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <ifaddrs.h>
#include <malloc.h>
#include <net/if.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <utility>

#include "webrtc/base/logging.h"
#include "webrtc/incoming_packet_guard.h"
#include "webrtc/peer_connection_factory_interface.h"
#include "webrtc/retransmission_limits.h"
#include "webrtc/rtp_sender.h"
#include "webrtc/video_formats.h"
#include "webrtc/webrtcbin_setup.h"

namespace webrtc {
namespace {

// The liveness check runs at this period. OnMessage applies the rates on even ticks, so at 500 ms
// that is about once every 1000 ms.
constexpr int kTickMs = 500;

using LifePtr = std::shared_ptr<GstPeerConnection::Life>;

// Runs f(pc) on the signalling thread while the connection is open. Any thread.
template <class F>
void PostToPc(const LifePtr& life, F f) {
  // Close clears pc under this same mutex, so nothing is posted once it has done so. The task
  // keeps its own copy of life, which keeps the mutex alive until the task has run.
  std::lock_guard<std::mutex> lock(life->mutex);
  if (!life->pc) return;
  life->thread->PostTask([life, f = std::move(f)]() mutable {
    GstPeerConnection* pc;
    {
      // Read again because Close may have run between posting and now. The lock ends before f
      // runs, since f may itself call PostToPc or Close, and both take this non-recursive mutex.
      std::lock_guard<std::mutex> lock(life->mutex);
      pc = life->pc;
    }
    if (pc) f(pc);
  });
}

// Frees the heap-held LifePtr that ConnectSignals gives a handler. GLib calls it when the
// handler's closure goes, so Life lasts as long as a signal can still use it.
void DeleteLife(gpointer data, GClosure*) { delete static_cast<LifePtr*>(data); }

// Turns a promise reply into text, where an empty string means success. The reply stays owned by
// the promise.
std::string PromiseError(const GstStructure* reply) {
  // webrtcbin answers a successful set-description with no reply structure at all.
  if (!reply) return "";
  // A successful create-offer lands here: its reply exists but carries "offer" instead of "error".
  if (!gst_structure_has_field(reply, "error")) return "";
  GError* error = nullptr;
  gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
  // If the field could not be read, error is still null, and the fixed word keeps the failure from
  // passing as success. The message is copied before the GError, which is our own copy, is freed.
  std::string text = error ? error->message : "error";
  if (error) g_error_free(error);
  return text;
}

// Local IPv4 addresses that ICE may use under the ignore mask.
std::vector<std::string> AllowedAddresses(int ignore_mask) {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  // A failed query gives an empty list, which the caller cannot tell from a mask that excludes
  // everything.
  if (getifaddrs(&list) != 0) return addresses;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so that test must come first.
    // getifaddrs lists an interface once for each address, so one with two IPv4 addresses adds two
    // strings.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (!(entry->ifa_flags & IFF_UP)) continue;
    // The default for what is neither loopback nor point-to-point, so a Wi-Fi interface counts as
    // Ethernet here and goes when the mask excludes Ethernet.
    int type = PeerConnectionFactoryInterface::ADAPTER_TYPE_ETHERNET;
    if (entry->ifa_flags & IFF_LOOPBACK) {
      type = PeerConnectionFactoryInterface::ADAPTER_TYPE_LOOPBACK;
    } else if (entry->ifa_flags & IFF_POINTOPOINT) {
      type = PeerConnectionFactoryInterface::ADAPTER_TYPE_VPN;
    }
    // The types are mask bits: a mask of loopback and VPN leaves just the interfaces typed as
    // Ethernet, and a mask of 0 ignores nothing.
    if (ignore_mask & type) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text,
              sizeof(text));
    addresses.push_back(text);
  }
  freeifaddrs(list);
  return addresses;
}

PeerConnectionInterface::IceConnectionState FromLiveness(LivenessState state) {
  switch (state) {
    case LivenessState::kConnected:
      return PeerConnectionInterface::kIceConnectionConnected;
    case LivenessState::kDisconnected:
      return PeerConnectionInterface::kIceConnectionDisconnected;
    case LivenessState::kFailed:
      return PeerConnectionInterface::kIceConnectionFailed;
  }
  // Reached just for a value outside the enumeration, which is then treated as a lost connection.
  return PeerConnectionInterface::kIceConnectionFailed;
}

}  // namespace

// The C callbacks of webrtcbin's signals and promises; each only carries its values over.
struct SignalHandlers {
  static void NegotiationNeeded(GstElement*, gpointer data) {
    PostToPc(*static_cast<LifePtr*>(data),
             [](GstPeerConnection* pc) { pc->OnNegotiationNeeded(); });
  }
  static void IceCandidate(GstElement*, guint mline_index, gchar* candidate, gpointer data) {
    // The string belongs to the signal emission, so it is copied before the work moves to another
    // thread. Null becomes empty, which OnLocalCandidate takes as the end of candidates.
    std::string text = candidate ? candidate : "";
    PostToPc(*static_cast<LifePtr*>(data), [mline_index, text](GstPeerConnection* pc) {
      pc->OnLocalCandidate(static_cast<int>(mline_index), text);
    });
  }
  static void IntProperty(GObject* object, GParamSpec* spec, gpointer data) {
    int value = 0;
    // Read here, on the notifying thread, so that the posted task carries the value of this change
    // and not a later one. The properties are enumerations, which g_object_get writes into an int,
    // so one handler serves the four of them.
    g_object_get(object, spec->name, &value, nullptr);
    std::string name = spec->name;
    PostToPc(*static_cast<LifePtr*>(data), [name, value](GstPeerConnection* pc) {
      if (name == "ice-connection-state") {
        pc->OnWebrtcbinIceState(value);
      } else if (name == "ice-gathering-state") {
        pc->OnIceGatheringState(value);
      } else if (name == "connection-state") {
        pc->OnConnectionState(value);
      } else {
        // This must be signaling-state, the one notify signal from ConnectSignals not named above.
        // Another property connected to this handler without its own branch would be misread as a
        // signalling state.
        pc->OnSignalingState(value);
      }
    });
  }
  static void PadAdded(GstElement*, GstPad* pad, gpointer data) {
    // Sink pads are webrtcbin's inputs, the ones a send chain links to. Its source pads would
    // carry received media, which is not used.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SINK) return;
    GstPad* ref = GST_PAD(gst_object_ref(pad));
    PostToPc(*static_cast<LifePtr*>(data), [ref](GstPeerConnection* pc) {
      pc->OnPadAdded(GstPadPtr(GST_PAD(gst_object_ref(ref))));
    });
    gst_object_unref(ref);
  }
  // Any thread: webrtcbin made an element somewhere inside.
  static void ElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    // The signal fires for elements at any depth of the pipeline, so the factory name picks out
    // the resending ones. An element made without a factory has none, hence the null test.
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "rtprtxsend") == 0) {
      // The data is the one copy made in Build, so the resending elements of a connection are all
      // given the same budget and not one each.
      LimitRetransmission(element, *static_cast<std::shared_ptr<ResendBudget>*>(data));
    }
  }
  static void DeleteBudget(gpointer data, GClosure*) {
    delete static_cast<std::shared_ptr<ResendBudget>*>(data);
  }

  // What OfferReply needs after CreateOffer has long returned. The promise owns it and frees it
  // through DeleteOfferContext.
  struct OfferContext {
    LifePtr life;
    rtc::scoped_refptr<CreateSessionDescriptionObserver> observer;
  };
  // Runs on the thread that answers the promise. It hands on either the SDP text or an error,
  // never both and never neither, so OnOfferCreated needs to test just sdp.
  static void OfferReply(GstPromise* promise, gpointer data) {
    auto* context = static_cast<OfferContext*>(data);
    const GstStructure* reply = gst_promise_get_reply(promise);
    std::string error = PromiseError(reply);
    std::optional<std::string> sdp;
    GstWebRTCSessionDescription* offer = nullptr;
    if (error.empty() && gst_structure_has_field(reply, "offer")) {
      // This yields a copy that is ours, which is why it is freed below once its text has been
      // taken.
      gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
    }
    if (offer) {
      GCharPtr text(gst_sdp_message_as_text(offer->sdp));
      sdp = text.get();
      gst_webrtc_session_description_free(offer);
    } else if (error.empty()) {
      error = "webrtcbin made no offer";
    }
    auto observer = context->observer;
    // If the connection has closed meanwhile, PostToPc drops this and the observer gets no
    // callback.
    PostToPc(context->life, [observer, sdp, error](GstPeerConnection* pc) {
      pc->OnOfferCreated(observer, sdp, error);
    });
  }
  static void DeleteOfferContext(gpointer data) { delete static_cast<OfferContext*>(data); }

  struct SetContext {
    LifePtr life;
    bool local;
    rtc::scoped_refptr<SetSessionDescriptionObserver> observer;
    // The reply does not repeat the description, so its text travels along: OnDescriptionSet reads
    // the media ids or the send codec from it.
    std::string sdp;
  };
  static void SetReply(GstPromise* promise, gpointer data) {
    auto* context = static_cast<SetContext*>(data);
    std::string error = PromiseError(gst_promise_get_reply(promise));
    bool local = context->local;
    auto observer = context->observer;
    std::string sdp = context->sdp;
    PostToPc(context->life, [local, observer, sdp, error](GstPeerConnection* pc) {
      pc->OnDescriptionSet(local, observer, sdp, error);
    });
  }
  static void DeleteSetContext(gpointer data) { delete static_cast<SetContext*>(data); }
};

RTCErrorOr<rtc::scoped_refptr<PeerConnectionInterface>> GstPeerConnection::Create(
    const RTCConfiguration& configuration, PeerConnectionObserver* observer,
    rtc::Thread* signaling_thread, int ignore_mask, MediaWorkers workers) {
  // An unset option is accepted; just an explicit false is refused.
  if (configuration.enable_dtls_srtp.has_value() && !*configuration.enable_dtls_srtp) {
    RTC_LOG(LS_ERROR) << "Refusing a peer connection without DTLS-SRTP";
    return RTCError(RTCErrorType::UNSUPPORTED_PARAMETER,
                    "Media without DTLS-SRTP is not supported.");
  }
  if (!observer || !signaling_thread || !workers.webrtcbin || !workers.send_chain) {
    return RTCError(RTCErrorType::INVALID_PARAMETER, "No observer or thread.");
  }
  rtc::scoped_refptr<GstPeerConnection> pc(
      new rtc::RefCountedObject<GstPeerConnection>(observer, signaling_thread, std::move(workers)));
  // A failed Build may leave a pipeline with webrtcbin in it. Close hands that to the workers to
  // stop, and the Close in the destructor then returns early.
  if (!pc->Build(ignore_mask)) {
    pc->Close();
    return RTCError(RTCErrorType::INTERNAL_ERROR, "webrtcbin could not be set up.");
  }
  return rtc::scoped_refptr<PeerConnectionInterface>(pc);
}

GstPeerConnection::GstPeerConnection(PeerConnectionObserver* observer,
                                     rtc::Thread* signaling_thread, MediaWorkers workers)
    : observer_(observer),
      signaling_thread_(signaling_thread),
      workers_(std::move(workers)),
      life_(std::make_shared<Life>()) {
  // Handlers and posted tasks keep Life and not the connection, so they never extend its lifetime.
  // Close sets this pointer back to null.
  life_->pc = this;
  life_->thread = signaling_thread;
}

// Covers an owner who drops the last reference without closing. After an explicit Close this does
// nothing.
GstPeerConnection::~GstPeerConnection() { Close(); }

bool GstPeerConnection::Build(int ignore_mask) {
  // A new element has a floating reference; sinking it gives pipeline_ a real one to release.
  pipeline_.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
  LifePtr life = life_;
  // Made before the first return below, because Close calls send_->Close() whenever pipeline_ is
  // set, even after a failed Build.
  send_ = std::make_unique<VideoSendControl>(
      workers_.send_chain, pipeline_.get(),
      [life](std::function<void()> task) {
        PostToPc(life, [task = std::move(task)](GstPeerConnection*) { task(); });
      },
      [this] {
        // This callback takes mutex_, so code that holds mutex_ must not call a method of send_
        // that asks for the limits: the thread would block on itself.
        std::lock_guard<std::mutex> lock(mutex_);
        return VideoSendControl::Limits{sender_ ? sender_->GetParameters() : RtpParameters(),
                                        bitrate_};
      });
  webrtcbin_ = gst_element_factory_make("webrtcbin", nullptr);
  if (!webrtcbin_) return false;
  // Connected before webrtcbin is added, so that elements it creates from then on are seen.
  g_signal_connect_data(pipeline_.get(), "deep-element-added",
                        G_CALLBACK(&SignalHandlers::ElementAdded),
                        new std::shared_ptr<ResendBudget>(resend_budget_),
                        &SignalHandlers::DeleteBudget, GConnectFlags(0));
  // The bin takes over the floating reference. From here webrtcbin_ is a borrowed pointer that is
  // valid as long as the pipeline lives.
  gst_bin_add(GST_BIN(pipeline_.get()), webrtcbin_);
  ConfigureHostIce(webrtcbin_, AllowedAddresses(ignore_mask));
  KeepLatencyConfigured(pipeline_.get());
  // Done before the state change below, so that no signal raised while starting is missed.
  ConnectSignals();
  // Here and not on the worker: the pipeline holds only a fresh webrtcbin, which starts its own
  // threads without waiting for any, and the caller learns at once whether it runs.
  if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    RTC_LOG(LS_ERROR) << "webrtcbin would not start";
    return false;
  }
  return true;
}

void GstPeerConnection::ConnectSignals() {
  struct Signal {
    const char* name;
    GCallback callback;
  } signals[] = {
      {"on-negotiation-needed", G_CALLBACK(&SignalHandlers::NegotiationNeeded)},
      {"on-ice-candidate", G_CALLBACK(&SignalHandlers::IceCandidate)},
      {"notify::ice-connection-state", G_CALLBACK(&SignalHandlers::IntProperty)},
      {"notify::ice-gathering-state", G_CALLBACK(&SignalHandlers::IntProperty)},
      {"notify::signaling-state", G_CALLBACK(&SignalHandlers::IntProperty)},
      {"notify::connection-state", G_CALLBACK(&SignalHandlers::IntProperty)},
      {"pad-added", G_CALLBACK(&SignalHandlers::PadAdded)},
  };
  for (const Signal& signal : signals) {
    // Each connection gets its own heap copy of the LifePtr, because DeleteLife runs once per
    // handler; a shared one would be freed seven times.
    g_signal_connect_data(webrtcbin_, signal.name, signal.callback, new LifePtr(life_), &DeleteLife,
                          GConnectFlags(0));
  }
}

void GstPeerConnection::CreateOffer(CreateSessionDescriptionObserver* observer,
                                    const RTCOfferAnswerOptions& options) {
  rtc::scoped_refptr<CreateSessionDescriptionObserver> holder(observer);
  // negotiation_needed_ and pending_offers_ are used without a lock, so the call moves to the
  // signalling thread. The holder keeps the observer alive on the way.
  if (!signaling_thread_->IsCurrent()) {
    PostToPc(life_,
             [holder, options](GstPeerConnection* pc) { pc->CreateOffer(holder.get(), options); });
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) {
      // Posted directly, since PostToPc would drop it on a closed connection. Calling the observer
      // here would run its code with mutex_ held.
      signaling_thread_->PostTask([holder] {
        holder->OnFailure(RTCError(RTCErrorType::INVALID_STATE, "The connection is closed."));
      });
      return;
    }
  }
  // Offering to receive video makes the section sendrecv, as receivers expect of a WebRTC
  // sender asked so; nothing arrives on it.
  if (transceiver_ && options.offer_to_receive_video > 0) {
    // Queued on the same worker ahead of create-offer, so that the offer is made with the new
    // direction.
    OnMedia([transceiver = transceiver_](GstElement*) {
      g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV,
                   nullptr);
    });
  }
  // With a transceiver the offer waits for webrtcbin's own negotiation-needed, so that it
  // lists the transceiver's codec preferences in order.
  if (transceiver_ && !negotiation_needed_) {
    // OnNegotiationNeeded sends these on. Once it has run, later calls go straight to
    // EmitCreateOffer.
    pending_offers_.push_back(holder);
    return;
  }
  EmitCreateOffer(holder);
}

void GstPeerConnection::EmitCreateOffer(
    rtc::scoped_refptr<CreateSessionDescriptionObserver> observer) {
  OnMedia([life = life_, observer = std::move(observer)](GstElement* webrtcbin) {
    // Allocated inside the task, so a task that never runs leaves nothing to free. Once the
    // promise is made, it owns the context.
    auto* context = new SignalHandlers::OfferContext{life, observer};
    GstPromise* promise = gst_promise_new_with_change_func(&SignalHandlers::OfferReply, context,
                                                           &SignalHandlers::DeleteOfferContext);
    g_signal_emit_by_name(webrtcbin, "create-offer", nullptr, promise);
    gst_promise_unref(promise);
  });
}

void GstPeerConnection::OnNegotiationNeeded() {
  negotiation_needed_ = true;
  std::vector<rtc::scoped_refptr<CreateSessionDescriptionObserver>> pending;
  // The queue is emptied before anything is sent, so a repeated signal does not send an offer
  // twice. Two waiting calls give two create-offer requests, in the order they came.
  pending.swap(pending_offers_);
  for (auto& observer : pending) EmitCreateOffer(observer);
}

void GstPeerConnection::OnOfferCreated(
    rtc::scoped_refptr<CreateSessionDescriptionObserver> observer, std::optional<std::string> sdp,
    std::string error) {
  if (!sdp) {
    RTC_LOG(LS_ERROR) << "CreateOffer failed: " << error;
    observer->OnFailure(RTCError(RTCErrorType::INTERNAL_ERROR, error));
    return;
  }
  {
    // webrtcbin names a stream only for a sink pad it has; ours is linked after the answer.
    std::lock_guard<std::mutex> lock(mutex_);
    // Just the first stream id is written into the offer, even if the track was added with
    // several.
    if (sender_ && !sender_->stream_ids().empty()) {
      *sdp = WithMediaStreamId(*sdp, sender_->stream_ids().front(), sender_->id());
    }
  }
  RTC_LOG(LS_INFO) << "Offer created:\n" << *sdp;
  // Kept already now, so that OnLocalCandidate can name the media section. OnDescriptionSet
  // replaces it with the ids of the description that was really applied.
  local_mids_ = MediaIds(*sdp);
  SdpParseError parse_error;
  auto desc = CreateSessionDescription(SdpType::kOffer, *sdp, &parse_error);
  if (!desc) {
    observer->OnFailure(RTCError(RTCErrorType::INTERNAL_ERROR, parse_error.description));
    return;
  }
  // The observer receives a released pointer and with it the ownership.
  observer->OnSuccess(desc.release());
}

void GstPeerConnection::SetLocalDescription(SetSessionDescriptionObserver* observer,
                                            SessionDescriptionInterface* desc) {
  ApplyDescription(true, observer, desc);
}

void GstPeerConnection::SetRemoteDescription(SetSessionDescriptionObserver* observer,
                                             SessionDescriptionInterface* desc) {
  ApplyDescription(false, observer, desc);
}

void GstPeerConnection::ApplyDescription(bool local, SetSessionDescriptionObserver* observer,
                                         SessionDescriptionInterface* desc) {
  rtc::scoped_refptr<SetSessionDescriptionObserver> holder(observer);
  // Ownership of desc is taken at once, so it is deleted on the failing paths too. The observer
  // may be null.
  std::unique_ptr<SessionDescriptionInterface> owned(desc);
  // Reports by posting, for two reasons: the caller is not called back from inside its own call,
  // and the closed check below uses this while holding mutex_. It bypasses PostToPc, so a closed
  // connection still answers.
  auto fail = [this, holder](RTCErrorType type, std::string message) {
    RTC_LOG(LS_ERROR) << "Setting a description failed: " << message;
    if (holder) {
      signaling_thread_->PostTask(
          [holder, type, message] { holder->OnFailure(RTCError(type, message)); });
    }
  };
  std::string sdp;
  if (!owned || !owned->ToString(&sdp)) return fail(RTCErrorType::INVALID_PARAMETER, "No SDP.");
  GstSDPMessage* message = nullptr;
  if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK) {
    return fail(RTCErrorType::SYNTAX_ERROR, "The SDP does not parse.");
  }
  GstWebRTCSDPType type = GST_WEBRTC_SDP_TYPE_OFFER;
  if (owned->GetType() == SdpType::kAnswer) type = GST_WEBRTC_SDP_TYPE_ANSWER;
  if (owned->GetType() == SdpType::kPrAnswer) type = GST_WEBRTC_SDP_TYPE_PRANSWER;
  // The new description takes over message, so just this pointer frees both. It is shared because
  // the task goes into a std::function, which needs copyable captures.
  std::shared_ptr<GstWebRTCSessionDescription> gst_desc(
      gst_webrtc_session_description_new(type, message), &gst_webrtc_session_description_free);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return fail(RTCErrorType::INVALID_STATE, "The connection is closed.");
    if (!local) {
      // webrtcbin runs its operations in call order, so candidates added after this call
      // are applied after the description.
      remote_submitted_ = true;
      remote_mlines_ = MediaLineCount(sdp);
    }
  }
  OnMedia([context = SignalHandlers::SetContext{life_, local, holder, sdp},
           gst_desc](GstElement* webrtcbin) {
    // The promise gets its own heap copy of the context, made when the task runs and freed by
    // DeleteSetContext.
    GstPromise* promise = gst_promise_new_with_change_func(&SignalHandlers::SetReply,
                                                           new SignalHandlers::SetContext(context),
                                                           &SignalHandlers::DeleteSetContext);
    g_signal_emit_by_name(webrtcbin,
                          context.local ? "set-local-description" : "set-remote-description",
                          gst_desc.get(), promise);
    gst_promise_unref(promise);
  });
}

void GstPeerConnection::OnDescriptionSet(bool local,
                                         rtc::scoped_refptr<SetSessionDescriptionObserver> observer,
                                         std::string sdp, std::string error) {
  if (!error.empty()) {
    RTC_LOG(LS_ERROR) << (local ? "Local" : "Remote") << " description refused: " << error;
    if (observer) observer->OnFailure(RTCError(RTCErrorType::INVALID_PARAMETER, error));
    return;
  }
  if (local) {
    local_mids_ = MediaIds(sdp);
  } else {
    RTC_LOG(LS_INFO) << "Remote description set:\n" << sdp;
    // webrtcbin has accepted the answer by now, yet the call can still fail here. The formats and
    // first payload type must be the ones AddTrack puts into the caps, or the answer would be
    // matched against something never offered.
    std::optional<NegotiatedVideoCodec> send_codec =
        NegotiatedSendCodec(sdp, SupportedEncoderFormats(), kFirstVideoPayloadType);
    if (!send_codec) {
      // Said, not silent: no video could flow in this session.
      const std::string reason =
          "The answer chooses no video format that the sender can send as answered";
      RTC_LOG(LS_ERROR) << reason;
      if (observer) observer->OnFailure(RTCError(RTCErrorType::UNSUPPORTED_PARAMETER, reason));
      return;
    }
    // Set before OnSuccess, so the send chain knows its codec by the time the observer hears of
    // it.
    send_->SetCodec(*send_codec);
  }
  if (observer) observer->OnSuccess();
}

bool GstPeerConnection::AddIceCandidate(const IceCandidateInterface* candidate) {
  std::string text;
  if (!candidate || !candidate->ToString(&text)) return false;
  int index = candidate->sdp_mline_index();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Refused until a remote description has been submitted, and outside its media sections: with
    // one section index 0 passes, while 1 and -1 return false.
    if (closed_ || !remote_submitted_ || index < 0 ||
        static_cast<size_t>(index) >= remote_mlines_) {
      return false;
    }
  }
  // webrtcbin is given the attribute form: "candidate:1 ..." becomes "a=candidate:1 ...", and text
  // that already has the prefix stays as it is. OnLocalCandidate does the reverse.
  std::string attribute = text.rfind("a=", 0) == 0 ? text : "a=" + text;
  OnMedia([index, attribute](GstElement* webrtcbin) {
    g_signal_emit_by_name(webrtcbin, "add-ice-candidate", static_cast<guint>(index),
                          attribute.c_str());
  });
  // True means queued. Whether webrtcbin accepts the candidate is not reported back.
  return true;
}

RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> GstPeerConnection::AddTrack(
    rtc::scoped_refptr<MediaStreamTrackInterface> track,
    const std::vector<std::string>& stream_ids) {
  if (!track) return RTCError(RTCErrorType::INVALID_PARAMETER, "No track.");
  if (track->kind() != MediaStreamTrackInterface::kVideoKind) {
    return RTCError(RTCErrorType::UNSUPPORTED_PARAMETER, "Only video is sent.");
  }
  // Held to the end, so that two threads adding a track cannot both find sender_ empty.
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return RTCError(RTCErrorType::INVALID_STATE, "The connection is closed.");
  if (sender_) return RTCError(RTCErrorType::INVALID_PARAMETER, "A video track is already sent.");
  GstCapsPtr caps(gst_caps_from_string(
      CodecPreferenceCaps(SupportedEncoderFormats(), kFirstVideoPayloadType).c_str()));
  // Here and not on the worker: nothing has been asked of webrtcbin yet, so its operations
  // thread holds no lock this would wait for, and the caller learns at once of a failure.
  g_signal_emit_by_name(webrtcbin_, "add-transceiver",
                        GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, caps.get(), &transceiver_);
  if (!transceiver_) return RTCError(RTCErrorType::INTERNAL_ERROR, "No transceiver.");
  // NACK answered with resends from a retransmission stream: a lost packet on a lossy link
  // costs a resend, not a key frame.
  g_object_set(transceiver_, "do-nack", TRUE, nullptr);
  // Weak, because the application may keep the sender longer than the connection. A parameter
  // change after that finds no Life, or one without a connection, and does nothing.
  std::weak_ptr<Life> life = life_;
  sender_ = RtpSender::Create(track, stream_ids, [life] {
    if (LifePtr alive = life.lock()) {
      PostToPc(alive, [](GstPeerConnection* pc) { pc->OnSenderParametersChanged(); });
    }
  });
  // Posted even on the signalling thread: PrepareSendChain takes mutex_, which is still held here.
  PostToPc(life_, [](GstPeerConnection* pc) { pc->PrepareSendChain(); });
  return rtc::scoped_refptr<RtpSenderInterface>(sender_);
}

std::vector<rtc::scoped_refptr<RtpSenderInterface>> GstPeerConnection::GetSenders() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!sender_) return {};
  return {rtc::scoped_refptr<RtpSenderInterface>(sender_)};
}

RTCError GstPeerConnection::SetBitrate(const BitrateSettings& bitrate) {
  // The two limits are compared just when both are given. A minimum of 500000 with a maximum of
  // 300000 is refused, equal values pass, and a minimum alone must merely not be negative.
  if ((bitrate.min_bitrate_bps && *bitrate.min_bitrate_bps < 0) ||
      (bitrate.min_bitrate_bps && bitrate.max_bitrate_bps &&
       *bitrate.min_bitrate_bps > *bitrate.max_bitrate_bps)) {
    return RTCError(RTCErrorType::INVALID_RANGE, "Bad bitrate limits.");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bitrate_ = bitrate;
  }
  // Called after the lock is released, because applying the rates may read the limits, and that
  // callback takes mutex_.
  OnSenderParametersChanged();
  return RTCError::OK();
}

void GstPeerConnection::OnSenderParametersChanged() {
  if (!signaling_thread_->IsCurrent()) {
    PostToPc(life_, [](GstPeerConnection* pc) { pc->OnSenderParametersChanged(); });
    return;
  }
  // Null until Build has made it.
  if (send_) send_->ApplyRates(false);
}

PeerConnectionInterface::SignalingState GstPeerConnection::signaling_state() {
  std::lock_guard<std::mutex> lock(mutex_);
  return signaling_state_;
}

PeerConnectionInterface::IceConnectionState GstPeerConnection::ice_connection_state() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ice_state_;
}

void GstPeerConnection::OnLocalCandidate(int mline_index, std::string candidate) {
  if (candidate.empty()) return;  // end of candidates
  std::string text = candidate.rfind("a=", 0) == 0 ? candidate.substr(2) : candidate;
  auto mid = local_mids_.find(mline_index);
  SdpParseError error;
  // Without a known media id the index itself serves as the id, so section 0 becomes "0".
  std::unique_ptr<IceCandidateInterface> ice(
      CreateIceCandidate(mid != local_mids_.end() ? mid->second : std::to_string(mline_index),
                         mline_index, text, &error));
  if (!ice) {
    RTC_LOG(LS_ERROR) << "webrtcbin gave a malformed candidate: " << error.description;
    return;
  }
  // The candidate is only lent: it is deleted when this method returns, so an observer that needs
  // it later must copy it.
  observer_->OnIceCandidate(ice.get());
}

void GstPeerConnection::ReportIceState(IceConnectionState state) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Drops repeats, so the observer hears changes only, and keeps a late report from overwriting
    // the closed state.
    if (closed_ || state == ice_state_) return;
    ice_state_ = state;
  }
  // Outside the lock, since the observer may call ice_connection_state() from its callback. Only
  // kIceConnectionConnected counts as connected here, which is why OnWebrtcbinIceState reports
  // completed as connected.
  send_->SetConnected(state == kIceConnectionConnected);
  RTC_LOG(LS_INFO) << "ICE connection state " << state;
  observer_->OnIceConnectionChange(state);
}

void GstPeerConnection::OnWebrtcbinIceState(int state) {
  // The cast relies on both enumerations numbering the ICE states alike, for example 2 for
  // connected. The range test drops other values.
  auto mapped = static_cast<IceConnectionState>(state);
  if (mapped < kIceConnectionNew || mapped >= kIceConnectionMax) return;
  if (liveness_.started()) {
    // Once connected, webrtcbin would report connected for ever; only its failures count.
    if (mapped == kIceConnectionFailed || mapped == kIceConnectionClosed) ReportIceState(mapped);
    return;
  }
  if (mapped == kIceConnectionConnected || mapped == kIceConnectionCompleted) {
    // Runs once, on the first connect, because liveness_ counts as started afterwards. The remote_
    // object passed here is the one OnMessage later asks for proof of life.
    GuardIncomingPackets(webrtcbin_, transceiver_, remote_);
    LimitRtcpIntake(webrtcbin_, rtcp_limit_);
    liveness_.Start(LivenessMonitor::Clock::now());
    if (!ticking_) {
      // OnMessage re-arms the tick itself, so a second start would run two series side by side and
      // double the pace.
      ticking_ = true;
      signaling_thread_->PostDelayed(kTickMs, this, kTick);
    }
    ReportIceState(kIceConnectionConnected);
    return;
  }
  ReportIceState(mapped);
}

void GstPeerConnection::OnIceGatheringState(int state) {
  if (state < kIceGatheringNew || state > kIceGatheringComplete) return;
  observer_->OnIceGatheringChange(static_cast<IceGatheringState>(state));
}

void GstPeerConnection::OnSignalingState(int state) {
  SignalingState mapped;
  switch (state) {
    case GST_WEBRTC_SIGNALING_STATE_STABLE:
      mapped = kStable;
      break;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER:
      mapped = kHaveLocalOffer;
      break;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER:
      mapped = kHaveRemoteOffer;
      break;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER:
      mapped = kHaveLocalPrAnswer;
      break;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_PRANSWER:
      mapped = kHaveRemotePrAnswer;
      break;
    default:
      // A closed state from webrtcbin is not passed on; Close sets kClosed itself, without telling
      // the observer.
      return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signaling_state_ = mapped;
  }
  observer_->OnSignalingChange(mapped);
}

void GstPeerConnection::OnConnectionState(int state) {
  // Connected: ICE and the DTLS handshake over it are both done, and media can flow.
  if (state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED) RTC_LOG(LS_INFO) << "DTLS connected";
}

void GstPeerConnection::OnPadAdded(GstPadPtr pad) { send_->SetSinkPad(std::move(pad)); }

void GstPeerConnection::PrepareSendChain() {
  rtc::scoped_refptr<MediaStreamTrackInterface> track;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || !sender_) return;
    track = sender_->track();
  }
  // The cast holds because AddTrack refuses tracks that are not video.
  auto* video = static_cast<VideoTrackInterface*>(track.get());
  send_->Prepare(rtc::scoped_refptr<VideoTrackSourceInterface>(video->GetSource()));
}

void GstPeerConnection::OnMedia(std::function<void(GstElement* webrtcbin)> task) {
  // Before Build and after Close there is no webrtcbin, and the task is dropped without notice.
  // Otherwise the bare pointer stays valid, because Close queues the release of the pipeline on
  // this same worker, behind earlier tasks.
  if (!webrtcbin_) return;
  workers_.webrtcbin->Post([task = std::move(task), webrtcbin = webrtcbin_] { task(webrtcbin); });
}

void GstPeerConnection::OnMessage(rtc::Message* msg) {
  if (msg->message_id != kTick) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
  }
  // Fed in before the check, so that a packet received since the last tick counts in this one.
  if (auto proof = remote_->last_proof()) liveness_.OnPacketReceived(*proof);
  if (auto state = liveness_.Check(LivenessMonitor::Clock::now())) {
    RTC_LOG(LS_INFO) << "Nothing from the remote side: liveness " << static_cast<int>(*state);
    ReportIceState(FromLiveness(*state));
  }
  // The first tick makes the count 1 and is skipped; the second makes it 2 and applies the rates.
  if (++tick_count_ % 2 == 0) send_->ApplyRates(true);
  signaling_thread_->PostDelayed(kTickMs, this, kTick);
}

void GstPeerConnection::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Lets the destructor and the failure path of Create call this again without harm.
    if (closed_) return;
    closed_ = true;
    ice_state_ = kIceConnectionClosed;
    signaling_state_ = kClosed;
    if (sender_) sender_->Detach();
  }
  {
    // From here no signal or promise reaches this connection or its observer.
    std::lock_guard<std::mutex> lock(life_->mutex);
    life_->pc = nullptr;
  }
  // Removes the pending tick, which would otherwise reach a connection that may be gone.
  signaling_thread_->Clear(this);
  // Offers still waiting for negotiation-needed are dropped, and their observers get no callback.
  pending_offers_.clear();
  if (!pipeline_) return;
  std::function<void()> unlink_chains = send_->Close();
  // Ownership moves out of the connection, which may be destroyed before the workers finish.
  // Shared pointers let the tasks below be copied into a std::function.
  std::shared_ptr<GstElement> pipeline(pipeline_.release(), GstPipelineStop());
  std::shared_ptr<GstWebRTCRTPTransceiver> transceiver(std::exchange(transceiver_, nullptr),
                                                       [](GstWebRTCRTPTransceiver* held) {
                                                         // Null when no track was ever added, and
                                                         // gst_object_unref does not accept null.
                                                         if (held) gst_object_unref(held);
                                                       });
  // From here OnMedia drops new tasks, so nothing is queued behind the shutdown.
  webrtcbin_ = nullptr;
  // Stopping waits for the streaming threads: none of it here. Sinks first: the pipeline stops
  // from webrtcbin upwards, after what was asked of webrtcbin before, so that a streaming thread
  // of the send chain that waits inside webrtcbin for a handshake (DTLS that never completes) is
  // flushed out before its own elements are stopped and wait for it; then the chains go, after
  // what was asked of them before, and everything is released.
  workers_.webrtcbin->Post(
      [pipeline, transceiver, unlink_chains, chain_worker = workers_.send_chain]() mutable {
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        // Queued from inside the first task, so the chain worker starts on this just after the
        // pipeline's state change has returned. The worker is captured by value because the
        // connection may no longer exist.
        chain_worker->Post([pipeline = std::move(pipeline), transceiver = std::move(transceiver),
                            unlink_chains = std::move(unlink_chains)]() mutable {
          // First, while the pipeline is still held: send_ was given only a bare pointer to it, so
          // its last reference must go after the unlinking.
          unlink_chains();
          transceiver.reset();
          pipeline.reset();
          // The share's buffers and elements are gone; hand the freed heap back instead of letting
          // resident memory grow with every share.
          malloc_trim(0);
        });
      });
}

}  // namespace webrtc
