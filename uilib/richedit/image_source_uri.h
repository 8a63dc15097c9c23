#pragma once

#include <optional>
#include <string>

// How picture paths travel inside "HTML Format" IMG sources.

// "file:///" and the path without its leading "/" (so "/tmp/a b.png" gives
// "file:///tmp/a b.png"). Blanks and backslashes stay as they are; "%", both quotes, "<",
// ">", "&" and control characters are percent-encoded, so no path can end the attribute, open a
// tag or change how the HTML around it reads. An empty path gives an empty source.
std::wstring ImageSourceFromPath(const std::wstring& path);

// Every "%XX" (two hex digits) turned into its byte, once; "%00" and malformed sequences stay
// as they are. Bytes that do not form UTF-8 become U+FFFD.
std::wstring PercentDecodeOnce(const std::wstring& text);

// The local absolute path an already decoded IMG source names: "file:" with an empty or
// "localhost" authority, or a plain absolute path. Empty for any other scheme, host or a
// relative path: such sources are never fetched.
std::optional<std::wstring> LocalPathFromImageSource(const std::wstring& source);
