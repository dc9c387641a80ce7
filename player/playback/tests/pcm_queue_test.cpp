// The PCM output queue: its block geometry, that every byte written is
// played (the last, partly filled block too), the volume sliders, and that
// a failed block allocation refuses the open without ending the program.
#include "engine_harness.h"

#include "playback/pcm_queue.h"
#include "shared/playback_state.h"

#include "shared/resource.h"

#include "platform/commctrl.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

namespace {

WAVEFORMATEX pcm(int rate, int channels) {
  return WAVEFORMATEX{
      WAVE_FORMAT_PCM, WORD(channels), DWORD(rate), DWORD(rate * channels * 2), WORD(channels * 2), 16, 0};
}

TEST(PcmQueue, BlockGeometryFollowsChannelsTimesRate) {
  engine_test::harness h;
  struct geometry_case {
    int rate, channels, block_size, block_count;
  };
  const geometry_case cases[] = {{8000, 1, 2048, 10},  {8001, 1, 2048, 10},  {11025, 2, 2048, 20},
                                 {22100, 1, 2048, 20}, {22050, 2, 4096, 10}, {44100, 1, 4096, 10},
                                 {44100, 2, 4096, 20}, {48000, 1, 4096, 20}};
  for (const geometry_case& c : cases) {
    ASSERT_EQ(pcm_queue_open(pcm(c.rate, c.channels)), 0);
    EXPECT_EQ(pcm_queue_test::block_size(), c.block_size) << c.rate << "x" << c.channels;
    EXPECT_EQ(pcm_queue_test::block_count(), c.block_count) << c.rate << "x" << c.channels;
    EXPECT_EQ(pcm_queue_test::free_count(), c.block_count);
    pcm_queue_close();
  }
  // The CD's open keeps the geometry of the last open by format.
  ASSERT_EQ(pcm_queue_open_file(nullptr, PCM_QUEUE_CD_AUDIO), 0);
  EXPECT_EQ(pcm_queue_test::block_count(), 20);
  pcm_queue_close();
}

// The main window's pause stops the sound at once, not after the second
// the queue holds; the clock (what was played) stops with it and goes on
// after the pause. A close while paused does not wait for the device.
TEST(PcmQueue, PauseStopsTheSoundAtOnceAndTheClockWithIt) {
  engine_test::harness h(1.0);
  ASSERT_EQ(pcm_queue_open(pcm(8000, 1)), 0);  // 10 blocks of 2048 bytes: 1.28 s
  const engine_test::bytes sound(2048 * 10, 0x11);
  pcm_queue_write(sound.data(), int(sound.size()) - 1);  // nine blocks sent, the tenth waits
  EXPECT_EQ(pcm_queue_written(), std::int64_t(sound.size()) - 1);
  EXPECT_EQ(pcm_queue_sent(), 2048 * 9);
  ASSERT_TRUE(h.pump_until([&] { return h.played().size() >= 1600; }));
  pcm_queue_pause(true);
  const std::size_t at_pause = h.played().size();
  h.pump_until([] { return false; }, 200);
  const std::size_t paused = h.played().size();
  EXPECT_LE(paused - at_pause, 160u) << "no more than the 10 ms being played";
  EXPECT_EQ(pcm_queue_heard(), std::int64_t(paused)) << "the clock is what was played";
  EXPECT_LT(paused, 2048u * 9);
  pcm_queue_pause(false);
  ASSERT_TRUE(h.pump_until([&] { return h.played().size() >= paused + 1600; }));
  pcm_queue_pause(true);
  pcm_queue_close();  // paused: what was sent comes back without playing
  EXPECT_FALSE(pcm_queue_is_open());
}

TEST(PcmQueue, EveryByteWrittenIsPlayedOnce) {
  engine_test::harness h(20.0);
  ASSERT_EQ(pcm_queue_open(pcm(22050, 2)), 0);
  pcm_queue_set_volume();
  EXPECT_EQ(g_volume_left.load(), 65535);
  engine_test::bytes written;
  for (int i = 0; i < 300; ++i) {
    // Pieces of odd sizes that straddle the blocks.
    engine_test::bytes piece(std::size_t(37 + 211 * (i % 7)));
    for (std::size_t k = 0; k < piece.size(); ++k) piece[k] = std::uint8_t(written.size() + k);
    pcm_queue_write(piece.data(), int(piece.size()));
    written.insert(written.end(), piece.begin(), piece.end());
  }
  // A single byte: still played at the close.
  const std::uint8_t last = 0x5A;
  pcm_queue_write(&last, 1);
  written.push_back(last);
  pcm_queue_close();
  EXPECT_FALSE(pcm_queue_is_open());
  EXPECT_TRUE(h.played() == written);
}

TEST(PcmQueue, EachVolumeSliderSetsItsOwnChannel) {
  // Left at a quarter, right at full, then the other way: the low word of
  // the device's volume is the left channel, and the played samples follow.
  struct volume_case {
    int left, right;
  };
  for (const volume_case c : {volume_case{0x4000, 0xFFFF}, volume_case{0xFFFF, 0x4000}}) {
    engine_test::harness h(20.0);
    SendMessageA(GetDlgItem(h.owner(), IDC_PLAYER_LEFT_VOLUME), TBM_SETPOS, TRUE, c.left);
    SendMessageA(GetDlgItem(h.owner(), IDC_PLAYER_RIGHT_VOLUME), TBM_SETPOS, TRUE, c.right);
    ASSERT_EQ(pcm_queue_open(pcm(22050, 2)), 0);
    pcm_queue_set_volume();
    DWORD volume = 0;
    ASSERT_EQ(waveOutGetVolume(pcm_queue_device(), &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume & 0xFFFF, DWORD(c.left));
    EXPECT_EQ(volume >> 16, DWORD(c.right));
    std::vector<std::int16_t> samples(2 * 4410, 16000);
    pcm_queue_write(reinterpret_cast<const unsigned char*>(samples.data()), int(samples.size() * 2));
    pcm_queue_close();
    const engine_test::bytes played = h.played();
    ASSERT_EQ(played.size(), samples.size() * 2);
    const auto sample = [&](std::size_t i) { return std::int16_t(played[2 * i] | played[2 * i + 1] << 8); };
    EXPECT_NEAR(sample(2000), 16000.0 * c.left / 65535, 2.0) << "left";
    EXPECT_NEAR(sample(2001), 16000.0 * c.right / 65535, 2.0) << "right";
  }
}

TEST(PcmQueue, AFailedAllocationRefusesTheOpenOnly) {
  engine_test::harness h;
  msgbox_record::clear();
  pcm_queue_test::fail_next_allocation();
  EXPECT_EQ(pcm_queue_open(pcm(44100, 2)), PCM_QUEUE_NO_MEMORY);
  EXPECT_FALSE(pcm_queue_is_open());
  pcm_queue_test::fail_next_allocation();
  EXPECT_EQ(pcm_queue_open_file(nullptr, PCM_QUEUE_CD_AUDIO), PCM_QUEUE_NO_MEMORY);
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "打开声音输出失败");
  // Writing to a queue that did not open does nothing; the next open works.
  const std::uint8_t byte = 1;
  pcm_queue_write(&byte, 1);
  EXPECT_EQ(pcm_queue_open(pcm(44100, 2)), 0);
  pcm_queue_close();
}

}  // namespace
