#pragma once

#include "platform/com/data_object.h"

constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);

// The windows' drop targets, one per window; the table holds a reference. A host window's
// target receives the drags of this and other programs over it. UI thread.
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
HRESULT RevokeDragDrop(HWND window);
// The target registered for the window (no reference added), or null.
IDropTarget* RegisteredDropTarget(HWND window);
