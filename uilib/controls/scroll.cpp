#include "uilib/controls/scroll.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "uilib/base/control_timer.h"
#include "uilib/base/ctrl_data.h"
#include "uilib/base/global_timer.h"
#include "uilib/controls/button.h"
#include "uilib/windows/mouse_point.h"
#include "uilib/windows/wnd_core.h"

namespace {

constexpr int kAnimationSteps = 6;

int16_t LowWord(LRESULT value) { return static_cast<int16_t>(value & 0xFFFF); }
int16_t HighWord(LRESULT value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

// An animation's progress: the last step in the low 16 bits, the offset it reached from the
// start above them, signed and as wide as the record allows (long lists pass 32,767 px).
LRESULT PackProgress(int64_t delta, int step) {
  return static_cast<LRESULT>(delta * 65536 + (step & 0xFFFF));
}
int StepOf(LRESULT progress) { return static_cast<int>(progress & 0xFFFF); }
int64_t DeltaOf(LRESULT progress) { return static_cast<int64_t>(progress) >> 16; }

}  // namespace

CxScroll::CxScroll() : CxScroll(kScrollVertical) {}

CxScroll::CxScroll(uint32_t orientation) : orientation_(orientation) { CreateParts(); }

CxScroll::~CxScroll() {
  // The animation task and the control timer call into this bar; both go before anything else.
  if (animationKey_ != 0) KillGlobalTimer(animationKey_, 0);
  animationKey_ = 0;
  RemoveControlTimer(this);
  CxWndCore::ReleaseCapture(this);
  hotPart_ = nullptr;
  for (CxButton*& part : parts_) {
    delete part;
    part = nullptr;
  }
}

void CxScroll::CreateParts() {
  static const wchar_t* const kNames[4] = {L"UP", L"SLIDER", L"NAMECHUTE", L"DWON"};
  for (int i = 0; i < 4; ++i) {
    parts_[i] = new CxButton();
    parts_[i]->SetName(kNames[i]);
  }
  for (CxButton* arrow : {parts_[kUp], parts_[kDown]}) {
    arrow->CxAncestor::SetImageMode(2);
    arrow->SetImageMode(2);
  }
  parts_[kUp]->ConnectClick([this] { LineUp(); });
  parts_[kDown]->ConnectClick([this] { LineDown(); });
  parts_[kSlider]->ConnectClick([] {});
  parts_[kChute]->SetEnable(false);
}

int CxScroll::SetRange(int min, int max) {
  if (min >= max || max < 1 || (min == info_.min && max == info_.max)) return 2;
  info_.min = min;
  info_.max = max;
  Layout(*GetRect());
  Refresh(true);
  return 0;
}

void CxScroll::SetPage(int page) {
  if (page == info_.page) return;
  info_.page = page;
  Layout(*GetRect());
  Refresh(true);
}

StScrollInfo* CxScroll::GetInfo(StScrollInfo* out) {
  if (out == nullptr) return nullptr;
  *out = info_;
  if (StTimerTask* task = animationKey_ != 0 ? GetGlobalTimerTask(animationKey_, 0) : nullptr) {
    out->pos = static_cast<int>(task->GetArgument().wParam);
  }
  return out;
}

int CxScroll::GetScrollPos() {
  StTimerTask* task = animationKey_ != 0 ? GetGlobalTimerTask(animationKey_, 0) : nullptr;
  if (task == nullptr) return info_.pos;
  const W_L_PARAM& argument = task->GetArgument();
  return static_cast<int>(static_cast<int>(argument.wParam) + DeltaOf(argument.result));
}

int CxScroll::GetTargetPos() {
  if (animationKey_ == 0) return info_.pos;
  StTimerTask* task = GetGlobalTimerTask(animationKey_, 0);
  if (task == nullptr) return 0;
  W_L_PARAM running;
  CopyTaskParam(*task, &running);
  return static_cast<int>(running.code);
}

int CxScroll::SetPosition(int pos, bool repaint, bool notify, bool clamp) {
  if (!notify && mode_ != kModeIdle) return 2;
  if (clamp) {
    pos = std::min(pos, info_.max - info_.page);
    pos = std::max(pos, info_.min);
  }
  if (pos == info_.pos) return 2;
  info_.pos = pos;
  SetNeedLayout(true, false);
  if (!repaint) return 0;
  if (owner_ != nullptr && notify) {
    owner_->OnScrollChanged(orientation_, 0);
  } else {
    Invalidate();
  }
  return 0;
}

int CxScroll::ScrollTo(int pos, bool repaint, bool notify, bool overscroll) {
  if (mode_ != kModeIdle || !repaint || !smooth_) {
    if (animationKey_ != 0) KillGlobalTimer(animationKey_, 0);
    animationKey_ = 0;
    return SetPosition(pos, repaint, notify, true);
  }
  if (!notify) return 2;
  const int over = overscroll ? info_.page / 6 : 0;
  pos = std::min(pos, info_.max + over - info_.page);
  pos = std::max(pos, info_.min - over);
  if (pos == info_.pos) return 2;
  StartAnimationTask(pos, info_.pos, (repaint ? 1 : 0) | ((notify ? 1 : 0) << 16));
  return 0;
}

void CxScroll::StartAnimationTask(int target, int start, LPARAM flags) {
  if (animationKey_ == 0) {
    int key = kFirstAnimationKey;
    while (!IsGlobalTimerFree(key, 0)) ++key;
    animationKey_ = key;
  }
  W_L_PARAM argument(static_cast<UINT_PTR>(target), static_cast<WPARAM>(start), flags);
  StDelegateHolder step = MakeMemberDelegate(this, &CxScroll::OnAnimationTick);
  SetGlobalTimer(animationKey_, new StTimerTask(step, 0, &argument), 0);
}

void CxScroll::OnAnimationTick(W_L_PARAM& argument) {
  const int target = static_cast<int>(argument.code);
  const int start = static_cast<int>(argument.wParam);
  if (target == start) {
    KillGlobalTimer(animationKey_, 0);
    animationKey_ = 0;
    return;
  }
  const int step = StepOf(argument.result) + 1;
  float fraction = std::sin(static_cast<float>(step) * 90.0f / 6.0f * 0.017453292f);
  if (fraction > 1.0f || step >= kAnimationSteps) fraction = 1.0f;
  const int delta = static_cast<int>(static_cast<double>(target - start) * fraction);
  const LPARAM flags = argument.lParam;
  argument.result = PackProgress(delta, step);
  SetPosition(start + delta, LowWord(flags) != 0, HighWord(flags) != 0, false);
  if (fraction != 1.0f) return;
  KillGlobalTimer(animationKey_, 0);
  const int under = std::max(0, info_.min - info_.pos);
  const int over = std::max(0, info_.pos - info_.max + info_.page);
  const int excess = std::max(under, over);
  const int bound = start + delta > 0 ? info_.max - info_.page : info_.min;
  if (excess != 0 && bound != start + delta) {
    StartAnimationTask(bound, info_.pos, flags);
  } else {
    animationKey_ = 0;
  }
}

void CxScroll::ScrollLines(int lines) {
  if (!IsVisible()) return;
  const int step = info_.lineStep > info_.page / 2 ? info_.page / 2 : info_.lineStep;
  ScrollTo(GetTargetPos() + lines * step, true, true, true);
}

void CxScroll::LineUp() { ScrollTo(GetTargetPos() - info_.lineStep, true, true, true); }

void CxScroll::LineDown() { ScrollTo(GetTargetPos() + info_.lineStep, true, true, true); }

void CxScroll::Refresh(bool refresh) {
  if (refresh) SetPosition(info_.pos, true, true, animationKey_ == 0);
}

bool CxScroll::IsIdle() { return animationKey_ == 0 || IsGlobalTimerFree(animationKey_, 0); }

bool CxScroll::StopAnimation() {
  const int pos = GetScrollPos();
  const bool inRange = pos >= 0 && pos <= info_.max;
  if (inRange && animationKey_ != 0) {
    KillGlobalTimer(animationKey_, 0);
    animationKey_ = 0;
  }
  return inRange;
}

void CxScroll::SetThumbSize(int thumb, int minThumb) {
  if (thumb <= 0 || minThumb <= 0) return;
  info_.thumb = thumb;
  info_.minThumb = minThumb;
}

void CxScroll::SetOwnerWindow(HWND window, CxWndCore* core) {
  CxAncestor::SetOwnerWindow(window, core);
  for (CxButton* part : parts_) {
    if (part != nullptr) part->SetOwnerWindow(GetOwnerHwnd(), core);
  }
}

void CxScroll::OnWindowState(int code) {
  for (CxButton* part : parts_) {
    if (part != nullptr) part->OnWindowState(code);
  }
}

void CxScroll::SetRect(const CxRect* rect, bool scale) {
  const bool pending = NeedLayout();
  const CxRect before = *GetRect();
  CxAncestor::SetRect(rect, scale);
  const CxRect& after = *GetRect();
  const bool changed = before.left != after.left || before.top != after.top ||
                       before.right != after.right || before.bottom != after.bottom;
  if (pending || changed) {
    Layout(after);
    Refresh(true);
  }
}

void CxScroll::SetNeedLayout(bool value, bool quiet) {
  std::unique_ptr<CxInvalidateBatch> batch;
  if (!quiet && wndCore_ != nullptr) batch = std::make_unique<CxInvalidateBatch>(wndCore_);
  CxAncestor::SetNeedLayout(value, quiet);
  if (!NeedLayout()) return;
  for (CxButton* part : parts_) {
    if (part != nullptr) part->SetNeedLayout(value, quiet);
  }
}

void CxScroll::SetVisible(bool visible) {
  CxAncestor::SetVisible(visible);
  if (IsVisible()) return;
  if (CxWndCore::IsCaptured(this)) CxWndCore::ReleaseCapture(this);
  // A hidden bar is no longer held: its mouse mode ends with it, and a running animation would
  // move it off the position it is reset to.
  EndMouseMode();
  if (animationKey_ != 0) KillGlobalTimer(animationKey_, 0);
  animationKey_ = 0;
  info_ = StScrollInfo();
}
