#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_set>

// The "MSGID"s received in the current session, so a message resent by the device (its copy of
// our "ACK" was lost) is acknowledged again but handled only once.
class SeenMessageIds {
 public:
  // A session hears a few hundred messages; past this the oldest ones are forgotten first, so a
  // recent message replayed is still known.
  static constexpr std::size_t kMaxRemembered = 4096;

  // Any thread. Records msgid; true when it had not been seen in this session. An empty msgid is
  // never recorded and always counts as new.
  bool Record(const std::string& msgid);
  // Any thread. Forgets every msgid; called when a session ends or a new one starts.
  void Clear();

 private:
  std::mutex mutex_;
  std::unordered_set<std::string> seen_;  // guarded by mutex_
  std::deque<std::string> order_;         // guarded by mutex_; oldest first, same ids as seen_
};
