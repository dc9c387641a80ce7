// The player's file record: what the probe learns of one media file, the
// type code that chooses its playback engine, and the record format of the
// file-list cache "mpgfileinfo.dat" (stored byte for byte, little-endian).
#pragma once

#include "splitter/splitter.h"

#include <cstddef>
#include <cstdint>

// Type codes (field `type`). Several kinds add a figure to their base:
// SWF + sound format, FLV + 256 x video codec + (sound format + 1), MP4 +
// 256 x video kind + sound kind, the filter-graph kinds + the probe marks,
// CD + track number.
enum PLAYER_FILE_TYPE : int {
  PLAYER_TYPE_MPEG_VIDEO_ES = 2,  // video without sound (refused)
  PLAYER_TYPE_MPEG_TS = 3,
  PLAYER_TYPE_MPEG_PS_AC3 = 5,
  PLAYER_TYPE_MPEG_PS = 6,  // MPEG audio; also PES streams
  PLAYER_TYPE_MPEG_AUDIO_ES = 10,
  PLAYER_TYPE_AC3_ES = 11,
  PLAYER_TYPE_MPEG4_AVI = 99,
  PLAYER_TYPE_AMV = 3993,
  PLAYER_TYPE_MTV = 3994,
  PLAYER_TYPE_SWF = 3995,
  PLAYER_TYPE_FLV = 4000,
  PLAYER_TYPE_ASF = 5000,
  PLAYER_TYPE_RM = 6000,
  PLAYER_TYPE_MOV = 7000,
  PLAYER_TYPE_OTHER = 8000,
  PLAYER_TYPE_MP4 = 9000,
  PLAYER_TYPE_CD = 10000,
};
// The marks of the filter-graph kinds: its sound and its video probe succeeded.
constexpr int PLAYER_TYPE_MARK_SOUND = 1;
constexpr int PLAYER_TYPE_MARK_VIDEO = 2;
// A WAVE file described from its own header (no filter graph on this
// platform): a code the dispatcher sends through the stream probe, which
// starts the WAV engine.
constexpr int PLAYER_TYPE_WAVE = 8999;
// A Standard MIDI File, likewise: the stream probe starts the MIDI player.
constexpr int PLAYER_TYPE_MIDI = 8999;

struct player_file_rec {
  std::int32_t list_number;     // the file manager's row number
  char path[256];               // an audio-CD track: "CD曲目%d"
  std::int32_t audio_figure;    // FLV sample size; SWF sample-size figure; MPEG layer; AC-3 0
  std::int32_t audio_bit_rate;  // kbit/s (MTV, AMV, MP4: the readers' rate figures summed)
  std::int32_t reserved0;
  double sample_rate;
  std::int32_t audio_mode;  // MPEG: channels; AC-3: acmod; AVI: channels; SWF: sound format
  std::int32_t
      play_unit;  // MPEG: ms per 3760 bytes; AVI: 1200 / fps; MTV/AMV/SWF: frames; FLV: audio tags + 1; MP4: sound kind
  std::int32_t file_size;
  std::int32_t seconds;
  std::int32_t begin;  // MPEG: the first pack's offset; MP4: the chosen video track's figure
  std::int32_t type;   // PLAYER_FILE_TYPE
  std::int32_t channels;
  std::int32_t video_frames;   // MPEG: seconds x fps; AVI: video chunks; MP4: the chosen video track
  std::int32_t audio_entries;  // AVI: audio chunks; MP4: the chosen sound track
  std::int32_t reserved1;
  video_stream_rec avi_video;  // AVI only
  avi_audio_rec avi_audio;     // AVI only
  char type_name[32];
  std::int32_t width;
  std::int32_t height;
  std::int32_t video_bit_rate;
  std::int32_t reserved2;
  double frame_rate;
  std::int32_t vbv_size;
  std::int32_t aspect;
  std::int32_t reserved3;
  std::int32_t type_copy;
};
static_assert(sizeof(player_file_rec) == 536);
static_assert(offsetof(player_file_rec, sample_rate) == 272 && offsetof(player_file_rec, type) == 300 &&
              offsetof(player_file_rec, avi_video) == 320 && offsetof(player_file_rec, avi_audio) == 400 &&
              offsetof(player_file_rec, type_name) == 464 && offsetof(player_file_rec, frame_rate) == 512 &&
              offsetof(player_file_rec, type_copy) == 532);

// Examines the file by its extension and content and fills the record:
// 0, or a negative value after a message box (captioned with the player's
// name) that names the file. Bytes the probe does not write keep what the
// caller's record held.
int probe_media_file(const char* path, player_file_rec* rec);
// 0 when the file opens for reading, -1 otherwise.
int file_exists(const char* path);
