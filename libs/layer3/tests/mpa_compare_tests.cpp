// Decoding of streams made by lame, twolame and ffmpeg, sample by sample
// against libmpg123.
//
// Tolerances: our decoder computes in single precision and truncates each
// output sample toward zero where the reference rounds, so about half of
// the samples differ by one step (root mean square near 0.71) and none by
// more than two. It also never decodes the highest subband (in Layer III
// lines 558-575); the fixtures are therefore low-passed below it (and the
// encoder told not to code above it), and any larger difference is a
// decoding fault. Layer III features no encoder here writes are checked
// on hand-built frames (mpa_layer3_frames_tests.cpp).
#include "mpa_test_support.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace mpa_test;

namespace {

struct compare_case {
  const char* name;
  int rate;
  int channels;
  int lowpass;          // Hz, below the decoder's band limit for the rate
  const char* encoder;  // command with {in} and {out}
  int level_db = -3;    // peak level of the signal
  bool clips = false;   // the decoded signal overshoots the 16-bit range
};

void PrintTo(const compare_case& c, std::ostream* os) { *os << c.name; }

std::string expand(std::string cmd, const std::string& in, const std::string& out) {
  for (auto [key, value] : {std::pair<std::string, std::string>{"{in}", in}, {"{out}", out}}) {
    for (size_t at; (at = cmd.find(key)) != std::string::npos;) cmd.replace(at, key.size(), value);
  }
  return cmd;
}

// A sweep, noise and a low square wave (for transients and short blocks).
std::string make_signal(const compare_case& c) {
  const std::string dir = zarvtest::temp_path(c.name);
  zarvtest::run_quiet("mkdir -p " + dir);
  const std::string wav = dir + "/in.wav";
  const std::string rc = " -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " ";
  const bool ok = zarvtest::run_quiet("sox -R -n" + rc + dir + "/a.wav synth 2 sine 200-" + std::to_string(c.lowpass) +
                                      (c.channels == 2 ? " sine 300-" + std::to_string(c.lowpass / 2) : "")) &&
                  zarvtest::run_quiet("sox -R -n" + rc + dir + "/b.wav synth 2 pinknoise") &&
                  zarvtest::run_quiet("sox -R -n" + rc + dir + "/c.wav synth 2 square 3") &&
                  zarvtest::run_quiet("sox -R -m -v 0.5 " + dir + "/a.wav -v 0.3 " + dir + "/b.wav -v 0.25 " + dir +
                                      "/c.wav " + wav + " sinc -t 200 -" + std::to_string(c.lowpass) + " gain -n " +
                                      std::to_string(c.level_db));
  return ok ? wav : "";
}

class compare_with_reference : public testing::TestWithParam<compare_case> {};

TEST_P(compare_with_reference, matches_libmpg123) {
  const compare_case& c = GetParam();
  const std::string tool = std::string(c.encoder).substr(0, std::string(c.encoder).find(' '));
  if (!zarvtest::have_tool("sox") || !zarvtest::have_tool(tool.c_str()))
    GTEST_SKIP() << "sox or " << tool << " missing";
  const std::string wav = make_signal(c);
  ASSERT_FALSE(wav.empty());
  const std::string mp = zarvtest::temp_path(c.name) + "/out.mpa";
  ASSERT_TRUE(zarvtest::run_quiet(expand(c.encoder, wav, mp))) << expand(c.encoder, wav, mp);
  const auto file = zarvtest::read_file(mp);
  const auto frames = split_frames(file);
  ASSERT_GT(frames.size(), 20u);

  const pcm_stream ref = reference_decode(file);
  const pcm_stream ours = library_decode(frames);
  ASSERT_EQ(ref.channels, c.channels);
  ASSERT_EQ(ours.channels, c.channels);
  ASSERT_GT(ref.samples.size(), size_t(c.rate));
  // The same frames, but for a cut-off last frame that only the
  // reference decodes.
  const size_t frame_samples = 1152 * size_t(c.channels);
  EXPECT_LE(ours.samples.size(), ref.samples.size());
  EXPECT_GE(ours.samples.size() + frame_samples, ref.samples.size());
  const difference d = compare(ours, ref);
  EXPECT_LE(d.max_abs, 2.0) << "rms " << d.rms << " snr " << d.snr_db;
  EXPECT_LE(d.rms, 0.75) << "max " << d.max_abs << " snr " << d.snr_db;
  if (c.clips) {
    // Overshoots saturate instead of wrapping around.
    EXPECT_NE(std::count(ours.samples.begin(), ours.samples.end(), int16_t(32767)) +
                  std::count(ours.samples.begin(), ours.samples.end(), int16_t(-32768)),
              0);
  }
}

const compare_case cases[] = {
    // Layer III, MPEG-1
    {"l3_44k_stereo_cbr", 44100, 2, 15000, "lame --quiet -b 128 -m s {in} {out}"},
    {"l3_44k_joint_cbr", 44100, 2, 15000, "lame --quiet -b 128 -m j {in} {out}"},
    {"l3_44k_joint_vbr_xing", 44100, 2, 15000, "lame --quiet -V 2 -m j {in} {out}"},
    {"l3_48k_forced_ms", 48000, 2, 15000, "lame --quiet -b 160 -m f {in} {out}"},
    {"l3_32k_mono_crc", 32000, 1, 12000, "lame --quiet -b 64 -m m -p {in} {out}"},
    {"l3_44k_mono_vbr", 44100, 1, 15000, "lame --quiet -V 4 -m m {in} {out}"},
    // Layer III, MPEG-2
    {"l3_22k_joint", 22050, 2, 8000, "lame --quiet -b 64 -m j --lowpass 8.5 {in} {out}"},
    {"l3_24k_stereo", 24000, 2, 8500, "lame --quiet -b 64 -m s --lowpass 9 {in} {out}"},
    {"l3_16k_mono", 16000, 1, 6000, "lame --quiet -b 40 -m m --lowpass 6.5 {in} {out}"},
    // Layer III, MPEG-2.5
    {"l3_11k_mono", 11025, 1, 4000, "lame --quiet -b 32 -m m --lowpass 4.3 {in} {out}"},
    {"l3_8k_stereo", 8000, 2, 3000, "lame --quiet -b 32 -m s --lowpass 3.2 {in} {out}"},
    {"l3_12k_joint", 12000, 2, 4400, "lame --quiet -b 40 -m j --lowpass 4.8 {in} {out}"},
    // Layer II
    {"l2_44k_stereo_b", 44100, 2, 15000, "ffmpeg -v quiet -y -i {in} -c:a mp2 -b:a 192k -f mp2 {out}"},
    {"l2_48k_stereo_a", 48000, 2, 15000, "ffmpeg -v quiet -y -i {in} -c:a mp2 -b:a 128k -f mp2 {out}"},
    {"l2_32k_stereo_d", 32000, 2, 7000, "ffmpeg -v quiet -y -i {in} -c:a mp2 -b:a 64k -f mp2 {out}"},
    {"l2_44k_mono_c", 44100, 1, 7000, "ffmpeg -v quiet -y -i {in} -c:a mp2 -b:a 48k -f mp2 {out}"},
    {"l2_22k_lsf", 22050, 2, 8000, "ffmpeg -v quiet -y -i {in} -c:a mp2 -b:a 96k -f mp2 {out}"},
    {"l2_44k_joint_crc", 44100, 2, 15000, "twolame --quiet -b 192 -m j -p {in} {out}"},
    {"l2_48k_dual", 48000, 2, 15000, "twolame --quiet -b 256 -m d {in} {out}"},
    // One channel at the rates listed for two only: ffmpeg's default for mono
    {"l2_48k_mono_default", 48000, 1, 15000, "ffmpeg -v quiet -y -i {in} -c:a mp2 -f mp2 {out}"},
    {"l2_44k_mono_default", 44100, 1, 15000, "ffmpeg -v quiet -y -i {in} -c:a mp2 -f mp2 {out}"},
    {"l2_32k_mono_224k", 32000, 1, 12000, "ffmpeg -v quiet -y -i {in} -c:a mp2 -b:a 224k -f mp2 {out}"},
    // Layer II whose bit rate (and so its allocation table) changes per frame
    {"l2_44k_vbr", 44100, 2, 15000, "twolame --quiet -V 5 {in} {out}"},
    // Full-scale square waves overshoot after decoding
    {"l3_44k_full_scale", 44100, 2, 15000, "lame --quiet -b 192 -m s {in} {out}", 3, true},
    {"l2_48k_full_scale", 48000, 2, 15000, "twolame --quiet -b 256 -m s {in} {out}", 3, true},
};

INSTANTIATE_TEST_SUITE_P(streams, compare_with_reference, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// No encoder at hand writes intensity stereo. Turning it on in the frames
// of a joint-stereo stream gives a valid MPEG-1 stream in which the bands
// above the second channel's data are intensity coded, the second channel's
// scale factors taken as the positions: both decoders read the same bits.
TEST(intensity_stereo, mpeg1_frames_match_libmpg123) {
  if (!zarvtest::have_tool("sox") || !zarvtest::have_tool("lame")) GTEST_SKIP() << "sox or lame missing";
  compare_case c{"l3_44k_intensity", 44100, 2, 15000, "lame --quiet -b 96 -m j {in} {out}"};
  const std::string wav = make_signal(c);
  ASSERT_FALSE(wav.empty());
  const std::string mp = zarvtest::temp_path(c.name) + "/out.mp3";
  ASSERT_TRUE(zarvtest::run_quiet(expand(c.encoder, wav, mp)));
  const auto plain = zarvtest::read_file(mp);
  auto frames = split_frames(plain);
  std::vector<unsigned char> file;
  int joint = 0;
  for (auto& f : frames) {
    if ((f[3] >> 6) == 1) {
      f[3] |= 0x10;
      ++joint;
    }
    file.insert(file.end(), f.begin(), f.end());
  }
  ASSERT_GT(joint, 10);
  const pcm_stream ref = reference_decode(file);
  // The intensity coding changes the sound, so it is in use.
  EXPECT_GT(compare(reference_decode(plain), ref).max_abs, 100.0);
  const difference d = compare(library_decode(frames), ref);
  EXPECT_GT(d.compared, 44100u);
  EXPECT_LE(d.max_abs, 2.0) << "rms " << d.rms;
  EXPECT_LE(d.rms, 0.75);
}

}  // namespace

namespace {

int bits_at(const std::vector<unsigned char>& f, int pos, int n) {
  int v = 0;
  for (int i = pos; i < pos + n; ++i) v = v << 1 | ((f[size_t(i >> 3)] >> (7 - (i & 7))) & 1);
  return v;
}

// Nor does one write mixed blocks. Setting the mixed flag of short-block
// granules whose first scale factors take no bits (scalefac_compress 0-3)
// leaves the rest of the granule where it was, so the stream stays valid.
TEST(mixed_blocks, mpeg1_granules_match_libmpg123) {
  if (!zarvtest::have_tool("sox") || !zarvtest::have_tool("lame")) GTEST_SKIP() << "sox or lame missing";
  const std::string dir = zarvtest::temp_path("l3_mixed");
  ASSERT_TRUE(zarvtest::run_quiet("mkdir -p " + dir + " && sox -R -n -r 44100 -c 1 " + dir +
                                  "/in.wav synth 3 square 5 sinc -15000 gain -n -6 && lame --quiet -b 128 -m m " + dir +
                                  "/in.wav " + dir + "/out.mp3"));
  const auto plain = zarvtest::read_file(dir + "/out.mp3");
  auto frames = split_frames(plain);
  std::vector<unsigned char> file;
  int mixed = 0;
  for (auto& f : frames) {
    const int crc = (f[1] & 1) ? 0 : 16;
    for (int gr = 0; gr < 2; ++gr) {
      // Mono MPEG-1 side information: 9 + 5 + 4 bits, then 59 per granule.
      const int entry = 32 + crc + 18 + 59 * gr;
      const bool short_blocks = bits_at(f, entry + 33, 1) && bits_at(f, entry + 34, 2) == 2;
      if (short_blocks && bits_at(f, entry + 29, 4) < 4) {
        const int bit = entry + 36;
        f[size_t(bit >> 3)] |= uint8_t(0x80 >> (bit & 7));
        ++mixed;
      }
    }
    file.insert(file.end(), f.begin(), f.end());
  }
  ASSERT_GT(mixed, 3);
  const pcm_stream ref = reference_decode(file);
  EXPECT_GT(compare(reference_decode(plain), ref).max_abs, 100.0);
  const difference d = compare(library_decode(frames), ref);
  EXPECT_GT(d.compared, 44100u);
  EXPECT_LE(d.max_abs, 2.0) << "rms " << d.rms;
  EXPECT_LE(d.rms, 0.75);
}

}  // namespace
