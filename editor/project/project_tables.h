// The editor's project: the input files of the file list, the edit units with
// their effect arrays, and the twelve edit-window slots, in fixed-capacity
// global tables that live as long as the process.
//
// infile_rec and unit_rec are stored in files (the project file, the file
// list) at fixed byte offsets: record_layout.h reads and writes them field by
// field. In memory their pointer fields are native pointers and their texts
// are paths as the system gives them, zero-terminated.
#pragma once

#include "project/effect_records.h"
#include "platform/wintypes.h"
#include "zarvresample/zarvpcmchange.h"

#include <atomic>
#include <cstdint>

// ---- codes ---------------------------------------------------------------------

enum AUDIOSRC : std::uint8_t {
  AUDIOSRC_SOURCE = 0,  // the source file's own sound
  AUDIOSRC_SILENCE = 1,
  AUDIOSRC_MP3 = 2,  // the MP3 file mp3_path
};

// media_kind of infile_rec. FLV: 4000 + video codec x 256 + (sound format + 1);
// SWF: 3995 + sound format. Kinds up to 1000 are sound only.
constexpr std::int32_t MEDIAKIND_MP3 = 3;
constexpr std::int32_t MEDIAKIND_AMV = 3993;
constexpr std::int32_t MEDIAKIND_MTV = 3994;
constexpr std::int32_t MEDIAKIND_SWF = 3995;
constexpr std::int32_t MEDIAKIND_FLV = 4000;
constexpr std::int32_t mediakind_flv(int video_codec, int sound_format) {
  return MEDIAKIND_FLV + video_codec * 256 + sound_format + 1;
}
constexpr int mediakind_flv_video_codec(std::int32_t kind) { return (kind - MEDIAKIND_FLV) / 256; }

enum FLVCODEC : std::int32_t {
  FLVCODEC_H263 = 2,
  FLVCODEC_SCREEN = 3,
  FLVCODEC_VP6 = 4,
  FLVCODEC_H264 = 7,
};

enum OUTMODE : std::int32_t {
  OUTMODE_FLV = 0,
  OUTMODE_AVI = 1,
  OUTMODE_MP4 = 2,
  OUTMODE_GIF = 3,
  OUTMODE_SWF = 4,
  OUTMODE_3GP = 5,
  OUTMODE_VCD = 10,
  OUTMODE_SVCD = 11,
  OUTMODE_DVD = 12,
  OUTMODE_MPEG1 = 13,
  OUTMODE_MPEG2 = 14,
};

enum VCODEC : std::int32_t {
  VCODEC_H263 = 0,
  VCODEC_MPEG4 = 1,
  VCODEC_H264 = 2,
};

// Display names of the effect kinds, as the effect lists show them.
const char* veffect_name(std::int32_t kind);  // "未知" for an unknown kind
const char* aeffect_name(std::int32_t kind);

// ---- records ---------------------------------------------------------------------

constexpr int ZARV_TEXT_LEN = 512;

// One input media file of the file list (stored size 1824 bytes).
struct infile_rec {
  std::int32_t file_no;
  char path[ZARV_TEXT_LEN];
  char video_index_path[ZARV_TEXT_LEN];
  char audio_index_path[ZARV_TEXT_LEN];
  std::int32_t audio_bits;  // FLV, SWF: bits per sample; MP3: kbit/s
  std::int32_t bit_rate;    // MTV, AMV: audio + video rate
  double sample_rate;
  std::int32_t audio_format;  // SWF: sound format; MP3: 0 none, 1 "VBRI", 2 "Xing"
  std::int32_t frame_count;
  std::int32_t file_size;
  std::int32_t duration_s;
  std::int32_t data_offset;  // MP3: offset of the first audio frame
  std::int32_t media_kind;   // also stored again at 1812
  std::int32_t channels;
  std::int32_t reserved_1588;
  std::uint8_t reserved_1592[152];
  char format_name[32];  // "FLV", "MP3", "SWF", "MTV", "AMV"
  std::int32_t width;
  std::int32_t height;
  std::int32_t reserved_1784;
  double frame_rate;
  std::uint8_t reserved_1800[12];
  std::uint8_t listed;  // 1 once written to or read from the file list
  std::uint8_t reserved_1817[7];
};

// One edit unit: a range of one source file (stored size 1128 bytes).
struct unit_rec {
  std::int32_t width;
  std::int32_t height;
  double frame_rate;
  char source_path[ZARV_TEXT_LEN];
  std::int32_t reserved_528;  // -1 at start-up and after a deletion
  std::int32_t slot;          // the edit-window slot the unit was cut from
  std::int32_t file_index;    // index of the source in g_infile_table
  std::int32_t sound_file_index;
  std::int32_t video_start;  // entry indexes into the source's video index
  std::int32_t video_end;
  std::int32_t key_start;  // key frame at or before video_start, -1 none
  std::int32_t video_start_ms;
  std::int32_t video_end_ms;
  std::int32_t veffect_count;
  veffect_rec* veffects;  // owned, veffect_count records
  std::int32_t unit_valid;
  std::uint8_t sound_kind;  // AUDIOSRC
  char mp3_path[ZARV_TEXT_LEN];
  std::int32_t sound_rate;
  std::uint8_t sound_channels;
  std::int32_t audio_start;  // entry indexes into the sound's audio index;
  std::int32_t audio_end;    // silence: 0 and the length in 30 ms steps
  std::int32_t audio_start_ms;
  std::int32_t audio_end_ms;
  std::int32_t aeffect_count;
  aeffect_rec* aeffects;  // owned, aeffect_count records
  std::int32_t reserved_1124;
};

class Cflvvideownd;
class Cflvaudiownd;

// One pair of source windows opened on an input file (memory only).
struct editslot_rec {
  std::int32_t in_use;
  std::int32_t file_index;
  std::int32_t x, y;  // place of the windows in the source pages
  void* video_hwnd;
  std::int32_t state;  // 1 holds windows, 2 closed and reusable
  char path[ZARV_TEXT_LEN];
  std::int32_t slot_no;
  std::int32_t sound_rate;
  std::atomic<std::uint8_t> playing;  // a range preview of the slot runs
  std::atomic<std::uint8_t> playing2;
  Cflvvideownd* video_wnd;
  Cflvaudiownd* audio_wnd;
  std::int32_t file_size;
  std::int32_t sound_channels;
  Czarvpcmchange resampler;
  std::int32_t cleared_word;
  double duration_s;
  std::int32_t width, height;
  double frame_rate;
  char text[ZARV_TEXT_LEN];
  std::int32_t sound_kind;  // AUDIOSRC
  char mp3_path[ZARV_TEXT_LEN];
};

// ---- tables ---------------------------------------------------------------------

constexpr int INFILE_CAPACITY = 256;
constexpr int UNIT_CAPACITY = 256;  // at most UNIT_CAPACITY - 1 units exist
constexpr int SLOT_CAPACITY = 12;

extern infile_rec g_infile_table[INFILE_CAPACITY];
extern int g_infile_count;
extern unit_rec g_unit_table[UNIT_CAPACITY];
extern int g_unit_count;
extern editslot_rec g_slot_table[SLOT_CAPACITY];
extern int g_slot_count;
extern std::atomic<std::uint8_t> g_dirty;  // the project changed since new, open or save
extern int g_file_serial;

// Start-up state of the unit and slot tables.
void project_tables_init();

// Frees a unit's effect arrays and extra blocks; an array whose count is 0
// is never touched, whatever its pointer holds.
void unit_release_effects(unit_rec& unit);

// Appends a file record; refuses (with a message, -1) when the table is full.
int infile_table_add(const infile_rec& file);

// Index of the first file whose path equals `path` byte for byte, or -1.
int infile_find(const char* path);

// 1 while a preview, playback, analysis or render thread runs; the stop
// commands and a new project clear it, and every thread loop polls it.
extern std::atomic<std::uint8_t> g_playing;
