#pragma once

// The GDI-shaped layer: device contexts, bitmaps and regions over cairo.
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_objects.h"
#include "platform/gfx/gdi_region.h"
#include "platform/gfx/gdi_types.h"
