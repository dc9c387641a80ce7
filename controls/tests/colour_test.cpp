/*
 * Pins down the channel arithmetic for shading, inverting and mixing colours, and the shared
 * interface colour, with worked values.
 */
#include "controls/skin_colour.h"

#include <gtest/gtest.h>

TEST(SkinColour, ShadesEachChannelAndClampsOrKeeps) {
  const COLORREF grey = RGB(128, 128, 128);
  EXPECT_EQ(colour_darken(grey, 144), RGB(0, 0, 0));
  EXPECT_EQ(colour_darken_keep(grey, 144), grey);
  EXPECT_EQ(colour_darken(RGB(200, 10, 51), 51), RGB(149, 0, 0));
  // 10 - 51 would fall below 0, so that channel stays 10, while 51 - 51 is exactly 0 and is still
  // subtracted.
  EXPECT_EQ(colour_darken_keep(RGB(200, 10, 51), 51), RGB(149, 10, 0));
  EXPECT_EQ(colour_lighten(RGB(240, 240, 0), 32), RGB(255, 255, 32));
  EXPECT_EQ(colour_lighten_keep(RGB(240, 240, 0), 32), RGB(240, 240, 32));
  EXPECT_EQ(colour_lighten_keep(RGB(204, 205, 0), 51), RGB(255, 205, 51));  // exactly 255 still adds
}

TEST(SkinColour, InvertTurnsVeryLightChannelsIntoDarkGrey) {
  // Channels from 224 up give 32, where 255 - 224 would be 31.
  EXPECT_EQ(colour_invert(RGB(255, 224, 0)), RGB(32, 32, 255));
  EXPECT_EQ(colour_invert(RGB(223, 0, 100)), RGB(32, 255, 155));
  EXPECT_EQ(colour_invert(0x000000), 0xFFFFFFu);
}

TEST(SkinColour, MidpointAndUiColour) {
  EXPECT_EQ(colour_midpoint(RGB(128, 128, 128), RGB(64, 64, 64)), RGB(96, 96, 96));
  // Odd differences round towards the first colour: 0 and 255 give 127, 255 and 0 give 128.
  EXPECT_EQ(colour_midpoint(RGB(0, 1, 255), RGB(255, 0, 0)), RGB(127, 1, 128));
  EXPECT_EQ(skin_ui_colour(), 0x085C5Cu);
  skin_set_ui_colour(0x123456);
  EXPECT_EQ(skin_ui_colour(), 0x123456u);
  // The colour outlives the test, so the default is put back.
  skin_set_ui_colour(SKIN_DEFAULT_UI_COLOUR);
}
