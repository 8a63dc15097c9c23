/*
 * Parses received text into a JSON tree and reads single fields from it without assuming their
 * types. Each reader looks its key up through Member and then chooses by the value's actual JSON
 * type, so a missing or unsuitable value gives empty text or 0. The integer readers share
 * NumberValue, which brings wide and fractional numbers into 32 bits.
 */
#include "app/engine/json_fields.h"

#include <json/reader.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A session message is a flat object; deep nesting only costs stack.
constexpr int kMaxNesting = 32;

// Compares before casting, because converting an out-of-range floating value to int32_t is
// undefined. 3000000000 gives 2147483647.
int32_t Clamp(long double value) {
  if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// A root that is an array, text or number counts as having no members. The returned pointer refers
// into message, so it lasts only as long as that value does.
const Json::Value* Member(const Json::Value& message, const char* key) {
  if (!message.isObject()) return nullptr;
  return message.find(key, key + std::char_traits<char>::length(key));
}

// Spaces are not skipped: "-15x" gives -15, while " 12" and "+" give 0.
int32_t LeadingNumber(const std::string& text) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  long double value = 0;
  bool any = false;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    any = true;
    // Stop growing once far outside 32 bits; the clamp gives the bound.
    if (value < 1e12L) value = value * 10 + (text[at] - '0');
  }
  if (!any) return 0;
  return Clamp(negative ? -value : value);
}

int32_t NumberValue(const Json::Value& value) {
  if (value.isInt64()) return Clamp(static_cast<long double>(value.asInt64()));
  if (value.isUInt64()) return Clamp(static_cast<long double>(value.asUInt64()));
  double real = value.asDouble();
  return std::isfinite(real) ? Clamp(std::trunc(real)) : 0;
}

}  // namespace

std::optional<Json::Value> ParseJsonText(std::string_view text) {
  if (text.size() > kMaxDatagramBytes) return std::nullopt;
  // A reader keeps parse state, so each thread has its own; making one per datagram costs more
  // than the parse.
  thread_local const std::unique_ptr<Json::CharReader> reader = [] {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = kMaxNesting;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
  }();
  Json::Value root;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &root, nullptr)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;  // nesting beyond the limit
  }
  return root;
}

std::string ReadTextField(const Json::Value& message, const char* key) {
  const Json::Value* value = Member(message, key);
  if (!value) return {};
  switch (value->type()) {
    case Json::stringValue:
      return value->asString();
    // Goes through the widest integer type, so a long numeric id keeps all its digits.
    case Json::intValue:
      return std::to_string(value->asLargestInt());
    case Json::uintValue:
      return std::to_string(value->asLargestUInt());
    case Json::realValue:
    case Json::booleanValue:
      return value->asString();
    default:
      return {};
  }
}

int32_t ReadIntField(const Json::Value& message, const char* key) {
  const Json::Value* value = Member(message, key);
  if (!value) return 0;
  if (value->isString()) return LeadingNumber(value->asString());
  if (value->isNumeric() && !value->isBool()) return NumberValue(*value);
  return 0;
}

// Stricter than ReadIntField: the text "8" gives 0 here but 8 there.
int32_t ReadNumberField(const Json::Value& message, const char* key) {
  const Json::Value* value = Member(message, key);
  if (!value || !value->isNumeric() || value->isBool()) return 0;
  return NumberValue(*value);
}
