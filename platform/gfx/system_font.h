#pragma once

#include "platform/gfx/gdi_types.h"

// The desktop's icon-title font as a LOGFONTW: the CJK UI face the setup installs ("微软雅黑"
// resolves to it through fontconfig), regular weight, 9 points at 96 DPI (-12 pixels).
void GetIconTitleLogFont(LOGFONTW* font);
