#pragma once

#include <functional>
#include <string>
#include <vector>

#include "uilib/base/bus_param.h"

// True when both lists have the same length and every position has equal names or equal sizes
// (so a delivered pointer to a derived control fits an expected pointer to its base).
bool BusArgTypesMatch(const std::vector<StBusArgType>& expected,
                      const std::vector<StBusArgType>& delivered);

// Shows the argument-mismatch message for the bus key (modal, no owner window). UI thread.
void ReportBusArgMismatch(const std::string& key);

// Replaces the mismatch report (tests watch it here); an empty function restores the message box.
void SetBusArgMismatchReporter(
    std::function<void(const std::string& text, const std::string& caption)> reporter);

// Listener adapters between the bus and a handler: pack points at the call's ClsParamBase; extra
// is not used. A handler without arguments takes calls with an empty argument list.
void BusListenerAdapter(const std::function<void()>& handler, void* pack, void* extra,
                        const StBusParam& param);

// A handler taking a control C takes calls whose single argument is a C (or a control derived
// from it); the control arrives through the pack's firstControl.
template <class C>
void BusListenerAdapter(const std::function<void(C*)>& handler, void* pack, void*,
                        const StBusParam& param) {
  const auto* base = static_cast<const ClsParamBase*>(pack);
  if (BusArgTypesMatch(BusArgTypesOf<C*>(), param.types) && base->firstIsControl) {
    C* control = base->firstControl != nullptr ? dynamic_cast<C*>(base->firstControl) : nullptr;
    if (control != nullptr || base->firstControl == nullptr) {
      handler(control);
      return;
    }
  }
  ReportBusArgMismatch(param.key);
}
