// MPEG audio decoder core (MPEG-1, MPEG-2 and MPEG-2.5; Layers I, II, III):
// whole frames in, 16-bit interleaved PCM out.
//
// Two ways to use it:
// - the numbered instances 0-11 (mpa_tables_init(inst), mpa_frame_info(inst,
//   ...), mpa_decode_init(inst, ...), mpa_decode_frame(inst, ...)), which the
//   zarvlayer3 exports and the one-instance hosts drive;
// - decoder objects made with mpa_decoder_create, for hosts that need any
//   number of independent decoders (one per handle); the numbered
//   operations are the same calls on the instance table's objects.
// Every decoder keeps all of its state (tables choice, reservoir, overlap,
// synthesis rings) to itself: decoders never influence each other.
#pragma once
#include <cstdint>

struct mpa_frame_facts {
  int32_t version;  // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
  int32_t layer;    // 1, 2 or 3
  int32_t crc_present;
  int32_t bitrate_index;
  int32_t samplerate_index;
  int32_t padding;
  int32_t private_bit;
  int32_t mode;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
  int32_t mode_extension;
  int32_t copyright;  // header byte 3 bit 3, kept as stored
  int32_t original;   // header byte 3 bit 2, kept as stored
  int32_t emphasis;
  int32_t channels;     // 1 for single channel, else 2
  int32_t bits;         // 16
  int32_t sample_rate;  // Hz
  int32_t bit_rate;     // bit/s, 0 for a frame carrying a Xing or VBRI tag
  int32_t tag_frames;
  int32_t tag_bytes;
  int32_t tag_frame_size;  // size of a tag frame itself, else 0
  int32_t short_frame_size;
  int32_t long_frame_size;
  int32_t pcm_bytes;  // PCM bytes one frame decodes to
};

struct mpa_decode_request {
  mpa_frame_facts header;  // the frame's header fields
  int32_t bit_rate;
  const unsigned char* frame;
  int32_t available;   // valid bytes at frame: the frame must fit in them
  int32_t frame_size;  // in: size the caller expects; out: the frame's size
  int16_t* pcm;
  int32_t pcm_bytes;  // out: PCM bytes of the frame
};

// Frames shorter than this are refused by mpa_frame_info (the library's
// numbered instances); decoder objects start with no minimum.
constexpr int MPA_MIN_FRAME_BYTES = 156;
constexpr int MPA_INSTANCES = 12;
constexpr int MPA_MAX_PCM_BYTES = 1152 * 2 * 2;  // largest frame: 1152 stereo samples

struct mpa_decoder;

mpa_decoder* mpa_decoder_create();
void mpa_decoder_destroy(mpa_decoder* dec);
// The smallest frame mpa_frame_info accepts (0: no minimum).
void mpa_set_min_frame_bytes(mpa_decoder& dec, int bytes);

// 1 accepted, 0 refused (bad sync, reserved fields, free format). Fills the
// header fields only.
int mpa_header_parse(const unsigned char* frame, mpa_frame_facts* out);
// The size of the frame the facts describe (a tag frame's own size, else
// the size with or without padding): where the next frame starts.
int mpa_frame_bytes(const mpa_frame_facts& facts);
// Table values of a parsed header: bit/s and Hz.
int mpa_header_bitrate(const mpa_frame_facts& header);
int mpa_header_samplerate(const mpa_frame_facts& header);
// The request that decodes the frame mpa_frame_info described in facts,
// from the available bytes at frame into pcm: the size expected is the one
// the frame's padding bit gives, the PCM bytes those of facts.
mpa_decode_request mpa_request_for_frame(const mpa_frame_facts& facts, const unsigned char* frame, int available,
                                         int16_t* pcm);

// Per decoder; each returns 1 accepted / 0 refused.
void mpa_tables_init(mpa_decoder& dec);
int mpa_frame_info(mpa_decoder& dec, const unsigned char* frame, int available, mpa_frame_facts* out, int remember);
int mpa_decode_init(mpa_decoder& dec, const unsigned char* frame, int available);
int mpa_decode_frame(mpa_decoder& dec, mpa_decode_request* request);
// Whether a frame (already parsed) can go through the decoder chosen by
// mpa_decode_init: same version, layer, sample rate and channel count.
bool mpa_frame_matches_stream(const mpa_decoder& dec, const mpa_frame_facts& facts);

// The numbered instances 0-11 (inst must be in range).
mpa_decoder& mpa_instance(int inst);
void mpa_tables_init(int inst);
int mpa_frame_info(int inst, const unsigned char* frame, int available, mpa_frame_facts* out, int remember);
int mpa_decode_init(int inst, const unsigned char* frame, int available);
int mpa_decode_frame(int inst, mpa_decode_request* request);
