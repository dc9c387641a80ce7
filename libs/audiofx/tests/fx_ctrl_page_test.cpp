// The effect control page as a person uses it: effects ticked and unticked,
// rows of the effect list moved, and the engine following: its enables and
// its processing order, heard in the sound of a sine.
#include "fx_host.h"
#include "resource.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

namespace {

using namespace fx_test;

constexpr int RATE = 44100;
// Enable bytes of the record, by effect number.
constexpr int ENABLE_AT[17] = {-1, 0, 332, 220, 400, 384, 308, 208, 236, 284, 424, 260, 352, 448, 468, 492, 480};
// The check box of each effect, by effect number.
constexpr UINT CHECK_OF[17] = {0,
                               IDC_FX_CHECK_EQUALISER,
                               IDC_FX_CHECK_COMPRESSOR,
                               IDC_FX_CHECK_PITCH,
                               IDC_FX_CHECK_DISTORTION,
                               IDC_FX_CHECK_OVERDRIVE,
                               IDC_FX_CHECK_MODULATION,
                               IDC_FX_CHECK_ECHO,
                               IDC_FX_CHECK_FLANGER,
                               IDC_FX_CHECK_PHASER,
                               IDC_FX_CHECK_NOISE_GATE,
                               IDC_FX_CHECK_CHORUS,
                               IDC_FX_CHECK_REVERB,
                               IDC_FX_CHECK_WAH,
                               IDC_FX_CHECK_SUPER_BASS,
                               IDC_FX_CHECK_INVERT,
                               IDC_FX_CHECK_VIBRATO};
constexpr COLORREF ON_BACK = 0x1010FF, OFF_NAME_BACK = 0xA55F02;

class ControlPage : public host_test {
protected:
  void SetUp() override {
    host_test::SetUp();
    new_stream(RATE);
  }
  void new_stream(int rate) {
    fx.init(rate, 2, 1);
    page = shown_page_with(window, IDC_FX_CONTROL_LIST);
    ASSERT_NE(page, nullptr);
    list = GetDlgItem(page, IDC_FX_CONTROL_LIST);
  }
  void toggle(int effect) { ui_test::click_control(page, int(CHECK_OF[effect])); }
  std::vector<int> order() {
    const zarvmix_param_rec r = fx.record();
    std::vector<int> rows;
    for (int i = 0; i < list_rows(list); ++i) rows.push_back(r.bytes[493 + i]);
    return rows;
  }
  std::vector<int> shown_order() {
    std::vector<int> rows;
    for (int i = 0; i < list_rows(list); ++i) rows.push_back(std::stoi(list_text(list, i, 0)));
    return rows;
  }

  HWND page = nullptr, list = nullptr;
};

TEST_F(ControlPage, ANewStreamListsTheSixteenEffectsInOrderAllOff) {
  ASSERT_EQ(list_rows(list), 16);
  EXPECT_EQ(list_text(list, 0, 1), "图形均衡器");
  EXPECT_EQ(list_text(list, 13, 1), "超重低音效果器");
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(list_text(list, row, 0), std::to_string(row + 1));
    EXPECT_EQ(list_text(list, row, 2), "无效");
    EXPECT_FALSE(ticked(page, int(CHECK_OF[row + 1]))) << row;
  }
  EXPECT_EQ(platform_window_text(GetDlgItem(page, IDC_FX_CHECK_SUPER_BASS)), "超重低音器");
}

TEST_F(ControlPage, TickingAnEffectSwitchesItInTheEngineAndInItsRow) {
  for (int effect = 1; effect <= 16; ++effect) {
    SCOPED_TRACE(effect);
    toggle(effect);
    EXPECT_TRUE(ticked(page, int(CHECK_OF[effect])));
    EXPECT_EQ(fx.record().bytes[ENABLE_AT[effect]], 1);
    EXPECT_EQ(list_text(list, effect - 1, 2), "有效");
    toggle(effect);
    EXPECT_EQ(fx.record().bytes[ENABLE_AT[effect]], 0);
    EXPECT_EQ(list_text(list, effect - 1, 2), "无效");
  }
}

TEST_F(ControlPage, EffectsSwitchedOffLeaveTheSoundUnchanged) {
  const std::vector<short> in = sine(2048, RATE, 440);
  EXPECT_EQ(fx.process(in), in);
  toggle(15);  // "取反效果器": the sound upside down
  std::vector<short> inverted = fx.process(in);
  for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(inverted[i], in[i] == -32768 ? 32767 : -in[i]) << i;
  // Every effect on changes the sine; all off again, it passes as it came.
  for (int effect = 1; effect <= 16; ++effect)
    if (effect != 15) toggle(effect);
  EXPECT_GT(rms_difference(fx.process(in), in), 100);
  for (int effect = 1; effect <= 16; ++effect) toggle(effect);
  for (int effect = 1; effect <= 16; ++effect) ASSERT_EQ(fx.record().bytes[ENABLE_AT[effect]], 0) << effect;
  EXPECT_EQ(fx.process(in), in);
}

TEST_F(ControlPage, TheFirstTwelveRowsTakeTheOnColoursTheLastFourKeepTheirs) {
  toggle(7);   // echo, shown in row 6
  toggle(13);  // wah-wah, row 12
  EXPECT_EQ(list_cell_pixel(window, list, 6, 1), ON_BACK);
  EXPECT_EQ(list_cell_pixel(window, list, 12, 1), OFF_NAME_BACK);
  EXPECT_EQ(list_text(list, 12, 2), "有效");
  EXPECT_TRUE(ui_test::render_to_png(window, "fx_ctrl_page_effects_on.png"));
  toggle(7);
  EXPECT_EQ(list_cell_pixel(window, list, 6, 1), OFF_NAME_BACK);
}

TEST_F(ControlPage, RowsMoveUpAndDownAndTheEngineProcessesInTheirOrder) {
  // Nothing is selected yet: nothing moves.
  ui_test::click_control(page, IDC_FX_CONTROL_MOVE_UP);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  click_list_row(list, 4);
  ui_test::click_control(page, IDC_FX_CONTROL_MOVE_UP);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  ui_test::click_control(page, IDC_FX_CONTROL_MOVE_DOWN);
  ui_test::click_control(page, IDC_FX_CONTROL_MOVE_DOWN);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(shown_order(), order());
  // The moved row keeps its texts.
  EXPECT_EQ(list_text(list, 5, 1), "过载效果器");
  EXPECT_EQ(list_text(list, 5, 2), "无效");
  // The top row does not go up, the bottom row does not go down.
  click_list_row(list, 0);
  ui_test::click_control(page, IDC_FX_CONTROL_MOVE_UP);
  click_list_row(list, 15);
  ui_test::click_control(page, IDC_FX_CONTROL_MOVE_DOWN);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));

  // Overdrive then super bass, or the other way round: a clipper and a
  // filter do not commute, so the order is heard.
  const std::vector<short> in = sine(4096, RATE, 300);
  new_stream(RATE);
  toggle(5);
  toggle(14);
  const std::vector<short> drive_first = fx.process(in);
  new_stream(RATE);
  toggle(5);
  toggle(14);
  click_list_row(list, 13);
  for (int k = 0; k < 9; ++k) ui_test::click_control(page, IDC_FX_CONTROL_MOVE_UP);
  ASSERT_EQ(order()[4], 14);
  ASSERT_EQ(order()[5], 5);
  const std::vector<short> bass_first = fx.process(in);
  EXPECT_GT(rms_difference(drive_first, bass_first), 50);
  // Moving changed no enable.
  EXPECT_EQ(fx.record().bytes[ENABLE_AT[5]], 1);
  EXPECT_EQ(fx.record().bytes[ENABLE_AT[14]], 1);
}

TEST_F(ControlPage, AStoredConfigurationRebuildsTheListAndTheBoxes) {
  zarvmix_param_rec rec = fx.record();
  std::fill(rec.bytes + 493, rec.bytes + 509, BYTE(0));
  rec.bytes[493] = 3;
  rec.bytes[494] = 0;
  rec.bytes[495] = 7;
  rec.bytes[496] = 17;  // no effect: no row
  rec.bytes[ENABLE_AT[7]] = 1;
  fx.set(rec);
  ASSERT_EQ(list_rows(list), 2);
  EXPECT_EQ(list_text(list, 0, 0), "3");
  EXPECT_EQ(list_text(list, 0, 2), "无效");
  EXPECT_EQ(list_text(list, 1, 0), "7");
  EXPECT_EQ(list_text(list, 1, 2), "有效");
  EXPECT_TRUE(ticked(page, IDC_FX_CHECK_ECHO));
  // The host's switches tick the boxes of the equaliser and the echo.
  fx.setiir(1);
  fx.setecho(0);
  EXPECT_TRUE(ticked(page, IDC_FX_CHECK_EQUALISER));
  EXPECT_FALSE(ticked(page, IDC_FX_CHECK_ECHO));
  // A list of fewer than three rows does not move.
  click_list_row(list, 1);
  ui_test::click_control(page, IDC_FX_CONTROL_MOVE_UP);
  EXPECT_EQ(shown_order(), (std::vector<int>{3, 7}));
  // A new stream brings every row back, all off.
  fx.init(RATE, 2, 0);
  EXPECT_EQ(list_rows(list), 16);
  EXPECT_FALSE(ticked(page, IDC_FX_CHECK_EQUALISER));
}

TEST_F(ControlPage, TheEqualiserBoxIsUsableOnlyAtTheEqualisersRates) {
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_FX_CHECK_EQUALISER)));
  new_stream(32000);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_FX_CHECK_EQUALISER)));
  new_stream(11025);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_FX_CHECK_EQUALISER)));
}

// The check boxes draw transparently over the gradient frame behind them:
// the frame shows through them, never the page's own background, also when
// the page was left before it first painted and whenever it shows again.
TEST_F(ControlPage, TheCheckBoxesShowTheFrameBehindThem) {
  HWND frame = GetDlgItem(page, IDC_FX_CONTROL_LABEL);
  auto shows_frame = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int effect : {1, 7, 13, 16}) {
      HWND box = GetDlgItem(page, int(CHECK_OF[effect]));
      RECT b;
      GetWindowRect(box, &b);
      // The far right of the box holds no text; the frame beside the box,
      // on the same row, has the same colour (its gradient runs downwards).
      const int y = (b.bottom - b.top) / 2;
      POINT beside{b.left - 2, b.top + y};
      ScreenToClient(frame, &beside);
      const COLORREF under = ui_test::child_pixel(window, box, (b.right - b.left) - 2, y);
      const COLORREF frame_colour = ui_test::child_pixel(window, frame, beside.x, beside.y);
      EXPECT_EQ(under, frame_colour) << effect;
    }
  };
  click_tab(window, 5);  // before the control page ever painted
  click_tab(window, 0);
  shows_frame("first shown");
  for (int mode : {0, 1, 2}) {
    fx.set_dispmode(mode);
    click_tab(window, 5);
    click_tab(window, 0);
    shows_frame("shown again");
  }
}

}  // namespace
