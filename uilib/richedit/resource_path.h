#pragma once

#include <optional>
#include <string>

// A picture among the program's own resources, named by a "res://" path.
struct StResourcePath {
  std::wstring type;  // empty when the path names none: the caller's type applies
  int id = 0;
};

// "res://<module>/<one character><decimal id>" or "res://<module>/<TYPE>/<one character><decimal
// id>" (the character is usually '#'), the scheme in any case. Taken only when the module is
// empty or has the running program's file name (letters in any case): no library is ever loaded
// for a picture, so any other module names nothing. Empty for any other path or an id that is
// not above 0. The one reading of these paths, for pasted HTML and for insertion alike.
std::optional<StResourcePath> ParseOwnResourcePath(const std::wstring& path);

// Whether the path uses the "res://" scheme (any case), whatever it names.
bool IsResourcePath(const std::wstring& path);
