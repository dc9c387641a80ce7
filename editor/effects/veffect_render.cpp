/*
 * Draws one effect of a unit onto a 24-bit frame in place. veffect_apply picks the full-size or
 * the preview rectangle, then branches on the kind: fades shift the whole frame, adjustments work
 * on a region, and shapes, pictures, video and text go to the overlay functions. An adjustment
 * with a motion first asks veffect_motion_rect for the band that pos has reached, then
 * apply_adjustment changes either that band or the parts around it. adjust_region does the pixel
 * work through a Cdibimage attached to the frame's own memory, so nothing is copied back.
 */
#include "effects/veffect_render.h"

#include <algorithm>

#include "picture/dibimage.h"
#include "effects/picture_overlay.h"
#include "effects/shape_overlay.h"
#include "project/veffect_kinds.h"

namespace {

// Position and size in frame pixels. The size may be zero or negative and the place may lie
// outside the frame, because adjust_region clips before it draws.
struct region {
  int x, y, w, h;
};

// Runs one adjustment on a region of the frame. The region's rows, first
// row first, are the DIB's memory rows, so the region stands upside down in
// the picture's image order (partial mosaic blocks sit at its bottom edge).
void adjust_region(const veffect_rec& e, Crgbimage& frame, region r) {
  // Clip to the frame before any pixel is touched.
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.w, frame.width), y1 = std::min(r.y + r.h, frame.height);
  // Drops empty and negative sizes, and also a strip one pixel wide or high, so a motion band
  // shows only from two pixels on.
  if (x1 - x0 <= 1 || y1 - y0 <= 1) return;
  Cdibimage dib;
  // The frame's stride is passed along with the smaller width, so that each row of the region
  // starts below the one before it in the full frame.
  if (!dib.attach(frame.pixel(x0, y0), x1 - x0, y1 - y0, 24, frame.stride)) return;
  LONG progress = 0;
  switch (e.kind) {
    // 128 is the neutral setting: 128 gives an offset of 0, 0 gives -128 and 255 gives 127.
    case VEFFECT_RGB: dib.adjust_rgb(e.param1 - 128, e.param2 - 128, e.param3 - 128, &progress); break;
    case VEFFECT_HUE_SATURATION: dib.adjust_hue_saturation(e.param1, e.param2, &progress); break;
    case VEFFECT_CONTRAST_BRIGHTNESS:
      // The order counts: contrast works on the pixels that brightness has already changed.
      dib.adjust_brightness(e.param1, &progress);
      dib.adjust_contrast(e.param2, &progress);
      break;
    case VEFFECT_FLIP: dib.flip(&progress); break;
    case VEFFECT_MIRROR: dib.mirror(&progress); break;
    case VEFFECT_INVERT: dib.invert(&progress); break;
    case VEFFECT_MOSAIC: dib.mosaic(e.param1, &progress); break;
    case VEFFECT_WEATHERING: dib.weathering(e.param1, &progress); break;
    case VEFFECT_SHARPEN: dib.sharpen(e.param1, &progress); break;
    case VEFFECT_BLUR: dib.blur(e.param1, &progress); break;
    default: break;
  }
}

void apply_adjustment(const veffect_rec& e, Crgbimage& frame, region r, int pos) {
  // A failed band (no period, or a finished motion) leaves the rectangle
  // itself as the band: motions 1 to 8 then cover it all, 9 to 12 nothing.
  region band = r;
  if (e.motion != 0)
    veffect_motion_rect(r.x, r.y, r.w, r.h, &band.x, &band.y, &band.w, &band.h, e.motion, e.motion_repeat,
                        e.motion_period, pos);
  if (e.motion <= 8 || e.motion > 12) return adjust_region(e, frame, band);
  // Motions 9 to 12 wipe the effect away: the parts outside the band.
  switch (e.motion) {
    // The band grows from the middle, which leaves a strip on each side. With w 100 and the motion
    // half done, the band covers columns 25 to 74 and the effect stays on 0 to 24 and 75 to 99.
    case 9:
      adjust_region(e, frame, {r.x, r.y, band.x - r.x, r.h});
      adjust_region(e, frame, {band.x + band.w, r.y, r.x + r.w - (band.x + band.w), r.h});
      break;
    case 10:
      adjust_region(e, frame, {r.x, r.y, r.w, band.y - r.y});
      adjust_region(e, frame, {r.x, band.y + band.h, r.w, r.y + r.h - (band.y + band.h)});
      break;
    // The L-shaped rest is cut into two parts that do not overlap, since a pixel in both would be
    // adjusted twice: the piece beside the band at the band's height, then the full width below
    // it.
    case 11:
      adjust_region(e, frame, {band.x + band.w, r.y, r.x + r.w - (band.x + band.w), band.h});
      adjust_region(e, frame, {r.x, r.y + band.h, r.w, r.h - band.h});
      break;
    default:
      adjust_region(e, frame, {r.x, band.y, r.w - band.w, band.h});
      adjust_region(e, frame, {r.x, r.y, r.w, r.h - band.h});
      break;
  }
}

// Fades darken the whole frame by one offset on every channel.
void apply_fade(const veffect_rec& e, Crgbimage& frame, int pos, int len) {
  int offset;
  if (e.kind == VEFFECT_FADE_IN) {
    if (!(pos >= 0 && pos < e.param1 && e.param1 > 1)) return;
    // Rises from -128 towards 0. With param1 25, pos 0 gives -128, pos 12 gives 1536 / 25 - 128 =
    // -67 and pos 24 gives -6.
    offset = static_cast<int>(static_cast<unsigned>(pos) * 128u / static_cast<unsigned>(e.param1)) - 128;
  } else {
    // Frames up to and including param1 stay as they are. The test also keeps the divisor len -
    // param1 above zero. With len 100 and param1 75, pos 76 gives -6 and pos 99 gives -123.
    if (!(e.param1 < pos && pos < len) || e.param1 < 0) return;
    offset = static_cast<int>(static_cast<unsigned>(len - pos) * 128u / static_cast<unsigned>(len - e.param1)) - 128;
  }
  Cdibimage dib;
  if (!dib.attach(frame.data.data(), frame.width, frame.height, 24, frame.stride)) return;
  LONG progress = 0;
  dib.adjust_rgb(offset, offset, offset, &progress);
}

}  // namespace

// Scales the rectangle by p / P and pins the result to an edge, a corner or the middle, depending
// on the motion. p stops at P - 1, so a running band stays short of full size: w 100 with P 10
// ends at 90. On a negative return the outputs are left untouched, which apply_adjustment relies
// on.
int veffect_motion_rect(int x, int y, int w, int h, int* ox, int* oy, int* ow, int* oh, int motion, int repeat, int P,
                        int pos) {
  if (P < 1) return -1;
  int p;
  if (repeat) {
    p = pos % P;
  } else {
    if (pos >= P) return -2;
    p = pos;
  }
  const int sw = w * p / P, sh = h * p / P;
  int bx = x, by = y, bw = w, bh = h;
  switch (motion) {
    case 1: bx = x + w - sw, bw = sw; break;
    case 2: by = y + h - sh, bh = sh; break;
    case 3:
    // Each wipe-away motion shares the band of a growing one: 12 with 3, 11 with 6, 9 with 7 and
    // 10 with 8. The caller decides which side of the band gets the effect.
    case 12: bx = x + w - sw, by = y + h - sh, bw = sw, bh = sh; break;
    case 4: bw = sw; break;
    case 5: bh = sh; break;
    case 6:
    case 11: bw = sw, bh = sh; break;
    case 7:
    case 9: {
      // Half the width is scaled and then doubled, which keeps the band centred and its width
      // even. With w 101 and p / P at 5 / 10, c is 25 and the band is 50 wide.
      const int c = (w / 2) * p / P;
      bx = x + w / 2 - c, bw = 2 * c;
      break;
    }
    case 8:
    case 10: {
      const int c = (h / 2) * p / P;
      by = y + h / 2 - c, bh = 2 * c;
      break;
    }
    default: break;
  }
  *ox = bx, *oy = by, *ow = bw, *oh = bh;
  return 0;
}

int veffect_apply(veffect_rec e, int preview_scale, Crgbimage& frame, int pos, int len) {
  region r = preview_scale ? region{e.pv_x, e.pv_y, e.pv_w, e.pv_h} : region{e.x, e.y, e.w, e.h};
  // Tested before the kind is looked at, so it applies to fades as well, although they ignore the
  // rectangle. Preview rectangles skip it.
  if (!preview_scale && (r.y + r.h > frame.height || r.x + r.w > frame.width)) return -1;
  switch (e.kind) {
    case VEFFECT_FADE_IN:
    case VEFFECT_FADE_OUT: apply_fade(e, frame, pos, len); break;
    case VEFFECT_RGB:
    case VEFFECT_HUE_SATURATION:
    case VEFFECT_CONTRAST_BRIGHTNESS:
    case VEFFECT_FLIP:
    case VEFFECT_MIRROR:
    case VEFFECT_INVERT:
    case VEFFECT_MOSAIC:
    case VEFFECT_WEATHERING:
    case VEFFECT_SHARPEN:
    case VEFFECT_BLUR: apply_adjustment(e, frame, r, pos); break;
    case VEFFECT_LINE:
    case VEFFECT_ELLIPSE:
    case VEFFECT_FILLED_ELLIPSE:
    case VEFFECT_RECTANGLE:
    case VEFFECT_FILLED_RECTANGLE: {
      const int right = std::min(r.x + r.w, frame.width - 1);
      const int bottom = std::min(r.y + r.h, frame.height - e.param1);
      // The record keeps the shape's colour as 0x00RRGGBB; the drawing takes a COLORREF.
      const auto rgb = static_cast<std::uint32_t>(e.param4);
      // Swaps the red and blue bytes: 0x00FF8000 becomes 0x000080FF.
      const COLORREF colour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
      shape_draw(e.kind, colour, e.param1, e.param2, e.param3, r.x, r.y, right, bottom, frame, pos, len);
      break;
    }
    case VEFFECT_PICTURE:
      overlay_picture(e.param2, e.param4, e.param3, frame.width, frame.height, r.x, r.y, e.pic_w, e.pic_h, frame,
                      static_cast<const BYTE*>(e.extra), e.extra_len, e.motion, pos, e.motion_period, e.motion_repeat);
      break;
    case VEFFECT_PICTURE_BACKGROUND: overlay_picture_background(e, preview_scale, frame, pos, len); break;
    case VEFFECT_SECOND_VIDEO: overlay_second_video(e, preview_scale, frame, pos, len); break;
    case VEFFECT_GIF: overlay_gif(e, preview_scale, frame, pos, len); break;
    case VEFFECT_TEXT:
      overlay_text(e.text_align, e.text_scroll, pos, len, r.x, r.y, r.w, r.h, frame, static_cast<const BYTE*>(e.extra),
                   e.extra_len, e.pic_w, e.pic_h);
      break;
    // An unknown kind leaves the frame unchanged and still returns 0.
    default: break;
  }
  return 0;
}

const char* veffect_kind_name(int kind) { return veffect_kind_row_name(kind); }
