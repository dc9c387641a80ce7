// Decoding the sound packets of an index (FLV audio tags, MP3 file frames)
// into 16-bit PCM for the analysis and the source windows' jobs: a packet
// read to its end, and the decoder of one job that follows a clip's sound
// format. (The playback threads' block decoder, mpa_decode_to_pcm, is the
// engine's.)
#pragma once

#include <cstdint>
#include <vector>

struct mpa_handle;

// Bytes of every PCM buffer a packet is decoded into (as the shared PCM block).
constexpr int PCM_BLOCK_CAPACITY = 184320;

// Feeds the bytes to the decoder and takes every frame it gives, until the
// bytes are used up and nothing more comes out (a step that takes nothing
// and gives nothing ends it). The PCM bytes written to pcm (capacity bytes).
int mpa_decode_all(mpa_handle* decoder, const std::uint8_t* data, int length, std::uint8_t* pcm, int capacity);

// Bytes of the next packet fed with a packet of MPEG audio: the decoder
// takes a stream's first frame once the next frame's header confirms it,
// so each packet's own frames come out while it is decoded.
constexpr int MP3_LOOKAHEAD = 4;

// The decoders of one job over a clip's sound packets, by FLV sound format:
// 10 AAC, 2 MPEG audio, 1 Flash ADPCM, 0 linear PCM; any other gives no PCM.
class sound_packet_decoder {
public:
  sound_packet_decoder(int format, int channels, const std::vector<std::uint8_t>& aac_config);
  ~sound_packet_decoder();
  sound_packet_decoder(const sound_packet_decoder&) = delete;
  sound_packet_decoder& operator=(const sound_packet_decoder&) = delete;

  // PCM bytes of one packet's data in out (PCM_BLOCK_CAPACITY bytes);
  // `next`: the first bytes of the next packet (MPEG audio only).
  int decode(const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& next, std::uint8_t* out);

private:
  int format_;
  int channels_;
  mpa_handle* mpa_ = nullptr;
  int fed_ahead_ = 0;
  bool aac_bound_ = false;
};
