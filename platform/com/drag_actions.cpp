/*
 * Translates between drop effects and GDK drag actions bit by bit, and reads the buttons and
 * modifier keys held during a drag. Bits other than those tested are dropped.
 */
#include "platform/com/drag_actions.h"

#include "platform/win/input_constants.h"

GdkDragAction ActionsForEffects(DWORD effects) {
  int actions = 0;
  if (effects & DROPEFFECT_COPY) actions |= GDK_ACTION_COPY;
  if (effects & DROPEFFECT_MOVE) actions |= GDK_ACTION_MOVE;
  if (effects & DROPEFFECT_LINK) actions |= GDK_ACTION_LINK;
  return static_cast<GdkDragAction>(actions);
}

DWORD EffectsForActions(GdkDragAction actions) {
  DWORD effects = DROPEFFECT_NONE;
  // The toolkit's default action counts as a copy.
  if (actions & (GDK_ACTION_COPY | GDK_ACTION_DEFAULT)) effects |= DROPEFFECT_COPY;
  if (actions & GDK_ACTION_MOVE) effects |= DROPEFFECT_MOVE;
  if (actions & GDK_ACTION_LINK) effects |= DROPEFFECT_LINK;
  return effects;
}

GdkDragAction ChosenAction(DWORD effects, GdkDragAction suggested) {
  GdkDragAction offered = ActionsForEffects(effects);
  // With effects 3 (copy and move), a suggested move is returned as it is, while a suggested link
  // is not offered and falls through to copy.
  if (suggested & offered) return suggested;
  for (GdkDragAction action : {GDK_ACTION_COPY, GDK_ACTION_MOVE, GDK_ACTION_LINK})
    if (offered & action) return action;
  return static_cast<GdkDragAction>(0);
}

DWORD DragKeyState(GdkDevice* device) {
  // No device reads as no keys held, which the polling in DoDragDrop takes for a released button.
  if (!device) return 0;
  GdkModifierType mask = static_cast<GdkModifierType>(0);
  gdk_window_get_device_position(gdk_get_default_root_window(), device, nullptr, nullptr, &mask);
  DWORD keys = 0;
  if (mask & GDK_BUTTON1_MASK) keys |= MK_LBUTTON;
  if (mask & GDK_BUTTON2_MASK) keys |= MK_MBUTTON;
  if (mask & GDK_BUTTON3_MASK) keys |= MK_RBUTTON;
  if (mask & GDK_SHIFT_MASK) keys |= MK_SHIFT;
  if (mask & GDK_CONTROL_MASK) keys |= MK_CONTROL;
  if (mask & GDK_MOD1_MASK) keys |= MK_ALT;
  return keys;
}
