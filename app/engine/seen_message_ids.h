#pragma once

#include <mutex>
#include <string>
#include <unordered_set>

// The "MSGID"s received in the current session, so a message resent by the device (its copy of
// our "ACK" was lost) is acknowledged again but handled only once.
class SeenMessageIds {
 public:
  // Any thread. Records msgid; true when it had not been seen in this session. An empty msgid is
  // never recorded and always counts as new.
  bool Record(const std::string& msgid);
  // Any thread. Forgets every msgid; called when a session ends or a new one starts.
  void Clear();

 private:
  // A session hears a few hundred messages; past this the oldest memory is dropped.
  static constexpr std::size_t kMaxRemembered = 4096;
  std::mutex mutex_;
  std::unordered_set<std::string> seen_;  // guarded by mutex_
};
