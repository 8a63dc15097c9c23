/*
 * Defines a list drawn inside its owner's window, with items, scroll bars, selection and slides
 * kept as plain members that the handlers share. Button handlers first work out the hot child,
 * which may be an item or a scroll bar, and pass the message on to it; a left press then selects
 * it if it is an item. Changes to the items or to a scroll position mark the layout dirty through
 * SetNeedLayout. Item pointers are held in several members at once, so an item must leave through
 * RemoveItem or DeleteItem before it is deleted elsewhere.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "uilib/windows/ancestor.h"
#include "uilib/controls/list_records.h"
#include "uilib/controls/scroll.h"

class CxListItem;

// Notification codes a list view sends its notify sink.
inline constexpr uint32_t kListNotifyFirstVisible = 0x30000000;
// Sent when the wheel turns up with the vertical bar already at its minimum; needs a notify sink.
inline constexpr uint32_t kListNotifyWheelAtTop = 0x30000002;
// Sent when the wheel turns down with the position at max less page or beyond: from 300 on for a
// max of 500 and a page of 200.
inline constexpr uint32_t kListNotifyWheelAtEnd = 0x30000003;
// Scroll flags: show the horizontal / vertical bar when the content needs it.
inline constexpr uint32_t kListScrollHorizontal = 4;
inline constexpr uint32_t kListScrollVertical = 8;

// The library's windowless list: a column of child controls (normally list items) of their own
// heights, one selected item, a hot child, keyboard navigation, smooth scrolling through its two
// scroll bars, and item-slide animations. Owns its bars, and its items unless told otherwise.
// UI thread only.
class CxListView : public CxAncestor, public IScrollImpl {
 public:
  using Less = std::function<bool(CxAncestor*, CxAncestor*)>;

  CxListView();
  ~CxListView() override;

  virtual bool RemoveItem(CxAncestor* item, bool detach);
  virtual void DeleteItem(CxAncestor* item);
  virtual void DeleteAllItems();
  virtual void SortItems(bool skip, const Less& less);
  virtual CxAncestor* FindItem(const std::wstring& name);

  CxAncestor* InsertItem(CxAncestor* item, int index);
  CxAncestor* InsertItemAfter(CxAncestor* item, CxAncestor* after);
  CxAncestor* GetItem(int index);
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  CxAncestor* GetSelectedItem() const { return selected_; }
  CxAncestor* GetHotItem() const { return hot_; }
  void SelectItem(CxAncestor* item);
  void EnsureVisible(CxAncestor* item, bool smooth);
  void SelectNext();
  void SelectPrev();
  // When set, the hot child stays hot after the mouse leaves the list or the child loses focus.
  void SetKeepHotItem(bool keep) { keepHot_ = keep; }
  // With false, the destructor and OnDestroy leave the items undeleted, but DeleteItem and
  // DeleteAllItems still delete them.
  void SetOwnsItems(bool owns) { ownsItems_ = owns; }
  void SetScrollFlags(uint32_t flags) { scrollFlags_ = flags; }
  void SetScrollBarWidth(int width) { barWidth_ = width; }
  void SetScrollBarImages(int part, int id0, const std::wstring& type0, int id1,
                          const std::wstring& type1, int id2, const std::wstring& type2, int id3,
                          const std::wstring& type3);
  void SetScrollBarPartAlpha(int part, float a0, float a1, float a2, float a3);
  // bar: kScrollVertical, kScrollHorizontal, or any other value for both.
  void SetScrollPos(uint32_t bar, int pos, bool smooth);
  int CalcContentHeight(const CxRect& rect);
  void SortRange(const Less& less, int first, int last);
  bool IsScrollAnimating();
  void StopScrollAnimation();
  CxScroll* GetVScroll() const { return vbar_; }
  CxScroll* GetHScroll() const { return hbar_; }
  int GetFirstVisible() const { return firstVisible_.Get(); }
  // Slides item in from the right (direction 1) or the left (2) over steps of interval ms.
  void SlideItem(CxAncestor* item, int direction, int steps, uint32_t interval);
  bool IsSliding() const { return !slides_.empty(); }

  std::string GetClassName() override { return "List"; }
  int OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) override;
  int Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
            CxSize* size) override;
  void OnWindowState(int code) override;
  int OnLButtonDown(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnLButtonDblClk(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnLButtonUp(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnRButtonDown(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnRButtonUp(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseMove(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnDestroy(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseHover(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseWheel(WPARAM wParam, LPARAM lParam, int* handled) override;
  void SetOwnerWindow(HWND window, CxWndCore* core) override;
  void Detach() override;
  void SetChildrenParent(CxAncestor* parent) override;
  void OnChildSetFocus(CxAncestor* child) override;
  void OnChildKillFocus(CxAncestor* child) override;
  CxAncestor* FindById(int id) override;
  CxAncestor* FindAt(const POINT* point) override;
  CxAncestor* FindChildByName(const std::wstring& name) override;
  void SetFocus() override;
  void ResetState() override;
  int OnNotify(int code, int arg) override;
  void SetRect(const CxRect* rect, bool scale) override;
  CxRect* GetLayoutRect(const CxRect* parentRect) override;
  void SetNeedLayout(bool value, bool quiet) override;
  void OnScrollChanged(uint32_t orientation, uint32_t unused) override;

 private:
  bool Contains(CxAncestor* item) const;
  CxAncestor* ItemAt(const POINT& point, bool itemsOnly);
  void SetHotItem(CxAncestor* child);
  void UpdateHotItem(LPARAM lParam);
  int ForwardToHot(UINT msg, WPARAM wParam, LPARAM lParam, int* handled);
  void ForgetItem(CxAncestor* item);
  void Unselect(CxAncestor* item);
  void RestoreItemWidth(CxAncestor* item);
  void LayoutItems();
  void MeasureItems(CxListVisibleRows* rows, int* contentWidth, int* contentHeight);
  void UpdateScrollBars(int contentWidth, int contentHeight);
  void ShowScrollBar(CxScroll* bar, bool show);
  void TickSlides(W_L_PARAM& argument);
  void StopSlides();
  int SlideShiftOf(CxAncestor* item);

  // No item appears twice: InsertItem takes out a listed one before adding it.
  std::vector<CxAncestor*> items_;
  CxScroll* vbar_ = nullptr;
  CxScroll* hbar_ = nullptr;
  uint32_t scrollFlags_ = 0;
  int barWidth_ = 15;
  // Index range that ItemAt searches, both ends included and clamped there to the items present.
  int visibleFirst_ = 0;
  int visibleLast_ = 0;
  // Makes SelectItem scroll the chosen row into view, even when it is already selected.
  bool selectIntoView_ = true;
  bool keepHot_ = false;
  bool ownsItems_ = true;
  // An item or one of the two bars, or null; not owned.
  CxAncestor* hot_ = nullptr;
  CxAncestor* selected_ = nullptr;
  // Widths to give back to items when they leave; an entry has to go with its item, since the key
  // is its raw pointer.
  std::map<CxAncestor*, int> naturalWidths_;
  CxListFirstVisible firstVisible_;
  // Several records may name the same item; SlideShiftOf then uses the first.
  std::vector<CxListAnimStep> slides_;
  // Global timer key of the slides, 0 while no timer runs.
  int slideKey_ = 0;
  // True only while SetHotItem sends the old child its leave message, so that OnMouseLeave can
  // ignore that message coming back up.
  bool switchingHot_ = false;
  // Cleared by the destructor; handlers that may end the list check it before going on.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
