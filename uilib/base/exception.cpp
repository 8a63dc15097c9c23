/*
 * Keeps the message in a fixed zero-filled buffer, so even a cut text ends in a null.
 */
#include "uilib/base/exception.h"

#include <cstring>

namespace UiLib {

Exception::Exception(const char* message) {
  std::memset(message_, 0, sizeof(message_));
  std::strncpy(message_, message ? message : "Exception", sizeof(message_) - 1);
}

const char* Exception::What() const { return message_; }

}  // namespace UiLib
