// FLV files: the index of their video tags (for seeks) and the screen
// video decoder (FLV video codec 3) of the FLV engine.
#pragma once

#include <cstdio>
#include <vector>

struct flv_video_entry {
  long offset;       // of the tag's data, past its 11-byte header
  int length;        // of the data after its 1-byte video header
  int timestamp;     // ms
  bool key = false;  // a key frame: decoding can start there
};
// Every video tag of an FLV file, in file order (at most 524288); empty
// for a file without a valid FLV header.
std::vector<flv_video_entry> flv_index_video_tags(std::FILE* f);
// The entry a seek to `ms` restarts at: the last key frame at or before
// it (the first entry when none is); index must not be empty.
std::size_t flv_seek_entry(const std::vector<flv_video_entry>& index, long ms);

// One Sorenson H.263 picture (FLV and SWF) through sh263dec into the
// packed 4:2:2 frame buffer, the video window opened at the first one:
// 1 a picture to present, 0 none, -1 when the window cannot be opened
// (playback ends).
int sorenson_picture(const unsigned char* data, int len, std::vector<unsigned char>& frame, bool& window_open);
// The picture size a Sorenson H.263 picture header (FLV video codec 2)
// gives: the standard sizes by their code, or the custom size that follows.
bool sorenson_picture_size(const unsigned char* p, int len, int& width, int& height);
// The same, and the picture's type: 0 intra, 1 inter, 2 disposable inter.
bool sorenson_picture_head(const unsigned char* p, int len, int& width, int& height, int& type);

// The 4-byte header of a screen-video picture: block and picture sizes,
// block columns and rows, and the canvas (width up to a multiple of 4,
// height up to even).
struct screen_video_header {
  int block_width = 0, block_height = 0, width = 0, height = 0;
  int columns = 0, rows = 0, canvas_width = 0, canvas_height = 0;
};
bool screen_video_parse_header(const unsigned char* p, int len, screen_video_header& h);
// The picture's blocks (zlib-compressed B, G, R rows from the bottom up)
// into the canvas (rows of canvas_width x 3 bytes from the bottom up); a
// block of size 0 or one that does not inflate keeps its pixels.
void screen_video_decode(const screen_video_header& h, const unsigned char* data, int len, unsigned char* canvas);
