#pragma once

#include <cstdint>

#include "uilib/windows/ancestor.h"

class CxButton;
struct W_L_PARAM;

// Orientation words of a scroll bar.
inline constexpr uint32_t kScrollVertical = 0x40000000;
inline constexpr uint32_t kScrollHorizontal = 0x80000000;

// What a scroll bar's owner implements to hear of position changes.
class IScrollImpl {
 public:
  virtual void OnScrollChanged(uint32_t orientation, uint32_t unused) = 0;

 protected:
  ~IScrollImpl() = default;
};

// The scroll state of a bar.
struct StScrollInfo {
  int32_t size = 44;
  int32_t mask = 0;
  int32_t min = 0;
  int32_t max = 1;
  int32_t page = 0;
  int32_t pos = 0;
  int32_t trackPos = 0;
  int32_t thumb = 0;
  int32_t minThumb = 0;
  int32_t lineStep = 0;
  int32_t track = 0;
};

// The library's windowless scroll bar: four parts (arrows, thumb, track), a range set by its
// owner, a page equal to its own length, and moves made at once or eased over six steps of the
// global timer, with a spring back from the overscroll zone. UI thread only.
class CxScroll : public CxAncestor {
 public:
  enum ScrollMode : int32_t {
    kModeIdle = 0,
    kModeTrack = 1,
    kModeThumb = 2,
    kModeLineDown = 4,
    kModeLineUp = 8,
  };
  // First key tried for an animation's global timer task.
  static constexpr int kFirstAnimationKey = 12561;

  CxScroll();
  explicit CxScroll(uint32_t orientation);
  // Stops the animation and the mouse mode before the parts go.
  ~CxScroll() override;

  void SetScrollOwner(IScrollImpl* owner) { owner_ = owner; }
  uint32_t GetStyle() const { return orientation_; }
  // 0 when stored, 2 when refused (empty or inverted range, max below 1, unchanged).
  int SetRange(int min, int max);
  void SetPage(int page);
  // The state; while an animation runs its position is the animation's start.
  StScrollInfo* GetInfo(StScrollInfo* out);
  // The position now (GetPos of the layout record is the position rect).
  int GetScrollPos();
  int GetTargetPos();
  int SetPosition(int pos, bool repaint, bool notify, bool clamp);
  int ScrollTo(int pos, bool repaint, bool notify, bool overscroll);
  void ScrollLines(int lines);
  void LineUp();
  void LineDown();
  void Refresh(bool refresh);
  bool IsIdle();
  bool StopAnimation();
  int GetMode() const { return mode_; }
  int GetAnimationKey() const { return animationKey_; }
  // part 0 the bar, 1 "UP", 2 "DWON", 3 "SLIDER", 4 and 5 "NAMECHUTE".
  void SetPartImages(int part, int id0, const std::wstring& type0, int id1,
                     const std::wstring& type1, int id2, const std::wstring& type2, int id3,
                     const std::wstring& type3);
  void SetPartAlpha(int part, float a0, float a1, float a2, float a3);
  // The four parts: "UP", "SLIDER", "NAMECHUTE" (the track), "DWON".
  enum PartIndex : int { kUp = 0, kSlider = 1, kChute = 2, kDown = 3 };
  CxButton* GetPart(int index) const { return parts_[index]; }

  int Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
            CxSize* size) override;
  void OnWindowState(int code) override;
  int OnLButtonDown(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnLButtonUp(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnRButtonDown(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnRButtonUp(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseMove(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnTimer(WPARAM wParam, LPARAM lParam, int* handled) override;
  void SetOwnerWindow(HWND window, CxWndCore* core) override;
  void SetFocus() override {}
  void SetRect(const CxRect* rect, bool scale) override;
  void SetNeedLayout(bool value, bool quiet) override;
  void SetVisible(bool visible) override;

 private:
  void CreateParts();
  void PlaceParts();
  void Layout(const CxRect& rect);
  void LayoutVertical(const CxRect& rect);
  void LayoutHorizontal(const CxRect& rect);
  void SetThumbSize(int thumb, int minThumb);
  void OnAnimationTick(W_L_PARAM& argument);
  void StartAnimationTask(int target, int start, LPARAM flags);
  void EndMouseMode();
  CxButton* PartAt(const POINT& point);
  int ForwardToHotPart(UINT msg, WPARAM wParam, LPARAM lParam);
  // Length of the bar less its two arrows along its orientation; 0 or less when no track shows.
  int TrackSpan();
  // One step of a held track press: towards the press point, a page at most.
  void StepTowardsPress();
  bool IsVertical() const { return orientation_ == kScrollVertical; }

  int animationKey_ = 0;
  int pressX_ = 0;
  int pressY_ = 0;
  int delta_ = 0;
  int base_ = 0;
  uint32_t orientation_;
  StScrollInfo info_;
  CxButton* parts_[4] = {};
  CxAncestor* hotPart_ = nullptr;
  IScrollImpl* owner_ = nullptr;
  int32_t mode_ = kModeIdle;
  bool smooth_ = true;
  bool trackStepped_ = false;  // a track press has stepped since it began
  bool autoPage_ = true;
};
