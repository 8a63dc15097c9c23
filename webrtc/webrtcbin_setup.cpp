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
