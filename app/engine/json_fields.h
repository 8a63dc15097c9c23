#pragma once

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The largest datagram the engine reads; anything longer is dropped unread.
inline constexpr std::size_t kMaxDatagramBytes = 8192;

// Parses received text as JSON. nullopt when the text is not JSON, longer than
// kMaxDatagramBytes, or nested deeper than a message can be. Any thread; never throws.
std::optional<Json::Value> ParseJsonText(std::string_view text);

// Lenient field readers shared by every received message. They accept any value, object or
// not, and never throw.
// Text: a number or boolean reads as its decimal or "true"/"false" text; absent, null, array
// or object reads as empty text.
std::string ReadTextField(const Json::Value& message, const char* key);
// Integer: a number is truncated and clamped to 32 bits; text gives its leading decimal number
// (0 when there is none); anything else reads as 0.
int32_t ReadIntField(const Json::Value& message, const char* key);
// "Reason": only a JSON number counts; anything else reads as 0.
int32_t ReadNumberField(const Json::Value& message, const char* key);
