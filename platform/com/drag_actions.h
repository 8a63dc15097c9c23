#pragma once

#include "platform/com/data_object.h"

#include <gtk/gtk.h>

// Between drop effects and the toolkit's drag actions, and the key state of a drag.

inline constexpr DWORD MK_ALT = 0x0020;

GdkDragAction ActionsForEffects(DWORD effects);
DWORD EffectsForActions(GdkDragAction actions);
// The one action for a target's answer: the suggested one when the answer holds it, else copy,
// move, link in that order; 0 for none.
GdkDragAction ChosenAction(DWORD effects, GdkDragAction suggested);
// MK_* bits (buttons, shift, control, alt) of the pointer `device` now.
DWORD DragKeyState(GdkDevice* device);
