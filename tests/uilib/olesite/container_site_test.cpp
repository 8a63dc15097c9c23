/*
 * Exercises the functions that decide whether a hosted object's site overlaps a rectangle, is hit,
 * gets painted or receives a window message, and the memory DC helper. Tests fill in the site's
 * fields by hand and plug a fake object in as its view or its windowless side; what the fake has
 * recorded then shows which calls got through. The captured site is a global pointer rather than a
 * field, so a test that sets it must clear it before its local site goes away.
 */
#include "platform/gfx/gdi_dc.h"
#include "platform/win/win_messages.h"
#include "uilib/olesite/container_site.h"
#include "uilib/olesite/site_mem_dc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Packs a point as mouse messages carry it, x in the low word and y in the high word: (50, 5)
// gives 0x00050032. The mask keeps the upper bits of a negative x from spilling into y.
LPARAM PointParam(int x, int y) { return static_cast<LPARAM>((y << 16) | (x & 0xFFFF)); }

// A hosted object: hits where told, records draws and messages, answers messages with 7.
struct FakeObject : IViewObjectEx, IOleInPlaceObjectWindowless {
  // Handed out by QueryHitPoint; a test sets it to 0 to make the view report a miss.
  DWORD hit = HITRESULT_HIT;
  int draws = 0;
  // In order of arrival. A message that the site claims but does not pass on leaves no entry here.
  std::vector<UINT> messages;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The counts are constant because the object lives on a test's stack, so no Release may delete
  // it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, const RECTL*, const RECTL*,
               ContinueDrawFn, ULONG_PTR) override {
    ++draws;
    return S_OK;
  }
  HRESULT QueryHitPoint(DWORD, const RECT*, POINT, LONG, DWORD* result) override {
    *result = hit;
    return S_OK;
  }
  HRESULT OnWindowMessage(UINT message, WPARAM, LPARAM, LRESULT* result) override {
    messages.push_back(message);
    *result = 7;
    return S_OK;
  }
  // The rest of the two interfaces is never called by the site pieces.
  HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override {
    return E_NOTIMPL;
  }
  HRESULT Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
  HRESULT SetAdvise(DWORD, DWORD, IAdviseSink*) override { return E_NOTIMPL; }
  HRESULT GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
  HRESULT GetExtent(DWORD, LONG, DVTARGETDEVICE*, SIZEL*) override { return E_NOTIMPL; }
  HRESULT GetRect(DWORD, RECTL*) override { return E_NOTIMPL; }
  HRESULT GetViewStatus(DWORD*) override { return E_NOTIMPL; }
  HRESULT QueryHitRect(DWORD, const RECT*, const RECT*, LONG, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, SIZEL*) override {
    return E_NOTIMPL;
  }
  HRESULT GetWindow(HWND*) override { return E_NOTIMPL; }
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT InPlaceDeactivate() override { return E_NOTIMPL; }
  HRESULT UIDeactivate() override { return E_NOTIMPL; }
  HRESULT SetObjectRects(const RECT*, const RECT*) override { return E_NOTIMPL; }
  HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT GetDropTarget(IDropTarget**) override { return E_NOTIMPL; }
};

TEST(ContainerSite, OverlapMeansSharedArea) {
  CxSite site;
  site.rect = RECT{10, 10, 50, 20};  // wide and flat
  // Right and bottom edges lie outside a rect. A rect starting at x = 50 therefore shares nothing
  // with a site ending at 50, while one starting at (49, 19) shares exactly that pixel.
  struct Case {
    RECT other;
    bool overlaps;
  } cases[] = {
      {{20, 0, 30, 40}, true},    // tall and thin, crossing: no corner inside either
      {{0, 0, 100, 100}, true},   // holds the site
      {{20, 12, 30, 18}, true},   // inside the site
      {{50, 10, 60, 20}, false},  // touching the right edge only
      {{0, 0, 10, 10}, false},    // touching the top-left corner only
      {{49, 19, 60, 30}, true},   // one shared pixel
      {{20, 15, 20, 40}, false},  // empty
      {{10, 10, 50, 20}, true},   // the same rect
  };
  for (const auto& c : cases)
    EXPECT_EQ(CxSiteOverlaps(site, c.other), c.overlaps)
        << c.other.left << "," << c.other.top << "," << c.other.right << "," << c.other.bottom;
}

TEST(ContainerSite, HitTestAsksTheViewOnlyInState7) {
  FakeObject object;
  CxSite site;
  site.rect = RECT{0, 0, 10, 10};
  site.view = &object;
  // The view would now report a miss, so the hit below can come only from the rect.
  object.hit = 0;
  EXPECT_TRUE(CxSiteHitTest(site, POINT{5, 5}));  // state not 7: the rect decides
  // x = 10 is the right edge, which is already outside.
  EXPECT_FALSE(CxSiteHitTest(site, POINT{10, 5}));
  site.state = 7;
  EXPECT_FALSE(CxSiteHitTest(site, POINT{5, 5}));
  object.hit = HITRESULT_HIT;
  // The point is far outside the 10 by 10 rect, yet it hits: in state 7 the view's answer replaces
  // the rect test.
  EXPECT_TRUE(CxSiteHitTest(site, POINT{50, 50}));
}

TEST(ContainerSite, PaintOnlyShownSitesInTheClip) {
  FakeObject object;
  CxSite site;
  site.rect = RECT{10, 10, 50, 20};
  EXPECT_EQ(CxSitePaint(site, nullptr, nullptr), S_FALSE);  // not shown
  site.shown = true;
  EXPECT_EQ(CxSitePaint(site, nullptr, nullptr), S_FALSE);  // no view
  site.view = &object;
  // Shares the area (20, 10, 30, 20) with the site although neither rect holds a corner of the
  // other, so a test of corners alone would skip this paint.
  RECT crossing{20, 0, 30, 40};
  EXPECT_EQ(CxSitePaint(site, nullptr, &crossing), S_OK);
  RECT apart{60, 0, 70, 40};
  EXPECT_EQ(CxSitePaint(site, nullptr, &apart), S_FALSE);
  // Four paint calls were made, and the one with the crossing clip is the one that reached the
  // view.
  EXPECT_EQ(object.draws, 1);
}

TEST(ContainerSite, ForwardsOnlyTheSitesMessages) {
  FakeObject object;
  CxSite site;
  site.rect = RECT{0, 0, 10, 10};
  site.windowless = &object;
  LRESULT result = 0;
  EXPECT_FALSE(CxSiteForward(site, WM_SIZE, 0, 0, &result));
  // A message that is not the site's leaves -1 in the result, which tells it apart from a claimed
  // but undelivered one, whose result is 0.
  EXPECT_EQ(result, -1);
  // Not windowless-active: the message is the site's, but nothing is sent.
  EXPECT_TRUE(CxSiteForward(site, WM_MOUSEMOVE, 0, PointParam(5, 5), &result));
  EXPECT_EQ(result, 0);
  site.windowless_active = true;
  site.takes_mouse = true;
  EXPECT_TRUE(CxSiteForward(site, WM_MOUSEMOVE, 0, PointParam(5, 5), &result));
  EXPECT_EQ(result, 7);
  EXPECT_TRUE(CxSiteForward(site, WM_MOUSEMOVE, 0, PointParam(50, 5), &result));
  EXPECT_EQ(result, 0);  // outside and without the capture
  // With the capture the position no longer matters, so the same point outside the rect is now
  // delivered. The global holds the address of a local and is reset right after the check.
  g_captured_site = &site;
  CxSiteForward(site, WM_MOUSEMOVE, 0, PointParam(50, 5), &result);
  EXPECT_EQ(result, 7);
  g_captured_site = nullptr;
  CxSiteForward(site, WM_RBUTTONDOWN, 0, PointParam(5, 5), &result);
  EXPECT_EQ(result, 0);  // needs takes-right-button
  CxSiteForward(site, WM_KEYDOWN, 0, 0, &result);
  EXPECT_EQ(result, 0);  // needs the focus
  site.has_focus = true;
  CxSiteForward(site, WM_KEYDOWN, 0, 0, &result);
  EXPECT_EQ(result, 7);
  CxSiteForward(site, WM_CANCELMODE, 0, 0, &result);
  EXPECT_EQ(result, 7);
  // The four are the mouse move inside the rect, the captured one, the key with focus and
  // WM_CANCELMODE. The messages that ended with result 0 never reached the object.
  EXPECT_EQ(object.messages.size(), 4u);
}

TEST(ContainerSite, MemoryDcFollowsItsSize) {
  // A zero size makes no DC, and GetDC then answers null.
  CxSiteMemDC empty(nullptr, 0, 0);
  EXPECT_EQ(empty.GetDC(), nullptr);
  CxSiteMemDC memory(nullptr, 30, 20);
  ASSERT_NE(memory.GetDC(), nullptr);
  EXPECT_EQ(memory.GetWidth(), 30);
  // A failed Create does not keep the earlier DC: the 30 by 20 one is gone afterwards. The object
  // stays usable, as the next Create shows.
  EXPECT_FALSE(memory.Create(nullptr, 0, 5));
  EXPECT_EQ(memory.GetDC(), nullptr);
  EXPECT_TRUE(memory.Create(nullptr, 4, 4));
  EXPECT_EQ(memory.GetHeight(), 4);
}

}  // namespace
