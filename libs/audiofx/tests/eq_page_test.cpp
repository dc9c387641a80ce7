// The equaliser page as a person uses it: presets chosen, band counts
// switched, bands dragged (with and without linked tuning), a preset saved
// under a new name, found again after the host started anew, and deleted;
// and the preset file beside the library, damaged, cut short, overlong or
// impossible to replace, never doing harm.
#include "fx_host.h"
#include "resource.h"

#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"

#include "platform/commctrl.h"
#include "platform/gbk.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

namespace {

using namespace fx_test;

constexpr int EQ_TAB = 1;
constexpr int RECORD_BYTES = 196;
constexpr const char* SAVE_CAPTION = "音效模式保存";

int band_slider(int band) { return band == 0 ? int(IDC_EQ_BAND0_SLIDER) : int(IDC_EQ_BAND_SLIDER_BASE) + 2 * band; }
int gain_in(const zarvmix_param_rec& r, int band) { return get_i32(r, 4 + 68 + 4 * band); }
int bands_in(const zarvmix_param_rec& r) { return get_i32(r, 4 + 64); }

// A preset record as the file holds it.
zarvtest::bytes preset_record(const std::string& gbk_name, int bands, const std::vector<int>& gains, int builtin) {
  zarvtest::bytes r(RECORD_BYTES, 0);
  std::memcpy(r.data(), gbk_name.data(), std::min<std::size_t>(gbk_name.size(), 64));
  auto put = [&r](int at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) r[std::size_t(at + i)] = std::uint8_t(std::uint32_t(v) >> (8 * i));
  };
  put(64, bands);
  for (std::size_t b = 0; b < gains.size(); ++b) put(68 + 4 * int(b), gains[b]);
  r[192] = std::uint8_t(builtin);
  return r;
}
std::string gbk_of(const std::string& utf8) { return gbk::from_utf8(utf8).value(); }

class EqualiserPage : public testing::Test {
protected:
  static std::string preset_path() { return platform_program_dir() + "/zarveqset.eq"; }

  void SetUp() override {
    // The host's presets beside the library wait until the test is done.
    saved_ = zarvtest::read_file(preset_path());
    had_file_ = std::filesystem::exists(preset_path());
    std::filesystem::remove(preset_path());
    msgbox_record::clear();
  }
  void TearDown() override {
    if (fx.module != nullptr) {
      fx.close();
      fx.unload();
    }
    std::filesystem::remove_all(preset_path() + ".tmp");
    std::filesystem::remove(preset_path());
    if (had_file_) zarvtest::write_file(preset_path(), saved_);
    msgbox_record::clear();
  }
  // The host starts: the library loaded, begun, a stream of `rate`, the page shown.
  void start(int rate = 44100) {
    ASSERT_TRUE(fx.load());
    fx.begin();
    window = effects_window();
    ASSERT_NE(window, nullptr);
    fx.init(rate, 2, 1);
    click_tab(window, EQ_TAB);
    page = shown_page_with(window, IDC_EQ_PRESETS);
    ASSERT_NE(page, nullptr);
  }
  void restart() {
    fx.close();
    fx.unload();
    start();
  }
  HWND presets() { return GetDlgItem(page, IDC_EQ_PRESETS); }
  int preset_count() { return int(SendMessageA(presets(), CB_GETCOUNT, 0, 0)); }
  int position(int band) { return int(SendDlgItemMessageA(page, band_slider(band), TBM_GETPOS, 0, 0)); }
  // Saves the current bands under `name` through the save dialog.
  void save_as(const std::string& name) {
    act_in_dialog(SAVE_CAPTION, [name](HWND dialog) {
      SetFocus(GetDlgItem(dialog, IDC_PRESET_SAVE_NAME));
      ui_test::type_text(dialog, name);
      ui_test::click_control(dialog, IDC_PRESET_SAVE_OK);
    });
    ui_test::click_control(page, IDC_EQ_SAVE);
  }
  std::vector<std::string> box_texts() {
    std::vector<std::string> texts;
    for (const auto& e : msgbox_record::shown()) texts.push_back(e.text);
    return texts;
  }

  fx_library fx;
  HWND window = nullptr, page = nullptr;
  zarvtest::bytes saved_;
  bool had_file_ = false;
};

struct builtin_preset {
  int item;  // in the list of 10-band presets
  std::array<int, 10> gains;
};
const builtin_preset BUILTINS[] = {
    {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {1, {0, 8, 8, 8, 8, 6, 6, 2, 2, 4}},
    {2, {8, 6, -6, 8, -2, 4, 8, 10, 10, 10}},
    {3, {-2, 4, 6, 8, 6, -2, -4, -2, -2, -2}},
    {4, {-10, -10, -10, -4, -4, 12, 16, 16, 16, 16}},
    {5, {10, 10, 10, 6, 4, 0, -6, -10, -10, -10}},
    {6, {8, 8, 0, -8, -6, 0, 8, 12, 14, 14}},
    {7, {4, 4, 0, -2, -4, -6, -4, 0, 4, 10}},
};

TEST_F(EqualiserPage, EachBuiltInPresetSetsItsBandGains) {
  start();
  ASSERT_EQ(preset_count(), 8);  // the 10-band presets
  for (const builtin_preset& p : BUILTINS) {
    SCOPED_TRACE(p.item);
    choose_in_combo(presets(), p.item);
    const zarvmix_param_rec r = fx.record();
    for (int b = 0; b < 10; ++b) {
      EXPECT_EQ(gain_in(r, b), p.gains[std::size_t(b)]) << b;
      EXPECT_EQ(position(b), int(25 - 1.25 * p.gains[std::size_t(b)])) << b;
    }
    if (p.item == 4) { EXPECT_TRUE(ui_test::render_to_png(window, "eq_page_heavy_metal.png")); }
    // What the engine took comes back as it went: a stored configuration
    // keeps the preset's gains.
    fx.set(r);
    for (int b = 0; b < 10; ++b) EXPECT_EQ(gain_in(fx.record(), b), p.gains[std::size_t(b)]) << b;
  }
}

TEST_F(EqualiserPage, BandCountButtonsLayOutTheBandsAndListTheirPresets) {
  start();
  choose_in_combo(presets(), 2);
  const struct {
    int id, bands;
    const char* picture;
  } counts[] = {{IDC_EQ_BANDS_31, 31, "eq_page_31_bands.png"},
                {IDC_EQ_BANDS_25, 25, "eq_page_25_bands.png"},
                {IDC_EQ_BANDS_15, 15, "eq_page_15_bands.png"},
                {IDC_EQ_BANDS_10, 10, nullptr}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.bands);
    ui_test::click_control(page, c.id);
    const zarvmix_param_rec r = fx.record();
    EXPECT_EQ(bands_in(r), c.bands);
    EXPECT_EQ(get_i32(r, 204), 12);  // the preamp back at 0 dB
    for (int b = 0; b < 31; ++b) {
      EXPECT_EQ(IsWindowVisible(GetDlgItem(page, band_slider(b))) != 0, b < c.bands) << b;
      if (b < c.bands) {
        EXPECT_EQ(gain_in(r, b), 0) << b;
        EXPECT_EQ(position(b), 25) << b;
      }
    }
    EXPECT_EQ(preset_count(), c.bands == 10 ? 8 : 1);
    for (int id : {IDC_EQ_BANDS_10, IDC_EQ_BANDS_15, IDC_EQ_BANDS_25, IDC_EQ_BANDS_31})
      EXPECT_EQ(ticked(page, id), id == c.id) << id;
    if (c.picture != nullptr) { EXPECT_TRUE(ui_test::render_to_png(window, c.picture)); }
  }
}

TEST_F(EqualiserPage, BelowFullRateOnlyTheTenBandButtonIsUsable) {
  start(22050);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_EQ_BANDS_10)));
  for (int id : {IDC_EQ_BANDS_15, IDC_EQ_BANDS_25, IDC_EQ_BANDS_31})
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id)));
}

TEST_F(EqualiserPage, ABandCountAtARateWithoutTablesLeavesTheStreamsRate) {
  // 96000 Hz has no tables of its own: the bands take 44100 Hz's, and every
  // other effect keeps counting in the stream's own samples.
  start(96000);
  ui_test::click_control(page, IDC_EQ_BANDS_31);
  EXPECT_EQ(bands_in(fx.record()), 31);
  click_tab(window, 3);
  HWND dynamics = shown_page_with(window, IDC_DYNAMICS_GATE_DEFAULTS);
  ui_test::click_control(dynamics, IDC_DYNAMICS_GATE_DEFAULTS);
  EXPECT_EQ(get_i32(fx.record(), 432), 96000 * 2 * 2 / 1000);
}

TEST_F(EqualiserPage, DraggingABandMovesItsGainAndWithLinkedTuningItsNeighbours) {
  start();
  drag_slider(GetDlgItem(page, band_slider(3)), 10);  // +12 dB
  zarvmix_param_rec r = fx.record();
  EXPECT_EQ(gain_in(r, 3), 12);
  EXPECT_EQ(gain_in(r, 2), 0);
  EXPECT_EQ(gain_in(r, 4), 0);

  ui_test::click_control(page, IDC_EQ_LINKED);
  ASSERT_TRUE(ticked(page, IDC_EQ_LINKED));
  // Band 0 to +10.4 dB in one jump of the mouse: band 1 follows by three
  // quarters, band 2 by half; the release tells the same place again and
  // the neighbours take the rest of the band's whole-dB step.
  mouse_drag_slider(GetDlgItem(page, band_slider(0)), 12, 1);
  ASSERT_EQ(position(0), 12);
  r = fx.record();
  EXPECT_EQ(gain_in(r, 0), 10);
  EXPECT_EQ(gain_in(r, 1), 7);
  EXPECT_EQ(position(1), 15);
  EXPECT_EQ(gain_in(r, 2), 5);
  EXPECT_EQ(position(2), 18);
  EXPECT_EQ(gain_in(r, 3), 12);  // beyond the reach of band 0

  // The preamp: (position - 12) x 1.5 dB.
  drag_slider(GetDlgItem(page, IDC_EQ_PREAMP), 20);
  EXPECT_EQ(get_i32(fx.record(), 204), 20);
  ui_test::click_control(page, IDC_EQ_SECOND_STAGE);
  EXPECT_EQ(fx.record().bytes[200], 1);
}

TEST_F(EqualiserPage, ASavedPresetIsFoundAgainAfterARestartAndCanBeDeleted) {
  start();
  choose_in_combo(presets(), 2);  // "Rock摇滚模式"
  save_as("我的模式");
  ASSERT_EQ(preset_count(), 9);
  EXPECT_EQ(SendMessageA(presets(), CB_GETCURSEL, 0, 0), 8);
  zarvtest::bytes file = zarvtest::read_file(preset_path());
  ASSERT_EQ(file.size(), std::size_t(RECORD_BYTES));
  const std::string name = gbk_of("我的模式");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), name.size()), name);
  EXPECT_EQ(file[name.size()], 0);
  EXPECT_EQ(file[64], 10);
  EXPECT_EQ(file[192], 0);

  restart();
  ASSERT_EQ(preset_count(), 9);
  choose_in_combo(presets(), 8);
  const zarvmix_param_rec r = fx.record();
  for (int b = 0; b < 10; ++b) EXPECT_EQ(gain_in(r, b), BUILTINS[2].gains[std::size_t(b)]) << b;

  // A built-in preset stays.
  choose_in_combo(presets(), 1);
  ui_test::click_control(page, IDC_EQ_DELETE);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"内置音效，无法删除"}));
  EXPECT_EQ(preset_count(), 9);
  // "No" keeps the user's preset, "Yes" deletes it.
  choose_in_combo(presets(), 8);
  msgbox_record::clear();
  msgbox_record::queue_answer(IDNO);
  ui_test::click_control(page, IDC_EQ_DELETE);
  EXPECT_EQ(preset_count(), 9);
  msgbox_record::queue_answer(IDYES);
  ui_test::click_control(page, IDC_EQ_DELETE);
  EXPECT_EQ(box_texts(), (std::vector<std::string>(2, "确认删除音效我的模式 吗")));
  EXPECT_EQ(preset_count(), 8);
  EXPECT_EQ(zarvtest::read_file(preset_path()).size(), 0u);
  // The band count's default preset is applied.
  for (int b = 0; b < 10; ++b) EXPECT_EQ(gain_in(fx.record(), b), 0) << b;
}

TEST_F(EqualiserPage, TheSaveDialogRefusesNamesTheFileCannotTake) {
  start();
  ui_test::click_control(page, IDC_EQ_BANDS_31);
  drag_slider(GetDlgItem(page, band_slider(30)), 5);  // +16 dB
  act_in_dialog(SAVE_CAPTION, [](HWND dialog) {
    EXPECT_TRUE(ui_test::render_to_png(dialog, "preset_save_dlg.png"));
    auto enter = [dialog](const std::string& name) {
      HWND edit = GetDlgItem(dialog, IDC_PRESET_SAVE_NAME);
      SetWindowTextA(edit, "");
      SetFocus(edit);
      ui_test::type_text(dialog, name);
      ui_test::click_control(dialog, IDC_PRESET_SAVE_OK);
    };
    enter("");
    enter("Normal自然模式");      // another band count's preset has it
    enter(std::string(70, 'x'));  // beyond the 63 bytes of a record
    EXPECT_TRUE(IsWindowVisible(dialog));
    enter("normal自然模式");  // letter case makes it another name
  });
  ui_test::click_control(page, IDC_EQ_SAVE);
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{"必须输入音效模式名称", "输入音效模式名称已存在", "输入音效模式名称太长"}));
  for (const auto& e : msgbox_record::shown()) EXPECT_EQ(e.caption, "zarvaudiofx");
  EXPECT_EQ(preset_count(), 2);
  EXPECT_EQ(zarvtest::read_file(preset_path()).size(), std::size_t(RECORD_BYTES));
  // The 31-band default preset and the one just saved, chosen in turn.
  choose_in_combo(presets(), 0);
  EXPECT_EQ(gain_in(fx.record(), 30), 0);
  EXPECT_EQ(position(30), 25);
  choose_in_combo(presets(), 1);
  EXPECT_EQ(gain_in(fx.record(), 30), 16);

  // "放弃", Enter and Esc save nothing.
  act_in_dialog(SAVE_CAPTION, [](HWND dialog) {
    SetFocus(GetDlgItem(dialog, IDC_PRESET_SAVE_NAME));
    ui_test::type_text(dialog, "放弃的名字");
    ui_test::click_control(dialog, IDC_PRESET_SAVE_CANCEL);
  });
  ui_test::click_control(page, IDC_EQ_SAVE);
  for (int key : {VK_RETURN, VK_ESCAPE}) {
    act_in_dialog(SAVE_CAPTION, [key](HWND dialog) {
      SetFocus(GetDlgItem(dialog, IDC_PRESET_SAVE_NAME));
      ui_test::type_text(dialog, "按键的名字");
      ui_test::press_key(dialog, key);
    });
    ui_test::click_control(page, IDC_EQ_SAVE);
  }
  EXPECT_EQ(preset_count(), 2);
  EXPECT_EQ(zarvtest::read_file(preset_path()).size(), std::size_t(RECORD_BYTES));
}

TEST_F(EqualiserPage, AFailedSaveLeavesTheFileWholeAndSaysSo) {
  zarvtest::write_file(preset_path(), preset_record(gbk_of("旧的"), 10, {1, 2, 3}, 0));
  const zarvtest::bytes before = zarvtest::read_file(preset_path());
  // A folder where the new file would be written first.
  std::filesystem::create_directory(preset_path() + ".tmp");
  start();
  save_as("新的");
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"音效模式文件写入失败，原来的文件没有改变"}));
  EXPECT_EQ(zarvtest::read_file(preset_path()), before);
}

TEST_F(EqualiserPage, ADamagedFileIsReadWithoutHarmAndItsRecordsKept) {
  zarvtest::bytes file;
  auto add = [&file](const zarvtest::bytes& r) { file.insert(file.end(), r.begin(), r.end()); };
  add(preset_record(gbk_of("好的"), 10, {30, -1000, 5}, 0));  // gains beyond the sliders
  add(preset_record(std::string(64, 'n'), 999, {}, 0));       // no such band count, no terminator
  add(preset_record(gbk_of("文件里的内置"), 10, {2}, 1));     // marked built-in by the file
  add(preset_record("\xff\xff\x80", 10, {}, 0));              // not GBK
  file.insert(file.end(), 100, std::uint8_t(0x55));           // a cut record
  zarvtest::write_file(preset_path(), file);
  start();
  ASSERT_EQ(preset_count(), 8 + 3);
  choose_in_combo(presets(), 8);
  zarvmix_param_rec r = fx.record();
  EXPECT_EQ(gain_in(r, 0), 20);
  EXPECT_EQ(gain_in(r, 1), -20);
  EXPECT_EQ(gain_in(r, 2), 5);
  // The file's built-in record cannot be deleted.
  choose_in_combo(presets(), 9);
  ui_test::click_control(page, IDC_EQ_DELETE);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"内置音效，无法删除"}));
  // A rewrite keeps every whole record of the file, the odd ones too, and drops the cut tail.
  save_as("新的");
  const zarvtest::bytes after = zarvtest::read_file(preset_path());
  ASSERT_EQ(after.size(), std::size_t(5 * RECORD_BYTES));
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 4 * RECORD_BYTES, after.begin()));
}

TEST_F(EqualiserPage, AnOverlongFileFillsTheTableAndASaveIsRefused) {
  zarvtest::bytes file;
  for (int i = 0; i < 300; ++i) {
    const zarvtest::bytes r = preset_record("p" + std::to_string(i), 15, {i % 20}, 0);
    file.insert(file.end(), r.begin(), r.end());
  }
  zarvtest::write_file(preset_path(), file);
  start();
  ui_test::click_control(page, IDC_EQ_BANDS_15);
  EXPECT_EQ(preset_count(), 1 + 244);
  ui_test::click_control(page, IDC_EQ_SAVE);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"音效模式已满，请先删除不用的音效模式"}));
  EXPECT_EQ(zarvtest::read_file(preset_path()), file);
}

}  // namespace
