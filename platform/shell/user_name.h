#pragma once

#include <cstdint>

// Writes the name of the user running the program (the login name of the effective user id)
// into buffer, NUL-terminated. *size is the buffer's capacity in characters on entry and the
// characters written, NUL included, on success. False when the name cannot be found or does
// not fit; then *size holds the capacity needed (0 when the name is unknown). Any thread.
bool GetUserNameW(wchar_t* buffer, uint32_t* size);
