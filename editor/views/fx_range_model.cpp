/*
 * Two functions without window access hold the strip's rules: one builds a complete control state
 * for a mode, the other applies a click to a state and returns the code to report.
 */
#include "views/fx_range_model.h"

#include "shared/command_codes.h"

fx_range_controls fx_range_apply_mode(const fx_range_controls& now, int mode) {
  if (mode < FXRANGE_MODE_FIXED || mode > FXRANGE_MODE_EDIT) return now;
  fx_range_controls c;
  c.slider_pos = 0;
  if (mode == FXRANGE_MODE_EDIT && now.edit_checked) {
    c.edit_enabled = true;
    c.edit_checked = true;
    c.start_enabled = c.end_enabled = true;
    c.start_checked = true;
    c.end_checked = false;
    c.change_enabled = c.delete_enabled = false;
    c.confirm_enabled = true;
    return c;
  }
  // Edit mode with the edit button unchecked also lands here and equals the fixed mode. Start, end
  // and the edit check keep their defaults, so leaving edit mode clears all three checks.
  const bool locked = mode == FXRANGE_MODE_LOCKED;
  c.edit_enabled = !locked;
  c.change_enabled = c.delete_enabled = c.confirm_enabled = !locked;
  return c;
}

int fx_range_click(fx_range_controls& c, FXRANGE_BUTTON button) {
  switch (button) {
    case FXRANGE_EDIT:
      c.edit_checked = !c.edit_checked;
      return c.edit_checked ? CMD_EDIT_RANGE_EDIT_ON : CMD_EDIT_RANGE_EDIT_OFF;
    case FXRANGE_START:
      c.start_checked = !c.start_checked;
      if (!c.start_checked) return CMD_EDIT_RANGE_START_IDLE;
      c.end_checked = false;
      return CMD_EDIT_RANGE_START;
    case FXRANGE_END:
      c.end_checked = !c.end_checked;
      if (!c.end_checked) return CMD_EDIT_RANGE_END_IDLE;
      c.start_checked = false;
      return CMD_EDIT_RANGE_END;
  }
  return 0;
}
