// The MPEG-1/2 video decoder (libmpeg2) as the decode loop uses it: parse
// states numbered as the loop knows them, picture time stamps, and colour
// converters in the set-up/start/copy form of yuv2rgb.h. Everything that
// depends on the installed libmpeg2's interface stays in this module.
#pragma once
#include <cstdint>

#include "yuv2rgb.h"

struct mpeg2dec_s;

// Results of video_parse.
enum VIDEO_PARSE_STATE {
  VIDEO_NEED_DATA = -1,
  VIDEO_SEQUENCE = 1,
  VIDEO_SEQUENCE_REPEATED = 2,
  VIDEO_GOP = 3,
  VIDEO_PICTURE = 4,
  VIDEO_SLICE_1ST = 5,
  VIDEO_PICTURE_2ND = 6,
  VIDEO_SLICE = 7,
  VIDEO_END = 8,
  VIDEO_INVALID = 9,
};

struct video_frame_buffer {
  uint8_t* buf[3];
  void* id;
};

// What the decode loop reads after a state.
struct video_info {
  int width = 0, height = 0;     // coded picture size of the sequence
  video_frame_buffer current{};  // frame buffer being decoded into
  bool has_display = false;      // a picture is ready to be shown
  video_frame_buffer display{};
  int display_coding_type = 0;  // 1 I, 2 P, 3 B
  bool display_tagged = false;  // the shown picture came with a time stamp...
  uint32_t display_pts = 0;     // ...this one (90 kHz, low 32 bits)
  int display_fields = 2;       // fields the shown picture lasts (3 with a repeated first field)
  uint32_t frame_period = 0;    // of the sequence, in 27 MHz ticks
  bool has_discard = false;
  video_frame_buffer discard{};
};

mpeg2dec_s* video_decoder_create();
void video_decoder_close(mpeg2dec_s* dec);
void video_buffer(mpeg2dec_s* dec, const uint8_t* start, const uint8_t* end);
int video_parse(mpeg2dec_s* dec);
video_info video_get_info(mpeg2dec_s* dec);
// The presentation time stamp (low 32 bits) of the next picture whose
// start code comes in the bytes buffered after this call.
void video_pts(mpeg2dec_s* dec, uint32_t pts);
// Installs a converter for the following pictures (after a sequence state).
void video_convert(mpeg2dec_s* dec, convert_setup_fn setup);
void video_custom_fbuf(mpeg2dec_s* dec, int custom);
void video_set_buf(mpeg2dec_s* dec, uint8_t* buf[3], void* id);
