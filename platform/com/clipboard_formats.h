#pragma once

#include "platform/com/data_object.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Clipboard format numbers and their host names. Standard formats have fixed numbers;
// registered ones are numbered from 0xC000 in the order first registered, once per process.

inline constexpr CLIPFORMAT CF_TEXT = 1;
inline constexpr CLIPFORMAT CF_BITMAP = 2;
inline constexpr CLIPFORMAT CF_DIB = 8;
inline constexpr CLIPFORMAT CF_UNICODETEXT = 13;
inline constexpr CLIPFORMAT CF_HDROP = 15;

// Outside data larger than this is refused rather than copied in.
inline constexpr size_t kMaxTransferBytes = size_t{32} << 20;
// An outside picture of more pixels than this is refused by its header, before it is decoded
// (a bitmap of 64 MB at most).
inline constexpr int64_t kMaxTransferPixels = int64_t{1} << 24;

// The number of the named format (the same number for the same name); 0 for an empty or
// over-long name or when the table is full. UI thread.
UINT RegisterClipboardFormatW(const wchar_t* name);
// Copies the registered format's name (truncated, null-terminated) and returns its length;
// 0 for a format that is not registered.
int GetClipboardFormatNameW(UINT format, wchar_t* name, int capacity);
// The number of "HTML Format".
CLIPFORMAT HtmlClipboardFormat();

// The host's target names for a format, preferred first: Unicode and plain text as UTF-8 text,
// "HTML Format" as text/html, bitmaps as image/png, dropped files as a uri-list, a registered
// format by its own name.
// Empty for a format the host cannot carry.
std::vector<std::string> TargetsForFormat(CLIPFORMAT format);
// The format a host target name brings in; 0 when none.
CLIPFORMAT FormatForTarget(const std::string& target);

// A format's stored bytes (a global block's content) as bytes for the target; empty when the
// stored bytes are not valid for the format.
std::optional<std::vector<uint8_t>> ExportFormatBytes(CLIPFORMAT format, const std::string& target,
                                                      std::span<const uint8_t> stored);
// Outside bytes of a target as the format's stored bytes; empty when they are malformed or over
// the caps. The bytes are data: parsed as the target says, never taken as anything else.
std::optional<std::vector<uint8_t>> ImportFormatBytes(CLIPFORMAT format, const std::string& target,
                                                      std::span<const uint8_t> outside);

// A fixed global block holding the bytes (null when out of memory), and the bytes of a block.
HGLOBAL GlobalFromBytes(std::span<const uint8_t> bytes);
std::vector<uint8_t> BytesFromGlobal(HGLOBAL block);
