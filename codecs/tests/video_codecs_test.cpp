// Round trips through the video stand-ins, checked against ffprobe and
// ffmpeg, and their refusals of pictures that would not fit.
#include "codecs/codec_api.h"
#include "yuv/yuv_convert.h"
#include "zarvtest/codec_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace codec_test;
using namespace zarvtest;

namespace {

constexpr int W = 176, H = 144;

struct sh263_pair {
  program_library en{"sh263en"};
  program_library de{"sh263dec"};
};

// Encodes frames pictures of the test pattern with sh263en.
std::vector<std::vector<std::uint8_t>> encode_sh263(sh263_pair& libs, int frames) {
  auto init = libs.en.get<sh263en_init_fn>("sh263en_init");
  auto frame = libs.en.get<sh263en_frame_fn>("sh263en_frame");
  auto exit_fn = libs.en.get<sh263en_exit_fn>("sh263en_exit");
  std::vector<std::vector<std::uint8_t>> out;
  if (!init || !frame || !exit_fn || init(W, H) != 0) return out;
  std::vector<std::uint8_t> work(((3 * W + 3) & ~3) * H);
  for (int i = 0; i < frames; ++i) {
    const std::vector<int> planes = make_int_planes(W, H, i);
    const int n = frame(planes.data(), i % 5 == 0, work.data());
    if (n <= 0) break;
    out.emplace_back(work.begin(), work.begin() + n);
  }
  exit_fn();
  return out;
}

}  // namespace

TEST(Sh263, EncodedFlvIsReadByFfprobeAndDecodesToThePicture) {
  sh263_pair libs;
  ASSERT_TRUE(libs.en.loaded() && libs.de.loaded());
  const auto bodies = encode_sh263(libs, 10);
  ASSERT_EQ(bodies.size(), 10u);

  temp_dir dir;
  std::vector<bool> keys;
  for (int i = 0; i < 10; ++i) keys.push_back(i % 5 == 0);
  write_flv(dir.file("out.flv"), 2, bodies, keys, 40);
  const auto fields = probe(dir.file("out.flv"), "v:0");
  EXPECT_EQ(fields.at("codec_name"), "flv1");
  EXPECT_EQ(fields.at("width"), std::to_string(W));
  EXPECT_EQ(fields.at("height"), std::to_string(H));
  EXPECT_EQ(read_packets(dir.file("out.flv"), 'v').size(), 10u);

  auto init = libs.de.get<sh263de_init_fn>("sh263de_init");
  auto mode = libs.de.get<sh263de_setdispmode_fn>("sh263de_setdispmode");
  auto frame = libs.de.get<sh263de_frame_fn>("sh263de_frame");
  auto width = libs.de.get<sh263de_getwidth_fn>("sh263de_getwidth");
  auto height = libs.de.get<sh263de_getheight_fn>("sh263de_getheight");
  auto exit_fn = libs.de.get<sh263de_exit_fn>("sh263de_exit");
  ASSERT_EQ(init(), 0);
  mode(0);
  std::vector<std::uint8_t> pic(1555200);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(frame(bodies[i].data(), int(bodies[i].size()), pic.data(), int(pic.size())), W * H * 3) << i;
    const auto expected = make_picture(W, H, i, false);
    EXPECT_GT(psnr(pic.data(), expected.data(), expected.size()), 28.0) << i;
  }
  EXPECT_EQ(width(), W);
  EXPECT_EQ(height(), H);
  // Display mode 1: packed YUY2 of the same picture.
  mode(1);
  EXPECT_EQ(frame(bodies[0].data(), int(bodies[0].size()), pic.data(), int(pic.size())), W * H * 2);
  exit_fn();
}

TEST(Sh263, PictureLargerThanTheCapacityIsRefused) {
  sh263_pair libs;
  const auto bodies = encode_sh263(libs, 1);
  ASSERT_EQ(bodies.size(), 1u);
  auto init = libs.de.get<sh263de_init_fn>("sh263de_init");
  auto frame = libs.de.get<sh263de_frame_fn>("sh263de_frame");
  ASSERT_EQ(init(), 0);
  // Exactly the capacity given, so a write beyond it is a sanitizer error.
  std::vector<std::uint8_t> small(W * H * 3 - 1);
  EXPECT_LT(frame(bodies[0].data(), int(bodies[0].size()), small.data(), int(small.size())), 0);
  libs.de.get<sh263de_exit_fn>("sh263de_exit")();
}

namespace {

constexpr int FRAME_BYTES = W * H * 3 / 2;

// Two seconds of lavfi's testsrc2 at W x H as ffmpeg gives them: planar
// YUV 4:2:0 bytes, Y, U, V.
std::string raw_source() {
  return ffmpeg_make("sh263_source.yuv", "-f lavfi -i testsrc2=size=" + std::to_string(W) + "x" + std::to_string(H) +
                                             ":rate=25:duration=2 -f rawvideo -pix_fmt yuv420p");
}

// The pictures ffmpeg decodes from a file, as planar YUV 4:2:0 bytes.
bytes decoded_yuv(const std::string& path, const temp_dir& dir) {
  const std::string raw = dir.file("decoded.yuv");
  if (!run_ffmpeg("-i '" + path + "' -f rawvideo -pix_fmt yuv420p '" + raw + "'")) return {};
  return read_file(raw);
}

// The luma PSNR (dB) of pictures against the reference's, over the frames
// both hold.
double luma_psnr(const bytes& pictures, const bytes& reference) {
  const std::size_t frames = std::min(pictures.size(), reference.size()) / FRAME_BYTES;
  double squares = 0;
  for (std::size_t f = 0; f < frames; ++f)
    for (std::size_t i = 0; i < std::size_t(W) * H; ++i) {
      const double d = double(pictures[f * FRAME_BYTES + i]) - reference[f * FRAME_BYTES + i];
      squares += d * d;
    }
  const double mse = squares / (double(frames) * W * H);
  return frames == 0 ? 0.0 : mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// An ffmpeg-made FLV of lavfi's gradients, whose colours all lie inside
// 0 .. 255: the planes ffmpeg decodes from it (YUV 4:2:0, picture after
// picture, in planes_path) and sh263dec's 24-bit pictures of it (rows of
// 3 x width bytes). Empty when a step fails.
struct gradients_pictures {
  std::string planes_path;
  bytes planes;
  std::vector<bytes> pictures;
};

gradients_pictures decode_gradients(int width, int height, int frames, const temp_dir& dir) {
  gradients_pictures g;
  const std::string flv = dir.file("gradients.flv");
  g.planes_path = dir.file("gradients.yuv");
  if (!run_ffmpeg("-f lavfi -i gradients=size=" + std::to_string(width) + "x" + std::to_string(height) +
                  ":rate=25:speed=0.05 -frames:v " + std::to_string(frames) + " -c:v flv -q:v 2 -f flv '" + flv +
                  "'") ||
      !run_ffmpeg("-i '" + flv + "' -f rawvideo -pix_fmt yuv420p '" + g.planes_path + "'"))
    return g;
  g.planes = read_file(g.planes_path);
  sh263_pair libs;
  auto init = libs.de.get<sh263de_init_fn>("sh263de_init");
  auto mode = libs.de.get<sh263de_setdispmode_fn>("sh263de_setdispmode");
  auto frame = libs.de.get<sh263de_frame_fn>("sh263de_frame");
  auto exit_fn = libs.de.get<sh263de_exit_fn>("sh263de_exit");
  if (!init || !mode || !frame || !exit_fn || init() != 0) return g;
  mode(0);
  for (const auto& packet : read_packets(flv, 'v')) {
    bytes pic(std::size_t(width) * height * 3);
    if (frame(packet.data(), int(packet.size()), pic.data(), int(pic.size())) != int(pic.size())) break;
    g.pictures.push_back(std::move(pic));
  }
  exit_fn();
  return g;
}

}  // namespace

// Fed the same pictures, sh263en codes them as ffmpeg's FLV encoder does at
// the same quantiser (4) and key spacing: as close to them and about as
// small. A quantiser not passed on with each picture codes them at 2 (twice
// the bytes).
TEST(Sh263, CodesThePicturesAsFfmpegsEncoderAtTheSameQuantiser) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string source = raw_source();
  ASSERT_FALSE(source.empty());
  const bytes yuv = read_file(source);
  ASSERT_EQ(yuv.size(), 50u * FRAME_BYTES);
  sh263_pair libs;
  auto init = libs.en.get<sh263en_init_fn>("sh263en_init");
  auto frame = libs.en.get<sh263en_frame_fn>("sh263en_frame");
  auto exit_fn = libs.en.get<sh263en_exit_fn>("sh263en_exit");
  ASSERT_TRUE(init && frame && exit_fn);
  ASSERT_EQ(init(W, H), 0);
  std::vector<std::vector<std::uint8_t>> bodies;
  std::vector<bool> keys;
  std::vector<std::uint8_t> work(((3 * W + 3) & ~3) * H);
  std::size_t our_bytes = 0;
  for (std::size_t f = 0; f < 50; ++f) {
    // The encoder's planes: Y, then V, then U.
    const std::uint8_t* y = &yuv[f * FRAME_BYTES];
    const std::uint8_t* u = y + W * H;
    const std::uint8_t* v = u + W * H / 4;
    std::vector<int> planes(y, y + W * H);
    planes.insert(planes.end(), v, v + W * H / 4);
    planes.insert(planes.end(), u, u + W * H / 4);
    keys.push_back(f % 25 == 0);
    const int n = frame(planes.data(), keys.back() ? 1 : 0, work.data());
    ASSERT_GT(n, 0) << f;
    bodies.emplace_back(work.begin(), work.begin() + n);
    our_bytes += std::size_t(n);
  }
  exit_fn();
  temp_dir dir;
  write_flv(dir.file("ours.flv"), 2, bodies, keys, 40);
  const std::string peer = dir.file("peer.flv");
  ASSERT_TRUE(run_ffmpeg("-f rawvideo -pix_fmt yuv420p -s " + std::to_string(W) + "x" + std::to_string(H) +
                         " -r 25 -i '" + source + "' -c:v flv -q:v 4 -g 25 -f flv '" + peer + "'"));
  std::size_t peer_bytes = 0;
  for (const auto& p : read_packets(peer, 'v')) peer_bytes += p.size();
  const double ours = luma_psnr(decoded_yuv(dir.file("ours.flv"), dir), yuv);
  const double theirs = luma_psnr(decoded_yuv(peer, dir), yuv);
  EXPECT_GT(ours, theirs - 0.3) << "ours " << our_bytes << " bytes, ffmpeg " << peer_bytes;
  EXPECT_LT(double(our_bytes), 1.1 * double(peer_bytes)) << ours << " dB, ffmpeg " << theirs << " dB";
}

// sh263dec's 24-bit pictures of an ffmpeg-made FLV whose colours all lie
// inside 0 .. 255 (lavfi's gradients), taken back to YUV as the editor's
// encoders take them, are the planes ffmpeg decodes: the decoder's
// conversion (studio range, rounded, each chroma sample for its 2 x 2
// block) is the inverse of the encoders'. A width of 180 leaves columns
// after the last 16-pixel step. (swscale's fast path, rounding coarsely and
// interpolating chroma that the averaging blurs again, gave 28 dB here.)
TEST(Sh263, PicturesGoBackToTheDecodedPlanesThroughTheEncodersConversion) {
  ZARVTEST_REQUIRE_FFMPEG();
  constexpr int GW = 180, GH = 144;
  temp_dir dir;
  const gradients_pictures g = decode_gradients(GW, GH, 10, dir);
  ASSERT_EQ(g.pictures.size(), 10u);
  constexpr std::size_t LUMA = std::size_t(GW) * GH, CHROMA = LUMA / 4;
  ASSERT_EQ(g.planes.size(), 10 * (LUMA + 2 * CHROMA));
  std::vector<int> planes(LUMA + 2 * CHROMA);
  double squares[3] = {0, 0, 0};
  for (std::size_t f = 0; f < g.pictures.size(); ++f) {
    // Y, then U, then V, as ffmpeg's planes.
    ASSERT_EQ(rgb24_to_yuv420_int(GW, GH, g.pictures[f].data(), planes.data(), 0), 1);
    const std::uint8_t* want = &g.planes[f * (LUMA + 2 * CHROMA)];
    for (std::size_t i = 0; i < planes.size(); ++i) {
      const double d = planes[i] - double(want[i]);
      squares[i < LUMA ? 0 : i < LUMA + CHROMA ? 1 : 2] += d * d;
    }
  }
  const double samples[3] = {10.0 * LUMA, 10.0 * CHROMA, 10.0 * CHROMA};
  for (int p = 0; p < 3; ++p) {
    const double mse = squares[p] / samples[p];
    EXPECT_GT(mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse), 70.0) << "plane " << p;
  }
}

TEST(H263decode, DecodesFfmpegsH263AsDibAndTopDownRows) {
  if (!have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  temp_dir dir;
  const std::string h263 = dir.file("in.h263"), raw = dir.file("ref.bgr");
  ASSERT_TRUE(run("ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=10 -frames:v 5 -c:v h263 -f h263 '" + h263 +
                  "' && ffmpeg -v error -i '" + h263 + "' -f rawvideo -pix_fmt bgr24 '" + raw + "'"));
  const auto packets = read_packets(h263, 'v');
  ASSERT_EQ(packets.size(), 5u);
  const auto reference = read_file(raw);
  ASSERT_EQ(reference.size(), 5u * W * H * 3);

  program_library lib("h263decode");
  auto init = lib.get<h263de_init_fn>("h263de_init");
  auto frame = lib.get<h263de_frame_fn>("h263de_frame");
  auto framebgr = lib.get<h263de_framebgr_fn>("h263de_framebgr");
  auto exit_fn = lib.get<h263de_exit_fn>("h263de_exit");
  ASSERT_TRUE(init && frame && framebgr && exit_fn);
  const int row = (3 * W + 3) & ~3, bytes = row * H;
  std::vector<std::uint8_t> dib(bytes), top(bytes);
  ASSERT_EQ(init(), 0);
  EXPECT_EQ(framebgr(packets[0].data(), int(packets[0].size()), top.data(), bytes), bytes);
  EXPECT_GT(psnr(top.data(), reference.data(), bytes), 40.0);
  exit_fn();
  // A fresh decoder gives the same first picture, bottom row first.
  ASSERT_EQ(init(), 0);
  EXPECT_EQ(frame(packets[0].data(), int(packets[0].size()), dib.data(), bytes), bytes);
  for (int y = 0; y < H; ++y)
    ASSERT_EQ(std::memcmp(&dib[std::size_t(y) * row], &top[std::size_t(H - 1 - y) * row], 3 * W), 0) << y;
  for (std::size_t i = 1; i < packets.size(); ++i)
    EXPECT_EQ(frame(packets[i].data(), int(packets[i].size()), dib.data(), bytes), bytes);
  exit_fn();
}

namespace {

struct X264 : ::testing::Test {
  static constexpr int w = 160, h = 120, frames = 10;
  static constexpr int stride = (3 * w + 3) & ~3;
  program_library en{"zarvx264encode"};
  program_library de{"zarvx264decode"};

  // The coded pictures in the MP4 form (mp4) or the AVI form, with key flags.
  std::vector<std::vector<std::uint8_t>> encode(bool mp4, std::vector<int>* keys) {
    auto init = en.get<zarv264encode_init_fn>("zarv264encode_init");
    auto code = en.get<zarv264encode_encode_fn>(mp4 ? "zarv264encode_encode" : "zarv264encode_encodeavi");
    std::vector<std::vector<std::uint8_t>> out;
    if (!init || !code || init(w, h, 20, 25) != 0) return out;
    std::vector<std::uint8_t> buf(stride * h / 2);
    for (int i = 0; i < frames; ++i) {
      const auto pic = make_picture(w, h, i, true);
      int key = -1;
      const int n = code(pic.data(), int(pic.size()), buf.data(), &key);
      if (n <= 0) break;
      out.emplace_back(buf.begin(), buf.begin() + n);
      if (keys) keys->push_back(key);
    }
    return out;
  }
};

// Rewrites 4-byte NAL lengths as start codes, as the callers do.
std::vector<std::uint8_t> lengths_to_start_codes(std::vector<std::uint8_t> s) {
  for (std::size_t p = 0; p + 4 <= s.size();) {
    const std::size_t n = (std::size_t(s[p]) << 24) | (s[p + 1] << 16) | (s[p + 2] << 8) | s[p + 3];
    s[p] = s[p + 1] = s[p + 2] = 0;
    s[p + 3] = 1;
    p += n + 4;
  }
  return s;
}

}  // namespace

// zarvx264encode takes the decoders' 24-bit pictures back to the planes
// they were decoded from (studio range, rounded, each 2 x 2 block's chroma
// averaged) before it codes them: fed sh263dec's pictures of the gradients,
// it codes them as libx264 at the same settings codes ffmpeg's planes.
// (swscale's conversion, rounding coarsely and filtering the chroma, lost
// 12 dB here.)
TEST_F(X264, CodesTheDecodersPicturesAsLibx264CodesTheirPlanes) {
  ZARVTEST_REQUIRE_FFMPEG();
  temp_dir dir;
  const gradients_pictures g = decode_gradients(W, H, 25, dir);
  ASSERT_EQ(g.pictures.size(), 25u);
  static_assert((3 * W) % 4 == 0, "the decoder's rows are the encoder's padded rows");
  auto init = en.get<zarv264encode_init_fn>("zarv264encode_init");
  auto code = en.get<zarv264encode_encode_fn>("zarv264encode_encodeavi");
  auto close = en.get<zarv264encode_close_fn>("zarv264encode_close");
  ASSERT_TRUE(init && code && close);
  ASSERT_EQ(init(W, H, 20, 25), 0);
  bytes stream, coded(std::size_t(W) * H * 3 / 2);
  for (const bytes& pic : g.pictures) {
    int key = -1;
    const int n = code(pic.data(), int(pic.size()), coded.data(), &key);
    ASSERT_GT(n, 0);
    stream.insert(stream.end(), coded.begin(), coded.begin() + n);
  }
  close();
  write_file(dir.file("ours.h264"), stream);
  const std::string peer = dir.file("peer.h264");
  ASSERT_TRUE(run_ffmpeg(
      "-f rawvideo -pix_fmt yuv420p -s " + std::to_string(W) + "x" + std::to_string(H) + " -r 25 -i '" + g.planes_path +
      "' -c:v libx264 -preset veryfast -tune zerolatency -crf 20 -profile:v high -threads 1 -f h264 '" + peer + "'"));
  const double ours = luma_psnr(decoded_yuv(dir.file("ours.h264"), dir), g.planes);
  const double theirs = luma_psnr(decoded_yuv(peer, dir), g.planes);
  EXPECT_GT(theirs, 40.0);
  EXPECT_GT(ours, theirs - 0.3);
}

TEST_F(X264, AviFormStreamIsH264ForFfprobeAndDecodesBack) {
  std::vector<int> keys;
  const auto coded = encode(false, &keys);
  ASSERT_EQ(coded.size(), std::size_t(frames));
  EXPECT_EQ(keys[0], 1);
  temp_dir dir;
  std::vector<std::uint8_t> stream;
  for (const auto& c : coded) stream.insert(stream.end(), c.begin(), c.end());
  write_file(dir.file("out.h264"), stream);
  const auto fields = probe(dir.file("out.h264"), "v:0");
  EXPECT_EQ(fields.at("codec_name"), "h264");
  EXPECT_EQ(fields.at("width"), std::to_string(w));
  EXPECT_EQ(fields.at("height"), std::to_string(h));
  EXPECT_EQ(read_packets(dir.file("out.h264"), 'v').size(), std::size_t(frames));

  auto init = de.get<zarv264decode_init_fn>("zarv264decode_init");
  auto decode = de.get<zarv264decode_decode_fn>("zarv264decode_decode");
  auto decodeyuv = de.get<zarv264decode_decodeyuv_fn>("zarv264decode_decodeyuv");
  auto getwh = de.get<zarv264decode_getwh_fn>("zarv264decode_getwh");
  ASSERT_EQ(init(480, 360), 0);
  std::vector<std::uint8_t> pic(w * h * 3);
  for (int i = 0; i < frames; ++i) {
    ASSERT_EQ(decode(coded[i].data(), int(coded[i].size()), pic.data()), w * h * 3) << i;
    EXPECT_GT(psnr(pic.data(), make_picture(w, h, i, false).data(), pic.size()), 30.0) << i;
  }
  int gw = 0, gh = 0;
  EXPECT_EQ(getwh(&gw, &gh), 0);
  EXPECT_EQ(gw, w);
  EXPECT_EQ(gh, h);
  std::vector<std::uint8_t> yuy2(w * h * 2);
  ASSERT_EQ(init(w, h), 0);
  EXPECT_EQ(decodeyuv(coded[0].data(), int(coded[0].size()), yuy2.data()), w * h * 2);
  de.get<zarv264decode_close_fn>("zarv264decode_close")();
}

TEST_F(X264, Mp4FormWithParameterSetsDecodesAfterPriming) {
  const auto coded = encode(true, nullptr);
  ASSERT_EQ(coded.size(), std::size_t(frames));
  std::vector<std::uint8_t> sps(1024), pps(1024);
  const int sps_len = en.get<zarv264encode_getsps_fn>("zarv264encode_getsps")(sps.data());
  const int pps_len = en.get<zarv264encode_getpps_fn>("zarv264encode_getpps")(pps.data());
  ASSERT_GT(sps_len, 3);
  ASSERT_GT(pps_len, 0);
  EXPECT_EQ(sps[0] & 0x1F, 7);
  EXPECT_EQ(pps[0] & 0x1F, 8);
  int profile = 0, compat = -1, level = 0;
  ASSERT_EQ(en.get<zarv264encode_getx264_fn>("zarv264encode_getx264")(&profile, &compat, &level), 0);
  EXPECT_EQ(profile, sps[1]);
  EXPECT_EQ(level, sps[3]);
  // No parameter sets inside the samples: they belong to the track header.
  for (std::size_t p = 0; p + 4 < coded[0].size();) {
    const std::size_t n =
        (std::size_t(coded[0][p]) << 24) | (coded[0][p + 1] << 16) | (coded[0][p + 2] << 8) | coded[0][p + 3];
    const int type = coded[0][p + 4] & 0x1F;
    EXPECT_NE(type, 7);
    EXPECT_NE(type, 8);
    p += n + 4;
  }

  std::vector<std::uint8_t> config = {0, 0, 0, 1};
  config.insert(config.end(), sps.begin(), sps.begin() + sps_len);
  config.insert(config.end(), {0, 0, 0, 1});
  config.insert(config.end(), pps.begin(), pps.begin() + pps_len);
  auto init = de.get<zarv264decode_init_fn>("zarv264decode_init");
  auto decode = de.get<zarv264decode_decode_fn>("zarv264decode_decode");
  ASSERT_EQ(init(480, 360), 0);
  EXPECT_GE(decode(config.data(), int(config.size()), nullptr), 0);
  std::vector<std::uint8_t> pic(w * h * 3);
  for (int i = 0; i < frames; ++i) {
    const auto sample = lengths_to_start_codes(coded[i]);
    ASSERT_EQ(decode(sample.data(), int(sample.size()), pic.data()), w * h * 3) << i;
  }
  EXPECT_GT(psnr(pic.data(), make_picture(w, h, frames - 1, false).data(), pic.size()), 30.0);
  de.get<zarv264decode_close_fn>("zarv264decode_close")();
}

TEST_F(X264, PictureOfAnotherSizeThanReportedIsRefused) {
  const auto small = encode(false, nullptr);
  ASSERT_FALSE(small.empty());
  auto init = de.get<zarv264decode_init_fn>("zarv264decode_init");
  auto decode = de.get<zarv264decode_decode_fn>("zarv264decode_decode");
  ASSERT_EQ(init(w, h), 0);
  std::vector<std::uint8_t> pic(w * h * 3);
  ASSERT_EQ(decode(small[0].data(), int(small[0].size()), pic.data()), w * h * 3);
  // A larger stream on the same decoder: its pictures would overrun the
  // buffer the caller sized by the reported size.
  auto enc_init = en.get<zarv264encode_init_fn>("zarv264encode_init");
  auto code = en.get<zarv264encode_encode_fn>("zarv264encode_encodeavi");
  ASSERT_EQ(enc_init(2 * w, 2 * h, 20, 25), 0);
  const auto big_pic = make_picture(2 * w, 2 * h, 0, true);
  std::vector<std::uint8_t> buf(big_pic.size() / 2);
  int key = 0;
  const int n = code(big_pic.data(), int(big_pic.size()), buf.data(), &key);
  ASSERT_GT(n, 0);
  EXPECT_LT(decode(buf.data(), n, pic.data()), 0);
  de.get<zarv264decode_close_fn>("zarv264decode_close")();
}
