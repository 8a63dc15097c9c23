#pragma once

#include <functional>
#include <list>
#include <map>
#include <string>

#include "platform/win/win.h"
#include "uilib/base/ancestor_hooks.h"

// One subscription of a control: its removal handle and its bus key.
struct StBusSub {
  std::function<void()> remove;
  std::string key;
};

// The bus record of one control: its subscriptions and, per event, the kind of its handler
// (0 without arguments, 1 taking a control). Destroying it removes every subscription.
class StBusOwner {
 public:
  StBusOwner() = default;
  ~StBusOwner();
  StBusOwner(const StBusOwner&) = delete;
  StBusOwner& operator=(const StBusOwner&) = delete;

  // The event's mode, or -1 when it is not connected.
  int GetMode(const std::string& event) const;
  void SetMode(const std::string& event, int mode);
  void EraseMode(const std::string& event);
  // Runs and erases every subscription of key that has a removal handle.
  void DisconnectKey(const std::string& key);
  void AddSub(std::function<void()> remove, const std::string& key);

  bool replaceOnConnect = true;

 private:
  std::list<StBusSub> subs_;
  std::map<std::string, int> modes_;
};

// A raised call waiting for delivery.
struct StBusCall {
  StBusCall(std::function<void()> callable, std::string busKey, HWND ownerWindow)
      : window(ownerWindow), key(std::move(busKey)), call(std::move(callable)) {}

  CxAncestorHooks* owner = nullptr;
  HWND window;
  std::string key;
  std::function<void()> call;
};
