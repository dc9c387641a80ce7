// The optical drive behind the Windows device controls, with a made-up
// disc in it: the drive letter, the table of contents in minutes, seconds
// and frames, and raw CD-DA sector reads.
#include "platform/winioctl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Sector n holds bytes n, n+1, ... so that a read shows which sectors came.
bool numbered_sectors(int lba, int count, std::uint8_t* out) {
  if (lba + count > 1000) return false;
  for (int s = 0; s < count; ++s)
    for (int i = 0; i < CDROM_SECTOR_BYTES; ++i) out[s * CDROM_SECTOR_BYTES + i] = std::uint8_t(lba + s + i);
  return true;
}

struct Cdrom : ::testing::Test {
  void SetUp() override {
    cdrom_test::disc d;
    d.first_track = 1;
    d.track_starts = {0, 300, 4500};
    d.lead_out = 1000;
    d.read = numbered_sectors;
    cdrom_test::use_disc(d);
  }
  void TearDown() override { cdrom_test::use_real_drive(); }

  static HANDLE open_drive() {
    return CreateFileA("\\\\.\\D:", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
  }

  static BOOL raw_read(HANDLE drive, std::int64_t sector, ULONG count, std::vector<std::uint8_t>& out, DWORD& got,
                       TRACK_MODE_TYPE mode = CDDA) {
    RAW_READ_INFO info{sector * CDROM_COOKED_SECTOR_BYTES, count, mode};
    return DeviceIoControl(drive, IOCTL_CDROM_RAW_READ, &info, sizeof info, out.data(), DWORD(out.size()), &got,
                           nullptr);
  }
};

TEST_F(Cdrom, TheDriveHasTheLetterD) {
  EXPECT_EQ(GetDriveTypeA("D:\\"), DRIVE_CDROM);
  EXPECT_EQ(GetDriveTypeA("d:"), DRIVE_CDROM);
  EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveTypeA("E:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(CreateFileA("\\\\.\\C:", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(Cdrom, TheTableOfContentsGivesEveryTrackAndTheLeadOut) {
  HANDLE drive = open_drive();
  ASSERT_NE(drive, INVALID_HANDLE_VALUE);
  CDROM_TOC toc;
  std::memset(&toc, 0xEE, sizeof toc);
  DWORD got = 0;
  ASSERT_TRUE(DeviceIoControl(drive, IOCTL_CDROM_READ_TOC, nullptr, 0, &toc, sizeof toc, &got, nullptr));
  EXPECT_EQ(got, 4u + 4 * 8);
  EXPECT_EQ((toc.Length[0] << 8) | toc.Length[1], 2 + 4 * 8);
  EXPECT_EQ(toc.FirstTrack, 1);
  EXPECT_EQ(toc.LastTrack, 3);
  // Sector 0 is at 00:02:00 (the lead-in comes first); 4500 at 01:02:00.
  const UCHAR want[4][4] = {{1, 0, 2, 0}, {2, 0, 6, 0}, {3, 1, 2, 0}, {0xAA, 0, 15, 25}};
  for (int i = 0; i < 4; ++i) {
    const TRACK_DATA& t = toc.TrackData[i];
    EXPECT_EQ(t.TrackNumber, want[i][0]) << i;
    EXPECT_EQ(t.Address[1], want[i][1]) << i;
    EXPECT_EQ(t.Address[2], want[i][2]) << i;
    EXPECT_EQ(t.Address[3], want[i][3]) << i;
  }
  CloseHandle(drive);
}

TEST_F(Cdrom, RawReadsTakeTheSectorFromTheCookedOffset) {
  HANDLE drive = open_drive();
  ASSERT_NE(drive, INVALID_HANDLE_VALUE);
  std::vector<std::uint8_t> out(13 * CDROM_SECTOR_BYTES);
  DWORD got = 0;
  ASSERT_TRUE(raw_read(drive, 300, 13, out, got));
  EXPECT_EQ(got, 13u * CDROM_SECTOR_BYTES);
  EXPECT_EQ(out[0], std::uint8_t(300));
  EXPECT_EQ(out[12 * CDROM_SECTOR_BYTES], std::uint8_t(312));
  // Refused: a read the disc cannot give, a data mode, an output too small.
  EXPECT_FALSE(raw_read(drive, 995, 13, out, got));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(raw_read(drive, 0, 1, out, got, YellowMode2));
  std::vector<std::uint8_t> small(CDROM_SECTOR_BYTES);
  EXPECT_FALSE(raw_read(drive, 0, 2, small, got));
  CloseHandle(drive);
  EXPECT_FALSE(raw_read(drive, 0, 1, out, got));
}

TEST_F(Cdrom, WithoutADriveThereIsNothingToOpen) {
  cdrom_test::use_no_drive();
  EXPECT_EQ(GetDriveTypeA("D:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(open_drive(), INVALID_HANDLE_VALUE);
}

}  // namespace
