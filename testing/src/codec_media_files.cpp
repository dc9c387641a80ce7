// Reading fixtures through libavformat and writing small FLV files.
#include "zarvtest/codec_test.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <fstream>

namespace codec_test {

// Collects the compressed packets of the best video stream when `kind` is 'v', otherwise of the
// best audio stream, in the order they are read. A file that can't be opened, or has no such
// stream, gives an empty list.
std::vector<std::vector<std::uint8_t>> read_packets(const std::string& path, char kind) {
  std::vector<std::vector<std::uint8_t>> packets;
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return packets;
  if (avformat_find_stream_info(fmt, nullptr) >= 0) {
    const int stream =
        av_find_best_stream(fmt, kind == 'v' ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVPacket* pkt = av_packet_alloc();
    while (stream >= 0 && av_read_frame(fmt, pkt) >= 0) {
      if (pkt->stream_index == stream) packets.emplace_back(pkt->data, pkt->data + pkt->size);
      // Every packet read, also one of another stream, holds a reference that must be dropped
      // before the next read; the wanted bytes have been copied by then.
      av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
  }
  avformat_close_input(&fmt);
  return packets;
}

namespace {
// Writes the low `bytes` bytes of `v`, highest first: put_be(out, 9, 4) gives 00 00 00 09.
void put_be(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

// `keys` needs an entry for each body, and `codec` must fit the low four bits of the flag byte.
void write_flv(const std::string& path, int codec, const std::vector<std::vector<std::uint8_t>>& bodies,
               const std::vector<bool>& keys, int frame_ms) {
  std::ofstream out(path, std::ios::binary);
  out.write("FLV\x01\x01", 5);
  put_be(out, 9, 4);
  put_be(out, 0, 4);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    // The flag byte written before the body counts as data, hence the 1.
    const std::uint32_t size = static_cast<std::uint32_t>(bodies[i].size() + 1);
    const std::uint32_t ts = static_cast<std::uint32_t>(i * frame_ms);
    out.put(9);
    put_be(out, size, 3);
    // The low 24 bits of the time go first, then its top byte.
    put_be(out, ts & 0xFFFFFF, 3);
    out.put(static_cast<char>(ts >> 24));
    put_be(out, 0, 3);
    out.put(static_cast<char>(((keys[i] ? 1 : 2) << 4) | codec));
    out.write(reinterpret_cast<const char*>(bodies[i].data()), static_cast<std::streamsize>(bodies[i].size()));
    // The trailing size covers the 11 header bytes too.
    put_be(out, size + 11, 4);
  }
}

}  // namespace codec_test
