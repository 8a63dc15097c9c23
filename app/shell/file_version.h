#pragma once

#include <string>

// The version the about window shows: the program's build version ("1.0.6.58").
std::wstring GetFileVersionText();
