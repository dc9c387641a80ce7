/*
 * Makes MPEG-4 clips with the ffmpeg program, cuts them into frames and decodes these through
 * libavcodec and through mpeg4dec_entry, so that tests can compare the planes. A clip runs from
 * make_stream through split_frames into reference_decode or a decoder object. A clip that cannot
 * be made comes back empty, which tests take as a reason to skip. Decoder objects own their memory
 * but all use the handle 0x6001, so they are meant to be used one after another.
 */
#include "mpeg4_test_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace m4v_test {

std::vector<std::uint8_t> make_stream(int width, int height, int frames, const std::string& options,
                                      const std::string& source) {
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) return {};
  // The process id keeps test programs running side by side out of each other's clip.
  const auto dir = std::filesystem::temp_directory_path() / ("m4v_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "clip.m4v";
  const std::string input =
      source.empty() ? "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=25" : source;
  // The input is quoted for the shell because a lavfi graph may hold brackets and semicolons; a
  // backslash before a comma passes through to ffmpeg. The caller's options follow -bf 0 and so
  // can override it.
  const std::string cmd = "ffmpeg -v error -y -f lavfi -i \"" + input + "\" -frames:v " + std::to_string(frames) +
                          " -c:v mpeg4 -bf 0 " + options + " -f m4v " + path.string();
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);
  return data;
}

std::vector<std::vector<std::uint8_t>> split_frames(const std::vector<std::uint8_t>& s) {
  std::vector<std::vector<std::uint8_t>> frames;
  std::size_t start = 0;
  bool seen_vop = false;
  // Written as i + 3 < size because size - 3 would wrap around for inputs shorter than three
  // bytes.
  for (std::size_t i = 0; i + 3 < s.size(); ++i) {
    if (s[i] || s[i + 1] || s[i + 2] != 1) continue;
    const std::uint8_t code = s[i + 3];
    // A VOP ends at the next start code of any VOP or of headers for the next one.
    if (seen_vop && (code == 0xB6 || code == 0xB3 || code == 0xB0 || code <= 0x2F)) {
      frames.emplace_back(s.begin() + static_cast<long>(start), s.begin() + static_cast<long>(i));
      start = i;
      seen_vop = false;
    }
    // Runs after the cut, so a B6 that closes one frame also marks the new one as having its VOP.
    if (code == 0xB6) seen_vop = true;
  }
  // No start code follows the last frame, so the rest of the stream is its data.
  if (start < s.size()) frames.emplace_back(s.begin() + static_cast<long>(start), s.end());
  return frames;
}

std::vector<yuv_picture> reference_decode(const std::vector<std::vector<std::uint8_t>>& frames) {
  std::vector<yuv_picture> out;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->flags |= AV_CODEC_FLAG_BITEXACT;
  ctx->idct_algo = FF_IDCT_SIMPLE;
  ctx->thread_count = 1;
  avcodec_open2(ctx, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Takes all pictures that are ready, as one packet may yield none or several.
  auto drain = [&] {
    while (avcodec_receive_frame(ctx, frame) == 0) {
      yuv_picture p;
      p.width = frame->width;
      p.height = frame->height;
      // Copies row by row, because linesize may be larger than the visible width.
      for (int y = 0; y < p.height; ++y)
        p.y.insert(p.y.end(), frame->data[0] + y * frame->linesize[0],
                   frame->data[0] + y * frame->linesize[0] + p.width);
      for (int y = 0; y < p.height / 2; ++y) {
        p.cb.insert(p.cb.end(), frame->data[1] + y * frame->linesize[1],
                    frame->data[1] + y * frame->linesize[1] + p.width / 2);
        p.cr.insert(p.cr.end(), frame->data[2] + y * frame->linesize[2],
                    frame->data[2] + y * frame->linesize[2] + p.width / 2);
      }
      out.push_back(std::move(p));
    }
  };
  for (const auto& f : frames) {
    // av_new_packet adds the zeroed padding that libavcodec's bit reader needs past the data.
    av_new_packet(pkt, static_cast<int>(f.size()));
    std::memcpy(pkt->data, f.data(), f.size());
    avcodec_send_packet(ctx, pkt);
    av_packet_unref(pkt);
    drain();
  }
  // A null packet starts the flush, which brings out pictures the decoder still holds back.
  avcodec_send_packet(ctx, nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  return out;
}

decoder::decoder(int width, int height, int format) : width_(width), height_(height) {
  mpeg4dec_param p{width, height, format, 15, {}};
  mpeg4dec_memory_needs needs{};
  mpeg4dec_entry(0x6001, MPEG4DEC_OP_MEMORY_NEEDS, &p, &needs);
  for (int i = 0; i < 6; ++i) {
    // The blocks are members because the decoder works in them until the destructor sends RELEASE,
    // which happens before the members are freed.
    blocks_.emplace_back(needs.size[i], 0);
    p.blocks[i] = blocks_.back().data();
  }
  mpeg4dec_entry(0x6001, MPEG4DEC_OP_INIT, &p, nullptr);
}

decoder::~decoder() { mpeg4dec_entry(0x6001, MPEG4DEC_OP_RELEASE, nullptr, nullptr); }

int decoder::decode(const std::vector<std::uint8_t>& frame, void* picture, int stride, mpeg4_header_rec* hdr) {
  // A null picture clears the show flag, so the frame is decoded without output.
  mpeg4dec_frame f{picture, frame.data(), static_cast<std::int32_t>(frame.size()), picture != nullptr, stride};
  mpeg4_header_rec rec{};
  const int r = mpeg4dec_entry(0x6001, MPEG4DEC_OP_DECODE, &f, &rec);
  if (hdr) *hdr = rec;
  return r;
}

// The planes lie in the order Y, Cr, Cb. For 176 x 144, luma ends at 25344, Cr at 31680 and Cb at
// 38016. They are filled whatever the result, so callers check it first.
int decoder::decode_planes(const std::vector<std::uint8_t>& frame, yuv_picture& out) {
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(width_ * height_ * 3 / 2));
  const int r = decode(frame, buf.data(), width_);
  out.width = width_;
  out.height = height_;
  const std::size_t luma = static_cast<std::size_t>(width_ * height_);
  out.y.assign(buf.begin(), buf.begin() + static_cast<long>(luma));
  out.cr.assign(buf.begin() + static_cast<long>(luma), buf.begin() + static_cast<long>(luma * 5 / 4));
  out.cb.assign(buf.begin() + static_cast<long>(luma * 5 / 4), buf.end());
  return r;
}

int decoder::set_postproc(int level) {
  mpeg4dec_postproc pp{level};
  return mpeg4dec_entry(0x6001, MPEG4DEC_OP_SET_POSTPROC, &pp, nullptr);
}

// Gives decibels for 8-bit samples: a mean squared error of 65.025 makes 30. Equal inputs return
// 99 instead of dividing by zero; empty or unequal lengths return 0, which fails any minimum.
double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double se = 0;
  for (std::size_t i = 0; i < a.size(); ++i) se += (a[i] - b[i]) * double(a[i] - b[i]);
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * a.size() / se);
}

}  // namespace m4v_test
