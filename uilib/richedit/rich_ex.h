#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "platform/win/win_types.h"
#include "uilib/base/rect.h"

class CxBubbleCtrl;
class CxGraphics;
class CxRichEdit;
class CxWndCore;

// Paragraph alignments an item follows, as the text services report them.
inline constexpr uint8_t kBubbleAlignLeft = 1;
inline constexpr uint8_t kBubbleAlignRight = 2;
inline constexpr uint8_t kBubbleAlignCenter = 3;

// Takes a bubble out of its window and deletes it.
struct BubbleDelete {
  void operator()(CxBubbleCtrl* bubble) const;
};

// One speech bubble behind a run of the rich edit's text.
struct StBubbleItem {
  StBubbleItem() = default;
  // A copy carries the range, the format and the margins; the bubble stays with its item.
  StBubbleItem(const StBubbleItem& other);
  StBubbleItem& operator=(const StBubbleItem& other);

  int32_t start = 0;  // first character
  int32_t end = 0;    // last character
  uint8_t alignment = kBubbleAlignLeft;
  int32_t startIndent = 0;  // twips
  int32_t rightIndent = 0;  // twips
  bool notifyOnPaint = false;
  CxRect margins;  // between the text and the bubble's edges
  std::unique_ptr<CxBubbleCtrl, BubbleDelete> bubble;
};

using BubbleItemList = std::list<std::unique_ptr<StBubbleItem>>;

// The bubble items of a rich edit, as its owner's users see them.
class IRichEx {
 public:
  virtual ~IRichEx() = default;
  // The bubble (item) of the last item whose range holds the character; null when none.
  virtual CxBubbleCtrl* GetItemControlAt(int cp) = 0;
  virtual StBubbleItem* GetItemAt(int cp) = 0;
  // The margins every later item gets; DPI-scaled here.
  virtual void SetItemMargins(const RECT& margins) = 0;
  virtual BubbleItemList* GetItems() = 0;
};

// Keeps the bubbles of one rich edit (its owner, which outlives it): follows the owner's edits
// with their ranges and places each bubble around its text from the owner's layout whenever
// the owner paints. Items are kept in text order. UI thread only.
class CxRichEx : public IRichEx {
 public:
  explicit CxRichEx(CxRichEdit* owner) : owner_(owner) {}
  ~CxRichEx() override = default;
  CxRichEx(const CxRichEx&) = delete;
  CxRichEx& operator=(const CxRichEx&) = delete;

  CxBubbleCtrl* GetItemControlAt(int cp) override;
  StBubbleItem* GetItemAt(int cp) override;
  void SetItemMargins(const RECT& margins) override;
  BubbleItemList* GetItems() override { return &items_; }

  // Adds a copy of the template with a new bubble in the owner's window; in order: before the
  // first item that starts after the new one ends, else last.
  void AddItem(const StBubbleItem& item, bool inOrder);
  // The owner replaced the characters [position, end) and its length changed by delta. Ranges
  // before the edit stay, ranges after it move, ranges it cuts shrink, ranges it removes go.
  void OnTextChanged(int position, int end, int delta);
  // Paints the bubbles of the visible items into rect (the owner's text rectangle).
  void PaintItems(CxGraphics* graphics, const CxRect& rect, const RECT& clip);
  void ClearItems() { items_.clear(); }
  void SetItemsOwner(HWND window, CxWndCore* core);
  void SetItemsNeedLayout(bool value, bool quiet);
  // The owner reports scrolling and resizing; the bubbles are placed again at the next paint.
  void OnScroll() {}
  void OnResize() {}

 private:
  // Reads the paragraph format of the item's range, then places its bubble.
  void LayoutItem(StBubbleItem* item, const CxRect& client);
  // Places the bubble by the alignment read last.
  void PlaceBubble(StBubbleItem* item, const CxRect& client);
  int TextWidth(StBubbleItem* item, const CxRect& client, int* left);

  CxRect margins_;
  BubbleItemList items_;
  CxRichEdit* owner_;
};
