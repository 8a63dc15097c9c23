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
