// The effect records of an edit unit and their kind codes, shared by the
// project tables, the project file, the effect editors and the renderers.
//
// Stored records: the project file writes them field by field at the byte
// offsets noted beside each field (little-endian). The in-memory struct keeps
// the same field order and types; its pointer fields are native pointers, so
// the struct is larger than the stored record on a 64-bit build and is never
// written as a whole.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- video effects and overlays ------------------------------------------------

enum VEFFECT : std::int32_t {
  VEFFECT_RGB = 1,
  VEFFECT_HUE_SATURATION = 2,
  VEFFECT_CONTRAST_BRIGHTNESS = 3,
  VEFFECT_FLIP = 4,
  VEFFECT_MIRROR = 5,
  VEFFECT_INVERT = 6,
  VEFFECT_MOSAIC = 7,
  VEFFECT_WEATHERING = 8,
  VEFFECT_SHARPEN = 9,
  VEFFECT_BLUR = 10,
  VEFFECT_LINE = 11,
  VEFFECT_ELLIPSE = 12,
  VEFFECT_FILLED_ELLIPSE = 13,
  VEFFECT_RECTANGLE = 14,
  VEFFECT_FILLED_RECTANGLE = 15,
  VEFFECT_PICTURE = 20,
  VEFFECT_PICTURE_BACKGROUND = 21,
  VEFFECT_SECOND_VIDEO = 22,
  VEFFECT_GIF = 23,
  VEFFECT_TEXT = 30,
  VEFFECT_FADE_IN = 40,
  VEFFECT_FADE_OUT = 41,
};

// One video effect or overlay of a unit (stored size 632 bytes), applied to
// the frames f with start_frame <= f < end_frame.
struct veffect_rec {
  std::int32_t kind;                     // 0   VEFFECT
  std::uint8_t reserved_4[32];           // 4   kept unchanged
  std::uint8_t motion;                   // 36  motion code; VEFFECT_GIF: frame count
  std::uint8_t motion_repeat;            // 37  non-zero: the motion restarts every period
  std::uint8_t motion_period;            // 38  length of one motion cycle
  std::uint8_t reserved_39;              // 39
  std::uint8_t text_align;               // 40  VEFFECT_TEXT only
  std::uint8_t text_scroll;              // 41  VEFFECT_TEXT only
  std::uint8_t reserved_42[2];           // 42
  std::int32_t param1;                   // 44
  std::int32_t param2;                   // 48
  std::int32_t param3;                   // 52
  std::int32_t param4;                   // 56  colours
  std::uint16_t x, y, w, h;              // 60  rectangle in pixels of the full-size frame
  std::uint16_t pv_x, pv_y, pv_w, pv_h;  // 68  the same in the 192 x 128 preview
  std::uint8_t reserved_76[8];           // 76
  std::int32_t start_frame;              // 84  first frame of the range
  std::int32_t end_frame;                // 88  end of the range, exclusive
  std::uint8_t started;                  // 92  run-time flag
  std::uint8_t reserved_93[3];           // 93
  std::int32_t reserved_96;              // 96  run-time word, not read
  char second_video_path[512];           // 100 VEFFECT_SECOND_VIDEO only (GBK)
  std::int32_t pic_w;                    // 612 size of the picture in extra
  std::int32_t pic_h;                    // 616
  std::int32_t reserved_620;             // 620
  std::int32_t extra_len;                // 624 bytes of extra; kind 22: entries
  void* extra;                           // 628 owned heap block (memory only)
};

// ---- audio effects --------------------------------------------------------------

enum AEFFECT : std::int32_t {
  AEFFECT_VOLUME = 1,
  AEFFECT_INVERT = 2,
  AEFFECT_FADE_IN = 3,
  AEFFECT_FADE_OUT = 4,
  AEFFECT_SWAP = 5,
  AEFFECT_MIX = 6,
  AEFFECT_BALANCE = 7,
  AEFFECT_VOICE_FILTER = 10,
  AEFFECT_BAND_PASS = 20,
  AEFFECT_LOW_PASS = 21,
  AEFFECT_HIGH_PASS = 22,
  AEFFECT_BAND_STOP = 23,
  AEFFECT_SOUND_FX = 30,
};

// One audio effect of a unit (stored size 52 bytes).
struct aeffect_rec {
  std::int32_t kind;          // 0  AEFFECT
  std::int32_t p1;            // 4
  std::int32_t p2;            // 8
  std::int32_t p3;            // 12 precision of the filter kinds 20 to 23
  std::int32_t fx_index;      // 16 0 when added; the audio editors' own index
  std::int32_t start_byte;    // 20 offset into the unit's decoded PCM
  std::int32_t end_byte;      // 24
  std::uint32_t start_entry;  // 28 first audio index entry (inclusive)
  std::uint32_t end_entry;    // 32 end entry (exclusive)
  std::uint8_t started;       // 36 run-time flag
  std::uint8_t reserved_37[3];
  std::int32_t position;   // 40 PCM bytes of the range processed so far
  std::int32_t extra_len;  // 44 bytes of extra
  void* extra;             // 48 FIR taps (doubles) or the sound library block
};

// ---- video index entry ----------------------------------------------------------

// One entry of a video index file (stored size 28 bytes); the second-video
// overlay keeps a copy of these with their thumbnails in its extra block.
struct vidx_entry_rec {
  std::uint8_t frame_type;     // 0  1 key frame, 2 inter, 3 disposable, 4, 5
  std::uint8_t reserved_1[3];  // 1
  std::int32_t offset;         // 4  data offset in the media file
  std::int32_t length;         // 8  data length
  std::int32_t time_ms;        // 12 time stamp
  std::int16_t reserved_16;    // 16
  std::int16_t reserved_18;    // 18
  std::int32_t thumb_len;      // 20 compressed thumbnail bytes; 0 = none
  std::uint8_t* thumb;         // 24 memory only
};

// Up to their pointer fields the in-memory records keep the stored offsets.
static_assert(offsetof(veffect_rec, motion) == 36 && offsetof(veffect_rec, param1) == 44 &&
              offsetof(veffect_rec, x) == 60 && offsetof(veffect_rec, pv_x) == 68 &&
              offsetof(veffect_rec, start_frame) == 84 && offsetof(veffect_rec, second_video_path) == 100 &&
              offsetof(veffect_rec, pic_w) == 612 && offsetof(veffect_rec, extra_len) == 624);
static_assert(offsetof(aeffect_rec, start_byte) == 20 && offsetof(aeffect_rec, started) == 36 &&
              offsetof(aeffect_rec, position) == 40 && offsetof(aeffect_rec, extra_len) == 44);
static_assert(offsetof(vidx_entry_rec, time_ms) == 12 && offsetof(vidx_entry_rec, thumb_len) == 20);
