#pragma once

#include <glib.h>

#include <functional>
#include <vector>

// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, a closed terminal) handed to a function on the
// UI thread from its message loop, modal loops included, instead of ending the process where it
// stands. Made and destroyed on the UI thread.
class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void()> on_signal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  static gboolean OnSignal(gpointer self);

  std::function<void()> on_signal_;
  std::vector<guint> sources_;
};
