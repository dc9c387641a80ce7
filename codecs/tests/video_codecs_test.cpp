// Round trips through the video stand-ins, checked against ffprobe and
// ffmpeg, and their refusals of pictures that would not fit.
#include "codecs/codec_api.h"
#include "zarvtest/codec_test.h"

#include <gtest/gtest.h>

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
