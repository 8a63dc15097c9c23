/*
 * Keeps two bounded histories, newest record at the back. A new edit goes through Push, which
 * discards redo; a replayed one goes through PushUndoKeepRedo, which doesn't.
 */
#include "platform/text/undo_stack.h"

namespace rtx {

void UndoStack::Push(UndoRecord record) {
  redo_.clear();
  if (!sealed_ && record.kind == EditKind::kTyping && record.removed.text.empty() &&
      !undo_.empty()) {
    UndoRecord& last = undo_.back();
    // Merges only where the last record ends: one at 5 with 2 inserted absorbs typing at 7.
    if (last.kind == EditKind::kTyping && last.from + last.inserted == record.from) {
      last.inserted += record.inserted;
      return;
    }
  }
  PushUndoKeepRedo(std::move(record));
  // PushUndoKeepRedo has just sealed the stack; reopening it lets further typing join this record.
  sealed_ = false;
}

void UndoStack::PushUndoKeepRedo(UndoRecord record) {
  undo_.push_back(std::move(record));
  if (undo_.size() > kLimit) undo_.pop_front();
  sealed_ = true;
}

UndoRecord UndoStack::TakeUndo() {
  // Check CanUndo first, as back() on an empty deque is undefined.
  UndoRecord r = std::move(undo_.back());
  undo_.pop_back();
  sealed_ = true;
  return r;
}

UndoRecord UndoStack::TakeRedo() {
  UndoRecord r = std::move(redo_.back());
  redo_.pop_back();
  return r;
}

void UndoStack::PushRedo(UndoRecord record) {
  redo_.push_back(std::move(record));
  if (redo_.size() > kLimit) redo_.pop_front();
}

void UndoStack::Clear() {
  undo_.clear();
  redo_.clear();
  sealed_ = true;
}

}  // namespace rtx
