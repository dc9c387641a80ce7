// The optical drive's items: audio-CD tracks from the drive's table of
// contents, and nothing (and no message) without a drive.
#include "app/drive_scan.h"

#include "shared/playback_state.h"

#include "platform/msgbox.h"
#include "platform/winioctl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each track lasts 75 x 60 = 4500 sectors, one minute at 75 sectors a second. Track t (from 0)
// starts at t x 4500 and the lead-out follows the last one, so 12 tracks end at 54000. The read
// callback reports success and leaves its buffer untouched.
cdrom_test::disc disc_of(int tracks) {
  cdrom_test::disc d;
  d.first_track = 1;
  for (int t = 0; t < tracks; ++t) d.track_starts.push_back(t * 75 * 60);
  d.lead_out = tracks * 75 * 60;
  d.read = [](int, int, std::uint8_t*) { return true; };
  return d;
}

class OpticalDrive : public testing::Test {
protected:
  // The device handle is a global that stays open after a scan, so it is closed and nulled here.
  // Otherwise the next test would begin with an open drive.
  void TearDown() override {
    cdrom_test::use_real_drive();
    if (g_cd_device != nullptr) CloseHandle(g_cd_device);
    g_cd_device = nullptr;
  }
  std::vector<player_file_rec> scan() {
    const std::string drive = first_optical_drive();
    if (drive.empty()) return {};
    return optical_drive_items(drive, [&drive] { return read_cd_toc(drive); });
  }
};

TEST_F(OpticalDrive, ADiscOfTwelveTracksGivesTwelveItems) {
  cdrom_test::use_disc(disc_of(12));
  EXPECT_EQ(first_optical_drive(), "D:");
  const std::vector<player_file_rec> items = scan();
  ASSERT_EQ(items.size(), 12u);
  for (int n = 1; n <= 12; ++n) {
    const player_file_rec& r = items[std::size_t(n - 1)];
    EXPECT_EQ(std::string(r.path), "CD曲目" + std::to_string(n));
    EXPECT_STREQ(r.type_name, "CD");
    // The type code carries the track number: track 3 is 10003.
    EXPECT_EQ(r.type, 10000 + n);
    EXPECT_EQ(r.type_copy, 10000 + n);
    EXPECT_EQ(r.channels, 2);
    EXPECT_EQ(r.sample_rate, 44100.0);
  }
  // The device stays open for the audio-CD engine, with the table it read.
  EXPECT_NE(g_cd_device, nullptr);
  // Byte 3 of the table of contents is the last track's number.
  EXPECT_EQ(g_cd_toc[3], 12);
}

TEST_F(OpticalDrive, ASingleTrackIsNotListed) {
  cdrom_test::use_disc(disc_of(1));
  EXPECT_TRUE(scan().empty());
}

TEST_F(OpticalDrive, NoDriveMeansNoItemsAndNoMessage) {
  cdrom_test::use_no_drive();
  msgbox_record::clear();
  EXPECT_EQ(first_optical_drive(), "");
  EXPECT_TRUE(scan().empty());
  // Reading the table directly must also give null and leave no handle behind.
  EXPECT_TRUE(read_cd_toc("D:") == nullptr);
  EXPECT_EQ(g_cd_device, nullptr);
  EXPECT_TRUE(msgbox_record::shown().empty());
}

TEST(AudioCdItems, ComeFromTheTablesLastTrackNumber) {
  // 804 bytes are a 4-byte header and 100 track descriptors of 8 bytes. Only the header's first
  // and last track numbers are set.
  BYTE toc[804] = {};
  toc[2] = 1;
  toc[3] = 3;
  EXPECT_EQ(audio_cd_items(toc).size(), 3u);
  toc[3] = 0;
  EXPECT_TRUE(audio_cd_items(toc).empty());
}

}  // namespace
