/*
 * Turns files and ADPCM blocks into plain sample vectors that tests can compare. The container
 * readers load a whole file and walk its chunks or tags by their stored sizes; reference_decode
 * runs blocks through a single libavcodec decoder. A missing signature or decoder shows only as
 * false or an empty result, so callers must check for it.
 */
#include "adpcm_reference.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

samples read_s16le(const std::string& path) {
  const bytes b = zarvtest::read_file(path);
  samples s(b.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  return s;
}

static std::uint32_t le32(const std::uint8_t* p) {
  // The top byte is widened first, since shifting a value of 128 or more by 24 would reach int's
  // sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
static std::uint32_t be24(const std::uint8_t* p) { return (p[0] << 16) | (p[1] << 8) | p[2]; }

bool read_wav(const std::string& path, wav_file& wav) {
  const bytes b = zarvtest::read_file(path);
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return false;
  std::size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const std::uint32_t size = le32(&b[pos + 4]);
    const std::size_t body = pos + 8;
    const std::size_t end = std::min(b.size(), body + size);
    if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16) {
      wav.format_tag = b[body] | (b[body + 1] << 8);
      wav.channels = b[body + 2] | (b[body + 3] << 8);
      wav.rate = static_cast<int>(le32(&b[body + 4]));
      wav.block_align = b[body + 12] | (b[body + 13] << 8);
    } else if (std::memcmp(&b[pos], "data", 4) == 0) {
      wav.data.assign(b.begin() + static_cast<long>(body), b.begin() + static_cast<long>(end));
      // Only a fmt chunk sets block_align, so with a fresh wav_file, data that comes before fmt
      // counts as failure.
      return wav.block_align > 0;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 bytes.
    pos = body + size + (size & 1);
  }
  return false;
}

std::vector<bytes> read_flv_audio(const std::string& path) {
  const bytes b = zarvtest::read_file(path);
  std::vector<bytes> packets;
  if (b.size() < 13) return packets;
  // The header's size (big-endian) is followed by the first previous-tag size.
  std::size_t pos = ((static_cast<std::uint32_t>(b[5]) << 24) | be24(&b[6])) + 4;
  while (pos + 11 <= b.size()) {
    const int type = b[pos] & 0x1f;
    const std::uint32_t size = be24(&b[pos + 1]);
    const std::size_t body = pos + 11;
    if (body + size > b.size()) break;
    if (type == 8 && size > 1)
      packets.emplace_back(b.begin() + static_cast<long>(body + 1), b.begin() + static_cast<long>(body + size));
    // The 4 bytes are the previous-tag size behind each tag: a 100-byte body puts the next tag 115
    // bytes after this one.
    pos = body + size + 4;
  }
  return packets;
}

static void append_frame(const AVFrame* f, int channels, samples& out) {
  const auto fmt = static_cast<AVSampleFormat>(f->format);
  const bool planar = av_sample_fmt_is_planar(fmt);
  for (int i = 0; i < f->nb_samples; ++i)
    for (int c = 0; c < channels; ++c) {
      // Planar frames keep one plane per channel; packed ones interleave everything in plane 0,
      // where stereo frame 3, channel 1 is value 3 * 2 + 1 = 7. The cast requires a decoder that
      // outputs 16-bit samples.
      const auto* plane = reinterpret_cast<const std::int16_t*>(f->extended_data[planar ? c : 0]);
      out.push_back(planar ? plane[i] : plane[i * channels + c]);
    }
}

samples reference_decode(AVCodecID id, int channels, int rate, int block_align, const std::vector<bytes>& blocks) {
  samples out;
  const AVCodec* codec = avcodec_find_decoder(id);
  if (!codec) return out;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  av_channel_layout_default(&ctx->ch_layout, channels);
  ctx->sample_rate = rate;
  ctx->block_align = block_align;
  ctx->bits_per_coded_sample = 4;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (avcodec_open2(ctx, codec, nullptr) == 0) {
    for (const bytes& block : blocks) {
      av_new_packet(pkt, static_cast<int>(block.size()));
      std::memcpy(pkt->data, block.data(), block.size());
      // Drains the decoder before the next packet, so samples keep the block order; a refused
      // block adds nothing.
      if (avcodec_send_packet(ctx, pkt) == 0)
        while (avcodec_receive_frame(ctx, frame) == 0) append_frame(frame, channels, out);
      av_packet_unref(pkt);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  return out;
}
