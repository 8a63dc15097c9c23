// The rich edit's answers to the text services' notifications, and its context menu.

#include "platform/com/clipboard_query.h"
#include "platform/win/win.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/rich_ex.h"

namespace {

// The context menu's item ids.
enum MenuCommand : int {
  kMenuUndo = 1,
  kMenuCut = 2,
  kMenuCopy = 3,
  kMenuPaste = 4,
  kMenuDelete = 5,
  kMenuSelectAll = 6,
  kMenuClearAll = 7,
};

}  // namespace

int CxRichEdit::OnTxNotify(UINT code, WPARAM data, LPARAM extra) {
  if (code == kRichNotifyContextMenu && contextMenu_.GetItemCount() > 0) ShowContextMenu();
  if (code == rtx::EN_SELCHANGE && !caret_.enabled) {
    // Without a drawn caret the selection is all there is to show.
    Invalidate();
    return 0;
  }
  if (code == EN_CHANGE && !vScroll_.IsVisible()) RefreshItems(true, false);
  return SendNotify(code, data, extra);
}

void CxRichEdit::ShowContextMenu() {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  LONG start = 0;
  LONG end = 0;
  GetSel(&start, &end);
  const bool selected = start != end;
  const bool hasText = GetTextLength() > 0;
  contextMenu_.SetCallBack(this);
  contextMenu_.EnableItem(kMenuCut, selected);
  contextMenu_.EnableItem(kMenuCopy, selected);
  contextMenu_.EnableItem(kMenuSelectAll, hasText);
  contextMenu_.EnableItem(kMenuClearAll, hasText);
  // Only asks what the clipboard offers; pasting waits for the item.
  contextMenu_.EnableItem(kMenuPaste, IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE);
  // While the state word is set the control keeps its focus through the menu's activation.
  contextMenu_.SetId(1);
  contextMenu_.Show(true, CxRect(cursor.x + 5, cursor.y + 10, cursor.x + 125, 0), true, nullptr);
  contextMenu_.SetId(0);
}

LRESULT CxRichEdit::OnMenuNotify(UINT msg, WPARAM wParam, LPARAM, bool&) {
  if (msg == kMenuNotifyChosen && wParam != 0) {
    RunMenuCommand(reinterpret_cast<CxAncestor*>(wParam), wParam);
  }
  if (msg == kMenuNotifyChosen || msg == kMenuNotifyFocusLost) {
    contextMenu_.Hide();
    if (::GetFocus() == GetOwnerHwnd()) {
      SetFocus();
    } else {
      KillFocus();
    }
  }
  return 1;
}

void CxRichEdit::RunMenuCommand(CxAncestor* item, WPARAM wParam) {
  switch (item->GetId()) {
    case kMenuUndo:
      Undo();
      break;
    case kMenuCut:
      Cut();
      break;
    case kMenuCopy:
      Copy();
      break;
    case kMenuPaste:
      Paste();
      break;
    case kMenuDelete:
      Delete();
      break;
    case kMenuSelectAll:
      SetSel(0, -1);
      break;
    case kMenuClearAll:
      ClearAll();
      GetRichEx()->ClearItems();
      break;
    default:
      SendNotify(kRichNotifyMenuItem, wParam, 0);
      break;
  }
}
