#pragma once

// Screenshots kept as test artefacts: PNG files under <build dir>/test-artifacts/.

#include <cairo.h>

#include <string>

#include "platform/win/win_types.h"

// A screen area (from the X server, as shown) as an ARGB32 surface owned by the caller; null
// without a display or for an empty area.
cairo_surface_t* CaptureScreenArea(int x, int y, int width, int height);

// Writes `surface` as <build dir>/test-artifacts/<name>.png (directories made as needed);
// answers the path, empty on failure.
std::string SaveArtifactPng(cairo_surface_t* surface, const std::string& name);

// Captures the screen area at (x, y, width, height) and saves it as above.
std::string SaveScreenArtifact(int x, int y, int width, int height, const std::string& name);

// Saves what the screen shows of the host window (its window rectangle) as above.
std::string SaveWindowArtifact(HWND hwnd, const std::string& name);
