#pragma once

#include <string>

// Whether a program file may be run with the user's rights: a regular file that only this
// user or root can change, in a folder that only they can change (a group may write where the
// group is root's). A missing file counts as trusted: starting it then fails on its own.
bool IsTrustedProgram(const std::string& path);
