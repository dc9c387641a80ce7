// Decodes one 720x576 MPEG-4 Simple Profile stream (made by ffmpeg, 4MV and
// AC prediction on) with our decoder, libavcodec's mpeg4 decoder on one
// thread and xvidcore, each into planar 4:2:0; then ours into 24-bit
// pictures with deblocking (the editor's and the player's path) against
// libavcodec with libswscale's conversion to bgr24. The three take turns within
// every round (the order rotates from round to round) so that the load of a
// shared machine falls on all of them alike. Times are the thread's CPU
// time; the report gives the median frames per second of each, the ratios
// of the medians and the median of the per-round ratios.
//
//   m4v_bench [rounds]          all three decoders
//   m4v_bench NAME [rounds]     one of them alone (for a profiler): zarvm4v,
//                               libavcodec, xvidcore, zarvm4v-bgr24 or
//                               libav-bgr24
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <xvid.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include "m4v/mpeg4dec.h"

namespace {

constexpr int WIDTH = 720, HEIGHT = 576, FRAME_TOTAL = 250, DEFAULT_ROUNDS = 11;
constexpr int POSTPROC_LEVEL = 50;  // every deblocking filter

using frames_t = std::vector<std::vector<std::uint8_t>>;

frames_t make_frames() {
  const std::string path = "/tmp/m4v_bench_720x576.m4v";
  const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=size=720x576:rate=25 -frames:v " +
                          std::to_string(FRAME_TOTAL) +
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

// One decoder under test: start() opens a fresh instance, decode() takes one
// frame into the shared planar picture.
class contestant {
public:
  virtual ~contestant() = default;
  virtual const char* name() const = 0;
  virtual void start() = 0;
  virtual void decode(const std::vector<std::uint8_t>& frame) = 0;
};

class ours final : public contestant {
public:
  // Planar, or 24-bit top-down rows deblocked at the given level.
  explicit ours(std::uint8_t* picture, bool bgr24 = false, int postproc = 0)
      : picture_(picture), bgr24_(bgr24), postproc_(postproc) {}
  const char* name() const override { return bgr24_ ? "zarvm4v-bgr24" : "zarvm4v"; }
  void start() override {
    mpeg4dec_param p{WIDTH, HEIGHT, bgr24_ ? MPEG4DEC_FORMAT_RGB24_TOPDOWN : MPEG4DEC_FORMAT_PLANAR, 15, {}};
    mpeg4dec_memory_needs needs{};
    mpeg4dec_entry(1, MPEG4DEC_OP_MEMORY_NEEDS, &p, &needs);
    blocks_.clear();
    for (int i = 0; i < 6; ++i) {
      blocks_.emplace_back(needs.size[i], 0);
      p.blocks[i] = blocks_.back().data();
    }
    mpeg4dec_entry(1, MPEG4DEC_OP_INIT, &p, nullptr);
    mpeg4dec_postproc pp{postproc_};
    mpeg4dec_entry(1, MPEG4DEC_OP_SET_POSTPROC, &pp, nullptr);
  }
  void decode(const std::vector<std::uint8_t>& f) override {
    mpeg4dec_frame fr{picture_, f.data(), static_cast<std::int32_t>(f.size()), 1, bgr24_ ? WIDTH * 3 : WIDTH};
    mpeg4dec_entry(1, MPEG4DEC_OP_DECODE, &fr, nullptr);
  }

private:
  std::uint8_t* picture_;
  bool bgr24_;
  int postproc_;
  std::vector<std::vector<std::uint8_t>> blocks_;
};

class libavcodec final : public contestant {
public:
  // Planar, or each picture converted to bgr24 into `picture`.
  explicit libavcodec(std::uint8_t* picture = nullptr)
      : picture_(picture), pkt_(av_packet_alloc()), frame_(av_frame_alloc()) {}
  ~libavcodec() override {
    sws_freeContext(sws_);
    avcodec_free_context(&ctx_);
    av_frame_free(&frame_);
    av_packet_free(&pkt_);
  }
  const char* name() const override { return picture_ ? "libav-bgr24" : "libavcodec"; }
  void start() override {
    avcodec_free_context(&ctx_);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    ctx_ = avcodec_alloc_context3(codec);
    ctx_->thread_count = 1;
    avcodec_open2(ctx_, codec, nullptr);
  }
  void decode(const std::vector<std::uint8_t>& f) override {
    av_new_packet(pkt_, static_cast<int>(f.size()));
    std::memcpy(pkt_->data, f.data(), f.size());
    avcodec_send_packet(ctx_, pkt_);
    av_packet_unref(pkt_);
    while (avcodec_receive_frame(ctx_, frame_) == 0) {
      if (!picture_) continue;
      sws_ = sws_getCachedContext(sws_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                                  WIDTH, HEIGHT, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
      std::uint8_t* planes[1] = {picture_};
      const int strides[1] = {WIDTH * 3};
      sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    }
  }

private:
  std::uint8_t* picture_;
  SwsContext* sws_ = nullptr;
  AVCodecContext* ctx_ = nullptr;
  AVPacket* pkt_;
  AVFrame* frame_;
};

class xvidcore final : public contestant {
public:
  explicit xvidcore(std::uint8_t* picture) : picture_(picture) {
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  }
  ~xvidcore() override {
    if (handle_) xvid_decore(handle_, XVID_DEC_DESTROY, nullptr, nullptr);
  }
  const char* name() const override { return "xvidcore"; }
  void start() override {
    if (handle_) xvid_decore(handle_, XVID_DEC_DESTROY, nullptr, nullptr);
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    create.width = WIDTH;
    create.height = HEIGHT;
    xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr);
    handle_ = create.handle;
  }
  void decode(const std::vector<std::uint8_t>& f) override {
    // xvidcore returns after a VOL: go on until the frame is used up.
    for (std::size_t at = 0; at < f.size();) {
      xvid_dec_frame_t fr{};
      fr.version = XVID_VERSION;
      fr.bitstream = const_cast<std::uint8_t*>(f.data() + at);
      fr.length = static_cast<int>(f.size() - at);
      fr.output.csp = XVID_CSP_I420;
      fr.output.plane[0] = picture_;
      fr.output.stride[0] = WIDTH;
      xvid_dec_stats_t stats{};
      stats.version = XVID_VERSION;
      const int used = xvid_decore(handle_, XVID_DEC_DECODE, &fr, &stats);
      if (used <= 0) break;
      at += static_cast<std::size_t>(used);
    }
  }

private:
  std::uint8_t* picture_;
  void* handle_ = nullptr;
};

// CPU time of this thread: on a shared machine the time spent waiting for a
// core is not the decoder's. All three decode on the calling thread.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames per second of one pass over the whole stream with a fresh decoder.
double pass_fps(contestant& c, const frames_t& frames) {
  c.start();
  const double t0 = thread_seconds();
  for (const auto& f : frames) c.decode(f);
  return static_cast<double>(frames.size()) / (thread_seconds() - t0);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  const char* alone = argc > arg && std::atoi(argv[arg]) == 0 ? argv[arg++] : nullptr;
  const int rounds = argc > arg ? std::max(1, std::atoi(argv[arg])) : DEFAULT_ROUNDS;

  const frames_t frames = make_frames();
  if (frames.empty()) {
    std::fprintf(stderr, "ffmpeg could not make the stream\n");
    return 1;
  }
  std::vector<std::uint8_t> picture(WIDTH * HEIGHT * 3 / 2), rgb(WIDTH * HEIGHT * 3);
  std::vector<std::unique_ptr<contestant>> field;
  field.push_back(std::make_unique<ours>(picture.data()));
  field.push_back(std::make_unique<libavcodec>());
  field.push_back(std::make_unique<xvidcore>(picture.data()));
  field.push_back(std::make_unique<ours>(rgb.data(), true, POSTPROC_LEVEL));
  field.push_back(std::make_unique<libavcodec>(rgb.data()));
  if (alone) {
    std::erase_if(field, [&](const auto& c) { return std::strcmp(c->name(), alone) != 0; });
    if (field.empty()) {
      std::fprintf(stderr, "no decoder named %s\n", alone);
      return 1;
    }
  }

  // fps[i][r]: contestant i in round r; each round starts with the next one.
  std::vector<std::vector<double>> fps(field.size());
  for (int r = 0; r < rounds; ++r)
    for (std::size_t k = 0; k < field.size(); ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(r)) % field.size();
      fps[i].push_back(pass_fps(*field[i], frames));
    }

  std::printf("720x576, %zu frames, median of %d rounds, decoders taking turns\n", frames.size(), rounds);
  // Each peer against ours into the same kind of picture (planar, bgr24).
  auto index_of = [&](const char* name) {
    for (std::size_t i = 0; i < field.size(); ++i)
      if (std::strcmp(field[i]->name(), name) == 0) return static_cast<int>(i);
    return -1;
  };
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char* mine = std::strstr(field[i]->name(), "bgr24") ? "zarvm4v-bgr24" : "zarvm4v";
    const int o = index_of(mine);
    const double f = median(fps[i]);
    if (o < 0 || o == static_cast<int>(i)) {
      std::printf("%-14s %8.1f frames/s\n", field[i]->name(), f);
      continue;
    }
    // Per-round ratios as well: within one round the load was the same.
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) ratios.push_back(fps[i][r] / fps[o][r]);
    std::printf("%-14s %8.1f frames/s  %s takes %.2fx its time (median of round ratios %.2fx)\n", field[i]->name(), f,
                mine, f / median(fps[o]), median(ratios));
  }
  return 0;
}
