/*
 * Translates a GDK key value, which names a symbol, into a virtual-key code, which names a key.
 * Contiguous ranges are converted by offset and the remaining keys by a switch; the function keeps
 * no state. Several key values can share one code, so the result cannot be turned back into the
 * original.
 */
#include "platform/win/key_codes.h"

#include <gdk/gdkkeysyms.h>

#include "platform/win/input_constants.h"

WPARAM VirtualKeyFromKeyval(unsigned keyval) {
  // Both letter cases give the upper-case code: 'q' and 'Q' are both 0x51. Case has to come from
  // the Shift and Caps Lock state.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + (keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + (keyval - GDK_KEY_A);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
  // Keypad 7 gives 0x67. With Num Lock off the same key arrives as GDK_KEY_KP_Home and becomes
  // VK_HOME in the switch.
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return VK_NUMPAD0 + (keyval - GDK_KEY_KP_0);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return VK_F1 + (keyval - GDK_KEY_F1);
  switch (keyval) {
    case GDK_KEY_BackSpace:
      return VK_BACK;
    case GDK_KEY_Tab:
    // X11 layouts commonly report Shift+Tab as this key value; without the case, backward tabbing
    // would yield 0.
    case GDK_KEY_ISO_Left_Tab:
      return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      return VK_RETURN;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
      return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
      return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
      return VK_MENU;
    case GDK_KEY_Pause:
      return VK_PAUSE;
    case GDK_KEY_Caps_Lock:
      return VK_CAPITAL;
    case GDK_KEY_Escape:
      return VK_ESCAPE;
    case GDK_KEY_space:
      return VK_SPACE;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      return VK_PRIOR;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      return VK_NEXT;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      return VK_END;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return VK_HOME;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return VK_LEFT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return VK_UP;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return VK_RIGHT;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return VK_DOWN;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert:
      return VK_INSERT;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      return VK_DELETE;
    case GDK_KEY_Super_L:
      // Unlike Shift, Control and Alt, the two Super keys keep their sides, as no neutral code is
      // defined for them.
      return VK_LWIN;
    case GDK_KEY_Super_R:
      return VK_RWIN;
    case GDK_KEY_Menu:
      return VK_APPS;
    case GDK_KEY_KP_Multiply:
      return VK_MULTIPLY;
    case GDK_KEY_KP_Add:
      return VK_ADD;
    case GDK_KEY_KP_Subtract:
      return VK_SUBTRACT;
    case GDK_KEY_KP_Decimal:
      return VK_DECIMAL;
    case GDK_KEY_KP_Divide:
      return VK_DIVIDE;
    case GDK_KEY_comma:
      // Punctuation is matched by its unshifted symbol; GDK_KEY_less, for one, falls to the
      // default.
      return 0xBC;  // VK_OEM_COMMA
    case GDK_KEY_minus:
      return 0xBD;  // VK_OEM_MINUS
    case GDK_KEY_period:
      return 0xBE;  // VK_OEM_PERIOD
    case GDK_KEY_slash:
      return 0xBF;  // VK_OEM_2
    case GDK_KEY_semicolon:
      return 0xBA;  // VK_OEM_1
    case GDK_KEY_equal:
      return 0xBB;  // VK_OEM_PLUS
    default:
      return 0;
  }
}
