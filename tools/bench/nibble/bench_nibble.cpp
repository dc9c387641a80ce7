// Decodes 10 minutes of 44.1 kHz stereo ADPCM of three kinds (Microsoft and
// IMA in WAV, Flash in FLV) with zarvnibble and with libavcodec in one run,
// block by block as the player feeds them, and prints the times.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "bytes/byte_order.h"
#include "zarvnibble.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

namespace {

using bytes = std::vector<unsigned char>;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// The data chunk cut into blocks of the format's block size.
std::vector<bytes> wav_blocks(const bytes& b) {
  // Walks the RIFF chunks in file order and stops after the first data chunk it can cut. The
  // result is empty if no such chunk turns up, and main then passes a block size of 0 to
  // libavcodec.
  std::vector<bytes> blocks;
  int align = 0;
  // The first 12 bytes are the RIFF tag, the size and the WAVE tag. The condition keeps a whole
  // 8-byte chunk header inside the file.
  for (std::size_t pos = 12; pos + 8 <= b.size();) {
    const unsigned size = read_le32(&b[pos + 4]);
    // The block size is the 16-bit little-endian field 12 bytes into the fmt body, hence 8 + 12 =
    // 20 from the chunk start. It must be known before the data chunk can be cut.
    if (std::memcmp(&b[pos], "fmt ", 4) == 0) align = b[pos + 20] | (b[pos + 21] << 8);
    if (std::memcmp(&b[pos], "data", 4) == 0 && align > 0) {
      // A data size larger than the file is cut to the file's end, and the last block may be
      // shorter than align.
      const std::size_t end = std::min(b.size(), pos + 8 + size);
      for (std::size_t p = pos + 8; p < end; p += static_cast<std::size_t>(align))
        blocks.emplace_back(b.begin() + static_cast<long>(p),
                            b.begin() + static_cast<long>(std::min(end, p + static_cast<std::size_t>(align))));
      break;
    }
    // RIFF pads odd chunks to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
    pos += 8 + size + (size & 1);
  }
  return blocks;
}

std::vector<bytes> flv_audio(const bytes& b) {
  std::vector<bytes> packets;
  // Bytes 5 to 8 hold the header length, big-endian. The 4 added skip the first previous-tag-size
  // field, so a 9-byte header puts the first tag at 13.
  std::size_t pos = ((unsigned(b[5]) << 24) | read_be24(&b[6])) + 4;
  while (pos + 11 <= b.size()) {
    const unsigned size = read_be24(&b[pos + 1]);
    if (pos + 11 + size > b.size()) break;
    // Tag type 8 is audio. The body's first byte describes the sound format and is dropped, so a
    // 100-byte body gives a 99-byte packet and a 1-byte body gives none.
    if ((b[pos] & 0x1f) == 8 && size > 1)
      packets.emplace_back(b.begin() + static_cast<long>(pos + 12), b.begin() + static_cast<long>(pos + 11 + size));
    // 11 bytes of tag header, the body, then the 4-byte size that trails each tag.
    pos += 11 + size + 4;
  }
  return packets;
}

double run_ours(int mode, const std::vector<bytes>& blocks, long& out_bytes) {
  std::vector<short> out(65536);
  // The decode call takes no mode, so it has to be set here first, outside the timed part.
  zarv_adpcm_init(mode);
  const auto t0 = clock_type::now();
  for (const bytes& b : blocks) {
    // Each block overwrites the same buffer; only the sum of the positive results is kept.
    const int n = zarv_adpcm_decode(b.data(), static_cast<int>(b.size()), out.data(), 0, 16, 2);
    if (n > 0) out_bytes += n;
  }
  return seconds_since(t0);
}

double run_libavcodec(AVCodecID id, int block_align, const std::vector<bytes>& blocks, long& out_bytes) {
  const AVCodec* codec = avcodec_find_decoder(id);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  // No demuxer fills the context here, so the stream's parameters are set by hand before
  // avcodec_open2.
  av_channel_layout_default(&ctx->ch_layout, 2);
  ctx->sample_rate = 44100;
  ctx->block_align = block_align;
  ctx->bits_per_coded_sample = 4;
  avcodec_open2(ctx, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<AVPacket*> packets;
  // Packets are built before the clock starts, so allocation and copying are not timed.
  // av_new_packet also adds the padding that libavcodec requires after the data.
  for (const bytes& b : blocks) {
    AVPacket* p = av_packet_alloc();
    av_new_packet(p, static_cast<int>(b.size()));
    std::memcpy(p->data, b.data(), b.size());
    packets.push_back(p);
  }
  const auto t0 = clock_type::now();
  for (AVPacket* p : packets) {
    // Takes a reference to the prepared data instead of copying it, and the unref below drops it
    // again.
    av_packet_ref(pkt, p);
    // 4 bytes a sample frame, two channels of 16 bits: 1000 samples add 4000 bytes.
    if (avcodec_send_packet(ctx, pkt) == 0)
      while (avcodec_receive_frame(ctx, frame) == 0) out_bytes += frame->nb_samples * 4L;
    av_packet_unref(pkt);
  }
  const double t = seconds_since(t0);
  for (AVPacket* p : packets) av_packet_free(&p);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  return t;
}

}  // namespace

int main() {
  const std::string src =
      "-f lavfi -i \"aevalsrc=exprs=0.6*sin(2*PI*440*t)+0.1*random(0)|0.5*sin(2*PI*1234*t):s=44100:d=600\"";
  // The mode goes to zarv_adpcm_init; 99999 also selects the FLV reader instead of the WAV one.
  struct kind {
    const char* name;
    const char* codec;
    const char* file;
    int mode;
    AVCodecID id;
  };
  const kind kinds[] = {
      {"Microsoft ADPCM", "adpcm_ms", "ms.wav", 2, AV_CODEC_ID_ADPCM_MS},
      {"IMA ADPCM", "adpcm_ima_wav", "ima.wav", 17, AV_CODEC_ID_ADPCM_IMA_WAV},
      {"Flash ADPCM", "adpcm_swf", "swf.flv", 99999, AV_CODEC_ID_ADPCM_SWF},
  };
  std::printf("10 minutes of 44.1 kHz stereo, block by block\n");
  for (const kind& k : kinds) {
    const std::string path = zarvtest::ffmpeg_make(k.file, src + " -c:a " + k.codec);
    if (path.empty()) return 1;
    const bytes file = zarvtest::read_file(path);
    const std::vector<bytes> blocks = k.mode == 99999 ? flv_audio(file) : wav_blocks(file);
    // WAV blocks are cut at the file's block size, so the first one's length gives it back.
    const int align = blocks.empty() ? 0 : static_cast<int>(blocks[0].size());
    long ours_bytes = 0, ref_bytes = 0;
    const double ours = run_ours(k.mode, blocks, ours_bytes);
    const double ref = run_libavcodec(k.id, align, blocks, ref_bytes);
    // A ratio below 1 means zarvnibble took less time. The byte counts show whether both decoded
    // the same amount.
    std::printf("%-16s %zu blocks: zarvnibble %.3f s (%ld bytes), libavcodec %.3f s (%ld bytes), ratio %.2f\n", k.name,
                blocks.size(), ours, ours_bytes, ref, ref_bytes, ours / ref);
  }
  return 0;
}
