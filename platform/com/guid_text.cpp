/*
 * Turns a GUID into braced upper-case hex text and back. Reading takes the text with or without
 * braces and in either case, gathers sixteen bytes in text order, builds the fields from them, and
 * writes the result only when the whole text fits.
 */
#include "platform/com/com_types.h"

#include <cstdio>

std::string GuidToText(REFGUID g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool GuidFromText(const std::string& text, GUID* out) {
  std::string bare = text;
  if (bare.size() == 38 && bare.front() == '{' && bare.back() == '}') bare = bare.substr(1, 36);
  if (bare.size() != 36) return false;
  uint8_t bytes[16];
  size_t at = 0;
  for (int i = 0; i < 16; ++i) {
    // at counts characters, not bytes: 32 digits and 4 dashes make exactly 36, so bare[at + 1]
    // stays inside the text.
    if (at == 8 || at == 13 || at == 18 || at == 23) {
      if (bare[at] != '-') return false;
      ++at;
    }
    int high = HexValue(bare[at]), low = HexValue(bare[at + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<uint8_t>(high * 16 + low);
    at += 2;
  }
  GUID g;
  // The first digits are the highest byte: 0000000C gives bytes 0, 0, 0, 12 and Data1 = 12,
  // whatever the machine's byte order.
  g.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
            bytes[3];
  g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  *out = g;
  return true;
}
