/*
 * Carries the outcome of a call as an error type with a message, or as a value in place of the
 * error. NONE means success, and RTCErrorOr::ok() looks only at the error, which stays NONE when
 * it is built from a value.
 */
#pragma once

// Error results of the peer-connection calls.

#include <optional>
#include <string>
#include <utility>

namespace webrtc {

enum class RTCErrorType {
  NONE,
  UNSUPPORTED_OPERATION,
  UNSUPPORTED_PARAMETER,
  INVALID_PARAMETER,
  INVALID_RANGE,
  SYNTAX_ERROR,
  INVALID_STATE,
  INVALID_MODIFICATION,
  NETWORK_ERROR,
  RESOURCE_EXHAUSTED,
  INTERNAL_ERROR,
};

const char* ToString(RTCErrorType type);

class RTCError {
 public:
  RTCError() = default;
  explicit RTCError(RTCErrorType type) : type_(type) {}
  RTCError(RTCErrorType type, std::string message) : type_(type), message_(std::move(message)) {}

  static RTCError OK() { return RTCError(); }

  RTCErrorType type() const { return type_; }
  // Points into this object, so it is valid only while the error lives unchanged.
  const char* message() const { return message_.c_str(); }
  bool ok() const { return type_ == RTCErrorType::NONE; }

 private:
  RTCErrorType type_ = RTCErrorType::NONE;
  std::string message_;
};

// A value or the error that prevented it.
template <class T>
class RTCErrorOr {
 public:
  // Needs a real error: with NONE, ok() would be true and no value held.
  RTCErrorOr(RTCError error) : error_(std::move(error)) {}
  RTCErrorOr(T value) : value_(std::move(value)) {}

  bool ok() const { return error_.ok(); }
  const RTCError& error() const { return error_; }
  // Call only when ok(); the optional is empty otherwise.
  const T& value() const { return *value_; }
  T MoveValue() { return std::move(*value_); }

 private:
  RTCError error_;
  std::optional<T> value_;
};

}  // namespace webrtc
