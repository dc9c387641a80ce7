// The editor's settings file "zarvopts.ini" beside the program: one section,
// read into globals at start-up (out-of-range values replaced by their
// defaults and written back), written by the output parameter pages and,
// for the UI colour, at exit.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <span>
#include <string>

constexpr const char* SETTINGS_FILE_NAME = "zarvopts.ini";
constexpr const char* SETTINGS_SECTION = "QuvelFLV编辑器";

// Private-profile access to a file in the program's folder, by bare name.
class Cinifile {
public:
  virtual ~Cinifile() = default;
  // The key's integer, -1 when the key is missing.
  int read_int(const char* section, const char* key, const char* file_name);
  // The key's text into a 255-byte buffer, "" when missing.
  void read_string(const char* section, const char* key, const char* file_name, char* out);
  // The key comes before the section in this operation only.
  void write_int(const char* key, const char* section, const char* file_name, int value);
  BOOL write_string(const char* section, const char* key, const char* file_name, const char* value);
};

extern COLORREF g_ui_color;
extern char g_output_folder[256];
extern int g_mpeg_width, g_mpeg_bitrate, g_mpeg_vbv, g_mpeg_aspect, g_mpeg_pframes;
extern std::uint8_t g_mpeg_vbr, g_mpeg_vcd_audio_pad, g_mpeg_ps_end_fill;
extern int g_mpeg_video_delay, g_mpeg_audio_delay, g_mpeg_mux_method;
extern int g_keyframe_rate, g_custom_width, g_custom_height;
extern int g_mp3_encode_type, g_mp3_vbr_quality, g_mp3_vbr_min, g_mp3_vbr_max, g_mp3_abr_rate;
extern int g_mp3_cbr_rate, g_mp3_audio_mode, g_audio_sample_rate, g_audio_channels;
extern int g_amr_mode, g_aac_type, g_aac_rate, g_aac_quality, g_aac_sample_rate, g_aac_channels;

constexpr COLORREF DEFAULT_UI_COLOR = 0x5C5C08;  // 547932 (0x085C5C) in the file

// The output parameter page whose writer stores a key.
enum SETTINGS_GROUP : std::int32_t {
  SETTINGS_GROUP_OUTPUT_SIZE,  // settings_write_output_size
  SETTINGS_GROUP_MP3,          // settings_write_mp3
  SETTINGS_GROUP_AAC_AMR,      // settings_write_aac_amr
  SETTINGS_GROUP_MPEG,         // settings_write_mpeg
};

// One integer key of the file: its global (an int, or a 0/1 flag byte), the
// range start-up accepts and the default that replaces anything outside it.
// A new setting is one row of the table in settings_file.cpp.
struct setting_row {
  const char* key;
  int* value;          // null for a flag
  std::uint8_t* flag;  // null for an int
  int low, high, fallback;
  SETTINGS_GROUP group;
  int write_rank;  // the place among its group's keys when the page writes them
  // Null, or a list the value must also be in once every key is read: the
  // value itself when listed, otherwise its replacement.
  int (*listed)(int);
};

// The rows in the order start-up reads them. The UI colour and the output
// folder are not among them (a colour and a text).
std::span<const setting_row> settings_rows();

// Reads every key into its global, correcting and writing back what is out
// of range (the start-up order of the main dialog).
void settings_load();

// The groups of keys each output parameter page writes when confirmed
// (settings_write_page of its group; the video page's adds the output folder).
void settings_write_page(SETTINGS_GROUP page);
void settings_write_output_size();
void settings_write_mp3();
void settings_write_aac_amr();
void settings_write_mpeg();
// At exit.
void settings_write_ui_color();

// The folder that holds the settings file: the program's folder unless a
// test points it elsewhere.
void settings_set_folder(const char* folder);
// The file of that name in the settings file's folder (the program's files
// that live beside it, such as the file list).
std::string settings_file_path(const char* file_name);

// The folder the program runs from, with a trailing '/'.
const char* settings_default_output_folder();
