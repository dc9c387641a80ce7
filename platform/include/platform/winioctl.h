// Raw access to the first optical drive, as the Windows CD-ROM device
// controls give it: the drive appears as drive letter D: (GetDriveTypeA
// says DRIVE_CDROM), CreateFileA("\\\\.\\D:") opens it, and DeviceIoControl
// reads its table of contents and raw CD-DA sectors. Underneath are the
// Linux CD-ROM ioctls on /dev/cdrom (or the first /dev/srN); tests put a
// made-up disc in its place.
#pragma once

#include "platform/kernel.h"

#include <cstdint>
#include <functional>
#include <vector>

#define IOCTL_CDROM_READ_TOC 0x00024000u
#define IOCTL_CDROM_RAW_READ 0x0002403Eu

constexpr int CDROM_SECTOR_BYTES = 2352;         // one raw CD-DA sector
constexpr int CDROM_COOKED_SECTOR_BYTES = 2048;  // the unit of RAW_READ_INFO's DiskOffset
constexpr int MAXIMUM_NUMBER_TRACKS = 100;

#pragma pack(push, 1)
// Address: 0, minutes, seconds, frames (75 a second) of the track's start.
struct TRACK_DATA {
  UCHAR Reserved;
  UCHAR Control_Adr;  // control in the low, ADR in the high nibble
  UCHAR TrackNumber;  // 0xAA for the lead-out
  UCHAR Reserved1;
  UCHAR Address[4];
};
// Length: big-endian count of the bytes that follow it.
struct CDROM_TOC {
  UCHAR Length[2];
  UCHAR FirstTrack;
  UCHAR LastTrack;
  TRACK_DATA TrackData[MAXIMUM_NUMBER_TRACKS];
};
#pragma pack(pop)
static_assert(sizeof(TRACK_DATA) == 8 && sizeof(CDROM_TOC) == 804);

enum TRACK_MODE_TYPE : std::int32_t { YellowMode2 = 0, XAForm2 = 1, CDDA = 2 };
struct RAW_READ_INFO {
  std::int64_t DiskOffset;  // first sector x 2048
  ULONG SectorCount;
  TRACK_MODE_TYPE TrackMode;
};
static_assert(sizeof(RAW_READ_INFO) == 16);

// IOCTL_CDROM_READ_TOC: out a CDROM_TOC (up to out_size bytes: the tracks
// and the lead-out). IOCTL_CDROM_RAW_READ: in a RAW_READ_INFO (CDDA), out
// SectorCount x 2352 bytes. FALSE (and the last error) when the drive
// cannot do it; *returned holds the bytes written to out.
BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size, LPDWORD returned,
                     void* overlapped);

namespace cdrom_test {
// A disc in the drive: its tracks' first sectors (logical block addresses,
// track first_track first), the lead-out's, and the sectors' bytes.
struct disc {
  int first_track = 1;
  std::vector<int> track_starts;
  int lead_out = 0;
  // Fills count x 2352 bytes of the sectors from lba on; false for a failed read.
  std::function<bool(int lba, int count, std::uint8_t* out)> read;
};
// The drive the platform reports from now on: the real one, none at all,
// or one holding the disc.
void use_real_drive();
void use_no_drive();
void use_disc(disc d);
}  // namespace cdrom_test
