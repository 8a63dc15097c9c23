#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reads an X selection (the clipboard, a drag's data) from its owner over a connection of its
// own, so the caller runs no nested loop and never waits longer than `timeout`: an owner that
// is slow, gone or offers more than `max_bytes` (told in advance or found while the data
// comes) gives nothing. `time` is the X time of the request (0: the current time). The owner
// must be another client: a selection this process holds is served by its own loop, which
// the caller blocks. Any thread.
struct SelectionReadRequest {
  std::string display;  // the X display name ("" for $DISPLAY)
  std::string selection;
  unsigned long time = 0;
  std::chrono::milliseconds timeout{2000};
  size_t max_bytes = 0;
};

// The bytes of `target` (8-bit data), or nothing.
std::optional<std::vector<uint8_t>> ReadSelection(const SelectionReadRequest& request,
                                                  const std::string& target);
// The target names the owner offers, or nothing.
std::optional<std::vector<std::string>> ReadSelectionTargets(const SelectionReadRequest& request);
