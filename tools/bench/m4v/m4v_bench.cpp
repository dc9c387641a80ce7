// Decodes one 720x576 MPEG-4 Simple Profile stream (made by ffmpeg, 4MV and
// AC prediction on) with our decoder, libavcodec's mpeg4 decoder on one
// thread and xvidcore, each into planar 4:2:0, and prints frames per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <xvid.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "m4v/mpeg4dec.h"

namespace {

constexpr int WIDTH = 720, height = 576, frame_total = 250, rounds = 3;

using frames_t = std::vector<std::vector<std::uint8_t>>;

frames_t make_frames() {
  const std::string path = "/tmp/m4v_bench_720x576.m4v";
  const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=size=720x576:rate=25 -frames:v " +
                          std::to_string(frame_total) +
                          " -c:v mpeg4 -bf 0 -g 25 -qscale:v 4 -flags +mv4+aic -threads 1 -f m4v " + path;
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  frames_t frames;
  std::size_t start = 0;
  bool vop = false;
  for (std::size_t i = 0; i + 3 < s.size(); ++i) {
    if (s[i] || s[i + 1] || s[i + 2] != 1) continue;
    if (vop && (s[i + 3] == 0xB6 || s[i + 3] == 0xB3 || s[i + 3] == 0xB0)) {
      frames.emplace_back(s.begin() + static_cast<long>(start), s.begin() + static_cast<long>(i));
      start = i;
      vop = false;
    }
    if (s[i + 3] == 0xB6) vop = true;
  }
  frames.emplace_back(s.begin() + static_cast<long>(start), s.end());
  return frames;
}

double best_fps(const frames_t& frames, const std::function<void()>& start,
                const std::function<void(const std::vector<std::uint8_t>&)>& decode) {
  double best = 0;
  for (int r = 0; r < rounds; ++r) {
    start();
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& f : frames) decode(f);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::max(best, frames.size() / s);
  }
  return best;
}

}  // namespace

int main() {
  const frames_t frames = make_frames();
  if (frames.empty()) {
    std::fprintf(stderr, "ffmpeg could not make the stream\n");
    return 1;
  }
  std::vector<std::uint8_t> picture(WIDTH * height * 3 / 2);

  // Ours.
  std::vector<std::vector<std::uint8_t>> blocks;
  const double ours = best_fps(
      frames,
      [&] {
        mpeg4dec_param p{WIDTH, height, MPEG4DEC_FORMAT_PLANAR, 15, {}};
        mpeg4dec_memory_needs needs{};
        mpeg4dec_entry(1, MPEG4DEC_OP_MEMORY_NEEDS, &p, &needs);
        blocks.clear();
        for (int i = 0; i < 6; ++i) {
          blocks.emplace_back(needs.size[i], 0);
          p.blocks[i] = blocks.back().data();
        }
        mpeg4dec_entry(1, MPEG4DEC_OP_INIT, &p, nullptr);
      },
      [&](const std::vector<std::uint8_t>& f) {
        mpeg4dec_frame fr{picture.data(), f.data(), static_cast<std::int32_t>(f.size()), 1, WIDTH};
        mpeg4dec_entry(1, MPEG4DEC_OP_DECODE, &fr, nullptr);
      });

  // libavcodec, one thread.
  AVCodecContext* ctx = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const double lavc = best_fps(
      frames,
      [&] {
        avcodec_free_context(&ctx);
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
        ctx = avcodec_alloc_context3(codec);
        ctx->thread_count = 1;
        avcodec_open2(ctx, codec, nullptr);
      },
      [&](const std::vector<std::uint8_t>& f) {
        av_new_packet(pkt, static_cast<int>(f.size()));
        std::memcpy(pkt->data, f.data(), f.size());
        avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
        while (avcodec_receive_frame(ctx, frame) == 0) {}
      });
  avcodec_free_context(&ctx);
  av_frame_free(&frame);
  av_packet_free(&pkt);

  // xvidcore.
  xvid_gbl_init_t init{};
  init.version = XVID_VERSION;
  xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  void* handle = nullptr;
  long decoded_frames = 0;
  const double xvid = best_fps(
      frames,
      [&] {
        if (handle) xvid_decore(handle, XVID_DEC_DESTROY, nullptr, nullptr);
        xvid_dec_create_t create{};
        create.version = XVID_VERSION;
        create.width = WIDTH;
        create.height = height;
        xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr);
        handle = create.handle;
      },
      [&](const std::vector<std::uint8_t>& f) {
        // xvidcore returns after a VOL: go on until the frame is used up.
        for (std::size_t at = 0; at < f.size();) {
          xvid_dec_frame_t fr{};
          fr.version = XVID_VERSION;
          fr.bitstream = const_cast<std::uint8_t*>(f.data() + at);
          fr.length = static_cast<int>(f.size() - at);
          fr.output.csp = XVID_CSP_I420;
          fr.output.plane[0] = picture.data();
          fr.output.stride[0] = WIDTH;
          xvid_dec_stats_t stats{};
          stats.version = XVID_VERSION;
          const int used = xvid_decore(handle, XVID_DEC_DECODE, &fr, &stats);
          if (used <= 0) break;
          at += static_cast<std::size_t>(used);
          ++decoded_frames;
        }
      });
  xvid_decore(handle, XVID_DEC_DESTROY, nullptr, nullptr);

  std::printf("(xvidcore calls: %ld)\n", decoded_frames);
  std::printf("720x576, %zu frames, best of %d rounds\n", frames.size(), rounds);
  std::printf("zarvm4v      %8.1f frames/s\n", ours);
  std::printf("libavcodec   %8.1f frames/s  (ours takes %.2fx its time)\n", lavc, lavc / ours);
  std::printf("xvidcore     %8.1f frames/s  (ours takes %.2fx its time)\n", xvid, xvid / ours);
  return 0;
}
