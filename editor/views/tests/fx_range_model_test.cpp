// The range strip's modes and the codes its check buttons report.
#include "views/fx_range_model.h"

#include "shared/command_codes.h"

#include <gtest/gtest.h>

namespace {

// The input strip has edit and end checked and the slider at 7, so a mode that resets these shows
// a difference. The same strip is passed to every mode.
TEST(FxRangeModes, WhatEachModeEnables) {
  fx_range_controls any;
  any.edit_checked = true;
  any.end_checked = true;
  any.slider_pos = 7;

  const fx_range_controls fixed = fx_range_apply_mode(any, FXRANGE_MODE_FIXED);
  EXPECT_TRUE(fixed.edit_enabled && fixed.change_enabled && fixed.delete_enabled && fixed.confirm_enabled);
  EXPECT_FALSE(fixed.edit_checked || fixed.start_checked || fixed.end_checked);
  EXPECT_FALSE(fixed.start_enabled || fixed.end_enabled);
  EXPECT_EQ(fixed.slider_pos, 0);

  const fx_range_controls locked = fx_range_apply_mode(any, FXRANGE_MODE_LOCKED);
  EXPECT_FALSE(locked.edit_enabled || locked.change_enabled || locked.delete_enabled || locked.confirm_enabled);
  EXPECT_FALSE(locked.start_enabled || locked.end_enabled || locked.edit_checked);

  // Edit mode needs the edit button already checked in its input. It moves the check from end to
  // start, and of the command buttons only confirm stays enabled.
  const fx_range_controls edit = fx_range_apply_mode(any, FXRANGE_MODE_EDIT);
  EXPECT_TRUE(edit.edit_checked && edit.start_checked && edit.start_enabled && edit.end_enabled);
  EXPECT_FALSE(edit.end_checked || edit.change_enabled || edit.delete_enabled);
  EXPECT_TRUE(edit.confirm_enabled);

  // Mode 2 on a strip whose edit button is not checked is mode 0.
  fx_range_controls unchecked = any;
  unchecked.edit_checked = false;
  const fx_range_controls as_fixed = fx_range_apply_mode(unchecked, FXRANGE_MODE_EDIT);
  EXPECT_EQ(as_fixed.change_enabled, fixed.change_enabled);
  EXPECT_EQ(as_fixed.start_enabled, fixed.start_enabled);
  EXPECT_FALSE(as_fixed.start_checked);

  // An unknown mode leaves the values as they came: the slider stays at 7, where fixed mode sets
  // it to 0.
  const fx_range_controls other = fx_range_apply_mode(any, 5);
  EXPECT_EQ(other.slider_pos, 7);
  EXPECT_TRUE(other.end_checked);
}

TEST(FxRangeModes, CheckButtonsReportTheirStateAndExcludeEachOther) {
  fx_range_controls c = fx_range_apply_mode({}, FXRANGE_MODE_FIXED);
  EXPECT_EQ(fx_range_click(c, FXRANGE_EDIT), CMD_EDIT_RANGE_EDIT_ON);
  // The click before this checked the edit button in c. Without that check, edit mode would act as
  // fixed mode and start would not be checked.
  c = fx_range_apply_mode(c, FXRANGE_MODE_EDIT);  // start checked
  EXPECT_EQ(fx_range_click(c, FXRANGE_END), CMD_EDIT_RANGE_END);
  EXPECT_FALSE(c.start_checked);
  EXPECT_EQ(fx_range_click(c, FXRANGE_START), CMD_EDIT_RANGE_START);
  EXPECT_FALSE(c.end_checked);
  // Clicking a checked button unchecks it and reports its idle code, so neither end is checked
  // before the next click.
  EXPECT_EQ(fx_range_click(c, FXRANGE_START), CMD_EDIT_RANGE_START_IDLE);
  EXPECT_EQ(fx_range_click(c, FXRANGE_END), CMD_EDIT_RANGE_END);
  EXPECT_EQ(fx_range_click(c, FXRANGE_END), CMD_EDIT_RANGE_END_IDLE);
  // Edit has stayed checked since the first click, so this click reports it off.
  EXPECT_EQ(fx_range_click(c, FXRANGE_EDIT), CMD_EDIT_RANGE_EDIT_OFF);
}

}  // namespace
