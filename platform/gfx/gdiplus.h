#pragma once

// The GDI+-shaped drawing layer over cairo and pango.
#include "platform/gfx/gdiplus_bitmap.h"
#include "platform/gfx/gdiplus_brush.h"
#include "platform/gfx/gdiplus_font.h"
#include "platform/gfx/gdiplus_graphics.h"
#include "platform/gfx/gdiplus_matrix.h"
#include "platform/gfx/gdiplus_path.h"
#include "platform/gfx/gdiplus_region.h"
#include "platform/gfx/gdiplus_types.h"
