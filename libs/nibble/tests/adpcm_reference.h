// Test helpers: fixtures made with the ffmpeg tool in a temporary folder,
// their containers read back, and libavcodec's ADPCM decoders as reference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "zarvtest/files.h"

using zarvtest::bytes;
using samples = std::vector<std::int16_t>;

samples read_s16le(const std::string& path);

struct wav_file {
  int format_tag = 0;
  int channels = 0;
  int rate = 0;
  int block_align = 0;
  bytes data;
};
bool read_wav(const std::string& path, wav_file& wav);

// Audio tag payloads of an FLV file (after each tag's one-byte header).
std::vector<bytes> read_flv_audio(const std::string& path);

// Decodes the blocks in order with one libavcodec decoder (state carries
// over between blocks as it does in a stream); interleaved output.
samples reference_decode(AVCodecID id, int channels, int rate, int block_align, const std::vector<bytes>& blocks);
