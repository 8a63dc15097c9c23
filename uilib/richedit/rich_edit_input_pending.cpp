// Base forms of the methods of other parts that the input routing calls, until those parts
// land: weak, so the real definitions replace them at link time. Remove an entry here when its
// real definition lands.

#include "uilib/richedit/rich_edit.h"

__attribute__((weak)) void CxRichEdit::Copy() {}
__attribute__((weak)) void CxRichEdit::Cut() {}
__attribute__((weak)) void CxRichEdit::Paste() {}
