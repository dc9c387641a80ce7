// zarvm4v's sound output into the platform's recording sink: MPEG audio
// blocks split, decoded and played; PCM straight through; the volume word.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

#include "platform/mmsystem.h"

// Declared by hand instead of through a header: C linkage carries no parameter types, so a
// signature that drifts from the library's would still link and then misbehave at run time.
extern "C" int rksound_init(int mode, WAVEFORMATEX format);
extern "C" int rksound_play(const void* data, unsigned len);
extern "C" int rksound_close();
extern "C" unsigned mpeg4_get_rightvol();
extern "C" unsigned mpeg4_get_leftvol();
extern "C" int mpeg4_set_rightvol(unsigned vol);
extern "C" int mpeg4_set_leftvol(int vol);

namespace {

// The derived fields follow from 16-bit samples: 2 channels at 44100 give a block align of 4 and
// 176400 bytes per second.
WAVEFORMATEX pcm_format(int channels, int rate) {
  WAVEFORMATEX f{};
  f.wFormatTag = 1;
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<WORD>(channels * 2);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  return f;
}

class sound_output : public ::testing::Test {
protected:
  void SetUp() override { waveout_test::use_recording_sink(true, 50.0); }
  // Runs even when a failed ASSERT leaves a test early, and closes the output before recording is
  // switched off. Tests that already closed it reach a second rksound_close here.
  void TearDown() override {
    rksound_close();
    waveout_test::use_recording_sink(false);
  }
};

TEST_F(sound_output, pcm_goes_out_in_whole_headers_and_the_unfinished_one_is_dropped) {
  ASSERT_EQ(rksound_init(2, pcm_format(2, 44100)), 0);
  std::vector<std::uint8_t> pcm(10000, 7);
  rksound_play(pcm.data(), static_cast<unsigned>(pcm.size()));
  rksound_close();
  // 10000 bytes fill two headers of 4096; the remaining 1808 never fill a third.
  EXPECT_EQ(waveout_test::played().size(), 8192u);
}

TEST_F(sound_output, mpeg_audio_blocks_are_split_decoded_and_played) {
  if (std::system("lame --version >/dev/null 2>&1") != 0 || std::system("sox --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "lame or sox is not installed";
  const auto dir = std::filesystem::temp_directory_path() / ("m4v_sound_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string wav = (dir / "in.wav").string(), mp3 = (dir / "in.mp3").string();
  ASSERT_EQ(std::system(("sox -R -n -r 44100 -c 2 " + wav + " synth 1 sine 440 gain -6").c_str()), 0);
  ASSERT_EQ(std::system(("lame --quiet -b 128 " + wav + " " + mp3).c_str()), 0);
  std::ifstream in(mp3, std::ios::binary);
  const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);

  ASSERT_EQ(rksound_init(1, WAVEFORMATEX{}), 0);
  // The 4000-byte pieces ignore MPEG frame borders: at 128 kbit/s and 44100 Hz a frame is 417 or
  // 418 bytes, so frames straddle two calls and must be joined again.
  for (std::size_t at = 0; at < data.size(); at += 4000) {
    rksound_play(data.data() + at, static_cast<unsigned>(std::min<std::size_t>(4000, data.size() - at)));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the feeding thread takes each block
  }
  // About a second of 16-bit stereo: 38 frames of 4608 bytes, in whole
  // headers. A slow machine (or a sanitizer) takes longer to decode them.
  constexpr std::size_t expected = 30u * 4608;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Decoding runs behind the calls, so this polls until more than 138240 bytes have been played,
  // or stops at the deadline and leaves the verdict to the checks below.
  while (waveout_test::played().size() <= expected && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  rksound_close();
  const std::string played = waveout_test::played();
  EXPECT_GT(played.size(), expected);
  EXPECT_EQ(played.size() % 4096, 0u);
  int loud = 0;
  for (std::size_t i = 0; i + 1 < played.size(); i += 2) {
    // The low byte goes through uint8_t first; a negative char would sign-extend over the high
    // byte's bits.
    const int v = static_cast<std::int16_t>(static_cast<std::uint8_t>(played[i]) | (played[i + 1] << 8));
    loud += std::abs(v) > 4000;
  }
  // A twentieth of the bytes is a tenth of the 16-bit samples, so silence of the right length
  // still fails.
  EXPECT_GT(loud, static_cast<int>(played.size() / 20));
}

TEST_F(sound_output, volume_calls_set_the_left_and_right_halves) {
  ASSERT_EQ(rksound_init(2, pcm_format(2, 44100)), 0);
  mpeg4_set_leftvol(0xFFFF);
  mpeg4_set_rightvol(0xFFFF);
  // With both sides at full, lowering only the left shows that the right keeps its value; the
  // later right change checks the reverse.
  mpeg4_set_leftvol(0x8000);
  EXPECT_EQ(mpeg4_get_leftvol(), 0x8000u);
  EXPECT_EQ(mpeg4_get_rightvol(), 0xFFFFu);
  mpeg4_set_rightvol(0x1000);
  EXPECT_EQ(mpeg4_get_rightvol(), 0x1000u);
  EXPECT_EQ(mpeg4_get_leftvol(), 0x8000u);
}

}  // namespace
