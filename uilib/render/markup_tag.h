#pragma once

#include <string>

// One markup tag read at a position of the text.
struct StMarkupTag {
  enum Kind { kNone, kOpen, kClose, kUnterminated };
  Kind kind = kNone;
  wchar_t letter = 0;
  size_t argStart = 0;  // arguments: after the letter and one optional space
  size_t argEnd = 0;    // the closing bracket
  size_t end = 0;       // just past the closing bracket
};

// Reads a tag at `pos`: "<" or "{", a letter a-z, then a space, ">" or "}" opens one; "<" or
// "{", "/" and a letter closes one; either runs to the next ">" or "}". Any other "<" or "{"
// (or any other character) is kNone; a tag shape without a closing bracket is kUnterminated.
StMarkupTag ReadMarkupTag(const std::wstring& text, size_t pos);

// Makes outside text (a device name) safe to put into markup: no character is read as a tag, a
// line break sequence or a prefix. It draws as itself, except that "&", which the markup always
// takes as its prefix, becomes the fullwidth ampersand U+FF06; with or without DT_NOPREFIX.
std::wstring EscapeMarkupText(const std::wstring& text);
