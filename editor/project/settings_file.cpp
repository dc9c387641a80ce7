/*
 * Moves the editor's options between globals and a private-profile ini file, driven by one table
 * that ties a key to its global, range, fallback and page. Start-up goes through the table twice:
 * the first pass reads and range-checks the keys, the second applies the list rules, some of which
 * look at another key's value. Saving a page filters the same table by group and orders it by
 * write_rank. The UI colour and the output folder are handled beside the table. Paths are built by
 * settings_file_path at each access, so a changed folder redirects later reads and writes alike.
 */
#include "project/settings_file.h"

#include "platform/kernel.h"
#include "platform/profile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

COLORREF g_ui_color = DEFAULT_UI_COLOR;
char g_output_folder[256] = "";
// These initial values, and those of the integer settings below, repeat the fallbacks in ROWS, so
// code that runs before settings_load sees the defaults. Change both places together.
int g_mpeg_width = 640, g_mpeg_bitrate = 400000, g_mpeg_vbv = 26, g_mpeg_aspect = 1, g_mpeg_pframes = 6;
std::uint8_t g_mpeg_vbr = 0, g_mpeg_vcd_audio_pad = 0, g_mpeg_ps_end_fill = 0;
int g_mpeg_video_delay = 180, g_mpeg_audio_delay = 180, g_mpeg_mux_method = 2;
int g_keyframe_rate = 16, g_custom_width = 320, g_custom_height = 160;
int g_mp3_encode_type = 0, g_mp3_vbr_quality = 4, g_mp3_vbr_min = 32, g_mp3_vbr_max = 128, g_mp3_abr_rate = 100;
int g_mp3_cbr_rate = 64, g_mp3_audio_mode = 1, g_audio_sample_rate = 22050, g_audio_channels = 2;
int g_amr_mode = 0, g_aac_type = 1, g_aac_rate = 160000, g_aac_quality = 100, g_aac_sample_rate = 44100,
    g_aac_channels = 2;

namespace {

// Empty means the program's own folder; settings_file_path makes that choice at each call.
std::string settings_folder;

const char* const KEY_UI_COLOR = "软件界面颜色";
const char* const KEY_OUTPUT_FOLDER = "FLV编辑器输出文件保存路径";
// Layer III bit rates 1 to 14 of each MPEG version.
bool is_layer3_bitrate(int kbps, int mode) {
  // Both tables hold 14 rates, the count the search below relies on. 320 is listed only for mode 0
  // and 144 only for the other modes.
  static const int mpeg1[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int mpeg2[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  const int* table = mode == 0 ? mpeg1 : mpeg2;
  return std::find(table, table + 14, kbps) != table + 14;
}

bool one_of(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// The list rules that a value within its range must pass too; each returns
// the value itself when listed, otherwise what replaces it.
int listed_pframes(int v) { return one_of(v, {3, 4, 6}) ? v : 6; }
// Needs the audio mode already read and in range. With mode 1 a rate of 320 becomes 64, and 64 is
// in both tables, so the replacement is valid for any mode.
int listed_mp3_cbr(int v) { return is_layer3_bitrate(v, g_mp3_audio_mode) ? v : 64; }
// The MP3 sample rate is the first rate of the MPEG version.
int listed_mp3_sample_rate(int v) {
  // The index is the audio mode, which its row limits to 0..2 before this rule runs. A stored
  // 22050 with mode 0 becomes 44100.
  static const int first_rate[] = {44100, 22050, 11025};
  return v == first_rate[g_mp3_audio_mode] ? v : first_rate[g_mp3_audio_mode];
}
int listed_aac_sample_rate(int v) {
  return one_of(v, {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000}) ? v : 44100;
}
// Accepts multiples of 10 up to 150 and four larger steps: 150 and 200 stay, 155 and 160 become
// 100. The lower bound comes from the row's range, as 0 would pass here.
int listed_aac_quality(int v) { return (v % 10 == 0 && v <= 150) || one_of(v, {200, 300, 400, 500}) ? v : 100; }
// 144000 lies within the row's range but is not listed, so it becomes 160000.
int listed_aac_rate(int v) {
  return one_of(v, {64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000}) ? v : 160000;
}

Cinifile ini;

// The integer keys in the order start-up reads them (the order in which a
// new file receives them). write_rank orders each page's writer.
const setting_row ROWS[] = {
    {"mpeg视频编码宽度", &g_mpeg_width, nullptr, 0, 2000, 640, SETTINGS_GROUP_MPEG, 6, nullptr},
    {"mpeg视频编码速率", &g_mpeg_bitrate, nullptr, 1000, 2000000, 400000, SETTINGS_GROUP_MPEG, 7, nullptr},
    {"mpeg视频编码VBV大小", &g_mpeg_vbv, nullptr, 10, 2000, 26, SETTINGS_GROUP_MPEG, 8, nullptr},
    {"mpeg视频宽高比例[0 1 2]", &g_mpeg_aspect, nullptr, 0, 2, 1, SETTINGS_GROUP_MPEG, 9, nullptr},
    {"mpeg视频系列P帧数量[3 4 6]", &g_mpeg_pframes, nullptr, 3, 6, 6, SETTINGS_GROUP_MPEG, 10, listed_pframes},
    {"MPEG VBR编码[0：非VBR 1：VBR]", nullptr, &g_mpeg_vbr, 0, 1, 0, SETTINGS_GROUP_MPEG, 0, nullptr},
    {"MPEG VCD音频填充[0：非填充 1：填充]", nullptr, &g_mpeg_vcd_audio_pad, 0, 1, 0, SETTINGS_GROUP_MPEG, 1, nullptr},
    {"MPEG PS结束填写[0：非填写 1：填写]", nullptr, &g_mpeg_ps_end_fill, 0, 1, 0, SETTINGS_GROUP_MPEG, 2, nullptr},
    {"MPEG 视频延时[0-1000ms]", &g_mpeg_video_delay, nullptr, 0, 999, 180, SETTINGS_GROUP_MPEG, 3, nullptr},
    {"MPEG 音频延时[0-1000ms]", &g_mpeg_audio_delay, nullptr, 0, 999, 180, SETTINGS_GROUP_MPEG, 4, nullptr},
    {"MPEG 合成方式", &g_mpeg_mux_method, nullptr, 0, 2, 2, SETTINGS_GROUP_MPEG, 5, nullptr},
    {"关键帧速率", &g_keyframe_rate, nullptr, 1, 64, 16, SETTINGS_GROUP_OUTPUT_SIZE, 1, nullptr},
    {"自定义视频宽度", &g_custom_width, nullptr, 30, 1024, 320, SETTINGS_GROUP_OUTPUT_SIZE, 0, nullptr},
    {"自定义视频高度", &g_custom_height, nullptr, 20, 1024, 160, SETTINGS_GROUP_OUTPUT_SIZE, 2, nullptr},
    {"音频MP3编码类型", &g_mp3_encode_type, nullptr, 0, 2, 0, SETTINGS_GROUP_MP3, 0, nullptr},
    {"音频MP3可变速率编码质量", &g_mp3_vbr_quality, nullptr, 0, 9, 4, SETTINGS_GROUP_MP3, 1, nullptr},
    {"音频MP3可变速率最小值", &g_mp3_vbr_min, nullptr, 8, 160, 32, SETTINGS_GROUP_MP3, 2, nullptr},
    {"音频MP3可变速率最大值", &g_mp3_vbr_max, nullptr, 32, 320, 128, SETTINGS_GROUP_MP3, 3, nullptr},
    {"音频MP3平均编码速率", &g_mp3_abr_rate, nullptr, 80, 320, 100, SETTINGS_GROUP_MP3, 4, nullptr},
    // The bit rate's list depends on the MPEG version read after it: the
    // lists are checked once every key is in.
    {"音频MP3恒定速率", &g_mp3_cbr_rate, nullptr, 8, 320, 64, SETTINGS_GROUP_MP3, 5, listed_mp3_cbr},
    {"音频MP3音频模式", &g_mp3_audio_mode, nullptr, 0, 2, 1, SETTINGS_GROUP_MP3, 6, nullptr},
    {"音频MP3音频采样速率", &g_audio_sample_rate, nullptr, 8000, 44100, 22050, SETTINGS_GROUP_MP3, 7,
     listed_mp3_sample_rate},
    {"音频MP3音频通道", &g_audio_channels, nullptr, 1, 2, 2, SETTINGS_GROUP_MP3, 8, nullptr},
    {"转换AMR编码速率", &g_amr_mode, nullptr, 0, 7, 0, SETTINGS_GROUP_AAC_AMR, 5, nullptr},
    {"转换AAC编码类型", &g_aac_type, nullptr, 0, 4, 1, SETTINGS_GROUP_AAC_AMR, 0, nullptr},
    {"转换AAC编码速率", &g_aac_rate, nullptr, 64000, 256000, 160000, SETTINGS_GROUP_AAC_AMR, 2, listed_aac_rate},
    {"转换AAC编码质量", &g_aac_quality, nullptr, 10, 500, 100, SETTINGS_GROUP_AAC_AMR, 1, listed_aac_quality},
    {"转换AAC音频采样速率", &g_aac_sample_rate, nullptr, 8000, 96000, 44100, SETTINGS_GROUP_AAC_AMR, 3,
     listed_aac_sample_rate},
    {"转换AAC音频通道数", &g_aac_channels, nullptr, 1, 2, 2, SETTINGS_GROUP_AAC_AMR, 4, nullptr},
};

void write(const char* key, int value) { ini.write_int(key, SETTINGS_SECTION, SETTINGS_FILE_NAME, value); }

// A row sets exactly one of its two pointers, and the other is null; a row with neither would
// dereference null here.
int value_of(const setting_row& row) { return row.value != nullptr ? *row.value : *row.flag; }
void set_value(const setting_row& row, int v) {
  if (row.value != nullptr)
    *row.value = v;
  else
    *row.flag = v != 0 ? 1 : 0;
}

// Reads one key into its global; a value outside its range becomes the
// default, which is written back at once.
void load_row(const setting_row& row) {
  // A missing key reads as -1. No row has a low bound under 0, so a missing key always falls
  // through to the default below; a row that allowed -1 could not tell the two apart.
  const int v = ini.read_int(SETTINGS_SECTION, row.key, SETTINGS_FILE_NAME);
  // Both ends are accepted: an MPEG width of 2000 is kept, 2001 becomes 640.
  if (v >= row.low && v <= row.high) {
    set_value(row, v);
    return;
  }
  set_value(row, row.fallback);
  write(row.key, row.fallback);
}

// A value within its range but not in its list is replaced and written back.
void correct_listed(const setting_row& row) {
  if (row.listed == nullptr) return;
  const int v = value_of(row);
  const int listed = row.listed(v);
  if (listed == v) return;
  // The global is set along with the file, so the running editor and the next start agree on the
  // value.
  set_value(row, listed);
  write(row.key, listed);
}

// A page's keys, in the order its writer has always written them.
void write_group(SETTINGS_GROUP group) {
  // Scans the whole table once per rank. Ranks past the end of a group match nothing, and a rank
  // not below the table's size would never be written. For the MPEG page the VBR flag (rank 0)
  // goes first, although the width (rank 6) is the table's first row.
  for (int rank = 0; rank < static_cast<int>(std::size(ROWS)); ++rank)
    for (const setting_row& row : ROWS)
      if (row.group == group && row.write_rank == rank) write(row.key, value_of(row));
}

// The file keeps 0xRRGGBB; the COLORREF keeps red in the low byte.
COLORREF swap_red_blue(DWORD v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }

}  // namespace

int Cinifile::read_int(const char* section, const char* key, const char* file_name) {
  // The call returns an unsigned value; the cast turns the default back into the -1 that callers
  // test for.
  return static_cast<int>(GetPrivateProfileIntA(section, key, -1, settings_file_path(file_name).c_str()));
}

void Cinifile::read_string(const char* section, const char* key, const char* file_name, char* out) {
  // The limit of 255 includes the terminating zero, so the caller's buffer needs at least that
  // many bytes.
  GetPrivateProfileStringA(section, key, "", out, 255, settings_file_path(file_name).c_str());
}

void Cinifile::write_int(const char* key, const char* section, const char* file_name, int value) {
  // The longest int, -2147483648, takes 12 bytes with its terminating zero.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  WritePrivateProfileStringA(section, key, text, settings_file_path(file_name).c_str());
}

BOOL Cinifile::write_string(const char* section, const char* key, const char* file_name, const char* value) {
  WritePrivateProfileStringA(section, key, value, settings_file_path(file_name).c_str());
  return TRUE;
}

std::span<const setting_row> settings_rows() { return ROWS; }

std::string settings_file_path(const char* file_name) {
  return (settings_folder.empty() ? platform_program_dir() : settings_folder) + "/" + file_name;
}

// Null or an empty text goes back to the program's folder. The folder is given without a trailing
// slash, since settings_file_path adds one.
void settings_set_folder(const char* folder) { settings_folder = folder != nullptr ? folder : ""; }

const char* settings_default_output_folder() {
  // Built on the first call and kept, so the returned pointer stays valid; settings_set_folder has
  // no effect on it.
  static const std::string folder = platform_program_dir() + "/";
  return folder.c_str();
}

void settings_load() {
  const int colour = ini.read_int(SETTINGS_SECTION, KEY_UI_COLOR, SETTINGS_FILE_NAME);
  // The -1 of a missing key fails this test and leads to the default.
  if (colour >= 0 && colour <= 0x1000000) {
    // The stored 547932 is 0x085C5C, which becomes the COLORREF 0x5C5C08. The swap is its own
    // inverse, so the same function serves for writing.
    g_ui_color = swap_red_blue(static_cast<DWORD>(colour));
  } else {
    g_ui_color = DEFAULT_UI_COLOR;
    write(KEY_UI_COLOR, static_cast<int>(swap_red_blue(DEFAULT_UI_COLOR)));
  }

  char folder[256] = "";
  ini.read_string(SETTINGS_SECTION, KEY_OUTPUT_FOLDER, SETTINGS_FILE_NAME, folder);
  // A missing key gives an empty text; that, or a single character, is replaced by the program's
  // folder and written back.
  if (std::strlen(folder) > 1) {
    std::snprintf(g_output_folder, sizeof g_output_folder, "%s", folder);
  } else {
    std::snprintf(g_output_folder, sizeof g_output_folder, "%s", settings_default_output_folder());
    ini.write_string(SETTINGS_SECTION, KEY_OUTPUT_FOLDER, SETTINGS_FILE_NAME, g_output_folder);
  }

  for (const setting_row& row : ROWS) load_row(row);
  // Has to be a second pass, because the constant MP3 rate's row comes before the audio mode's.
  // Checked while reading, a stored rate of 320 with mode 0 would be tested against the initial
  // mode 1 and lost to 64.
  for (const setting_row& row : ROWS) correct_listed(row);
}

void settings_write_page(SETTINGS_GROUP page) {
  write_group(page);
  // The folder is a text and has no row in the table, so this page writes it separately, after its
  // integer keys.
  if (page == SETTINGS_GROUP_OUTPUT_SIZE)
    ini.write_string(SETTINGS_SECTION, KEY_OUTPUT_FOLDER, SETTINGS_FILE_NAME, g_output_folder);
}

void settings_write_output_size() { settings_write_page(SETTINGS_GROUP_OUTPUT_SIZE); }
void settings_write_mp3() { settings_write_page(SETTINGS_GROUP_MP3); }
void settings_write_aac_amr() { settings_write_page(SETTINGS_GROUP_AAC_AMR); }
void settings_write_mpeg() { settings_write_page(SETTINGS_GROUP_MPEG); }

void settings_write_ui_color() { write(KEY_UI_COLOR, static_cast<int>(swap_red_blue(g_ui_color))); }
