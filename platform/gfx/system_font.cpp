/*
 * Fills a LOGFONTW with fixed values; a null pointer is ignored.
 */
#include "platform/gfx/system_font.h"

#include <cwchar>

void GetIconTitleLogFont(LOGFONTW* font) {
  if (!font) return;
  *font = LOGFONTW{};
  font->lfHeight = -12;
  font->lfWeight = FW_NORMAL;
  font->lfCharSet = GB2312_CHARSET;
  font->lfQuality = CLEARTYPE_QUALITY;
  // The struct was zeroed above, so the last element stays a terminator.
  std::wcsncpy(font->lfFaceName, L"微软雅黑", LF_FACESIZE - 1);
}
