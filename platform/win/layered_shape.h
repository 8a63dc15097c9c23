#pragma once

// Where no compositing manager blends a layered window's frame with what lies beneath, the X
// server shows the frame's pixels as they are, the transparent ones black. There a layered
// window takes the shape of its frame's alpha: its X bounding shape holds only the pixels whose
// alpha is above 0. UI thread only.

#include <cairo.h>

#include "platform/win/host_window_record.h"

// The pixels of a 32-bit premultiplied ARGB image whose alpha is above 0, in the image's
// coordinates; empty for a null image or a constant alpha of 0. Pixels scattered over more than
// a few hundred rectangles give the box around them instead.
RegionHolder AlphaRegionOf(cairo_surface_t* image, BYTE constant_alpha);

// Gives the realised window its bounding shape: its window region (SetWindowRgn), and for a
// layered top-level window on a screen without a compositor, the alpha of the frame it shows
// as well (nothing at all before its first frame). Asks the server only when the shape changed.
void ApplyBoundingShape(HostWindow& host);
