/*
 * Widens the program's UTF-8 version constant for display.
 */
#include "app/shell/file_version.h"

#include "app/shell/program_constants.h"
#include "uilib/base/text_convert.h"

std::wstring GetFileVersionText() { return Utf8ToWide(kProgramVersion); }
