/*
 * Installs a GLib log handler for the library's debug domain, keeps each message in a list, and
 * hands out copies of that list for tests to compare.
 */
#pragma once

#include <glib.h>

#include <mutex>
#include <string>
#include <vector>

#include "uilib/base/debug_output.h"

// Collects the library's debug output while it lives (from any thread).
class DebugCapture {
 public:
  DebugCapture() {
    handler_ =
        g_log_set_handler(kDebugOutputDomain, G_LOG_LEVEL_DEBUG, &DebugCapture::Handle, this);
  }
  ~DebugCapture() { g_log_remove_handler(kDebugOutputDomain, handler_); }
  // A copy would remove the same handler id a second time.
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_;
  }

 private:
  // GLib calls a plain function, so the object comes back through the user data pointer given at
  // registration.
  static void Handle(const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
    auto* capture = static_cast<DebugCapture*>(self);
    std::lock_guard<std::mutex> guard(capture->mutex_);
    capture->lines_.emplace_back(message);
  }

  guint handler_ = 0;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};
