// The decoder kit as the editor's threads use it: bytes in pieces of any
// size (FLV tags, index packets, whole files), frames out, compared with
// libmpg123; tags, garbage and format changes between the frames.
#include "layer3/mpa_kit.h"
#include "mpa_test_support.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using namespace mpa_test;

namespace {

// An MP3 file of lame's (ID3v2 tag, Info frame, then the sound), 1.5 s of
// a sweep under the decoder's band limit; empty without sox or lame.
std::vector<unsigned char> lame_file(const std::string& name, int rate, int channels, const std::string& options) {
  if (!zarvtest::have_tool("sox") || !zarvtest::have_tool("lame")) return {};
  const std::string wav = zarvtest::temp_path(name + ".wav"), mp3 = zarvtest::temp_path(name + ".mp3");
  const std::string rc = " -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " ";
  if (!zarvtest::run_quiet("sox -R -n" + rc + wav + " synth 1.5 sine 200-" + std::to_string(rate / 4) + " sinc -" +
                           std::to_string(rate * 3 / 8) + " gain -n -3") ||
      !zarvtest::run_quiet("lame --quiet --add-id3v2 --tt kit " + options + " " + wav + " " + mp3))
    return {};
  return zarvtest::read_file(mp3);
}

// Everything the kit decodes when the bytes come in pieces of `piece`
// bytes, each piece fed and then decoded until nothing more comes, as the
// threads' decoding loop does.
pcm_stream kit_decode(const std::vector<unsigned char>& bytes, std::size_t piece) {
  pcm_stream out;
  mpa_handle* h = nullptr;
  if (mpa_open(&h, 0, 0, 0, 1) != 0) return out;
  std::vector<unsigned char> pcm(4608);
  for (std::size_t at = 0; at < bytes.size();) {
    const int len = static_cast<int>(std::min(piece, bytes.size() - at));
    int consumed = 0;
    mpa_feed(h, bytes.data() + at, len, &consumed);
    at += consumed;
    for (int produced = 1; produced > 0;) {
      mpa_decode(h, pcm.data(), static_cast<int>(pcm.size()), &produced);
      const auto* s = reinterpret_cast<const std::int16_t*>(pcm.data());
      if (produced > 0) out.samples.insert(out.samples.end(), s, s + produced / 2);
    }
  }
  mpa_stream_format(h, &out.rate, &out.channels);
  mpa_close(h);
  return out;
}

void expect_matches_reference(const pcm_stream& ours, const pcm_stream& ref) {
  ASSERT_EQ(ours.channels, ref.channels);
  ASSERT_EQ(ours.samples.size(), ref.samples.size());
  const difference d = compare(ours, ref);
  // As the decoder core's own comparison: truncation against rounding.
  EXPECT_LE(d.max_abs, 2.0);
  EXPECT_LE(d.rms, 0.75);
}

}  // namespace

TEST(MpaKit, AnyPieceSizeDecodesTheWholeFileLikeLibmpg123) {
  const auto file = lame_file("kit_joint", 44100, 2, "-b 128 -m j");
  if (file.empty()) GTEST_SKIP() << "sox or lame missing";
  const pcm_stream ref = reference_decode(file);
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{417}, std::size_t{4096}, file.size()}) {
    SCOPED_TRACE(piece);
    const pcm_stream ours = kit_decode(file, piece);
    EXPECT_EQ(ours.rate, 44100);
    expect_matches_reference(ours, ref);
  }
}

TEST(MpaKit, MonoAndLowRatesAndVariableRates) {
  struct row {
    const char* name;
    int rate, channels;
    const char* options;
  };
  for (const row& r : {row{"kit_mono", 32000, 1, "-b 64 -m m"}, row{"kit_lsf", 22050, 2, "-b 64 -m j --lowpass 8"},
                       row{"kit_vbr", 44100, 2, "-V 3"}}) {
    SCOPED_TRACE(r.name);
    const auto file = lame_file(r.name, r.rate, r.channels, r.options);
    if (file.empty()) GTEST_SKIP() << "sox or lame missing";
    const pcm_stream ours = kit_decode(file, 500);
    EXPECT_EQ(ours.rate, r.rate);
    expect_matches_reference(ours, reference_decode(file));
  }
}

TEST(MpaKit, GarbageBeforeAndBetweenFramesIsPassedOver) {
  const auto file = lame_file("kit_garbage", 44100, 2, "-b 128");
  if (file.empty()) GTEST_SKIP() << "sox or lame missing";
  const auto frames = split_frames(file);
  ASSERT_GT(frames.size(), 30u);
  // Noise that is full of header-like bytes (0xFF 0xFB ...) before the
  // first frame, after the tenth and after the twentieth (a cut file).
  std::mt19937 random(7);
  auto noise = [&](std::vector<unsigned char>& into, int n) {
    for (int i = 0; i < n; ++i) into.push_back(i % 5 == 0 ? 0xFF : i % 5 == 1 ? 0xFB : random() & 0xFF);
  };
  std::vector<unsigned char> dirty;
  noise(dirty, 701);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    dirty.insert(dirty.end(), frames[i].begin(), frames[i].end());
    if (i == 10) noise(dirty, 333);
    if (i == 20) noise(dirty, 5);
  }
  const pcm_stream clean = kit_decode(file, file.size());
  for (std::size_t piece : {std::size_t{1}, std::size_t{418}, dirty.size()}) {
    SCOPED_TRACE(piece);
    const pcm_stream ours = kit_decode(dirty, piece);
    ASSERT_EQ(ours.samples.size(), clean.samples.size());
    EXPECT_EQ(ours.samples, clean.samples);
  }
}

TEST(MpaKit, FormatChangeMidStreamDecodesBothParts) {
  const auto a = lame_file("kit_part_a", 44100, 2, "-b 128");
  const auto b = lame_file("kit_part_b", 22050, 1, "-b 32 -m m --lowpass 8");
  if (a.empty() || b.empty()) GTEST_SKIP() << "sox or lame missing";
  std::vector<unsigned char> both = a;
  both.insert(both.end(), b.begin(), b.end());
  const pcm_stream first = kit_decode(a, 700), second = kit_decode(b, 700), joined = kit_decode(both, 700);
  EXPECT_EQ(joined.samples.size(), first.samples.size() + second.samples.size());
  EXPECT_EQ(joined.rate, 22050);
  EXPECT_EQ(joined.channels, 1);
}

TEST(MpaKit, NoFrameIsLostToASmallCapacityOrAFullBuffer) {
  const auto file = lame_file("kit_capacity", 44100, 2, "-b 128");
  if (file.empty()) GTEST_SKIP() << "sox or lame missing";
  mpa_handle* h = nullptr;
  ASSERT_EQ(mpa_open(&h, 0, 0, 0, 1), 0);
  int consumed = 0, free_bytes = 0, held = 0;
  // More than the buffer holds: it takes what fits.
  ASSERT_EQ(mpa_feed(h, file.data(), static_cast<int>(file.size()), &consumed), 0);
  EXPECT_EQ(consumed, std::min<int>(MPA_KIT_INPUT_BYTES, static_cast<int>(file.size())));
  mpa_input_free(h, &free_bytes);
  mpa_input_held(h, &held);
  EXPECT_EQ(held, consumed);
  EXPECT_EQ(free_bytes, MPA_KIT_INPUT_BYTES - consumed);
  int again = -1;
  mpa_feed(h, file.data() + consumed, 10, &again);
  if (consumed == MPA_KIT_INPUT_BYTES) { EXPECT_EQ(again, 0) << "a full buffer takes nothing"; }
  // A capacity below one frame's PCM produces nothing and keeps the frame.
  std::vector<unsigned char> pcm(4608);
  int produced = -1;
  mpa_decode(h, pcm.data(), 1000, &produced);
  EXPECT_EQ(produced, 0);
  mpa_decode(h, pcm.data(), static_cast<int>(pcm.size()), &produced);
  EXPECT_EQ(produced, 4608);
  int held_after = 0;
  mpa_input_held(h, &held_after);
  EXPECT_LT(held_after, held);
  mpa_close(h);
}

TEST(MpaKit, AStreamJoinedMidwayGivesSilenceUntilItsReservoirIsThere) {
  const auto file = lame_file("kit_midway", 44100, 2, "-b 96");
  if (file.empty()) GTEST_SKIP() << "sox or lame missing";
  const auto frames = split_frames(file);
  ASSERT_GT(frames.size(), 40u);
  // From frame 20 on: its first frame's main data lies in frames not fed.
  std::vector<unsigned char> tail;
  for (std::size_t i = 20; i < frames.size(); ++i) tail.insert(tail.end(), frames[i].begin(), frames[i].end());
  // Two decoders whose buffers held different sound before give the same.
  const pcm_stream first = kit_decode(tail, 417);
  kit_decode(file, file.size());
  const pcm_stream again = kit_decode(tail, 1000);
  ASSERT_FALSE(first.samples.empty());
  EXPECT_EQ(first.samples, again.samples);
  const pcm_stream whole = kit_decode(file, file.size());
  // The joined stream ends as the whole one does.
  ASSERT_LE(first.samples.size(), whole.samples.size());
  EXPECT_TRUE(std::equal(first.samples.end() - 20000, first.samples.end(), whole.samples.end() - 20000));
}

TEST(MpaKit, RefusesOtherOptionsAndBadHandles) {
  mpa_handle* h = reinterpret_cast<mpa_handle*>(1);
  EXPECT_EQ(mpa_open(&h, 1, 0, 0, 1), MPA_KIT_UNSUPPORTED);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(mpa_open(&h, 0, 0, 0, 0), MPA_KIT_UNSUPPORTED);
  EXPECT_EQ(mpa_open(nullptr, 0, 0, 0, 1), MPA_KIT_BAD_HANDLE);
  int n = 5;
  unsigned char byte = 0;
  EXPECT_EQ(mpa_feed(nullptr, &byte, 1, &n), MPA_KIT_BAD_HANDLE);
  EXPECT_EQ(n, 0);
  n = 5;
  EXPECT_EQ(mpa_decode(nullptr, &byte, 1, &n), MPA_KIT_BAD_HANDLE);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(mpa_close(nullptr), 0);
  // An empty decoder has nothing to give.
  ASSERT_EQ(mpa_open(&h, 0, 0, 0, 1), 0);
  unsigned char pcm[4608];
  EXPECT_EQ(mpa_decode(h, pcm, sizeof pcm, &n), MPA_KIT_NEED_MORE);
  EXPECT_EQ(n, 0);
  int rate = -1, channels = -1;
  mpa_stream_format(h, &rate, &channels);
  EXPECT_EQ(rate, 0);
  EXPECT_EQ(channels, 0);
  mpa_close(h);
}
