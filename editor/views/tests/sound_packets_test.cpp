// The MPEG audio block decoder that the editor's threads share, on MP3
// bytes that ffmpeg makes: what one call gives while the job runs and when
// it stops, an empty block, and a block whose PCM would not fit.
#include "views/sound_packets.h"

#include "engine/audio_sink.h"
#include "engine/playback_source.h"
#include "project/project_tables.h"

#include "layer3/mpa_kit.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MpaBlock : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!zarvtest::have_tool("ffmpeg")) return;
    // 44100 Hz stereo: 4608 PCM bytes per frame of 418 or 417 bytes.
    const std::string path =
        zarvtest::ffmpeg_make("块.mp3",
                              "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 20 -ac 2 -c:a libmp3lame -b:a 128k "
                              "-write_xing 0 -id3v2_version 0 -f mp3");
    if (!path.empty()) mp3 = zarvtest::read_file(path);
  }
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_GT(mp3.size(), 200000u);
    ASSERT_EQ(mpa_open(&decoder, 0, 0, 0, 1), 0);
    g_pcm_block = block.data();
    g_pcm_block_len = 0;
  }
  void TearDown() override {
    mpa_close(decoder);
    g_pcm_block = nullptr;
    g_pcm_block_len = 0;
    g_playing = 0;
  }
  static constexpr int FRAME_PCM = 4608;
  static inline zarvtest::bytes mp3;
  mpa_handle* decoder = nullptr;
  std::vector<unsigned char> block = std::vector<unsigned char>(PCM_BLOCK_CAPACITY + 64, 0xA5);
};

TEST_F(MpaBlock, AStoppedJobTakesOneStepARunningOneGoesOnUntilTheBlockIsUsed) {
  // 12 frames fit the decoder's input at once: one step takes them all and gives one frame.
  g_playing = 0;
  mpa_decode_to_pcm(decoder, mp3.data(), 5000);
  EXPECT_EQ(g_pcm_block_len, FRAME_PCM);
  // A block larger than the decoder's input: while the job runs, a step per frame until it is all taken.
  mpa_close(decoder);
  ASSERT_EQ(mpa_open(&decoder, 0, 0, 0, 1), 0);
  g_playing = 1;
  mpa_decode_to_pcm(decoder, mp3.data(), 20000);
  int held = 0;
  mpa_input_held(decoder, &held);
  EXPECT_GT(g_pcm_block_len, FRAME_PCM);
  EXPECT_EQ(g_pcm_block_len % FRAME_PCM, 0);
  EXPECT_LT(held, 16384);
}

TEST_F(MpaBlock, AnEmptyBlockGivesWhatTheDecoderHeld) {
  int used = 0;
  ASSERT_EQ(mpa_feed(decoder, mp3.data(), 3000, &used), 0);
  ASSERT_EQ(used, 3000);
  g_playing = 1;
  mpa_decode_to_pcm(decoder, nullptr, 0);
  EXPECT_GT(g_pcm_block_len, 0);
  EXPECT_EQ(g_pcm_block_len % FRAME_PCM, 0);
}

TEST_F(MpaBlock, PcmBeyondTheBlockIsNotWrittenAndTheCallReturns) {
  // 200 kB of frames hold far more PCM than the block: the call fills the
  // block, then stops when the decoder can take and give nothing more.
  g_playing = 1;
  mpa_decode_to_pcm(decoder, mp3.data(), 200000);
  EXPECT_EQ(g_pcm_block_len, PCM_BLOCK_CAPACITY);  // 40 whole frames
  for (int i = PCM_BLOCK_CAPACITY; i < int(block.size()); ++i) ASSERT_EQ(block[std::size_t(i)], 0xA5);
}

}  // namespace
