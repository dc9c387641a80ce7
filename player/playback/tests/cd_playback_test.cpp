// The audio-CD engine on a made-up disc behind the platform's CD-ROM
// device controls: the device receives the track's sectors as they are,
// from its first to its last; seeks, pauses and failed reads.
#include "engine_harness.h"

#include "playback/cd_playback.h"
#include "shared/playback_state.h"

#include "platform/kernel.h"
#include "platform/winioctl.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using engine_test::bytes;
using engine_test::harness;

// Sector n of the disc: 588 stereo frames whose samples tell the sector.
void fill_sector(int lba, std::uint8_t* out) {
  // The samples are stored low byte first. For lba 200 and i 0, v is 1400 * 13 = 18200 (0x4718),
  // stored as 0x18, 0x47. One sector on is the same pattern moved by seven samples, so a read that
  // is off by a sector compares unequal.
  for (int i = 0; i < CDROM_SECTOR_BYTES / 2; ++i) {
    const std::int16_t v = std::int16_t((lba * 7 + i) * 13);
    out[2 * i] = std::uint8_t(v & 0xFF);
    out[2 * i + 1] = std::uint8_t((v >> 8) & 0xFF);
  }
}

bytes sectors(int first, int count) {
  bytes b(std::size_t(count) * CDROM_SECTOR_BYTES);
  for (int s = 0; s < count; ++s) fill_sector(first + s, b.data() + std::size_t(s) * CDROM_SECTOR_BYTES);
  return b;
}

// Tests set the failing range in their own body, after SetUp has run. That works because the
// disc's read function holds this fixture's address and looks at the fields on each read.
struct CdPlayback : ::testing::Test {
  void SetUp() override {
    cdrom_test::disc d;
    // Track 2 thus covers sectors 200 to 459, 260 in all, and track 3 ends before the lead-out at
    // 600.
    d.track_starts = {0, 200, 460};
    d.lead_out = 600;
    d.read = [this](int lba, int count, std::uint8_t* out) {
      // A read is judged by its first sector alone, and failing_to is the first good sector again.
      // The defaults of -1 and -1 make an empty range.
      if (lba >= failing_from && lba < failing_to) return false;
      for (int s = 0; s < count; ++s) fill_sector(lba + s, out + std::size_t(s) * CDROM_SECTOR_BYTES);
      return true;
    };
    cdrom_test::use_disc(d);
    // What the drive scan keeps: the device and its table of contents.
    g_cd_device =
        CreateFileA("\\\\.\\D:", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(g_cd_device, INVALID_HANDLE_VALUE);
    DWORD got = 0;
    ASSERT_TRUE(DeviceIoControl(g_cd_device, IOCTL_CDROM_READ_TOC, nullptr, 0, g_cd_toc, CD_TOC_BYTES, &got, nullptr));
  }
  void TearDown() override {
    CloseHandle(g_cd_device);
    g_cd_device = nullptr;
    // The disc's read function points into this fixture, so it must be out of use before the
    // fixture is destroyed.
    cdrom_test::use_real_drive();
  }
  bytes play_track(harness& h, int track) {
    h.select("CD曲目" + std::to_string(track), player_file_rec{});
    // The engine takes the track from this global, so it has to be set before the thread starts.
    g_cd_track = track;
    return h.play(cd_play_thread);
  }
  int failing_from = -1, failing_to = -1;
};

TEST_F(CdPlayback, TracksStartAndEndAtTheirDescriptors) {
  EXPECT_EQ(cd_track_start(1), 0);
  // Ends are inclusive: the next track's start less one, or for the last track the lead-out less
  // one.
  EXPECT_EQ(cd_track_end(1), 199);
  EXPECT_EQ(cd_track_start(3), 460);
  EXPECT_EQ(cd_track_end(3), 599);
}

TEST_F(CdPlayback, TheDeviceReceivesEveryPcmSectorOfTheTrack) {
  harness h(20.0);
  const bytes played = play_track(h, 2);
  EXPECT_EQ(played.size(), 260u * CDROM_SECTOR_BYTES);
  EXPECT_TRUE(played == sectors(200, 260));
  EXPECT_EQ(g_play_length.load(), 260u);
  // Whole seconds: 611520 bytes at 176400 a second give 3.
  EXPECT_EQ(g_play_seconds.load(), 260 * 2352 / 176400);
  EXPECT_EQ(h.status(), "文件CD曲目2播放结束，请选择其它功能");
  EXPECT_EQ(h.slider_pos(), 0);
}

TEST_F(CdPlayback, ASeekContinuesAtTheSectorAndPauseHoldsIt) {
  harness h(2.0);
  h.select("CD曲目1", player_file_rec{});
  g_cd_track = 1;
  h.start(cd_play_thread);
  ASSERT_TRUE(h.pump_until([&] { return h.played().size() > 20u * CDROM_SECTOR_BYTES; }));
  g_play_paused = 1;
  // Sound handed over before the pause may still drain during these 400 ms; only after them must
  // the count stand still.
  h.pump_until([] { return false; }, 400);
  const std::size_t held = h.played().size();
  h.pump_until([] { return false; }, 300);
  EXPECT_EQ(h.played().size(), held);
  // The seek is set while the pause still holds, so that no sound from the old place follows the
  // resume. Track 1 starts at sector 0, so 130 is both the disc sector and the offset in the
  // track.
  g_seek_request = 130;
  g_play_paused = 0;
  ASSERT_TRUE(h.wait_end());
  const bytes played = h.played();
  // The track's end, from sector 130 on, closes what was played.
  const bytes tail = sectors(130, 70);
  ASSERT_GE(played.size(), tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), played.end() - long(tail.size())));
}

TEST_F(CdPlayback, AFailedReadLeavesOutThoseSectorsOnly) {
  failing_from = 226;
  failing_to = 239;
  harness h(20.0);
  const bytes played = play_track(h, 2);
  // Sectors 226 to 238 are missing without silence in their place: 26 sectors, then 221, make 247.
  bytes want = sectors(200, 26);
  const bytes rest = sectors(239, 460 - 239);
  want.insert(want.end(), rest.begin(), rest.end());
  EXPECT_TRUE(played == want) << played.size() / CDROM_SECTOR_BYTES;
}

TEST_F(CdPlayback, ATrackTheDiscDoesNotHoldEndsAtOnce) {
  harness h;
  EXPECT_TRUE(play_track(h, 7).empty());
  EXPECT_EQ(g_play_running.load(), 0);
}

}  // namespace
