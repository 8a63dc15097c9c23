#pragma once

namespace UiLib {

// The library's exception: a message of at most 255 characters, copied whole with the object.
struct Exception {
  // A null message gives "Exception"; longer messages are cut to 255 characters.
  explicit Exception(const char* message);
  virtual ~Exception() = default;
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;

  virtual const char* What() const;

 private:
  char message_[256];
};

}  // namespace UiLib
