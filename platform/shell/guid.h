#pragma once

#include <string>

// A new random GUID as 36 lower-case characters in the form 8-4-4-4-12, without braces.
// Any thread.
std::string NewGuidText();
