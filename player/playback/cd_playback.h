// Audio-CD tracks: raw CD-DA sectors (2352 bytes, 44100 Hz stereo) read
// through the drive handle, by the table of contents of the drive scan
// (g_cd_device, g_cd_toc), straight to the PCM output queue.
#pragma once

// The first sector of track `index` (from 1; the index - 1-th descriptor),
// and the last one (the next descriptor's first, minus 1).
int cd_track_start(int index);
int cd_track_end(int index);
// Raw reads of `count` sectors: the bytes read, -1 when the drive fails.
int cd_read_sectors(int sector, unsigned char* buffer, int count);
// Plays track i + 1 to its end (or a stop), then shows the end text.
void cd_stream_track(int i);
