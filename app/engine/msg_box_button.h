#pragma once

#include <functional>
#include <string>

// The one button of the skinned message box: its caption and what a click runs. The engine
// always passes a default one (empty caption, no handler).
struct MsgBoxButton {
  std::wstring text;
  std::function<void()> handler;
};
