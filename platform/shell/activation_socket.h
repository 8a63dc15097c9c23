#pragma once

#include <string>

#include "platform/shell/scoped_fd.h"

// The per-user activation channel of a single-instance program: the first instance listens on
// a UNIX socket inside a private folder; a later start connects and closes again. A
// connection carries no data: nothing is ever read from it, and its only meaning is "come to
// the front". Connections from another user are dropped unseen.

// A later start's side: connects to the socket at path and closes the connection. False when
// no instance listens there, or when what is there is not this user's socket (never connected
// to). Any thread.
bool SendActivation(const std::string& path);

// The first instance's side. One thread waits; any thread may wake it.
class ActivationListener {
 public:
  enum class WaitResult { kTimedOut, kWoken, kActivated, kFailed };

  // Binds and listens at path (mode 0600), replacing a socket file left by an earlier run: the
  // caller holds the instance lock, so no other instance listens there.
  explicit ActivationListener(const std::string& path);
  ~ActivationListener();
  ActivationListener(const ActivationListener&) = delete;
  ActivationListener& operator=(const ActivationListener&) = delete;

  bool IsOpen() const { return socket_.get() >= 0 && wake_.get() >= 0; }

  // Waits at most timeoutMs for a connection or a wake-up. Every connection waiting is accepted
  // and closed; several of them give one kActivated. kWoken when Wake was called (the wake-up is
  // used up); kFailed when not open or polling failed.
  WaitResult Wait(int timeoutMs);
  // Any thread: ends the current or next Wait with kWoken.
  void Wake();

 private:
  // Accepts and closes every waiting connection; true when one came from this user.
  bool AcceptPending();

  std::string path_;
  shell::ScopedFd socket_;
  shell::ScopedFd wake_;
};
