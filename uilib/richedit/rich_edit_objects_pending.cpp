// Embedded images, copy and paste, the OLE callback and the bubble items of the rich edit, in
// their base form until they are built: nothing is inserted, copied or pasted and no bubble is
// made. Remove an entry here when its real definition lands.

#include "uilib/richedit/rich_edit.h"

rtx::IRichEditOleCallback* CxRichEdit::MakeOleCallBack() { return nullptr; }
