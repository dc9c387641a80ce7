// The equaliser page's arithmetic: slider places and gains, linked tuning,
// and where the bands go for each band count.
#include "eq_page_model.h"
#include "equaliser.h"

#include <gtest/gtest.h>

namespace {

using namespace audiofx;

// Position 0 is +20 dB and each step takes off 0.8 dB, so gain is 20 - 0.8 x position. The way
// back, 25 - 1.25 x gain, is cut to a whole position, so a round trip can shift a value: 10 dB
// gives 12.5, then 12, which reads as 10.4 dB.
TEST(EqualiserSliders, PlacesAndGains) {
  EXPECT_FLOAT_EQ(eq_gain_of_position(0), 20);
  EXPECT_FLOAT_EQ(eq_gain_of_position(25), 0);
  EXPECT_FLOAT_EQ(eq_gain_of_position(50), -20);
  EXPECT_EQ(eq_position_of_gain(-10), 37);  // 37.5, toward zero
  EXPECT_EQ(eq_position_of_gain(10), 12);
  EXPECT_EQ(eq_position_of_gain(0), 25);
  EXPECT_DOUBLE_EQ(eq_preamp_of_position(0), -18);
  EXPECT_DOUBLE_EQ(eq_preamp_of_position(24), 18);
}

struct change {
  int band, position;
  float gain;
};

// ASSERT_EQ leaves only this helper when the counts differ. That keeps the loop inside `got`,
// while the calling test goes on. Entry 0 is the dragged band itself, and its position is not
// compared.
void expect_changes(const std::vector<eq_band_change>& got, const std::vector<change>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].band, want[i].band) << i;
    EXPECT_NEAR(got[i].gain, want[i].gain, 1e-4) << i;
    if (i > 0) { EXPECT_EQ(got[i].position, want[i].position) << i; }
  }
}

TEST(LinkedTuning, TheFirstBandDragsItsTwoNeighboursAboveIt) {
  std::array<int, EQ_SLIDERS> stored{};
  // Position 12 is 10.4 dB. The neighbours move by 0.75 and 0.5 of the change from the band's
  // stored gain, here 10.4 - 0. Stored gains are cut to whole dB, so the second call below sees a
  // change of only 0.4 and gives 7 + 0.3 and 5 + 0.2.
  expect_changes(eq_move_band(0, 12, true, 10, stored), {{0, 12, 10.4f}, {1, 15, 7.8f}, {2, 18, 5.2f}});
  EXPECT_EQ(stored[0], 10);
  EXPECT_EQ(stored[1], 7);
  EXPECT_EQ(stored[2], 5);
  // The same place told again: the neighbours take the fraction left over.
  expect_changes(eq_move_band(0, 12, true, 10, stored), {{0, 12, 10.4f}, {1, 15, 7.3f}, {2, 18, 5.2f}});
}

TEST(LinkedTuning, ABandInTheMiddleDragsTwoEachSideAndOnlyBandsThatExist) {
  std::array<int, EQ_SLIDERS> stored{};
  // The second neighbour takes 0.6 of the change here, not band 0's 0.5: -8 x 0.6 = -4.8. The
  // bands above the dragged one come before those below it.
  expect_changes(eq_move_band(10, 35, true, 31, stored),
                 {{10, 35, -8}, {11, 32, -6}, {12, 31, -4.8f}, {9, 32, -6}, {8, 31, -4.8f}});
  // Neighbours add to their stored gains, so each case has to start from zeros again.
  stored.fill(0);
  expect_changes(eq_move_band(9, 35, true, 10, stored), {{9, 35, -8}, {8, 32, -6}, {7, 31, -4.8f}});
  stored.fill(0);
  expect_changes(eq_move_band(4, 0, false, 10, stored), {{4, 0, 20}});
  EXPECT_EQ(stored[3], 0);
}

TEST(LinkedTuning, RepeatedDragsCanPushANeighbourBeyondTheSliders) {
  std::array<int, EQ_SLIDERS> stored{};
  stored[1] = 19;
  // Band 0 rises by 20, so band 1 gets 19 + 0.75 x 20 = 34. Its position would be 25 - 1.25 x 34 =
  // -17.5; the result is not held in range, so its user must cope with that.
  const auto changes = eq_move_band(0, 0, true, 10, stored);
  ASSERT_GE(changes.size(), 2u);
  EXPECT_FLOAT_EQ(changes[1].gain, 34);
  EXPECT_LT(changes[1].position, 0);  // the slider stops at its end
}

eq_layout_input input(int bands, int rate = 44100) {
  eq_layout_input in{{7, 5, 463, 227}, {35, 160, 28, 15}, 22, 81, bands, {}};
  // The centres come from the rate's own table, so there can be fewer of them than `bands`.
  for (const eq_band_rec& b : eq_band_table(rate, bands)) in.centres.push_back(b.centre);
  return in;
}

TEST(BandLayout, OneRowUpToFifteenBandsTwoRowsAbove) {
  const eq_layout ten = eq_layout_bands(input(10));
  ASSERT_EQ(ten.bands.size(), 10u);
  // Ten bands: wider, taller sliders; step (463 - 40) / 10; x0 = step / 4 + 7 + 20.
  EXPECT_EQ(ten.bands[0].slider.width, 26);
  EXPECT_EQ(ten.bands[0].slider.height, 107);
  EXPECT_EQ(ten.bands[0].slider.left, 42 / 4 + 27);
  EXPECT_EQ(ten.bands[1].slider.left - ten.bands[0].slider.left, 42);
  EXPECT_EQ(ten.bands[0].slider.top, (227 - 15 - 107) / 2 + 5);
  // Whole-number division makes (28 - 26) / 3 zero, so the label's left is 37 - 2 = 35, the same
  // as in the input.
  EXPECT_EQ(ten.bands[0].label.left, ten.bands[0].slider.left - (28 - 26) / 3 - 2);
  EXPECT_EQ(ten.bands[0].label.top, ten.bands[0].slider.top + 107 - 4);
  EXPECT_FALSE(ten.second_row);
  EXPECT_EQ(ten.first_row_scale[EQ_SCALE_HIGH].top, ten.bands[0].slider.top + 4);

  const eq_layout wide = eq_layout_bands(input(31));
  ASSERT_EQ(wide.bands.size(), 31u);
  EXPECT_TRUE(wide.second_row);
  const int step = (463 - 30) / 16;
  EXPECT_EQ(wide.bands[15].slider.top, wide.bands[0].slider.top);
  EXPECT_EQ(wide.bands[16].slider.left, wide.bands[0].slider.left);
  // The second row lies one label height (15) and one slider height (81) lower.
  EXPECT_EQ(wide.bands[16].slider.top, wide.bands[0].slider.top + 15 + 81);
  EXPECT_EQ(wide.bands[1].slider.left - wide.bands[0].slider.left, step);
  EXPECT_EQ(wide.bands[0].slider.left, step / 2 + 7 + 15);

  const eq_layout twenty_five = eq_layout_bands(input(25));
  // Band 13 is already in the second row, which fits an upper row of 13, the larger half of 25.
  EXPECT_EQ(twenty_five.bands[13].slider.top, twenty_five.bands[0].slider.top + 15 + 81);
  EXPECT_FALSE(eq_layout_bands(input(15)).second_row);
}

TEST(BandLayout, BandsAreColouredByFrequencyGroupInShadesThatStepInEightBits) {
  const eq_layout ten = eq_layout_bands(input(10));
  // 31 .. 500 Hz: the first group, each band 4 darker in its selection.
  EXPECT_EQ(ten.bands[0].label_colour, 0x20FF20u);
  EXPECT_EQ(ten.bands[0].selection_colour, RGB(60, 60, 255));
  EXPECT_EQ(ten.bands[1].selection_colour, RGB(56, 56, 255));
  EXPECT_EQ(ten.bands[1].channel_colour, RGB(56, 255, 56));
  // 1K and 2K, then 4K, then 8K and 16K.
  EXPECT_EQ(ten.bands[5].label_colour, 0xFF0000u);
  // A COLORREF keeps red in its low byte, so the 0xFF0000 above is blue and 0x0000FF is red.
  EXPECT_EQ(ten.bands[6].selection_colour, RGB(255, 50, 50));
  EXPECT_EQ(ten.bands[6].channel_colour, RGB(80, 80, 255));
  EXPECT_EQ(ten.bands[7].label_colour, 0x0000FFu);
  EXPECT_EQ(ten.bands[9].label_colour, 0xFFFFFFu);
  EXPECT_EQ(ten.bands[9].channel_colour, RGB(215, 215, 215));
  // Thirty-one bands reach furthest into each group: sixteen below 800 Hz,
  // seven from 800 to 3150 Hz.
  const eq_layout wide = eq_layout_bands(input(31));
  // Band 15 is 15 steps of 4 below 60, exactly 0. Band 22 is six steps of 10 into its group and
  // also ends at 0; one more step would leave the eight-bit range.
  EXPECT_EQ(wide.bands[15].selection_colour, RGB(0, 0, 255));
  EXPECT_EQ(wide.bands[22].selection_colour, RGB(255, 0, 0));
  EXPECT_EQ(wide.bands[22].channel_colour, RGB(30, 30, 255));
  EXPECT_EQ(wide.bands[23].label_colour, 0x0000FFu);  // 4000 Hz starts the third group
}

TEST(BandLayout, ARateWithTenBandsOnlyLeavesTheFurtherBandsWithoutAFrequency) {
  // At 22050 Hz the table has ten bands; a stored configuration may still ask for 31.
  const eq_layout wide = eq_layout_bands(input(31, 22050));
  ASSERT_EQ(wide.bands.size(), 31u);
  EXPECT_EQ(wide.bands[30].label_colour, 0x20FF20u);
}

}  // namespace
