#include "platform/shell/termination_signals.h"

#include <glib-unix.h>
#include <signal.h>

TerminationSignals::TerminationSignals(std::function<void()> on_signal)
    : on_signal_(std::move(on_signal)) {
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    GSource* source = g_unix_signal_source_new(number);
    // Served inside modal loops too: a box waiting for a click must not hold the end back.
    g_source_set_can_recurse(source, TRUE);
    g_source_set_callback(source, &TerminationSignals::OnSignal, this, nullptr);
    sources_.push_back(g_source_attach(source, nullptr));
    g_source_unref(source);
  }
}

TerminationSignals::~TerminationSignals() {
  for (guint id : sources_) g_source_remove(id);
}

gboolean TerminationSignals::OnSignal(gpointer self) {
  // A later signal asks again; the function decides what a repeat means.
  static_cast<TerminationSignals*>(self)->on_signal_();
  return G_SOURCE_CONTINUE;
}
