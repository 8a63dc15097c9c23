// Copy, paste and drop of the rich edit, in their base form until they are built: nothing is
// dropped. Remove an entry here when its real definition lands.

#include "uilib/richedit/rich_edit.h"

bool CxRichEdit::DealDropDrag(void*, DWORD, int, int) { return false; }
