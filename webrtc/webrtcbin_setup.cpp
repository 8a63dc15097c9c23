#include "webrtc/webrtcbin_setup.h"

#include <dlfcn.h>
#include <nice/agent.h>

#include <sstream>

#include "webrtc/base/logging.h"

namespace webrtc {

namespace {

// The address calls of libnice, found in the copy the ICE element has loaded. The program does
// not link libnice itself: its start-up would load it and the UPnP, HTTP and Kerberos libraries
// it needs, long before a share.
struct NiceAddressCalls {
  decltype(&nice_address_init) init = nullptr;
  decltype(&nice_address_set_from_string) set_from_string = nullptr;
  decltype(&nice_agent_add_local_address) add_local_address = nullptr;
};

NiceAddressCalls LoadedNiceAddressCalls() {
  NiceAddressCalls calls;
  void* library = dlopen("libnice.so.10", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return calls;
  calls.init = reinterpret_cast<decltype(calls.init)>(dlsym(library, "nice_address_init"));
  calls.set_from_string = reinterpret_cast<decltype(calls.set_from_string)>(
      dlsym(library, "nice_address_set_from_string"));
  calls.add_local_address = reinterpret_cast<decltype(calls.add_local_address)>(
      dlsym(library, "nice_agent_add_local_address"));
  // The ICE element keeps the library loaded; this look-up only drops its own count.
  dlclose(library);
  return calls;
}

void RecalculateLatency(GstElement* pipeline, gpointer) {
  gst_bin_recalculate_latency(GST_BIN(pipeline));
}

void OnLatencyMessage(GstBus*, GstMessage*, gpointer pipeline) {
  // Asks the pipeline's elements through their pads: never on the thread that posted it.
  gst_element_call_async(GST_ELEMENT(pipeline), &RecalculateLatency, nullptr, nullptr);
}

// The latency the pipeline works out now, as its sinks report it; 0 when none answers.
GstClockTime PipelineLatency(GstElement* element) {
  GstObject* top = GST_OBJECT(gst_object_ref(element));
  while (GstObject* parent = gst_object_get_parent(top)) {
    gst_object_unref(top);
    top = parent;
  }
  GstClockTime latency = 0;
  GstQuery* query = gst_query_new_latency();
  if (gst_element_query(GST_ELEMENT(top), query))
    gst_query_parse_latency(query, nullptr, &latency, nullptr);
  gst_query_unref(query);
  gst_object_unref(top);
  return GST_CLOCK_TIME_IS_VALID(latency) ? latency : 0;
}

void SendLatencyInto(GstElement* session, gpointer send_pad) {
  gst_pad_send_event(GST_PAD(send_pad), gst_event_new_latency(PipelineLatency(session)));
}

// The pipeline's own latency event reaches an RTP session's send side only once DTLS is up
// (webrtcbin links the SRTP encoder then), and the session would send every packet before
// that without a configured latency. It gets the pipeline's latency as soon as its send
// side exists instead.
void OnSessionPadAdded(GstElement* session, GstPad* pad, gpointer) {
  if (g_strcmp0(GST_PAD_NAME(pad), "send_rtp_src") != 0) return;
  gst_element_call_async(session, &SendLatencyInto, gst_object_ref(pad), &gst_object_unref);
}

void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (factory == nullptr || g_strcmp0(GST_OBJECT_NAME(factory), "rtpsession") != 0) return;
  g_signal_connect(element, "pad-added", G_CALLBACK(&OnSessionPadAdded), nullptr);
}

}  // namespace

std::map<int, std::string> MediaIds(const std::string& sdp) {
  std::map<int, std::string> mids;
  std::istringstream in(sdp);
  std::string line;
  int index = -1;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("m=", 0) == 0) ++index;
    if (index >= 0 && line.rfind("a=mid:", 0) == 0) mids[index] = line.substr(6);
  }
  return mids;
}

std::string WithMediaStreamId(const std::string& sdp, const std::string& stream_id,
                              const std::string& track_id) {
  const std::string eol = sdp.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  const std::string msid = "a=msid:" + stream_id + " " + track_id;
  std::istringstream in(sdp);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::string out;
  bool video = false;
  bool has_msid = false;
  size_t insert_after = 0;  // index + 1 of the section's mid line (or m-line)
  std::vector<size_t> inserts;
  auto close_section = [&] {
    if (video && !has_msid) inserts.push_back(insert_after);
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("m=", 0) == 0) {
      close_section();
      video = lines[i].rfind("m=video ", 0) == 0;
      has_msid = false;
      insert_after = i + 1;
    } else if (lines[i].rfind("a=mid:", 0) == 0) {
      insert_after = i + 1;
    } else if (lines[i].rfind("a=msid:", 0) == 0) {
      has_msid = true;
    }
  }
  close_section();
  for (size_t i = 0; i <= lines.size(); ++i) {
    for (size_t at : inserts) {
      if (at == i) out += msid + eol;
    }
    if (i < lines.size()) out += lines[i] + eol;
  }
  return out;
}

size_t MediaLineCount(const std::string& sdp) {
  size_t count = 0;
  std::istringstream in(sdp);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("m=", 0) == 0) ++count;
  }
  return count;
}

void KeepLatencyConfigured(GstElement* pipeline) {
  g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(&OnElementAdded), nullptr);
  GstBus* bus = gst_element_get_bus(pipeline);
  gst_bus_enable_sync_message_emission(bus);
  g_signal_connect_object(bus, "sync-message::latency", G_CALLBACK(&OnLatencyMessage), pipeline,
                          GConnectFlags(0));
  gst_object_unref(bus);
}

void ConfigureHostIce(GstElement* webrtcbin, const std::vector<std::string>& local_addresses) {
  gst_util_set_object_arg(G_OBJECT(webrtcbin), "bundle-policy", "max-bundle");
  GObject* ice = nullptr;
  g_object_get(webrtcbin, "ice-agent", &ice, nullptr);
  if (!ice) return;
  // Host candidates over UDP only; no STUN or TURN server is ever set.
  g_object_set(ice, "ice-tcp", FALSE, nullptr);
  NiceAgent* agent = nullptr;
  g_object_get(ice, "agent", &agent, nullptr);
  if (agent) {
    // UPnP mapping starts a thread, sends discovery traffic and leaks per share.
    g_object_set(agent, "upnp", FALSE, nullptr);
    const NiceAddressCalls nice = LoadedNiceAddressCalls();
    if (nice.init && nice.set_from_string && nice.add_local_address) {
      for (const std::string& text : local_addresses) {
        NiceAddress address;
        nice.init(&address);
        if (nice.set_from_string(&address, text.c_str())) nice.add_local_address(agent, &address);
      }
    } else if (!local_addresses.empty()) {
      RTC_LOG(LS_WARNING) << "libnice is not loaded: ICE gathers on every local address";
    }
    g_object_unref(agent);
  }
  g_object_unref(ice);
}

}  // namespace webrtc
