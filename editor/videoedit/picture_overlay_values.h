// The picture overlay dialog's values without a window: the list texts of
// its fit modes and motions, the overlay picture cut or stretched from the
// loaded picture into the effect rectangle (kinds 20 and 23) or placed on a
// video-size canvas (kind 21), the speed slider's range rule, the kind a
// loaded picture turns the dialog into, and the record the owner stores.
#pragma once

#include <cstdint>
#include <vector>

#include "project/effect_records.h"
#include "picture/rgbimage.h"
#include "videoedit/picture_loading.h"

enum PICFIT : std::int32_t {
  PICFIT_TOP_LEFT = 0,
  PICFIT_TOP_RIGHT = 1,
  PICFIT_BOTTOM_LEFT = 2,
  PICFIT_BOTTOM_RIGHT = 3,
  PICFIT_STRETCH = 4,
  PICFIT_SMALLER = 5,
};

// List texts in code order for a kind (20 and 23 share theirs).
std::vector<const char*> picover_fit_names(int kind);
std::vector<const char*> picover_motion_names(int kind);

// The overlay picture of kinds 20 and 23: the W x H rectangle's part of the
// picture by the fit mode (a corner-aligned cut at most the picture's size,
// or the picture stretched to W x H). W or H below 1 gives an empty picture.
Crgbimage picover_cut(const Crgbimage& picture, int W, int H, int fit);
// The background of kind 21: a VW x VH canvas of fill (0xRRGGBB) with the
// picture (when there is one) placed by the fit mode.
Crgbimage picover_background(const Crgbimage* picture, int VW, int VH, int fit, std::uint32_t fill_rgb);

// Replaces the effect's extra block (malloc'ed; the record owns it) with
// the pictures, one after the other, all of the first one's size; sets
// pic_w, pic_h and extra_len. False, with the record unchanged, when memory
// runs out. An empty list leaves the record without a block.
bool picover_set_extra(veffect_rec& effect, const std::vector<const Crgbimage*>& pictures);
// Frees the effect's extra block.
void picover_free_extra(veffect_rec& effect);

// Builds the effect's overlay picture for its kind from what is loaded:
// kind 20 the cut picture, kind 23 every animation frame cut alike, kind 21
// the background (also without a picture). Kinds 20 and 23 without a
// picture leave the record as it is. Returns whether a block was built.
bool picover_build(veffect_rec& effect, const loaded_picture& loaded, int W, int H, int VW, int VH, int fit,
                   std::uint32_t fill_rgb);

// The kind after a successful load of a picture of n frames: a picture
// dialog turns into an animated-GIF dialog for 2 or more frames and back
// for one; a picture background keeps its kind.
int picover_kind_after_load(int kind, int frames);

// The speed slider: range min..max and the speed it shows. A motion from 3
// on, or any motion of kind 21, runs at 4..255; the others at 4..20, where
// a speed outside the range falls back to 10.
struct picover_speed {
  int min, max, speed;
};
picover_speed picover_speed_range(int kind, int motion, int speed);

// What the dialog hands over on play and confirm.
struct picover_values {
  int kind = VEFFECT_PICTURE;
  int x = 0, y = 0, w = 0, h = 0;
  int start_frame = 0, end_frame = 0;
  int fit = 0, key_on = 0, tolerance = 1;
  std::uint32_t colour_rgb = 0x00FF00;  // key or fill colour, 0xRRGGBB
  int motion = 0;                       // kind 23: the number of animation frames
  int loop = 0, speed = 10;
  int source_width = 0, source_height = 0;
};

// The record the owner stores: the hand-over, the preview rectangle and the
// path; its picture fields and extra block are the work record's (the
// owner copies the block; the result only points at it).
veffect_rec picover_record(const picover_values& v, const char* picture_path, const veffect_rec& work);
// The hand-over preloaded from a stored record (modify mode).
picover_values picover_values_of(const veffect_rec& e, int source_width, int source_height);

// Colour forms: COLORREF 0x00BBGGRR and 0x00RRGGBB swap red and blue.
constexpr std::uint32_t colour_swap_rb(std::uint32_t c) {
  return (c & 0x00FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
}
