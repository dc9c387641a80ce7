// The picture overlays of the video effects: a still picture, a picture
// background behind the shrunk frame, a second video's thumbnails, an
// animated GIF and rendered text, each placed, keyed and moved on a frame.
//
// Pictures in an effect's extra block are 24-bit rows (blue, green, red),
// top-down, padded to 4 bytes, as in a Crgbimage. A block too short for the
// picture (or frames) it claims to hold draws nothing.
#pragma once

#include "project/effect_records.h"
#include "picture/rgbimage.h"

// The thumbnails of the second video are deflated; the project's binding of
// the compression library supplies the inflater (zlib's uncompress shape).
// Without one a thumbnail shows black.
using overlay_uncompress_fn = int (*)(unsigned char* dst, unsigned long* dst_len, const unsigned char* src,
                                      unsigned long src_len);
void overlay_set_uncompress(overlay_uncompress_fn fn);

void overlay_picture(int key_on, int key_colour, int tolerance, int W, int H, int x, int y, int pic_w, int pic_h,
                     Crgbimage& frame, const BYTE* extra, int extra_len, int motion, int pos, int motion_period,
                     int repeat);
// Transforms a w x h picture (rows of Crgbimage::stride_for(w) bytes) in place.
void picture_motion(int motion, int pos, int period, int repeat, int w, int h, BYTE* pixels);
void overlay_picture_background(const veffect_rec& e, int preview_scale, Crgbimage& frame, int pos, int len);
void overlay_second_video(const veffect_rec& e, int preview_scale, Crgbimage& frame, int pos, int len);
void overlay_gif(const veffect_rec& e, int preview_scale, Crgbimage& frame, int pos, int len);
void overlay_text(int text_align, int text_scroll, int pos, int len, int x, int y, int w, int h, Crgbimage& frame,
                  const BYTE* extra, int extra_len, int pic_w, int pic_h);
