// The audio sink: every thread that produces sound puts its PCM into
// g_pcm_block and calls audio_sink_write, which cuts it into chunks,
// resamples them to the output format when the render set up g_resampler,
// and hands them to the sound encoder and container of the output being
// written and/or to the wave output ring.
#pragma once

#include "zarvresample/zarvpcmchange.h"

#include <cstdint>
#include <cstdio>

class Coutputwriter;
struct output_type;

// ---- input, set by the calling thread -----------------------------------------
extern unsigned char* g_pcm_block;
extern int g_pcm_block_len;
extern std::uint8_t g_audio_to_waveout;
extern std::uint8_t g_audio_to_encoder;

// ---- resampling, set up by the render threads ---------------------------------
extern Czarvpcmchange g_resampler;
extern unsigned char* g_resample_out;  // 8 x g_resample_block bytes, or none
extern int g_resample_block;

// ---- encoder staging (MP3 and AAC) ---------------------------------------------
extern int g_enc_samples;
extern int g_enc_block_bytes;
extern unsigned char* g_enc_carry;
extern int g_enc_carry_len;
extern unsigned char* g_enc_out;
extern int g_enc_out_cap;

// ---- AMR staging (3GP) -------------------------------------------------------------
constexpr int AMR_STAGE_BYTES = 2560;  // 1280 samples of 8000 Hz mono
extern unsigned char g_amr_stage[AMR_STAGE_BYTES];
extern int g_amr_stage_len;

// ---- SWF sound queue ----------------------------------------------------------------
constexpr int SWF_QUEUE_SLOTS = 32;
struct swf_sound_slot {
  unsigned char* data;
  int length;
  int block_bytes;
  int running_count;
  std::uint8_t filled;
};
extern swf_sound_slot g_swf_sound_queue[SWF_QUEUE_SLOTS];
extern int g_swf_queue_in, g_swf_queue_out, g_swf_sound_bytes;
extern int g_swf_slot_capacity;

// Set by any write of the output that fails; the render's end reports it.
extern std::uint8_t g_output_write_error;

// Consumes all of g_pcm_block. stream: the open output's sound stream
// (Coutputwriter::sound_stream: the FLV file, the MPEG audio stream), else
// none. Returns 0.
int audio_sink_write(std::FILE* stream, double speed);

// The preview branch: plays one chunk through the wave output ring
// (wave_out_write); tests put a recorder in its place.
extern void (*g_wave_out_write)(const unsigned char* pcm, int bytes);

// ---- the sound path of each output type --------------------------------------------
// How an output type takes its sound: the encoder it starts (after the
// staging was freed), how one chunk of PCM reaches it, how its last blocks
// are flushed and the encoder released, and, for the MP3 paths, where one
// encoded block goes (counted: the PCM bytes it encodes).
struct sound_path {
  int (*open)(const output_type& type);
  void (*encode)(std::FILE* stream, const unsigned char* pcm, int bytes);
  void (*close)(std::FILE* stream);
  void (*deliver)(std::FILE* stream, const unsigned char* data, int n, int counted);
};
extern const sound_path SOUND_NONE;            // animated GIF
extern const sound_path SOUND_MP3_FLV_TAGS;    // FLV audio tags into the FLV file
extern const sound_path SOUND_MP3_AVI_CHUNKS;  // AVI audio chunks through the open AVI output
extern const sound_path SOUND_MP3_SWF_QUEUE;   // the SWF sound queue
extern const sound_path SOUND_MP3_STREAM;      // the MPEG audio stream, as it comes
extern const sound_path SOUND_MP2_STREAM;      // the same in Layer II (VCD, SVCD, DVD)
extern const sound_path SOUND_AAC_SAMPLES;     // MP4 audio samples
extern const sound_path SOUND_AMR_SAMPLES;     // 3GP audio samples

// ---- set-up and end of the render's sound -------------------------------------------
// Sets up the resampler from the source format to g_out_rate x
// g_out_channels (no resampling when they agree).
int audio_sink_set_source(int source_rate, int source_channels);
// Gives the encoder what the resampler still holds of the sound that went
// in, so that a change of source (the next unit) loses none of it.
void audio_sink_drain(std::FILE* stream);
// Picks the sound path of the open output's type (g_output_mode's when no
// output is open) and starts its encoder (MP3 for FLV, AVI, SWF and MPEG, AAC for MP4, AMR for 3GP) with
// its staging; binds the encoder library. 0, or negative when the encoder
// cannot start.
int audio_encoder_open();
// Encodes what still waits in the staging (filled to a whole block with
// silence) and the encoder's delayed output, delivers it like any block,
// then releases the encoder. The SWF queue keeps what it holds for the
// SWF writer's last frames.
void audio_encoder_close(std::FILE* stream);
// Frees the staging and the SWF queue; no sound path is chosen after it.
void audio_encoder_release();

// The output being written attaches itself while it is open: its row
// chooses the sound path, and its container takes the blocks the row
// says it takes (FLV tags, AVI chunks). Detaching an output that is not
// the attached one does nothing.
void audio_sink_attach(Coutputwriter* output);
void audio_sink_detach(const Coutputwriter* output);
