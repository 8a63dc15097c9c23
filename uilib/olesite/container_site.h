#pragma once

#include "platform/com/ole_control.h"
#include "platform/gfx/gdi_types.h"
#include "platform/win/win_types.h"

// The pieces of a window's OLE container that deal with one hosted windowless control: hit
// test, overlap, paint and message forwarding. UI thread.

struct CxSite {
  bool shown = false;
  bool windowless_active = false;
  bool takes_mouse = false;
  bool takes_right_button = false;
  bool has_focus = false;
  int32_t state = 0;  // 7: the view may be asked for hit points
  RECT rect{};        // in the window's client coordinates
  IViewObjectEx* view = nullptr;
  IOleInPlaceObjectWindowless* windowless = nullptr;
};

// The site that holds the mouse capture, process-wide (null when none).
extern CxSite* g_captured_site;

bool CxSiteHitTest(const CxSite& site, POINT point);
// True when the site's rect and `other` share any area.
bool CxSiteOverlaps(const CxSite& site, const RECT& other);
HRESULT CxSitePaint(const CxSite& site, HDC dc, const RECT* clip);
// Whether the message belongs to the site (and was handled there); its result into *result.
bool CxSiteForward(CxSite& site, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Whether CxSiteForward takes the message at all.
bool IsSiteMessage(UINT message);
