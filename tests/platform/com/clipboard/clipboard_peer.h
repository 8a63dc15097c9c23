#pragma once

#include <gio/gio.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A second process on the clipboard (xclip), run while this process keeps serving its own
// clipboard from the main context.
struct PeerResult {
  bool exited_ok = false;
  std::string output;
};

// Runs argv to the end (bounded wait), feeding `input` on its stdin, pumping the main context.
inline PeerResult RunPeer(const std::vector<std::string>& argv, const std::string& input = {}) {
  std::vector<const gchar*> args;
  for (const auto& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  PeerResult result;
  GSubprocess* process = g_subprocess_newv(
      args.data(),
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                    G_SUBPROCESS_FLAGS_STDERR_SILENCE),
      nullptr);
  if (!process) return result;
  struct Done {
    bool finished = false;
    GBytes* out = nullptr;
  } done;
  GBytes* stdin_bytes = g_bytes_new(input.data(), input.size());
  g_subprocess_communicate_async(
      process, stdin_bytes, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* d = static_cast<Done*>(data);
        g_subprocess_communicate_finish(G_SUBPROCESS(source), res, &d->out, nullptr, nullptr);
        d->finished = true;
      },
      &done);
  g_bytes_unref(stdin_bytes);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done.finished && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, FALSE) ||
        (std::this_thread::sleep_for(std::chrono::milliseconds(2)), true);
  if (!done.finished) {
    g_subprocess_force_exit(process);
    while (!done.finished) g_main_context_iteration(nullptr, TRUE);
  }
  result.exited_ok =
      g_subprocess_get_if_exited(process) && g_subprocess_get_exit_status(process) == 0;
  if (done.out) {
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(done.out, &size));
    result.output.assign(data, size);
    g_bytes_unref(done.out);
  }
  g_object_unref(process);
  return result;
}

// A peer that keeps holding the clipboard until stopped (its own process, killed by its id).
class ClipboardOwnerPeer {
 public:
  ClipboardOwnerPeer(const std::string& target, const std::string& path) {
    const gchar* args[] = {"xclip",        "-quiet", "-selection", "clipboard", "-t",
                           target.c_str(), "-i",     path.c_str(), nullptr};
    process_ = g_subprocess_newv(args, G_SUBPROCESS_FLAGS_STDERR_SILENCE, nullptr);
  }
  ~ClipboardOwnerPeer() {
    if (!process_) return;
    g_subprocess_force_exit(process_);
    g_subprocess_wait(process_, nullptr, nullptr);
    g_object_unref(process_);
  }
  bool started() const { return process_ != nullptr; }

 private:
  GSubprocess* process_ = nullptr;
};
