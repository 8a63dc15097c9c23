#pragma once

#include <json/json.h>

#include <string>

// Writes a message the way the sender does: keys in byte order, three-space indent, " : ",
// a line feed at the end, UTF-8 text unescaped.
std::string WriteMessage(const Json::Value& message);

// Writes one compact line (no line feed) for the datagram log; UTF-8 text unescaped.
std::string WriteLogLine(const Json::Value& record);

// Parses one datagram; false when it is not a JSON object.
bool ParseMessage(const std::string& text, Json::Value* message);

// Lenient field reading: a text field holding a number or boolean reads as its text; absent,
// null, array or object reads as "".
std::string ReadText(const Json::Value& message, const char* key);
// A number reads as itself (0 when out of range), a text as its leading decimal number, anything
// else as 0.
int ReadInt(const Json::Value& message, const char* key);
