// The video effect renderer: draws one video effect or overlay of a unit
// onto a frame. Called for every effect of every frame of a playback or
// render, in the order of the unit's effect list; it keeps no state between
// calls, so whatever advances from frame to frame comes from pos and len.
#pragma once

#include "project/effect_records.h"
#include "picture/rgbimage.h"

// preview_scale 0: a full-size frame with the rectangle (x, y, w, h);
// 1: a 192 x 128 preview picture with (pv_x, pv_y, pv_w, pv_h). pos is the
// frame's place in the effect's range (0 <= pos < len); for the second video
// it is the time in ms since the range start. Returns -1 when a full-scale
// rectangle does not fit the frame (nothing drawn), else 0.
int veffect_apply(veffect_rec effect, int preview_scale, Crgbimage& frame, int pos, int len);

// The display name of a VEFFECT code ("未知" for any other value).
const char* veffect_kind_name(int kind);

// The band of the adjustment motions inside (x, y, w, h): 0 with the band
// written, -1 when period < 1, -2 when a non-repeating motion has ended.
int veffect_motion_rect(int x, int y, int w, int h, int* out_x, int* out_y, int* out_w, int* out_h, int motion,
                        int repeat, int period, int pos);
