#pragma once

#include <string>

// A new GUID as 36 lower-case characters, dashes after the 8th, 12th, 16th and 20th digit.
// Any thread.
std::string NewGuidString();
