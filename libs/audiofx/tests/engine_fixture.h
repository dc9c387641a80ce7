// Helpers of the engine tests: a fresh stream, record fields by offset, and
// blocks run through the chain.
#pragma once

#include "engine.h"
#include "random.h"
#include "record_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace audiofx::test {

struct stream_format {
  int rate;
  int channels;
};
inline std::string format_name(const testing::TestParamInfo<stream_format>& info) {
  return std::to_string(info.param.rate) + "Hz_" + std::to_string(info.param.channels) + "ch";
}
inline const std::vector<stream_format>& supported_formats() {
  static const std::vector<stream_format> formats = {{11025, 1}, {11025, 2}, {22050, 1}, {22050, 2},
                                                     {44100, 1}, {44100, 2}, {48000, 1}, {48000, 2}};
  return formats;
}

// A new stream with every effect off, the random generator seeded, and the
// values that a stream keeps from the last one back at their load values.
inline void start_stream(int rate, int channels, std::uint32_t seed = 1) {
  fx_srand(seed);
  engine().params = mix_params{};
  engine_init(engine(), rate, channels, 0);
}

// The configuration of the current stream as a record, order bytes zeroed.
inline zarvmix_param_rec current_record() {
  zarvmix_param_rec r{};
  engine_get(engine(), r);
  std::memset(r.bytes + 493, 0, 16);
  return r;
}

// A record that runs only `effect`, with the engine's current values.
inline zarvmix_param_rec solo_record(int effect, int enable_offset) {
  zarvmix_param_rec r = current_record();
  put_u8(r, enable_offset, 1);
  r.bytes[493] = static_cast<BYTE>(effect);
  return r;
}

inline std::vector<std::int16_t> run(std::vector<std::int16_t> block) {
  engine_change(engine(), block.data(), static_cast<int>(block.size() * 2));
  return block;
}

// One channel's samples of an interleaved block.
inline std::vector<std::int16_t> channel_of(const std::vector<std::int16_t>& block, int channels, int c) {
  std::vector<std::int16_t> out;
  for (std::size_t i = c; i < block.size(); i += channels) out.push_back(block[i]);
  return out;
}

// Interleaves the same mono signal into every channel.
inline std::vector<std::int16_t> spread(const std::vector<std::int16_t>& mono, int channels) {
  std::vector<std::int16_t> out;
  for (std::int16_t s : mono)
    for (int c = 0; c < channels; ++c) out.push_back(s);
  return out;
}

// The offsets of the enable bytes, by effect number.
inline int enable_offset(int effect) {
  static const int offsets[17] = {-1, 0, 332, 220, 400, 384, 308, 208, 236, 284, 424, 260, 352, 448, 468, 492, 480};
  return offsets[effect];
}

}  // namespace audiofx::test
