/*
 * Makes random GUID text with libuuid.
 */
#include "platform/shell/guid.h"

#include <uuid/uuid.h>

std::string NewGuidText() {
  uuid_t id;
  uuid_generate_random(id);
  // Room for 36 characters and the terminating zero.
  char text[37] = {};
  uuid_unparse_lower(id, text);
  return std::string(text);
}
