#pragma once

#include <vector>

#include "uilib/controls/button.h"

// One row of a list view: a button holding child controls, measured from its
// children and its text, routing the mouse to the child under it and posting its clicks, double
// clicks, Enter, right clicks and hovering to its owner window (WM_CXLIST_*). Owns its children.
// UI thread only.
class CxListItem : public CxButton {
 public:
  CxListItem();
  // Detaches the item and deletes the children still left.
  ~CxListItem() override;

  virtual int GetGap() { return 0; }
  virtual void SetGap(int) {}
  virtual void DeleteAllChildren();
  // The child leaves alive, without owner window or parent.
  virtual void RemoveChild(CxAncestor* child);
  virtual void DeleteChild(CxAncestor* child);
  virtual int CalcContentHeight(const CxRect& rect);
  virtual CxAncestor* GetChild(int index);
  virtual int OnKeyDown(WPARAM wParam, LPARAM lParam, int* handled);
  // Puts child before target (after it with after), or nowhere when target is not a child; a
  // child already in the item moves rather than appearing twice.
  void InsertChildAt(CxAncestor* child, CxAncestor* target, bool after);
  // A control dragged from container and dropped at (x, y): it moves before the child there, or
  // to the end. Nothing unless container is this item and the control is one of its children or
  // one taken out of it (held by no parent and no window).
  void DropChild(CxAncestor* dragged, CxAncestor* container, int x, int y);
  // A control drag (CxChildDrag) dropped on the item: DropChild when it comes from this item and
  // names a control a drag of ours keeps live; anything else is left untouched. Always false,
  // so the window goes on with its own drop handling.
  bool DealDropDrag(void* dataObject, DWORD keyState, int x, int y) override;
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  int GetMenuTag() const { return menuTag_; }

  std::string GetClassName() override { return "LItem"; }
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
  int OnMouseHover(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseWheel(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnDestroy(WPARAM wParam, LPARAM lParam, int* handled) override;
  void AddChild(CxAncestor* child, bool append) override;
  void SetOwnerWindow(HWND window, CxWndCore* core) override;
  void Detach() override;
  void SetChildrenParent(CxAncestor* parent) override;
  CxAncestor* HitTest(const POINT* point, bool enabledOnly) override;
  CxAncestor* FindByName(const std::wstring& name, bool deep) override;
  CxAncestor* FindById(int id) override;
  CxAncestor* FindAt(const POINT* point) override;
  CxAncestor* FindChildByName(const std::wstring& name) override;
  int OnNotify(int code, int arg) override;
  CxRect* GetLayoutRect(const CxRect* parentRect) override;
  void CalcAutoSize(const CxRect* available, CxRect* result, bool apply) override;
  void SetNeedLayout(bool value, bool quiet) override;
  void SetVisible(bool visible) override;

 private:
  CxAncestor* ChildAt(int x, int y);
  void UpdateHotChild(WPARAM wParam, LPARAM lParam, int* handled);
  int ForwardToHotChild(UINT msg, WPARAM wParam, LPARAM lParam, int* handled);
  void Post(UINT msg, LPARAM lParam);
  bool TakeOut(CxAncestor* child);
  bool MayTakeDropped(CxAncestor* dragged);

  std::vector<CxAncestor*> children_;
  int menuTag_ = 0;
  int minContentHeight_ = 10;
  bool pressedInside_ = false;
  CxAncestor* hotChild_ = nullptr;
};
