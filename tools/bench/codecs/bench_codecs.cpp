// Times the codec stand-ins through their entry points against the codec
// libraries called directly, on pictures and sound made here, and prints
// frames (or seconds of sound) per second of each.
#include "codecs/codec_api.h"
#include "platform/kernel.h"
#include "zarvtest/codec_test.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <lame/lame.h>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace codec_test;

namespace {

using clock_type = std::chrono::steady_clock;
double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// F must be the exact type of the exported function, because the cast turns off the compiler's
// checking of arguments and calling convention.
template <typename F>
F entry(HMODULE module, const char* name) {
  return reinterpret_cast<F>(GetProcAddress(module, name));
}

// Plain libavcodec decoding of the same packets, pictures left in YUV.
double libavcodec_fps(AVCodecID id, const std::vector<std::vector<std::uint8_t>>& packets) {
  const AVCodec* codec = avcodec_find_decoder(id);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  // One thread keeps the figure a cost per core rather than a measure of how many cores the
  // machine has.
  ctx->thread_count = 1;
  ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
  avcodec_open2(ctx, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<std::uint8_t> padded;
  const auto t0 = clock_type::now();
  for (const auto& p : packets) {
    // libavcodec may read a little past the end of a packet, so each one is copied into a buffer
    // with zeroed padding behind it. The size set on the packet leaves the padding out. This copy
    // falls inside the timed loop.
    padded.assign(p.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::copy(p.begin(), p.end(), padded.begin());
    pkt->data = padded.data();
    pkt->size = int(p.size());
    avcodec_send_packet(ctx, pkt);
    while (avcodec_receive_frame(ctx, frame) == 0) av_frame_unref(frame);
  }
  // The rate counts packets sent, not frames received, as stand_in_fps does, so the two figures
  // share the same numerator.
  const double fps = packets.size() / seconds_since(t0);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  return fps;
}

// Each picture is written over the last in the same out buffer, which must therefore hold the
// largest picture that decode writes. What decode returns is not looked at.
template <typename Decode>
double stand_in_fps(const std::vector<std::vector<std::uint8_t>>& packets, std::vector<std::uint8_t>& out,
                    Decode decode) {
  const auto t0 = clock_type::now();
  for (const auto& p : packets) decode(p.data(), int(p.size()), out.data());
  return packets.size() / seconds_since(t0);
}

}  // namespace

int main() {
  constexpr int w = 640, h = 480, frames = 250;
  HMODULE x264en = LoadLibraryA("zarvx264encode.dll"), x264de = LoadLibraryA("zarvx264decode.dll");
  HMODULE sh263en = LoadLibraryA("sh263en.dll"), sh263de = LoadLibraryA("sh263dec.dll");
  HMODULE mp3 = LoadLibraryA("wave_enmp3.dll");
  if (!x264en || !x264de || !sh263en || !sh263de || !mp3) {
    std::fprintf(stderr, "the codec libraries are not beside this program\n");
    return 1;
  }

  // H.264: 250 pictures of 640 x 480 in the AVI form.
  std::vector<std::vector<std::uint8_t>> h264;
  entry<zarv264encode_init_fn>(x264en, "zarv264encode_init")(w, h, 20, 25);
  for (int i = 0; i < frames; ++i) {
    const auto pic = make_picture(w, h, i, true);
    std::vector<std::uint8_t> out(pic.size() / 2);
    int key = 0;
    const int n = entry<zarv264encode_encodeavi_fn>(x264en, "zarv264encode_encodeavi")(pic.data(), int(pic.size()),
                                                                                       out.data(), &key);
    // A call that returns nothing adds no packet, so the list may hold fewer than 250. The
    // decoding rates use the list's own length and not the number of pictures made.
    if (n > 0) h264.emplace_back(out.begin(), out.begin() + n);
  }
  // Sized for 24-bit output, 640 * 480 * 3 = 921600 bytes. The YUY2 pass shares it and needs less,
  // at two bytes a pixel: 614400.
  std::vector<std::uint8_t> picture(w * h * 3);
  auto init264 = entry<zarv264decode_init_fn>(x264de, "zarv264decode_init");
  init264(w, h);
  const double bgr = stand_in_fps(h264, picture, entry<zarv264decode_decode_fn>(x264de, "zarv264decode_decode"));
  // The decoder is set up again because the same packets are about to be played from the first one
  // for the second output format.
  init264(w, h);
  const double yuy2 = stand_in_fps(h264, picture, entry<zarv264decode_decodeyuv_fn>(x264de, "zarv264decode_decodeyuv"));
  const double plain264 = libavcodec_fps(AV_CODEC_ID_H264, h264);
  std::printf("H.264 640x480 decode: zarvx264decode 24-bit %.0f fps, YUY2 %.0f fps; libavcodec alone %.0f fps\n", bgr,
              yuy2, plain264);

  // Sorenson H.263: the same pictures.
  std::vector<std::vector<std::uint8_t>> flv;
  entry<sh263en_init_fn>(sh263en, "sh263en_init")(w, h);
  // Each row is rounded up to a multiple of 4 bytes. At 640 the 1920 bytes already fit; a width of
  // 641 would turn 1923 into 1924.
  std::vector<std::uint8_t> work(((3 * w + 3) & ~3) * h);
  for (int i = 0; i < frames; ++i) {
    const auto planes = make_int_planes(w, h, i);
    // The flag passed with the planes is true for pictures 0, 50, 100, 150 and 200. As work is
    // used again for the next picture, the n bytes are copied out at once.
    const int n = entry<sh263en_frame_fn>(sh263en, "sh263en_frame")(planes.data(), i % 50 == 0, work.data());
    if (n > 0) flv.emplace_back(work.begin(), work.begin() + n);
  }
  entry<sh263de_init_fn>(sh263de, "sh263de_init")();
  auto frame = entry<sh263de_frame_fn>(sh263de, "sh263de_frame");
  // The H.263 entry takes the size of the output buffer as a fourth argument, so the lambda adds
  // it to fit the three-argument call in stand_in_fps.
  const double sh = stand_in_fps(flv, picture, [&](const std::uint8_t* d, int n, std::uint8_t* out) {
    return frame(d, n, out, int(picture.size()));
  });
  const double plain_flv = libavcodec_fps(AV_CODEC_ID_FLV1, flv);
  std::printf("Sorenson H.263 640x480 decode: sh263dec 24-bit %.0f fps; libavcodec alone %.0f fps\n", sh, plain_flv);

  // MP3: 60 s of 44.1 kHz stereo at 128 kbit/s.
  const auto tone = make_tone(44100, 2, 60.0);
  int samples = 0, capacity = 0;
  // Fills in samples, the shorts to pass per call, and capacity, the size for the output buffer,
  // so it must run before either is used. samples counts both channels together, which is why the
  // LAME loop below passes samples / 2.
  entry<wave_enmp3init_new_fn>(mp3, "wave_enmp3init_new")(&samples, &capacity, 44100, 128, 2, 1);
  std::vector<std::uint8_t> out(capacity);
  auto code = entry<wave_enmp3code_fn>(mp3, "wave_enmp3code");
  auto t0 = clock_type::now();
  // A last piece shorter than samples is left out, here and in the LAME loop alike, so both
  // encoders get the same sound. The closing call is timed too, as LAME's flush is.
  for (std::size_t at = 0; at + samples <= tone.size(); at += samples) code(&tone[at], samples, out.data());
  entry<wave_enmp3end_fn>(mp3, "wave_enmp3end")(out.data());
  const double ours = 60.0 / seconds_since(t0);
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, 44100);
  lame_set_num_channels(lame, 2);
  lame_set_brate(lame, 128);
  lame_init_params(lame);
  // LAME asks for 1.25 bytes per sample of a channel plus 7200. These 16416 bytes cover up to 7372
  // samples per channel in one call.
  std::vector<std::uint8_t> lame_out(8 * 1152 + 7200);
  t0 = clock_type::now();
  for (std::size_t at = 0; at + samples <= tone.size(); at += samples)
    lame_encode_buffer_interleaved(lame, const_cast<short*>(&tone[at]), samples / 2, lame_out.data(),
                                   int(lame_out.size()));
  lame_encode_flush(lame, lame_out.data(), int(lame_out.size()));
  const double plain_lame = 60.0 / seconds_since(t0);
  lame_close(lame);
  std::printf("MP3 44.1 kHz stereo 128 kbit/s encode: wave_enmp3 %.0fx real time; LAME alone %.0fx\n", ours,
              plain_lame);
  return 0;
}
