#pragma once

#include <string>

// The library's default font face; every source file that includes this has its own copy.
static const std::wstring g_defaultFace = L"NSimSun";
