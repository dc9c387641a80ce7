#include "project/settings_file.h"

#include "platform/kernel.h"
#include "platform/profile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

COLORREF g_ui_color = DEFAULT_UI_COLOR;
char g_output_folder[256] = "";
int g_mpeg_width = 640, g_mpeg_bitrate = 400000, g_mpeg_vbv = 26, g_mpeg_aspect = 1, g_mpeg_pframes = 6;
std::uint8_t g_mpeg_vbr = 0, g_mpeg_vcd_audio_pad = 0, g_mpeg_ps_end_fill = 0;
int g_mpeg_video_delay = 180, g_mpeg_audio_delay = 180, g_mpeg_mux_method = 2;
int g_keyframe_rate = 16, g_custom_width = 320, g_custom_height = 160;
int g_mp3_encode_type = 0, g_mp3_vbr_quality = 4, g_mp3_vbr_min = 32, g_mp3_vbr_max = 128, g_mp3_abr_rate = 100;
int g_mp3_cbr_rate = 64, g_mp3_audio_mode = 1, g_audio_sample_rate = 22050, g_audio_channels = 2;
int g_amr_mode = 0, g_aac_type = 1, g_aac_rate = 160000, g_aac_quality = 100, g_aac_sample_rate = 44100,
    g_aac_channels = 2;

namespace {

std::string settings_folder;

const char* const KEY_UI_COLOR = "软件界面颜色";
const char* const KEY_OUTPUT_FOLDER = "FLV编辑器输出文件保存路径";
const char* const KEY_MPEG_VBR = "MPEG VBR编码[0：非VBR 1：VBR]";
const char* const KEY_MPEG_VCD_PAD = "MPEG VCD音频填充[0：非填充 1：填充]";
const char* const KEY_MPEG_PS_FILL = "MPEG PS结束填写[0：非填写 1：填写]";
const char* const KEY_MP3_CBR = "音频MP3恒定速率";
const char* const KEY_MP3_MODE = "音频MP3音频模式";
const char* const KEY_MP3_RATE = "音频MP3音频采样速率";

int flag_value(std::uint8_t v) { return v; }

// Layer III bit rates 1 to 14 of each MPEG version.
bool is_layer3_bitrate(int kbps, int mode) {
  static const int mpeg1[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int mpeg2[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  const int* table = mode == 0 ? mpeg1 : mpeg2;
  return std::find(table, table + 14, kbps) != table + 14;
}

bool one_of(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

Cinifile ini;

// Reads one key into `global`; an out-of-range value becomes the default,
// which is written back at once.
void load_int(const char* key, int& global, bool (*accepted)(int), int fallback) {
  const int v = ini.read_int(SETTINGS_SECTION, key, SETTINGS_FILE_NAME);
  if (accepted(v)) {
    global = v;
    return;
  }
  global = fallback;
  ini.write_int(key, SETTINGS_SECTION, SETTINGS_FILE_NAME, fallback);
}

void load_range(const char* key, int& global, int low, int high, int fallback) {
  const int v = ini.read_int(SETTINGS_SECTION, key, SETTINGS_FILE_NAME);
  if (v >= low && v <= high) {
    global = v;
    return;
  }
  global = fallback;
  ini.write_int(key, SETTINGS_SECTION, SETTINGS_FILE_NAME, fallback);
}

void load_flag(const char* key, std::uint8_t& global) {
  int v = 0;
  load_range(key, v, 0, 1, 0);
  global = v != 0 ? 1 : 0;
}

// A value that passed its range but is not in its list is replaced too.
void restrict_to(const char* key, int& global, bool in_list, int fallback) {
  if (in_list) return;
  global = fallback;
  ini.write_int(key, SETTINGS_SECTION, SETTINGS_FILE_NAME, fallback);
}

void write(const char* key, int value) { ini.write_int(key, SETTINGS_SECTION, SETTINGS_FILE_NAME, value); }

// The file keeps 0xRRGGBB; the COLORREF keeps red in the low byte.
COLORREF swap_red_blue(DWORD v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }

}  // namespace

int Cinifile::read_int(const char* section, const char* key, const char* file_name) {
  return static_cast<int>(GetPrivateProfileIntA(section, key, -1, settings_file_path(file_name).c_str()));
}

void Cinifile::read_string(const char* section, const char* key, const char* file_name, char* out) {
  GetPrivateProfileStringA(section, key, "", out, 255, settings_file_path(file_name).c_str());
}

void Cinifile::write_int(const char* key, const char* section, const char* file_name, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  WritePrivateProfileStringA(section, key, text, settings_file_path(file_name).c_str());
}

BOOL Cinifile::write_string(const char* section, const char* key, const char* file_name, const char* value) {
  WritePrivateProfileStringA(section, key, value, settings_file_path(file_name).c_str());
  return TRUE;
}

std::string settings_file_path(const char* file_name) {
  return (settings_folder.empty() ? platform_program_dir() : settings_folder) + "/" + file_name;
}

void settings_set_folder(const char* folder) { settings_folder = folder != nullptr ? folder : ""; }

const char* settings_default_output_folder() {
  static const std::string folder = platform_program_dir() + "/";
  return folder.c_str();
}

void settings_load() {
  const int colour = ini.read_int(SETTINGS_SECTION, KEY_UI_COLOR, SETTINGS_FILE_NAME);
  if (colour >= 0 && colour <= 0x1000000) {
    g_ui_color = swap_red_blue(static_cast<DWORD>(colour));
  } else {
    g_ui_color = DEFAULT_UI_COLOR;
    write(KEY_UI_COLOR, static_cast<int>(swap_red_blue(DEFAULT_UI_COLOR)));
  }

  char folder[256] = "";
  ini.read_string(SETTINGS_SECTION, KEY_OUTPUT_FOLDER, SETTINGS_FILE_NAME, folder);
  if (std::strlen(folder) > 1) {
    std::snprintf(g_output_folder, sizeof g_output_folder, "%s", folder);
  } else {
    std::snprintf(g_output_folder, sizeof g_output_folder, "%s", settings_default_output_folder());
    ini.write_string(SETTINGS_SECTION, KEY_OUTPUT_FOLDER, SETTINGS_FILE_NAME, g_output_folder);
  }

  load_range("mpeg视频编码宽度", g_mpeg_width, 0, 2000, 640);
  load_range("mpeg视频编码速率", g_mpeg_bitrate, 1000, 2000000, 400000);
  load_range("mpeg视频编码VBV大小", g_mpeg_vbv, 10, 2000, 26);
  load_range("mpeg视频宽高比例[0 1 2]", g_mpeg_aspect, 0, 2, 1);
  load_int(
      "mpeg视频系列P帧数量[3 4 6]", g_mpeg_pframes,
      [](int v) {
        return one_of(v, {3, 4, 6});
      },
      6);
  load_flag(KEY_MPEG_VBR, g_mpeg_vbr);
  load_flag(KEY_MPEG_VCD_PAD, g_mpeg_vcd_audio_pad);
  load_flag(KEY_MPEG_PS_FILL, g_mpeg_ps_end_fill);
  load_range("MPEG 视频延时[0-1000ms]", g_mpeg_video_delay, 0, 999, 180);
  load_range("MPEG 音频延时[0-1000ms]", g_mpeg_audio_delay, 0, 999, 180);
  load_range("MPEG 合成方式", g_mpeg_mux_method, 0, 2, 2);
  load_range("关键帧速率", g_keyframe_rate, 1, 64, 16);
  load_range("自定义视频宽度", g_custom_width, 30, 1024, 320);
  load_range("自定义视频高度", g_custom_height, 20, 1024, 160);
  load_range("音频MP3编码类型", g_mp3_encode_type, 0, 2, 0);
  load_range("音频MP3可变速率编码质量", g_mp3_vbr_quality, 0, 9, 4);
  load_range("音频MP3可变速率最小值", g_mp3_vbr_min, 8, 160, 32);
  load_range("音频MP3可变速率最大值", g_mp3_vbr_max, 32, 320, 128);
  load_range("音频MP3平均编码速率", g_mp3_abr_rate, 80, 320, 100);
  load_int(
      KEY_MP3_CBR, g_mp3_cbr_rate, [](int v) { return v != -1 && v <= 320; }, 64);
  load_range(KEY_MP3_MODE, g_mp3_audio_mode, 0, 2, 1);
  load_range(KEY_MP3_RATE, g_audio_sample_rate, 8000, 44100, 22050);
  load_range("音频MP3音频通道", g_audio_channels, 1, 2, 2);
  load_range("转换AMR编码速率", g_amr_mode, 0, 7, 0);

  restrict_to(KEY_MP3_CBR, g_mp3_cbr_rate, is_layer3_bitrate(g_mp3_cbr_rate, g_mp3_audio_mode), 64);
  static const int first_rate[] = {44100, 22050, 11025};
  restrict_to(KEY_MP3_RATE, g_audio_sample_rate, g_audio_sample_rate == first_rate[g_mp3_audio_mode],
              first_rate[g_mp3_audio_mode]);

  load_range("转换AAC编码类型", g_aac_type, 0, 4, 1);
  load_range("转换AAC编码速率", g_aac_rate, 64000, 256000, 160000);
  load_range("转换AAC编码质量", g_aac_quality, 10, 500, 100);
  load_range("转换AAC音频采样速率", g_aac_sample_rate, 8000, 96000, 44100);
  load_range("转换AAC音频通道数", g_aac_channels, 1, 2, 2);

  restrict_to(
      "转换AAC音频采样速率", g_aac_sample_rate,
      one_of(g_aac_sample_rate, {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000}),
      44100);
  const bool quality_listed =
      (g_aac_quality % 10 == 0 && g_aac_quality <= 150) || one_of(g_aac_quality, {200, 300, 400, 500});
  restrict_to("转换AAC编码质量", g_aac_quality, quality_listed, 100);
  restrict_to("转换AAC编码速率", g_aac_rate,
              one_of(g_aac_rate, {64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000}), 160000);
}

void settings_write_output_size() {
  write("自定义视频宽度", g_custom_width);
  write("关键帧速率", g_keyframe_rate);
  write("自定义视频高度", g_custom_height);
  ini.write_string(SETTINGS_SECTION, KEY_OUTPUT_FOLDER, SETTINGS_FILE_NAME, g_output_folder);
}

void settings_write_mp3() {
  write("音频MP3编码类型", g_mp3_encode_type);
  write("音频MP3可变速率编码质量", g_mp3_vbr_quality);
  write("音频MP3可变速率最小值", g_mp3_vbr_min);
  write("音频MP3可变速率最大值", g_mp3_vbr_max);
  write("音频MP3平均编码速率", g_mp3_abr_rate);
  write(KEY_MP3_CBR, g_mp3_cbr_rate);
  write(KEY_MP3_MODE, g_mp3_audio_mode);
  write(KEY_MP3_RATE, g_audio_sample_rate);
  write("音频MP3音频通道", g_audio_channels);
}

void settings_write_aac_amr() {
  write("转换AAC编码类型", g_aac_type);
  write("转换AAC编码质量", g_aac_quality);
  write("转换AAC编码速率", g_aac_rate);
  write("转换AAC音频采样速率", g_aac_sample_rate);
  write("转换AAC音频通道数", g_aac_channels);
  write("转换AMR编码速率", g_amr_mode);
}

void settings_write_mpeg() {
  write(KEY_MPEG_VBR, flag_value(g_mpeg_vbr));
  write(KEY_MPEG_VCD_PAD, flag_value(g_mpeg_vcd_audio_pad));
  write(KEY_MPEG_PS_FILL, flag_value(g_mpeg_ps_end_fill));
  write("MPEG 视频延时[0-1000ms]", g_mpeg_video_delay);
  write("MPEG 音频延时[0-1000ms]", g_mpeg_audio_delay);
  write("MPEG 合成方式", g_mpeg_mux_method);
  write("mpeg视频编码宽度", g_mpeg_width);
  write("mpeg视频编码速率", g_mpeg_bitrate);
  write("mpeg视频编码VBV大小", g_mpeg_vbv);
  write("mpeg视频宽高比例[0 1 2]", g_mpeg_aspect);
  write("mpeg视频系列P帧数量[3 4 6]", g_mpeg_pframes);
}

void settings_write_ui_color() { write(KEY_UI_COLOR, static_cast<int>(swap_red_blue(g_ui_color))); }
