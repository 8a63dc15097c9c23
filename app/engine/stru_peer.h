#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

// One receiving device as the device table keeps it. A plain value: copied whole into and out of
// the table. Texts are UTF-8 as they came from the network or the user; they are data, never
// markup or settings syntax, and whoever shows or stores them escapes them there.
struct STRU_Peer {
  using TimePoint = std::chrono::system_clock::time_point;

  STRU_Peer() : STRU_Peer(std::chrono::system_clock::now()) {}
  explicit STRU_Peer(TimePoint now) : last_seen(now) {}

  std::string guid;
  std::string name;
  TimePoint last_seen;
  std::string ip;
  uint16_t port = 0;
  std::string local_ip;
  int32_t recv_width = 1920;
  int32_t recv_height = 1080;
  std::string model;
  uint16_t local_port = 0;
  bool sharing = false;
  bool requested = false;
  bool manual = false;
  int32_t running_number = 0;
  TimePoint rename_time{};
  // Reports heard from the device since it was entered: when the table is full, the device
  // heard least often gives way first.
  uint32_t heard_count = 0;
};

// The live device map, keyed by guid text.
using DeviceMap = std::map<std::string, STRU_Peer>;
