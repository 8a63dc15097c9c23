/*
 * Drives a CxActiveControl through its IActiveControl interface, with a recording control hosted
 * inside it and FakeHost around it. Messages and hosted controls both travel in a VT_BYREF
 * variant; the tests then compare the returned code, the messages the hosted control logged and
 * the calls the host received. The object takes ownership of what it hosts, which the shared
 * deletion counter makes visible.
 */
#include "platform/gfx/gdi_dc.h"
#include "platform/win/win_messages.h"
#include "tests/uilib/activex/activex_testing.h"
#include "uilib/activex/active_control.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A hosted control that records the messages it gets and answers as told.
class RecordingControl : public CxAncestor {
 public:
  // Covers 10 to 30 on both axes, so the tests use (15, 15) as a point inside and (50, 15) as one
  // outside.
  RecordingControl(std::vector<UINT>* log, int* deleted) : log_(log), deleted_(deleted) {
    CxRect rect(10, 10, 30, 30);
    SetRect(&rect, false);
  }
  ~RecordingControl() override { ++*deleted_; }
  int OnMessage(UINT msg, WPARAM, LPARAM, int* handled) override {
    log_->push_back(msg);
    *handled = 1;
    return answer;
  }
  int answer = 0;

 private:
  std::vector<UINT>* log_;
  int* deleted_;
};

// Packs a point as mouse messages carry it, y in the high word and x in the low: At(15, 15) is
// 0x000F000F. A negative x would overwrite the y half.
LPARAM At(int x, int y) { return static_cast<LPARAM>((y << 16) | x); }

class HostedControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateComObject<CxActiveControl>(nullptr, IID_IActiveControl,
                                               reinterpret_cast<void**>(&control_)),
              S_OK);
    control_->SetRichEdit(&host_);
  }
  // Releasing here, while the members still exist, matters: the dying object calls host_, and its
  // hosted control increments deleted_.
  void TearDown() override {
    if (control_) control_->Release();
  }
  // The variant only points at msg on this stack frame, so the message has to be handled before
  // OnMessage returns.
  HRESULT Send(UINT message, LPARAM lParam) {
    MSG msg{};
    msg.message = message;
    msg.lParam = lParam;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF;
    v.byref = &msg;
    return control_->OnMessage(&v);
  }
  // Hands over ownership: hosted must come from new, and the test must not delete it.
  void Host(CxAncestor* hosted) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF;
    v.byref = hosted;
    control_->SetHostedControl(&v);
  }

  IActiveControl* control_ = nullptr;
  FakeHost host_;
  std::vector<UINT> log_;
  int deleted_ = 0;
};

TEST_F(HostedControlTest, MessagesReachTheHostedControlAsTheirKindSays) {
  EXPECT_EQ(Send(WM_MOUSEMOVE, At(15, 15)), S_FALSE);  // nothing hosted yet
  auto* hosted = new RecordingControl(&log_, &deleted_);
  Host(hosted);
  hosted->answer = 1;
  EXPECT_EQ(Send(WM_MOUSEMOVE, At(15, 15)), 1);  // inside: the control's own answer
  // S_FALSE equals 1, the same number as the control's answer above, so the log is what shows that
  // the move outside reached the control as a leave.
  EXPECT_EQ(Send(WM_MOUSEMOVE, At(50, 15)), S_FALSE);
  EXPECT_EQ(log_.back(), WM_MOUSELEAVE);
  EXPECT_EQ(host_.hovers.size(), 2u);
  EXPECT_TRUE(host_.hovers[0].second);

  log_.clear();
  // The press is answered by the object itself; the hosted control sees the release but not this
  // message.
  EXPECT_EQ(Send(WM_RBUTTONDOWN, At(15, 15)), S_OK);
  EXPECT_TRUE(log_.empty());
  hosted->answer = 0;  // ignoring the release does not stop the menu notice
  BSTR tag = SysAllocString(L"image-7");
  control_->SetTag(tag);
  // The tag is freed before the notice is sent, so the text checked below must come from the
  // object's own copy.
  SysFreeString(tag);
  EXPECT_EQ(Send(WM_RBUTTONUP, At(15, 15)), S_OK);
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].first, 0x40000008u);
  EXPECT_EQ(*static_cast<std::wstring*>(host_.notices[0].second), L"image-7");
  EXPECT_EQ(log_.back(), WM_RBUTTONUP);
  EXPECT_EQ(Send(WM_MOUSELEAVE, 0), S_FALSE);
  // For this message the hosted control's answer picks the code: 0 gives S_FALSE and 1 gives S_OK.
  EXPECT_EQ(Send(WM_LBUTTONDOWN, At(15, 15)), S_FALSE);
  hosted->answer = 1;
  EXPECT_EQ(Send(WM_LBUTTONDOWN, At(15, 15)), S_OK);
  VARIANT other;
  VariantInit(&other);
  other.vt = VT_I4;
  EXPECT_EQ(control_->OnMessage(&other), S_FALSE);
}

TEST_F(HostedControlTest, ReplacingTheHostedControlDeletesTheOldOne) {
  auto* first = new RecordingControl(&log_, &deleted_);
  Host(first);
  // The mask 12 is the two bits 4 and 8, and both must be set once the control is hosted.
  EXPECT_EQ(first->GetAlign() & 12u, 12u);
  EXPECT_EQ(host_.repaints.size(), 1u);
  Host(first);  // the same control: kept, no repaint
  EXPECT_EQ(deleted_, 0);
  EXPECT_EQ(host_.repaints.size(), 1u);
  Host(new RecordingControl(&log_, &deleted_));
  EXPECT_EQ(deleted_, 1);
  // The hosted control paints with the object.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP pixels = CreateCompatibleBitmap(dc, 40, 40);
  SelectObject(dc, pixels);
  EXPECT_EQ(static_cast<CxActiveControl*>(control_)->DrawView(dc, RECT{0, 0, 40, 40}), S_OK);
  // The DC goes first because GDI does not delete a bitmap that is still selected into one.
  DeleteDC(dc);
  DeleteObject(pixels);
  control_->Release();
  // Null tells TearDown that the reference is already given back.
  control_ = nullptr;
  EXPECT_EQ(deleted_, 2);
  ASSERT_FALSE(host_.hovers.empty());
  EXPECT_FALSE(host_.hovers.back().second);  // the host hears the object is gone
}

}  // namespace
