#pragma once

// Undo and redo records of the engine's edits. A record says how to turn the text back:
// replace [from, from + inserted) with `removed`. Consecutive typing at a moving caret merges
// into one record.

#include "platform/text/text_document.h"

#include <deque>

namespace rtx {

enum class EditKind { kTyping, kOther };

struct UndoRecord {
  int from = 0;
  int inserted = 0;
  Fragment removed;
  EditKind kind = EditKind::kOther;
};

class UndoStack {
 public:
  static constexpr size_t kLimit = 100;

  // Records an edit; clears the redo side.
  void Push(UndoRecord record);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  UndoRecord TakeUndo();
  UndoRecord TakeRedo();
  void PushRedo(UndoRecord record);
  // Puts a record back on the undo side without touching redo (an undone redo).
  void PushUndoKeepRedo(UndoRecord record);
  // Ends merging, so the next typing starts a record of its own.
  void Seal() { sealed_ = true; }
  void Clear();

 private:
  std::deque<UndoRecord> undo_;
  std::deque<UndoRecord> redo_;
  bool sealed_ = true;
};

}  // namespace rtx
