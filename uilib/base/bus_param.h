#pragma once

#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "uilib/base/ancestor_hooks.h"

// One entry of a call's argument-type list: the type's size and its run-time name. Every list
// is built by BusArgTypesOf, so names compare alike.
struct StBusArgType {
  StBusArgType(std::string typeName, int typeSize) : size(typeSize), name(std::move(typeName)) {}

  int size;
  std::string name;
};

// What every listener of a call is told: the topic and the pack's argument types.
struct StBusParam {
  std::string key;
  std::vector<StBusArgType> types;
};

// The type list of Args, element by element in order.
template <class... Args>
std::vector<StBusArgType> BusArgTypesOf() {
  return {StBusArgType(typeid(Args).name(), static_cast<int>(sizeof(Args)))...};
}

// The part of an argument pack that listeners read without knowing its tuple.
struct ClsParamBase {
  // Null in every pack the system builds; the second goes to listeners as their extra pointer.
  void* first = nullptr;
  void* second = nullptr;
  // The first argument as a control when it is one, else null. Listeners taking a control read
  // it from here rather than reinterpreting the tuple, so a value of a pointer's size is never
  // taken for a control.
  CxAncestorHooks* firstControl = nullptr;
  bool firstIsControl = false;
};

template <class Tuple>
struct ClsParam;

// A call's arguments, copied in. Owned by a shared_ptr from the moment it is built.
template <class... Args>
struct ClsParam<std::tuple<Args...>> : ClsParamBase {
  explicit ClsParam(Args... values) : args(std::move(values)...) {
    if constexpr (sizeof...(Args) > 0) {
      using First = std::tuple_element_t<0, std::tuple<Args...>>;
      if constexpr (std::is_convertible_v<First, CxAncestorHooks*>) {
        firstControl = std::get<0>(args);
        firstIsControl = true;
      }
    }
  }

  static std::vector<StBusArgType> Types() { return BusArgTypesOf<Args...>(); }

  std::tuple<Args...> args;
};
