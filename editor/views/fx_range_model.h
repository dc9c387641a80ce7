// The effect range strip's rules without its window: which controls a
// mode enables and checks, and what a click on each button reports to the
// owner.
#pragma once

// Modes the owner gives the strip.
enum FXRANGE_MODE : int {
  FXRANGE_MODE_FIXED = 0,   // the range stands: change, confirm, delete and edit usable
  FXRANGE_MODE_LOCKED = 1,  // everything disabled (another row is being edited)
  FXRANGE_MODE_EDIT = 2,    // the range is being edited (when its edit button is checked)
};

// The state of the strip's controls.
struct fx_range_controls {
  bool edit_enabled = true, edit_checked = false;
  bool start_enabled = false, start_checked = false;
  bool end_enabled = false, end_checked = false;
  bool change_enabled = true, delete_enabled = true, confirm_enabled = true;
  int slider_pos = 0;
};

// The controls after set_mode(mode) from `now`; a mode outside 0..2 leaves them as they are.
fx_range_controls fx_range_apply_mode(const fx_range_controls& now, int mode);

// The buttons of the strip that report with their check state.
enum FXRANGE_BUTTON : int { FXRANGE_EDIT, FXRANGE_START, FXRANGE_END };
// The code a click on a check button reports, with the check states after
// the click (checking start unchecks end first, and the reverse).
int fx_range_click(fx_range_controls& c, FXRANGE_BUTTON button);
