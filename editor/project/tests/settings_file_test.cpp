#include "project/settings_file.h"

#include "platform/gbk.h"
#include "platform/kernel.h"
#include "platform/profile.h"
#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

class SettingsFile : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    settings_set_folder(dir_.path().c_str());
  }
  void TearDown() override { settings_set_folder(nullptr); }
  std::string path() const { return dir_.file(SETTINGS_FILE_NAME); }
  void put(const char* key, const char* value) {
    ASSERT_TRUE(WritePrivateProfileStringA(SETTINGS_SECTION, key, value, path().c_str()));
  }
  int stored(const char* key) {
    return static_cast<int>(GetPrivateProfileIntA(SETTINGS_SECTION, key, -99, path().c_str()));
  }

  zarvtest::temp_dir dir_;
};

}  // namespace

TEST_F(SettingsFile, FirstStartWritesEveryDefault) {
  settings_load();
  EXPECT_EQ(g_ui_color, 0x5C5C08u);
  EXPECT_EQ(stored("软件界面颜色"), 547932);
  EXPECT_EQ(g_mpeg_width, 640);
  EXPECT_EQ(stored("mpeg视频编码宽度"), 640);
  EXPECT_EQ(stored("mpeg视频系列P帧数量[3 4 6]"), 6);
  EXPECT_EQ(stored("MPEG VBR编码[0：非VBR 1：VBR]"), 0);
  EXPECT_EQ(stored("音频MP3恒定速率"), 64);
  EXPECT_EQ(stored("音频MP3音频采样速率"), 22050);
  EXPECT_EQ(stored("转换AAC编码速率"), 160000);
  EXPECT_EQ(g_aac_quality, 100);
  char folder[256];
  GetPrivateProfileStringA(SETTINGS_SECTION, "FLV编辑器输出文件保存路径", "", folder, sizeof folder, path().c_str());
  EXPECT_EQ(std::string(folder), platform_program_dir() + "/");

  // The section name and keys are GBK on disk.
  const zarvtest::bytes file = zarvtest::read_file(path());
  const std::string bytes(file.begin(), file.end());
  EXPECT_NE(bytes.find("[" + *gbk::from_utf8(SETTINGS_SECTION) + "]"), std::string::npos);
  EXPECT_NE(bytes.find(*gbk::from_utf8("关键帧速率")), std::string::npos);
}

TEST_F(SettingsFile, ColourIsStoredAsRgbAndHeldAsColorref) {
  put("软件界面颜色", "16711680");  // 0xFF0000, red
  settings_load();
  EXPECT_EQ(g_ui_color, 0x0000FFu);
  g_ui_color = 0x00FF00;  // green stays green either way round
  settings_write_ui_color();
  EXPECT_EQ(stored("软件界面颜色"), 0x00FF00);
  g_ui_color = 0x123456;
  settings_write_ui_color();
  EXPECT_EQ(stored("软件界面颜色"), 0x563412);
}

struct range_case {
  const char* key;
  const char* value;
  int* global;
  int expected;  // the global after loading
  int written;   // the file afterwards
};

TEST_F(SettingsFile, OutOfRangeValuesBecomeTheirDefaultAndAreWrittenBack) {
  const range_case cases[] = {
      {"mpeg视频编码宽度", "2001", &g_mpeg_width, 640, 640},
      {"mpeg视频编码宽度", "2000", &g_mpeg_width, 2000, 2000},
      {"mpeg视频系列P帧数量[3 4 6]", "5", &g_mpeg_pframes, 6, 6},
      {"mpeg视频系列P帧数量[3 4 6]", "4", &g_mpeg_pframes, 4, 4},
      {"MPEG 视频延时[0-1000ms]", "1000", &g_mpeg_video_delay, 180, 180},
      {"关键帧速率", "0", &g_keyframe_rate, 16, 16},
      {"自定义视频宽度", "29", &g_custom_width, 320, 320},
      {"自定义视频高度", "1024", &g_custom_height, 1024, 1024},
      {"音频MP3可变速率最大值", "abc", &g_mp3_vbr_max, 128, 128},
      {"转换AMR编码速率", "7", &g_amr_mode, 7, 7},
      {"转换AAC音频采样速率", "50000", &g_aac_sample_rate, 44100, 44100},
      {"转换AAC音频采样速率", "88200", &g_aac_sample_rate, 88200, 88200},
      {"转换AAC编码质量", "155", &g_aac_quality, 100, 100},
      {"转换AAC编码质量", "150", &g_aac_quality, 150, 150},
      {"转换AAC编码质量", "300", &g_aac_quality, 300, 300},
      {"转换AAC编码速率", "100000", &g_aac_rate, 160000, 160000},
      {"转换AAC编码速率", "224000", &g_aac_rate, 224000, 224000},
  };
  for (const range_case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    std::filesystem::remove(path());
    put(c.key, c.value);
    settings_load();
    EXPECT_EQ(*c.global, c.expected);
    EXPECT_EQ(stored(c.key), c.written);
  }
}

TEST_F(SettingsFile, Mp3RateAndSampleRateFollowTheMpegVersion) {
  struct mp3_case {
    const char *mode, *cbr, *rate;
    int cbr_after, rate_after;
  } cases[] = {
      {"0", "8", "48000", 64, 44100},   // 8 is no MPEG-1 Layer III rate; 48000 not the first rate
      {"0", "48", "44100", 48, 44100},  // 48 is one (ISO/IEC 11172-3)
      {"1", "48", "22050", 48, 22050}, {"2", "144", "8000", 144, 11025}, {"0", "320", "44100", 320, 44100},
  };
  for (const mp3_case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode + " cbr " + c.cbr + " rate " + c.rate);
    std::filesystem::remove(path());
    put("音频MP3音频模式", c.mode);
    put("音频MP3恒定速率", c.cbr);
    put("音频MP3音频采样速率", c.rate);
    settings_load();
    EXPECT_EQ(g_mp3_cbr_rate, c.cbr_after);
    EXPECT_EQ(g_audio_sample_rate, c.rate_after);
    EXPECT_EQ(stored("音频MP3恒定速率"), c.cbr_after);
    EXPECT_EQ(stored("音频MP3音频采样速率"), c.rate_after);
  }
}

TEST_F(SettingsFile, PagesWriteWhatTheNextStartReads) {
  settings_load();
  g_aac_type = 3;
  g_aac_quality = 40;
  g_aac_rate = 96000;
  g_aac_sample_rate = 32000;
  g_aac_channels = 1;
  g_amr_mode = 5;
  settings_write_aac_amr();
  g_mpeg_vbr = 1;
  g_mpeg_pframes = 3;
  settings_write_mpeg();
  std::snprintf(g_output_folder, sizeof g_output_folder, "%s", "/tmp/输出/");
  g_custom_width = 640;
  settings_write_output_size();

  g_aac_type = g_aac_quality = g_aac_rate = g_aac_sample_rate = g_aac_channels = g_amr_mode = 0;
  g_mpeg_vbr = 0;
  g_custom_width = 0;
  settings_load();
  EXPECT_EQ(g_aac_type, 3);
  EXPECT_EQ(g_aac_quality, 40);
  EXPECT_EQ(g_aac_rate, 96000);
  EXPECT_EQ(g_aac_sample_rate, 32000);
  EXPECT_EQ(g_aac_channels, 1);
  EXPECT_EQ(g_amr_mode, 5);
  EXPECT_EQ(g_mpeg_vbr, 1);
  EXPECT_EQ(g_mpeg_pframes, 3);
  EXPECT_EQ(g_custom_width, 640);
  EXPECT_STREQ(g_output_folder, "/tmp/输出/");
}

namespace {

// One integer key: the lowest and highest values start-up accepts, a value
// below and one above that it replaces, and its default.
struct key_case {
  const char* key;
  int (*global)();
  int low, high, below, above, fallback;
};

void PrintTo(const key_case& c, std::ostream* os) { *os << c.key; }

const key_case every_key[] = {
    {"mpeg视频编码宽度", [] { return g_mpeg_width; }, 0, 2000, -2, 2001, 640},
    {"mpeg视频编码速率", [] { return g_mpeg_bitrate; }, 1000, 2000000, 999, 2000001, 400000},
    {"mpeg视频编码VBV大小", [] { return g_mpeg_vbv; }, 10, 2000, 9, 2001, 26},
    {"mpeg视频宽高比例[0 1 2]", [] { return g_mpeg_aspect; }, 0, 2, -2, 3, 1},
    {"mpeg视频系列P帧数量[3 4 6]", [] { return g_mpeg_pframes; }, 3, 6, 2, 7, 6},
    {"MPEG VBR编码[0：非VBR 1：VBR]", [] { return int{g_mpeg_vbr}; }, 0, 1, -2, 2, 0},
    {"MPEG VCD音频填充[0：非填充 1：填充]", [] { return int{g_mpeg_vcd_audio_pad}; }, 0, 1, -2, 2, 0},
    {"MPEG PS结束填写[0：非填写 1：填写]", [] { return int{g_mpeg_ps_end_fill}; }, 0, 1, -2, 2, 0},
    {"MPEG 视频延时[0-1000ms]", [] { return g_mpeg_video_delay; }, 0, 999, -2, 1000, 180},
    {"MPEG 音频延时[0-1000ms]", [] { return g_mpeg_audio_delay; }, 0, 999, -2, 1000, 180},
    {"MPEG 合成方式", [] { return g_mpeg_mux_method; }, 0, 2, -2, 3, 2},
    {"关键帧速率", [] { return g_keyframe_rate; }, 1, 64, 0, 65, 16},
    {"自定义视频宽度", [] { return g_custom_width; }, 30, 1024, 29, 1025, 320},
    {"自定义视频高度", [] { return g_custom_height; }, 20, 1024, 19, 1025, 160},
    {"音频MP3编码类型", [] { return g_mp3_encode_type; }, 0, 2, -2, 3, 0},
    {"音频MP3可变速率编码质量", [] { return g_mp3_vbr_quality; }, 0, 9, -2, 10, 4},
    {"音频MP3可变速率最小值", [] { return g_mp3_vbr_min; }, 8, 160, 7, 161, 32},
    {"音频MP3可变速率最大值", [] { return g_mp3_vbr_max; }, 32, 320, 31, 321, 128},
    {"音频MP3平均编码速率", [] { return g_mp3_abr_rate; }, 80, 320, 79, 321, 100},
    {"音频MP3音频模式", [] { return g_mp3_audio_mode; }, 0, 2, -2, 3, 1},
    {"音频MP3音频通道", [] { return g_audio_channels; }, 1, 2, 0, 3, 2},
    {"转换AMR编码速率", [] { return g_amr_mode; }, 0, 7, -2, 8, 0},
    {"转换AAC编码类型", [] { return g_aac_type; }, 0, 4, -2, 5, 1},
    {"转换AAC编码速率", [] { return g_aac_rate; }, 64000, 256000, 63999, 256001, 160000},
    // 0 would pass the quality list (a multiple of 10) but not the range.
    {"转换AAC编码质量", [] { return g_aac_quality; }, 10, 500, 0, 501, 100},
    {"转换AAC音频采样速率", [] { return g_aac_sample_rate; }, 8000, 96000, 7999, 96001, 44100},
    {"转换AAC音频通道数", [] { return g_aac_channels; }, 1, 2, 0, 3, 2},
};

class SettingsKey : public SettingsFile, public ::testing::WithParamInterface<key_case> {};

}  // namespace

// Each key on its own in the file: its bounds are kept, the values just
// outside them and a missing key become the default, which is written back.
TEST_P(SettingsKey, KeepsItsBoundsAndReplacesWhatLiesOutside) {
  const key_case& c = GetParam();
  struct step {
    int stored;  // -1: no such key
    int loaded;
  };
  for (const step s : {step{-1, c.fallback}, step{c.low, c.low}, step{c.high, c.high}, step{c.below, c.fallback},
                       step{c.above, c.fallback}}) {
    SCOPED_TRACE(s.stored);
    std::filesystem::remove(path());
    if (s.stored != -1) put(c.key, std::to_string(s.stored).c_str());
    settings_load();
    EXPECT_EQ(c.global(), s.loaded);
    EXPECT_EQ(stored(c.key), s.loaded);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryIntegerKey, SettingsKey, ::testing::ValuesIn(every_key),
                         [](const auto& info) { return "key_" + std::to_string(info.index); });

// The colour takes 0 .. 0x1000000; the file's red byte lands in the
// COLORREF's low byte.
TEST_F(SettingsFile, ColourRangeEndsAtOneAboveWhite) {
  struct colour_case {
    const char* stored;
    COLORREF loaded;
    int written;
  } cases[] = {
      {"0", 0x000000, 0},
      {"16777215", 0xFFFFFF, 16777215},
      {"16777216", 0x000000, 16777216},  // the top of the range, beyond the 24 bits of a colour
      {"16777217", DEFAULT_UI_COLOR, 547932},
      {"-2", DEFAULT_UI_COLOR, 547932},
      {"1193046", 0x563412, 1193046},  // 0x123456
  };
  for (const colour_case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::filesystem::remove(path());
    put("软件界面颜色", c.stored);
    settings_load();
    EXPECT_EQ(g_ui_color, c.loaded);
    EXPECT_EQ(stored("软件界面颜色"), c.written);
  }
}

namespace {

int row_value(const setting_row& row) { return row.value != nullptr ? *row.value : *row.flag; }
void set_row_value(const setting_row& row, int v) {
  if (row.value != nullptr)
    *row.value = v;
  else
    *row.flag = static_cast<std::uint8_t>(v);
}

// A value within the row's range, other than its default, that its list
// keeps with the other keys at their defaults; false when there is none.
bool kept_value(const setting_row& row, int* out) {
  for (const int v : {row.low, row.high, row.low + 1, row.high - 1}) {
    if (v == row.fallback || v < row.low || v > row.high) continue;
    if (row.listed != nullptr && row.listed(v) != v) continue;
    *out = v;
    return true;
  }
  return false;
}

}  // namespace

// Every row of the table on its own: a missing key and the values just
// outside its range load the default and write it back; a kept value loads
// as it is; the row's page writes what its global holds.
TEST_F(SettingsFile, EveryRowLoadsItsDefaultKeepsItsRangeAndIsWrittenByItsPage) {
  ASSERT_FALSE(settings_rows().empty());
  for (const setting_row& row : settings_rows()) {
    SCOPED_TRACE(row.key);
    ASSERT_TRUE((row.value == nullptr) != (row.flag == nullptr));
    EXPECT_TRUE(row.fallback >= row.low && row.fallback <= row.high);
    if (row.listed != nullptr) {
      std::filesystem::remove(path());
      settings_load();
      EXPECT_EQ(row.listed(row.fallback), row.fallback);  // with the other keys at their defaults
    }
    constexpr int MISSING = -1000000000;  // no such key in the file
    for (const int outside : {MISSING, row.low - 1, row.high + 1}) {
      SCOPED_TRACE(outside);
      std::filesystem::remove(path());
      if (outside != MISSING) put(row.key, std::to_string(outside).c_str());
      settings_load();
      EXPECT_EQ(row_value(row), row.fallback);
      EXPECT_EQ(stored(row.key), row.fallback);
    }
    int kept = 0;
    if (kept_value(row, &kept)) {
      std::filesystem::remove(path());
      put(row.key, std::to_string(kept).c_str());
      settings_load();
      EXPECT_EQ(row_value(row), kept);
      EXPECT_EQ(stored(row.key), kept);
    }
    std::filesystem::remove(path());
    settings_load();
    const int written = row.fallback == row.low ? row.high : row.low;
    set_row_value(row, written);
    settings_write_page(row.group);
    EXPECT_EQ(stored(row.key), written);
    settings_load();  // the globals back to what the file holds
  }
}
