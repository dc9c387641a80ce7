// The wave output ring as the playback threads drive it, heard through the
// recording sound card: what is written is played, in order and whole, at
// the device's pace; a stop frees a waiting writer and drops what waits.
#include "engine/audio_sink.h"
#include "engine/wave_out.h"
#include "project/project_tables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// The rate and alignment fields follow from 16-bit samples: 44100 Hz stereo gives 176400 bytes per
// second and 4 bytes per sample frame.
WAVEFORMATEX pcm_format(int rate, int channels) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.nAvgBytesPerSec = static_cast<DWORD>(rate * channels * 2);
  f.nBlockAlign = static_cast<WORD>(channels * 2);
  f.wBitsPerSample = 16;
  return f;
}

// Bytes that tell their place: any loss, repeat or reordering shows.
std::vector<unsigned char> numbered(std::size_t n, int seed = 0) {
  std::vector<unsigned char> v(n);
  // i * 7 alone repeats every 256 bytes, so all 2048-byte blocks would look alike. The i / 251
  // term shifts them: byte 0 is 0, byte 2048 is 8.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>((i * 7 + i / 251 + seed) & 0xFF);
  return v;
}

std::string as_text(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

// Polls every 2 ms, since the sound is played while the test runs on. The condition is tested
// before the deadline, so a condition that already holds succeeds even with no time left.
bool wait_for(const std::function<bool()>& done, int ms) {
  const auto end = clock_type::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (clock_type::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class WaveRing : public testing::Test {
protected:
  void SetUp() override {
    // The second argument speeds up the device, here to eight times real time. g_playing must be 1
    // as well, or wave_out_write takes nothing.
    waveout_test::use_recording_sink(true, 8.0);
    g_playing = 1;
  }
  void TearDown() override {
    // Cleared before the close, so that a test that failed halfway does not wait for queued sound
    // to play out. The sink is switched back only once the ring is closed.
    g_playing = 0;
    wave_out_close();
    waveout_test::use_recording_sink(false);
  }
  static std::size_t played() { return waveout_test::played().size(); }
};

}  // namespace

TEST(WaveRingBlocks, HeadersThenTheirZeroedDataBlocks) {
  WAVEHDR* h = wave_out_alloc_blocks(2048, 15);
  ASSERT_NE(h, nullptr);
  // Headers and data share one allocation, with the data right behind the fifteenth header, so one
  // free call releases both.
  auto* data = reinterpret_cast<unsigned char*>(h + 15);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(reinterpret_cast<unsigned char*>(h[i].lpData), data + 2048 * i);
    EXPECT_EQ(h[i].dwBufferLength, 2048u);
    EXPECT_EQ(h[i].dwFlags, 0u);
    EXPECT_EQ(h[i].dwUser, 0u);
  }
  for (int i = 0; i < 2048 * 15; ++i) ASSERT_EQ(data[i], 0) << i;
  wave_out_free_blocks(h);
  EXPECT_EQ(wave_out_alloc_blocks(0, 15), nullptr);
}

TEST(WaveRingBlocks, OnlyWomDoneFreesABlock) {
  std::atomic<int> free_count{3};
  // The callback gets the address of the free-block counter as its instance value and changes
  // nothing else here.
  const auto instance = reinterpret_cast<DWORD_PTR>(&free_count);
  wave_out_done_callback(nullptr, WOM_OPEN, instance, 0, 0);
  wave_out_done_callback(nullptr, WOM_CLOSE, instance, 0, 0);
  EXPECT_EQ(free_count, 3);
  wave_out_done_callback(nullptr, WOM_DONE, instance, 0, 0);
  EXPECT_EQ(free_count, 4);
}

TEST_F(WaveRing, FullBlocksAreSentAndThePartialOneWaitsForMore) {
  ASSERT_EQ(wave_out_open(pcm_format(44100, 2)), 0);
  const auto sound = numbered(6144);
  wave_out_write(sound.data(), 5000);
  // Two blocks went to the device, 904 bytes wait in the third.
  ASSERT_TRUE(wait_for([] { return played() >= 4096; }, 30000));
  // At this pace 904 bytes last under 1 ms, so a partial block sent too early would be heard
  // within these 30 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(played(), 4096u);
  // 904 + 1144 = 2048 bytes, which fills the third block exactly and sends it.
  wave_out_write(sound.data() + 5000, 1144);
  ASSERT_TRUE(wait_for([] { return played() >= 6144; }, 30000));
  EXPECT_EQ(waveout_test::played(), as_text(sound));
  EXPECT_TRUE(wait_for([] { return wave_out_free_count() == WAVE_OUT_BLOCK_COUNT; }, 30000));
}

TEST_F(WaveRing, CloseAlsoPlaysTheLastPartialBlock) {
  ASSERT_EQ(wave_out_open(pcm_format(22050, 1)), 0);
  // Three full blocks go out during the write. The last 777 bytes can only be heard if the close
  // sends them.
  const auto sound = numbered(3 * 2048 + 777, 5);
  wave_out_write(sound.data(), static_cast<int>(sound.size()));
  EXPECT_EQ(wave_out_close(), 0);
  EXPECT_FALSE(wave_out_is_open());
  EXPECT_EQ(waveout_test::played(), as_text(sound));
}

TEST_F(WaveRing, NothingIsTakenWhilePlaybackIsOff) {
  ASSERT_EQ(wave_out_open(pcm_format(44100, 2)), 0);
  g_playing = 0;
  const auto sound = numbered(10000);
  wave_out_write(sound.data(), static_cast<int>(sound.size()));
  EXPECT_EQ(wave_out_free_count(), WAVE_OUT_BLOCK_COUNT);
  // Switched on again before the close, so that bytes wrongly kept by the write would be played
  // and counted instead of being dropped.
  g_playing = 1;
  EXPECT_EQ(wave_out_close(), 0);
  EXPECT_EQ(played(), 0u);
}

TEST_F(WaveRing, AFullRingHoldsTheWriterToTheDevicesPace) {
  waveout_test::use_recording_sink(true, 2.0);
  ASSERT_EQ(wave_out_open(pcm_format(44100, 2)), 0);
  // 40 blocks: the writer may run ahead by the ring's 13 queued blocks,
  // the rest comes at the device's pace (2048 bytes = 11.6 ms, halved).
  const auto sound = numbered(40 * 2048);
  const auto start = clock_type::now();
  wave_out_write(sound.data(), static_cast<int>(sound.size()));
  const double ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
  // At least 26 of the 40 blocks must wait for the device: 26 * 5.8 ms is about 151 ms, and the
  // factor 0.8 lowers the bound to about 121 ms.
  EXPECT_GT(ms, (40 - 14) * 11.6 / 2 * 0.8);
  EXPECT_LE(WAVE_OUT_BLOCK_COUNT - wave_out_free_count(), 14);
  EXPECT_EQ(wave_out_close(), 0);
  EXPECT_EQ(waveout_test::played(), as_text(sound));
}

TEST_F(WaveRing, AStopFreesAWaitingWriterAndDropsTheQueuedSound) {
  waveout_test::use_recording_sink(true, 0.01);  // a very slow device
  ASSERT_EQ(wave_out_open(pcm_format(8000, 1)), 0);
  const auto sound = numbered(40 * 2048);
  // One block lasts 128 ms at 8000 Hz mono, and 12.8 s at this pace, so after 100 ms the writer is
  // held by a full ring.
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    g_playing = 0;
  });
  const auto start = clock_type::now();
  wave_out_write(sound.data(), static_cast<int>(sound.size()));
  EXPECT_EQ(wave_out_close(), 0);
  const double ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
  stopper.join();
  // Played out, the ring's 26 KB would take minutes at this pace; a loaded
  // machine takes seconds at most to stop.
  EXPECT_LT(ms, 20000);
  EXPECT_LT(played(), 13u * 2048);
}

TEST_F(WaveRing, ARefusedFormatLeavesTheRingClosed) {
  WAVEFORMATEX three = pcm_format(44100, 2);
  three.nChannels = 3;
  three.nBlockAlign = 6;
  EXPECT_EQ(wave_out_open(three), WAVE_OUT_DEVICE_REFUSED);
  EXPECT_FALSE(wave_out_is_open());
  const auto sound = numbered(5000);
  wave_out_write(sound.data(), 5000);
  // Closing a ring that never opened also returns 0, and the write before it has no effect.
  EXPECT_EQ(wave_out_close(), 0);
  EXPECT_EQ(played(), 0u);
}

TEST_F(WaveRing, ThePreviewBranchOfTheSinkPlaysThroughTheRing) {
  ASSERT_EQ(wave_out_open(pcm_format(44100, 2)), 0);
  // The sink passes on 8192, 8192 and 3616 bytes, which the ring cuts into nine full blocks and
  // 1568 bytes that wait for the close.
  auto block = numbered(20000, 3);
  g_pcm_block = block.data();
  g_pcm_block_len = static_cast<int>(block.size());
  g_audio_to_waveout = 1;
  g_audio_to_encoder = 0;
  // No file is needed because the encoder branch is switched off. The globals only borrow the
  // vector's memory, so they are cleared after the call.
  audio_sink_write(nullptr, 1.0);
  g_audio_to_waveout = 0;
  g_pcm_block = nullptr;
  g_pcm_block_len = 0;
  EXPECT_EQ(wave_out_close(), 0);
  EXPECT_EQ(waveout_test::played(), as_text(block));
}
