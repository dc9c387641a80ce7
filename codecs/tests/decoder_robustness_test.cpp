// Corrupt, truncated and made-up frames into every decoder stand-in: a
// negative result or a picture of the expected size, never a write beyond
// the buffer (each buffer is exactly the size the callers give, so an
// overrun is a sanitizer error), and the decoder still decodes good frames
// afterwards.
#include "codecs/codec_api.h"
#include "zarvtest/codec_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace codec_test;
using namespace zarvtest;

namespace {

// One decoder seen the same way: start, decode one frame into a buffer of
// the callers' size, stop.
struct decoder_case {
  const char* name;
  // Callbacks take the loaded library as an argument, so a record holds no handle of its own and
  // one library can be started, stopped and started again.
  std::function<void(program_library&)> start;
  // The vector's size is the caller's buffer size. Some decoders are told it and others are not,
  // so the vector must never be larger than buffer_bytes, or an overrun would go unseen.
  std::function<int(program_library&, const std::uint8_t*, int, std::vector<std::uint8_t>&)> decode;
  std::function<void(program_library&)> stop;
  const char* library_name;
  // Size of the output buffer, kept apart from good_result because the two can differ: the AAC
  // case offers 8192 bytes and expects 4096 back.
  std::size_t buffer_bytes;
  int good_result;  // what a good frame gives
  // A function rather than ready data, so building the list of cases runs no encoder and no
  // ffmpeg; SetUp calls it for the one case being tested.
  std::function<std::vector<std::vector<std::uint8_t>>()> frames;
};

// Both are multiples of 16, which the block counts in the VP6 header rely on: 176 / 16 = 11 and
// 144 / 16 = 9.
constexpr int W = 176, H = 144;

std::vector<std::vector<std::uint8_t>> sh263_frames() {
  program_library en("sh263en");
  std::vector<std::vector<std::uint8_t>> out;
  en.get<sh263en_init_fn>("sh263en_init")(W, H);
  // Rows are rounded up to a multiple of 4 bytes. Here 3 * 176 = 528 already is one, so the buffer
  // is 528 * 144 = 76032 bytes.
  std::vector<std::uint8_t> work(((3 * W + 3) & ~3) * H);
  for (int i = 0; i < 4; ++i) {
    const auto planes = make_int_planes(W, H, i);
    const int n = en.get<sh263en_frame_fn>("sh263en_frame")(planes.data(), i == 0, work.data());
    // A negative result becomes an empty frame instead of an iterator range that runs backwards.
    // SetUp then skips the test if the first frame is the empty one.
    out.emplace_back(work.begin(), work.begin() + std::max(n, 0));
  }
  en.get<sh263en_exit_fn>("sh263en_exit")();
  return out;
}

std::vector<std::vector<std::uint8_t>> h263_frames() {
  temp_dir dir;
  const std::string path = dir.file("in.h263");
  // The picture size in the command must stay equal to W and H, since the expected result is
  // computed from them. When the command fails the list is empty, which SetUp turns into a skip.
  if (!run("ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=10 -frames:v 4 -c:v h263 -f h263 '" + path + "'"))
    return {};
  return read_packets(path, 'v');
}

std::vector<std::vector<std::uint8_t>> h264_frames() {
  program_library en("zarvx264encode");
  std::vector<std::vector<std::uint8_t>> out;
  en.get<zarv264encode_init_fn>("zarv264encode_init")(W, H, 20, 25);
  for (int i = 0; i < 4; ++i) {
    const auto pic = make_picture(W, H, i, true);
    std::vector<std::uint8_t> buf(pic.size() / 2);
    int key = 0;
    const int n =
        en.get<zarv264encode_encodeavi_fn>("zarv264encode_encodeavi")(pic.data(), int(pic.size()), buf.data(), &key);
    out.emplace_back(buf.begin(), buf.begin() + std::max(n, 0));
  }
  en.get<zarv264encode_close_fn>("zarv264encode_close")();
  return out;
}

// A VP6 key frame as FLV carries it, built by hand (no encoder exists for
// it): crop byte, frame header with its size in 16-pixel blocks, then the
// coefficient data, here all zero (a flat picture).
std::vector<std::vector<std::uint8_t>> vp6_frames() {
  // The first five bytes come to 00 28 30 00 02, followed by 9 rows and 11 columns, given twice.
  // The height comes before the width.
  std::vector<std::uint8_t> f = {0x00,                 // crop nothing
                                 0x00 | (20 << 1),     // key frame, quantiser 20, not separated
                                 (6 << 3) | (0 << 1),  // version 6, simple profile
                                 0x00,
                                 0x02,  // coefficients follow the header directly
                                 H / 16,
                                 W / 16,
                                 H / 16,
                                 W / 16};
  f.resize(f.size() + 600, 0);
  return {f};
}

// Decoder configuration written by aac_frames and read by the AAC start callback. The order
// matters: SetUp has to produce the frames before the test body starts the decoder, or there is no
// element 0 to read.
std::vector<std::vector<std::uint8_t>> g_aac_config;

std::vector<std::vector<std::uint8_t>> aac_frames() {
  program_library en("zarvaac_encode");
  std::uint8_t asc[64];
  int asc_len = 0;
  const int samples = en.get<aacbuf_init_fn>("aacbuf_init")(44100, 2, 128, 6, 2, "123", asc, &asc_len);
  g_aac_config = {std::vector<std::uint8_t>(asc, asc + asc_len)};
  const auto tone = make_tone(44100, 2, 0.5);
  std::vector<std::vector<std::uint8_t>> out;
  std::vector<std::uint8_t> buf(2 * samples);
  // Steps through the tone in blocks of the size the encoder asked for; a shorter tail is dropped.
  // The position counts 16-bit samples, while the length passed to the encoder counts bytes, hence
  // 2 * samples.
  for (std::size_t at = 0; at + samples <= tone.size(); at += samples) {
    int d = 0, s = 0;
    const int n =
        en.get<aacbuf_encode_fn>("aacbuf_encode")(&tone[at], 2 * samples, buf.data(), int(buf.size()), &d, &s);
    // Calls that give no bytes are left out, so frames_[0] is the first real frame and not an
    // empty one.
    if (n > 0) out.emplace_back(buf.begin(), buf.begin() + n);
  }
  en.get<aacbuf_close_fn>("aacbuf_close")();
  return out;
}

std::vector<std::vector<std::uint8_t>> amr_frames() {
  program_library en("zarvamr_encode");
  void* state = nullptr;
  en.get<amrbuf_init_fn>("amrbuf_init")(122, &state);
  const auto tone = make_tone(8000, 1, 0.16);
  std::uint8_t out[2048];
  int frames = 0;
  // 0.16 s at 8000 Hz is 1280 samples, or 2560 bytes: eight AMR frames of 160 samples, encoded in
  // one call.
  const int n = en.get<amrbuf_encode_fn>("amrbuf_encode")(tone.data(), 2560, out, 2048, &frames);
  en.get<amrbuf_close_fn>("amrbuf_close")();
  std::vector<std::vector<std::uint8_t>> split;
  // Each frame in this mode takes 32 bytes, header byte included, so eight frames give 256 bytes.
  // A zero or negative n yields no frames at all.
  for (int at = 0; at + 32 <= n; at += 32) split.emplace_back(out + at, out + at + 32);
  return split;
}

std::vector<decoder_case> decoder_cases() {
  const int rgb = W * H * 3;
  return {
      {"sh263dec",
       [](program_library& l) {
         l.get<sh263de_init_fn>("sh263de_init")();
         l.get<sh263de_setdispmode_fn>("sh263de_setdispmode")(0);
       },
       [](program_library& l, const std::uint8_t* d, int n, std::vector<std::uint8_t>& out) {
         return l.get<sh263de_frame_fn>("sh263de_frame")(d, n, out.data(), int(out.size()));
       },
       [](program_library& l) { l.get<sh263de_exit_fn>("sh263de_exit")(); }, "sh263dec", std::size_t(rgb), rgb,
       sh263_frames},
      {"h263decode", [](program_library& l) { l.get<h263de_init_fn>("h263de_init")(); },
       [](program_library& l, const std::uint8_t* d, int n, std::vector<std::uint8_t>& out) {
         return l.get<h263de_frame_fn>("h263de_frame")(d, n, out.data(), int(out.size()));
       },
       [](program_library& l) { l.get<h263de_exit_fn>("h263de_exit")(); }, "h263decode", std::size_t(rgb), rgb,
       h263_frames},
      {"zarvvpdecode", [](program_library& l) { l.get<vpdecode_init_fn>("vpdecode_init")(); },
       [](program_library& l, const std::uint8_t* d, int n, std::vector<std::uint8_t>& out) {
         return l.get<vpdecode_getvideo_fn>("vpdecode_getvideo")(d, n, out.data(), int(out.size()));
       },
       [](program_library& l) { l.get<vpdecode_close_fn>("vpdecode_close")(); }, "zarvvpdecode", std::size_t(rgb), rgb,
       vp6_frames},
      {"zarvx264decode", [](program_library& l) { l.get<zarv264decode_init_fn>("zarv264decode_init")(W, H); },
       [](program_library& l, const std::uint8_t* d, int n, std::vector<std::uint8_t>& out) {
         // This call carries no buffer length. The W and H given at start are all the decoder is
         // told about the caller's buffer.
         return l.get<zarv264decode_decode_fn>("zarv264decode_decode")(d, n, out.data());
       },
       [](program_library& l) { l.get<zarv264decode_close_fn>("zarv264decode_close")(); }, "zarvx264decode",
       std::size_t(rgb), rgb, h264_frames},
      {"zarvaac_decode",
       [](program_library& l) {
         int rate = 0, channels = 0;
         l.get<aacdecodebuf_init_fn>("aacdecodebuf_init")(g_aac_config[0].data(), int(g_aac_config[0].size()), 1000,
                                                          44100, &rate, &channels);
       },
       [](program_library& l, const std::uint8_t* d, int n, std::vector<std::uint8_t>& out) {
         // A good frame gives 4096 bytes, which is 2048 shorts or 1024 samples for each of two
         // channels. The 8192-byte buffer is twice that.
         return l.get<aacbuf_decode_fn>("aacbuf_decode")(d, n, 2048, reinterpret_cast<short*>(out.data()));
       },
       [](program_library& l) { l.get<aacdecodebuf_close_fn>("aacdecodebuf_close")(); }, "zarvaac_decode", 8192, 4096,
       aac_frames},
      {"zarvamr_decode", [](program_library& l) { l.get<amrdecode_init_fn>("amrdecode_init")(); },
       [](program_library& l, const std::uint8_t* d, int n, std::vector<std::uint8_t>& out) {
         // No buffer length here either: one frame is 160 shorts, exactly the 320 bytes of the
         // buffer.
         return l.get<amr_decode_fn>("amr_decode")(d, n, reinterpret_cast<short*>(out.data()));
       },
       [](program_library& l) { l.get<amrdecode_close_fn>("amrdecode_close")(); }, "zarvamr_decode", 320, 320,
       amr_frames},
  };
}

// Test names and failure output show the decoder, not the record's bytes.
void PrintTo(const decoder_case& c, std::ostream* os) { *os << c.name; }

}  // namespace

class DecoderRobustness : public ::testing::TestWithParam<decoder_case> {
protected:
  void SetUp() override {
    frames_ = GetParam().frames();
    // The first frame is the reference the test decodes before and after the damage, so without it
    // there is nothing to check. Skipping in SetUp also keeps the test body from running.
    if (frames_.empty() || frames_[0].empty()) GTEST_SKIP() << "no fixture (ffmpeg missing?)";
  }
  std::vector<std::vector<std::uint8_t>> frames_;
};

// One decoder instance takes all the damaged input without a restart, so state left by one bad
// frame is carried into the next call. Only results are compared, never the picture's contents.
TEST_P(DecoderRobustness, BrokenFramesGiveNegativeResultsAndGoodOnesStillDecode) {
  const decoder_case& c = GetParam();
  program_library lib(c.library_name);
  ASSERT_TRUE(lib.loaded());
  c.start(lib);
  std::vector<std::uint8_t> out(c.buffer_bytes);
  // Proves that library, fixture and buffer size fit together; otherwise the refusals below would
  // mean nothing.
  ASSERT_EQ(c.decode(lib, frames_[0].data(), int(frames_[0].size()), out), c.good_result);

  // Nothing, or nothing but noise: never a picture.
  EXPECT_LT(c.decode(lib, nullptr, 0, out), 0);
  EXPECT_LT(c.decode(lib, frames_[0].data(), 0, out), 0);
  // The fixed seed makes each run use the same noise and the same damage, so a failure can be
  // repeated.
  std::mt19937 random(7);
  std::vector<std::uint8_t> noise(3000);
  for (auto& b : noise) b = std::uint8_t(random());
  noise[0] = 0x00;  // no valid crop / header byte combination by chance
  const int r = c.decode(lib, noise.data(), int(noise.size()), out);
  EXPECT_TRUE(r < 0 || r == c.good_result) << r;

  // Truncated and corrupted copies of real frames: a result is either a
  // refusal or a whole picture, never a partial or oversized one.
  for (const auto& frame : frames_) {
    for (std::size_t keep : {std::size_t(1), std::size_t(3), frame.size() / 4, frame.size() / 2, frame.size() - 1}) {
      // Short frames make some cuts empty or no cut at all. With 3 bytes, 3 / 4 gives 0 and the
      // cut at 3 is the whole frame, so both are passed over.
      if (keep == 0 || keep >= frame.size()) continue;
      // A copy of exactly the kept bytes, so that reading past the cut leaves the allocation and
      // the sanitizer sees it.
      const std::vector<std::uint8_t> cut(frame.begin(), frame.begin() + keep);
      const int n = c.decode(lib, cut.data(), int(cut.size()), out);
      EXPECT_TRUE(n < 0 || n == c.good_result) << "kept " << keep << ": " << n;
    }
    for (int round = 0; round < 20; ++round) {
      std::vector<std::uint8_t> bad = frame;
      // Makes one to four changes, by round. The XOR value lies in 1 to 255, never 0, so each
      // change really alters its byte.
      for (int k = 0; k < 1 + round % 4; ++k) bad[random() % bad.size()] ^= std::uint8_t(1 + random() % 255);
      const int n = c.decode(lib, bad.data(), int(bad.size()), out);
      EXPECT_TRUE(n < 0 || n == c.good_result) << "round " << round << ": " << n;
    }
  }
  c.stop(lib);

  // A fresh start decodes the good stream again.
  c.start(lib);
  // Works only because frame 0 can be decoded without any earlier frame.
  EXPECT_EQ(c.decode(lib, frames_[0].data(), int(frames_[0].size()), out), c.good_result);
  c.stop(lib);
}

// The decoder's name becomes the test's suffix, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryDecoder, DecoderRobustness, ::testing::ValuesIn(decoder_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST, so it runs once and needs neither SetUp nor encoded frames.
TEST(DecoderRobustness, DecodingBeforeInitIsRefused) {
  std::vector<std::uint8_t> out(W * H * 3);
  const std::uint8_t junk[16] = {1, 2, 3};
  program_library sh("sh263dec"), h263("h263decode"), vp("zarvvpdecode"), aac("zarvaac_decode"), amr("zarvamr_decode");
  EXPECT_LT(sh.get<sh263de_frame_fn>("sh263de_frame")(junk, 16, out.data(), int(out.size())), 0);
  EXPECT_LT(h263.get<h263de_frame_fn>("h263de_frame")(junk, 16, out.data(), int(out.size())), 0);
  EXPECT_LT(vp.get<vpdecode_getvideo_fn>("vpdecode_getvideo")(junk, 16, out.data(), int(out.size())), 0);
  EXPECT_LT(aac.get<aacbuf_decode_fn>("aacbuf_decode")(junk, 16, 2048, reinterpret_cast<short*>(out.data())), 0);
  EXPECT_LT(amr.get<amr_decode_fn>("amr_decode")(junk, 16, reinterpret_cast<short*>(out.data())), 0);
  int w = 0, h = 0;
  EXPECT_LT(vp.get<vpdecode_getpicsize_fn>("vpdecode_getpicsize")(&w, &h), 0);
}

TEST(DecoderRobustness, AmrFrameShorterThanItsModeIsRefused) {
  const auto frames = amr_frames();
  ASSERT_FALSE(frames.empty());
  program_library amr("zarvamr_decode");
  amr.get<amrdecode_init_fn>("amrdecode_init")();
  short pcm[160];
  // The full 32 bytes must decode first, so that the refusal of 31 can only come from the missing
  // byte.
  EXPECT_EQ(amr.get<amr_decode_fn>("amr_decode")(frames[0].data(), 32, pcm), 320);
  EXPECT_LT(amr.get<amr_decode_fn>("amr_decode")(frames[0].data(), 31, pcm), 0);
  // The mode sits in bits 3 to 6 of the header byte: (0x4C >> 3) & 15 = 9.
  const std::uint8_t no_such_mode[32] = {0x4C};  // mode 9
  EXPECT_LT(amr.get<amr_decode_fn>("amr_decode")(no_such_mode, 32, pcm), 0);
  amr.get<amrdecode_close_fn>("amrdecode_close")();
}

TEST(Vp6, CropByteCutsThePictureAndSetsItsSize) {
  auto frame = vp6_frames()[0];
  // The high four bits count columns in this test and the low four count rows, leaving 174 x 143.
  frame[0] = 0x21;  // two columns off the right, one row off the bottom
  program_library vp("zarvvpdecode");
  ASSERT_EQ(vp.get<vpdecode_init_fn>("vpdecode_init")(), 0);
  std::vector<std::uint8_t> out(W * H * 3);
  // 174 * 143 * 3 = 74646 bytes, so rows are packed without padding; rounding each 522-byte row up
  // to 524 would give 74932.
  EXPECT_EQ(
      vp.get<vpdecode_getvideo_fn>("vpdecode_getvideo")(frame.data(), int(frame.size()), out.data(), int(out.size())),
      (W - 2) * (H - 1) * 3);
  int w = 0, h = 0;
  EXPECT_EQ(vp.get<vpdecode_getpicsize_fn>("vpdecode_getpicsize")(&w, &h), 0);
  EXPECT_EQ(w, W - 2);
  EXPECT_EQ(h, H - 1);
  // A buffer one byte short of the picture is refused, not overrun.
  std::vector<std::uint8_t> small((W - 2) * (H - 1) * 3 - 1);
  EXPECT_LT(vp.get<vpdecode_getvideo_fn>("vpdecode_getvideo")(frame.data(), int(frame.size()), small.data(),
                                                              int(small.size())),
            0);
  vp.get<vpdecode_close_fn>("vpdecode_close")();
}
