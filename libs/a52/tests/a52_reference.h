// Test helpers for the AC-3 decoder: streams that ffmpeg encodes in a
// temporary folder, cut into frames, and liba52's decoding of the same
// frames to per-channel samples, mixed down with this library's gains.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zarvtest/files.h"

using zarvtest::bytes;

// Encodes a test signal of the channel layout (an ffmpeg layout name) at
// the rate and bit rate into a raw AC-3 stream; extra ffmpeg options may
// follow. Empty on failure.
bytes encode_ac3(const std::string& dir, const std::string& layout, int rate, int kbps, double seconds,
                 const std::string& extra = "");

// Noise-rich material: in every channel a tone mixed with pink noise of
// its own seed, so that many bins are sent with no bits and dithered.
bytes encode_noisy_ac3(const std::string& dir, const std::string& layout, int rate, int kbps, double seconds);

// The stream cut at its sync words by the frame-size codes.
std::vector<bytes> split_frames(const bytes& stream);

// The header fields the downmix depends on, read from a frame.
struct frame_header {
  int fscod = 0, frmsizecod = 0, acmod = 0, cmixlev = 0, surmixlev = 0, lfeon = 0;
  // Bit position of the first audio block (after the headers).
  int first_block_bit = 0;
};
frame_header read_header(const bytes& frame);

// Rewrites the per-block flags that do not change how a frame parses:
// clears every dither flag, and sets the block-switch flag of channel c in
// block b where (b + c) % 3 == 0 when switch_blocks is set. The blocks are
// found by decoding the frames with our decoder.
void rewrite_block_flags(std::vector<bytes>& frames, bool switch_blocks);

// liba52 decoding of frames to 16-bit stereo with the library's downmix
// (no dynamic range compression): six blocks of 256 pairs per frame.
std::vector<std::int16_t> liba52_downmix(const std::vector<bytes>& frames);

// ffmpeg's decoding of the frames (dynamic range off) to its channels,
// mixed down as liba52_downmix mixes; empty when ffmpeg fails.
std::vector<std::int16_t> ffmpeg_downmix(const std::string& dir, const std::vector<bytes>& frames);

// The first block of one frame, decoded from scratch and mixed down: by
// liba52 (empty when liba52 refuses the frame) and by our frame decoder.
std::vector<std::int16_t> liba52_first_block(const bytes& frame);
std::vector<std::int16_t> zarva52_first_block(const bytes& frame);

// Our decoder through the exported interface: all PCM of the frames, in
// pieces as the library hands them back.
std::vector<std::int16_t> zarva52_decode(const std::vector<bytes>& frames);

struct comparison {
  double snr_db = 0;  // reference power over difference power
  int max_diff = 0;
  std::size_t compared = 0;
};
comparison compare(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& ref);
