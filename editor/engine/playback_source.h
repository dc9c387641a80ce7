// What the preview, playback and render threads share to read a unit's
// source: the range views they take the index entries from, the video
// decoder of the source's codec, the sound of one index entry, the unit's
// effects on a picture and on a packet's PCM, and the MPEG audio decoding
// loop of the decoder kit.
//
// Every size read from an index or a source is checked against the buffer
// it goes into; what does not fit is not decoded.
#pragma once

#include "project/effect_records.h"
#include "project/index_files.h"
#include "project/project_tables.h"

#include "picture/rgbimage.h"

#include "platform/mmsystem.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

struct HWND__;
using HWND = HWND__*;
struct mpa_handle;

// The bytes of g_pcm_block as the threads allocate it, and of the file
// preview's larger block.
constexpr int PCM_BLOCK_BYTES = 184320;
constexpr int PCM_BLOCK_BYTES_FILE = 3 * PCM_BLOCK_BYTES;
// The capacity of g_pcm_block while a thread runs (set with the block).
extern int g_pcm_block_capacity;
// Replaces g_pcm_block by a new block of `bytes`; false when memory runs out
// (g_pcm_block is then null).
bool pcm_block_allocate(int bytes);
void pcm_block_free();

// ---- source windows ------------------------------------------------------------------------
// What a source window's playback thread reports to and polls: the window
// (CMD_EDIT_PLAYBACK 1 started, 2 ended), its status line and slider, its
// flags and its MPEG audio decoder.
struct source_window_controls {
  HWND window = nullptr;
  HWND status_label = nullptr;
  HWND slider = nullptr;
  std::atomic<std::uint8_t>* busy = nullptr;
  std::atomic<std::uint8_t>* paused = nullptr;
  const std::atomic<std::uint8_t>* stop = nullptr;  // the window's stop request
  mpa_handle** mpa = nullptr;                       // the window's MPEG audio decoder
};

// ---- range views -------------------------------------------------------------------------
// What a thread reads of a clip range view (a source window's myeditview,
// or the conversion dialog's): its index entries and configurations, its
// selection and display scale, and its window for CMD_EDIT_POSITION.
struct playback_view {
  HWND hwnd = nullptr;
  const vidx_entry_rec* video = nullptr;
  int video_count = 0;
  const aidx_entry_rec* audio = nullptr;
  int audio_count = 0;
  const std::uint8_t* avc_config = nullptr;
  int avc_config_len = 0;
  const std::uint8_t* aac_config = nullptr;
  int aac_config_len = 0;
  int sel_start = 0, sel_end = 0;
  int display_scale = 0;  // 0 3 pixels a frame, 1 50 pixels a second, 2 250 pixels a second
};

// The views of an edit-window slot's two source windows.
struct slot_views {
  playback_view video;  // the video window's view: video entries, AVC configuration
  playback_view audio;  // the audio window's view: the sound's entries, AAC configuration
};
// Fills the views of slot s; false when the slot holds no windows' data.
// By default slot_views_from_data; the source windows may put in one that
// also gives their views' windows (which then follow the playback).
using slot_views_source = bool (*)(int slot, slot_views& views);
extern slot_views_source g_slot_views;
// The views of a slot in use from its windows' data (g_slot_windows): its
// video and audio entries, configurations and selections, with no window
// to tell positions to.
bool slot_views_from_data(int slot, slot_views& views);

// Index files read for a unit whose slot has no windows to read from.
struct unit_index_store {
  vidx_file video;
  aidx_file audio;
};
// The views of unit u: its slot's, or (without windows) its source's and
// sound's index files read into `store`, the selections at the unit's
// starts. False when neither gives the unit's video entries.
bool unit_views(int u, slot_views& views, unit_index_store& store);

// The last entry at or before `index` whose frame is a key frame; -1 when
// there is none.
int key_frame_at_or_before(const playback_view& view, int index);
// The view's pixel position of an entry, by its display scale, and the
// scroll that puts it near the left edge (60 pixels in, or 0).
int view_scroll_position(const playback_view& view, int index);
// Scrolls the view's window to that position (a message to its thread).
void view_scroll_to_entry(const playback_view& view, int index);

// ---- the source's video ---------------------------------------------------------------------
// FLV codec and sound format of an input file's media kind: v = kind - 4000,
// codec v / 256, sound format v % 256 - 1.
int media_video_codec(std::int32_t media_kind);
int media_sound_format(std::int32_t media_kind);
// The FLV sound formats the threads play: linear PCM (0), ADPCM (1), MP3
// (2) and AAC (10).
bool sound_format_playable(int format);

// The decoder of one source's video codec through the bound libraries.
// Packets are the data of a video index entry: the FLV tag's data behind
// its codec byte.
class video_decoder {
public:
  // Starts the decoder of the FLV codec; for H.264 the configuration (AVC
  // decoder configuration record of the index, or start-coded parameter
  // sets) goes in first. False when the decoder library is not bound.
  bool start(int codec, const std::uint8_t* avc_config, int avc_config_len);
  void stop();
  // Decodes a packet into out (capacity bytes): 24-bit pictures, rows top
  // first, 3 x width bytes each; H.264 with yuy2 gives packed YUY2. The
  // bytes written, negative for no picture. The packet may be rewritten.
  int decode(unsigned char* packet, int length, unsigned char* out, int capacity, bool yuy2 = false);
  // The next picture an H.264 decoder holds back for reordering, as decode
  // gives it; negative when none is left (the decoder then takes packets
  // anew) and for the other codecs, which hold none.
  int drain(unsigned char* out, int capacity, bool yuy2 = false);
  // H.264 parameter sets in start-code form met in the stream (a sequence
  // header tag): they configure the decoder and announce the picture size.
  void parameter_sets(const unsigned char* sets, int length);
  // The size of the pictures; false before the first.
  bool picture_size(int& width, int& height) const;
  int codec() const { return codec_; }

private:
  int codec_ = -1;
  // The bytes of the largest 24-bit picture the parameter sets announced:
  // until the decoder reports its size, a picture is decoded only into room
  // for that.
  long long announced_bytes_ = 0;
};

// A 24-bit picture of the decoder's rows (3 x width bytes each, top first)
// put into a picture's padded rows; false when the bytes are too few.
bool picture_from_rows(Crgbimage& picture, const unsigned char* rows, int bytes);
// The picture as YUY2 of its even size (an odd last column or row is left
// out): rows of 2 x (width & ~1) bytes. 0; -2 when memory runs out.
int picture_to_yuy2(const Crgbimage& picture, unsigned char* out, std::vector<unsigned char>& scratch);

// ---- a unit's streams ------------------------------------------------------------------------
struct file_closer {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// A unit's source opened for reading and its sound: the source itself
// (own sound), its MP3 file, or none (silence), with the sound's rate and
// channels from the file table (an MP3 file's last record counts).
struct unit_streams {
  file_ptr source, mp3;
  std::FILE* sound = nullptr;
  int rate = 0, channels = 0;
};
// False when the source or the MP3 file cannot be opened.
bool unit_streams_open(const unit_rec& unit, const infile_rec& source, unit_streams& out);

// The format record of 16-bit PCM of that rate and channel count, as the
// threads open the wave output ring with it.
WAVEFORMATEX pcm_wave_format(int rate, int channels);

// ---- the sound of a packet ----------------------------------------------------------------
// The MPEG audio decoding loop of the decoder kit: g_pcm_block_len = 0, then
// the bytes fed and frames decoded into g_pcm_block until every byte has
// gone and nothing more decodes (or the block is full, or g_playing is 0).
int mpa_decode_to_pcm(mpa_handle* handle, const unsigned char* data, int bytes);

// How a thread decodes the sound packets of a unit or a file.
struct sound_decoder {
  int kind = AUDIOSRC_SOURCE;  // AUDIOSRC: own sound, MP3 file, silence
  int format = -1;             // FLV sound format of own sound
  int channels = 0;
  mpa_handle* mpa = nullptr;  // the owner's MPEG audio decoder
  bool packed_pcm = true;     // MP3 sound: an entry's packed PCM replaces decoding
  bool aac_started = false;

  // Starts the AAC decoder with the configuration when the format is AAC.
  void start_aac(const std::uint8_t* config, int len);
  void stop();
  // Decodes one packet's payload (the index entry's bytes) into g_pcm_block;
  // g_pcm_block_len is the PCM bytes (0 for none).
  void decode(const unsigned char* payload, int length, const aidx_entry_rec& entry);
};

// The PCM that an index entry keeps packed (zirezo), into g_pcm_block;
// false when it keeps none or it does not unpack.
bool pcm_from_packed(const aidx_entry_rec& entry);

// Reads `length` bytes at `offset` of the file into buffer (grown as
// needed, at most `limit` bytes); false on a failed seek, a short read or a
// length outside 0..limit.
bool read_packet(std::FILE* file, long offset, int length, std::vector<unsigned char>& buffer, int limit);
// The most bytes a thread reads for one packet: an FLV tag's largest data.
constexpr int PACKET_LIMIT = 0xFFFFFF;

// ---- effects ------------------------------------------------------------------------------------
// A filter effect's taps and histories.
struct fir_state {
  int tap_count = 0;
  std::vector<double> taps, left, right;
};
// The audio effects being played: each started effect keeps its own copy
// of its record and its own filter state.
class audio_effect_run {
public:
  // Clears the started flags of the unit's effects and the states.
  void begin(unit_rec& unit);
  // Applies, in the order of the unit's list, every effect whose range
  // holds entry `entry` (only effect `only` when it is not negative) to the
  // packet's PCM in g_pcm_block.
  void apply(unit_rec& unit, int entry, int rate, int channels, int only = -1);

private:
  struct running {
    aeffect_rec copy{};
    fir_state fir;
  };
  std::vector<std::unique_ptr<running>> runs_;  // by effect index
};
// Applies the unit's video effects whose range holds frame f to the
// picture, in list order (only effect `only` when it is not negative);
// time_ms is the frame's time, for the second video.
void apply_video_effects(unit_rec& unit, int f, int time_ms, Crgbimage& picture, int only = -1);

// The second video's frames of unit u's effect k (kind 22), as its extra
// block: from a slot that shows that clip, else from its index file. 0;
// -1 when the index cannot be opened.
int veffect_video_cache_load(int u, int k);
int veffect_video_cache_free(int u, int k);
// Both for every kind-22 effect of the unit.
void veffect_video_cache_load_all(int u);
void veffect_video_cache_free_all(int u);

// ---- pacing --------------------------------------------------------------------------------------
// A frame at time t (ms from the run's start) without sound to pace it:
// waits until t - previous_t has passed since start_tick, the tick count
// at the frame's start; previous_t becomes t.
void wait_for_frame_time(unsigned long start_tick, int t, int& previous_t);

// ---- silence ---------------------------------------------------------------------------------------
// Whole sample frames of silence for a run of pictures: each call gives
// the bytes of `ms` milliseconds, the fraction of a frame carried on to
// the next call, so that the sound never drifts and stereo never swaps.
class silence_clock {
public:
  silence_clock(int rate, int channels) : rate_(rate), channels_(channels) {}
  int bytes_for(long long ms);

private:
  int rate_, channels_;
  long long carry_ = 0;  // ms x rate not yet given as frames (in 1/1000 frames)
};
