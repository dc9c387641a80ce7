// The audio-CD engine: one track read raw, 13 sectors at a time, from the
// drive the drive scan opened, by the table of contents it read. The seek
// slider counts sectors from the track's first.
#include "cd_playback.h"

#include "engine_frame.h"
#include "engines.h"
#include "pcm_queue.h"
#include "shared/playback_state.h"

#include "platform/kernel.h"
#include "platform/winioctl.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int SECTORS_PER_READ = 13;

// The table's descriptors: its length field counts the 2 bytes of the
// track numbers and 8 per descriptor.
int descriptor_count() {
  const int length = (g_cd_toc[0] << 8) | g_cd_toc[1];
  return std::clamp((length - 2) / 8, 0, MAXIMUM_NUMBER_TRACKS);
}

int descriptor_start(int i) {
  const BYTE* d = g_cd_toc + 4 + 8 * i;
  return (d[5] * 60 + d[6]) * 75 + d[7] - 150;
}

}  // namespace

int cd_track_start(int index) { return descriptor_start(index - 1); }

int cd_track_end(int index) { return descriptor_start(index) - 1; }

int cd_read_sectors(int sector, unsigned char* buffer, int count) {
  RAW_READ_INFO info{std::int64_t(sector) * CDROM_COOKED_SECTOR_BYTES, ULONG(count), CDDA};
  DWORD got = 0;
  if (!DeviceIoControl(g_cd_device, IOCTL_CDROM_RAW_READ, &info, sizeof info, buffer, DWORD(count * CDROM_SECTOR_BYTES),
                       &got, nullptr))
    return -1;
  return int(got);
}

void cd_stream_track(int i) {
  const int t = i + 1;
  seek_slider_pos(0);
  // A track the table does not hold (the lead-out closes the last one).
  if (t < 1 || t >= descriptor_count()) {
    g_play_running = 0;
    player_status_ended();
    return;
  }
  // Every sector up to the next track's first plays: the track's last
  // sector (cd_track_end) too.
  const int first = cd_track_start(t), end = cd_track_end(t) + 1;
  g_play_length = unsigned(std::max(end - first, 0));
  g_play_seconds = int(std::int64_t(std::max(end - first, 0)) * CDROM_SECTOR_BYTES / 176400);
  seek_slider_range(int(g_play_length));
  g_seek_request = 0;
  int position = 0, sector = first;
  std::vector<unsigned char> buffer(std::size_t(SECTORS_PER_READ) * CDROM_SECTOR_BYTES);
  while (g_play_running == 1 && sector < end) {
    if (g_play_paused == 1) {
      Sleep(10);
      continue;
    }
    if (const unsigned request = g_seek_request.exchange(0); request != 0) {
      sector = first + int(request);
      position = int(request);
      g_seek_dragging = 0;
      if (sector >= end) break;
    }
    position += SECTORS_PER_READ;
    g_play_pos = position;
    const int got = cd_read_sectors(sector, buffer.data(), std::min(SECTORS_PER_READ, end - sector));
    if (g_seek_dragging == 0) seek_slider_pos(position);
    if (got > 0) pcm_queue_write(buffer.data(), got);
    sector += SECTORS_PER_READ;
  }
  g_play_running = 0;
  player_status_ended();
}

UINT cd_play_thread(LPVOID) {
  const playback_run_end run_end;
  if (pcm_queue_open_file(nullptr, PCM_QUEUE_CD_AUDIO) != 0) {
    g_play_running = 0;
    g_play_paused = 0;
    return 0;
  }
  pcm_queue_set_volume();
  cd_stream_track(g_cd_track - 1);
  pcm_queue_close();
  g_play_running = 0;
  g_play_paused = 0;
  return 0;
}
