#include "webrtc/webrtcbin_setup.h"

#include <nice/agent.h>

#include <sstream>

namespace webrtc {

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
    for (const std::string& text : local_addresses) {
      NiceAddress address;
      nice_address_init(&address);
      if (nice_address_set_from_string(&address, text.c_str())) {
        nice_agent_add_local_address(agent, &address);
      }
    }
    g_object_unref(agent);
  }
  g_object_unref(ice);
}

}  // namespace webrtc
