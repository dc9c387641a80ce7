/*
 * Draws pictures, animated GIF frames, text and a second video onto a frame, each call working out
 * the state of the motion from pos. Stored pixels become a Crgbimage, are resized or put through a
 * motion, and end in a block copy, which draws nothing unless it fits whole, or a keyed copy,
 * which clips. TRANSPARENT_GREEN marks what a motion leaves empty. The picture background works
 * the other way round and places the frame on the stored picture. The only state kept between
 * calls is the decompression function for the second video.
 */
#include "effects/picture_overlay.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<overlay_uncompress_fn> g_uncompress{nullptr};

struct rect {
  int x, y, w, h;
};

rect active_rect(const veffect_rec& e, int preview_scale) {
  if (preview_scale) return {e.pv_x, e.pv_y, e.pv_w, e.pv_h};
  return {e.x, e.y, e.w, e.h};
}

// Key byte i is bits 8i..8i+7 of the key colour; a pixel within the
// tolerance of all three is transparent.
bool in_key_box(const BYTE* p, int key, int tol) {
  for (int i = 0; i < 3; ++i) {
    // Both limits are included: key byte 200 with tolerance 10 takes 190 to 210.
    const int k = (key >> (8 * i)) & 0xFF;
    if (p[i] < k - tol || p[i] > k + tol) return false;
  }
  return true;
}

// The picture of w x h stored at `extra`, or false when the block is short.
bool picture_from_block(const BYTE* extra, long long extra_len, int w, int h, Crgbimage& out) {
  if (!extra || w <= 0 || h <= 0) return false;
  const long long bytes = static_cast<long long>(Crgbimage::stride_for(w)) * h;
  if (bytes > extra_len) return false;
  out = Crgbimage(w, h);
  std::memcpy(out.data.data(), extra, static_cast<std::size_t>(bytes));
  return true;
}

bool fits(const Crgbimage& target, int X, int Y, int w, int h) {
  return X >= 0 && Y >= 0 && w > 0 && h > 0 && X + w <= target.width && Y + h <= target.height;
}

// Copies the (sx, sy, w, h) part of item to (X, Y) of target, whole rows.
void copy_part(Crgbimage& target, int X, int Y, const Crgbimage& item, int sx, int sy, int w, int h) {
  // All or nothing: a part that crosses an edge of either picture is left out rather than clipped,
  // which keeps the row copies inside both.
  if (!fits(target, X, Y, w, h) || sx < 0 || sy < 0 || sx + w > item.width || sy + h > item.height) return;
  for (int r = 0; r < h; ++r) std::memcpy(target.pixel(X, Y + r), item.row(sy + r) + 3 * sx, 3 * w);
}

void copy_opaque(Crgbimage& target, int X, int Y, const Crgbimage& item) {
  copy_part(target, X, Y, item, 0, 0, item.width, item.height);
}

// Draws item at (X, Y) pixel by pixel, leaving out what `skip` says,
// clipped to the target.
template <typename Skip>
void draw_keyed(Crgbimage& target, int X, int Y, const Crgbimage& item, Skip skip) {
  for (int r = 0; r < item.height; ++r) {
    const int ty = Y + r;
    if (ty < 0 || ty >= target.height) continue;
    const BYTE* s = item.row(r);
    for (int c = 0; c < item.width; ++c, s += 3) {
      const int tx = X + c;
      if (tx < 0 || tx >= target.width || skip(s)) continue;
      std::memcpy(target.pixel(tx, ty), s, 3);
    }
  }
}

// Position within a cycle: wrapped with repeat, else held at the end.
int cycle_position(int position, int P, bool repeat) { return repeat ? position % P : std::min(position, P); }

// The placement motions shared by the picture background and the second
// video: the item, resized to w x h, is placed on the target.
void place_item(Crgbimage& target, const Crgbimage& source_item, int motion, int q, int P, int raw_period, int x, int y,
                int w, int h) {
  if (w <= 0 || h <= 0) return;
  Crgbimage item = source_item;
  img_resize(item, w, h);
  const int W = target.width, H = target.height;
  // Motions 5 to 10 slide the item through the free space in proportion to q: W = 320, w = 80, q =
  // 25 and P = 100 give x = 60 for motion 5 and 180 for motion 6. Motions 1 to 4 draw nothing
  // here, as the callers handle them.
  switch (motion) {
    case 0: return copy_opaque(target, x, y, item);
    case 5: return copy_opaque(target, (W - w) * q / P, y, item);
    case 6: return copy_opaque(target, (W - w) * (P - q) / P, y, item);
    case 7: return copy_opaque(target, x, (H - h) * (P - q) / P, item);
    case 8: return copy_opaque(target, x, (H - h) * q / P, item);
    case 9: return copy_opaque(target, (W - w) * (P - q) / P, (H - h) * (P - q) / P, item);
    case 10: return copy_opaque(target, (W - w) * q / P, (H - h) * q / P, item);
    case 11: img_rotate(item, q * 180 / P); return draw_keyed(target, x, y, item, is_transparent_green);
    // Horizontal blinds: the first n rows of each band of e rows are copied. The cap of h / 4
    // keeps bands at 4 rows or more. With h = 100 and P = 100, Pp is 25 and e is 4, so q = 10
    // shows 4 * 10 / 25 + 1 = 2 rows per band. From q = Pp on, n exceeds e and the bands just
    // overlap.
    case 12: {
      const int Pp = raw_period == 0 ? h / 4 : std::min(P, h / 4);
      if (Pp < 1 || !fits(target, x, y, w, h)) return;
      const int e = h / Pp;
      const int n = e * q / Pp + 1;
      for (int s = 0; s < h; s += e)
        for (int r = 0; r < n && s + r < h; ++r) copy_part(target, x, y + s + r, item, 0, s + r, w, 1);
      return;
    }
    // Vertical blinds: w = 320 and P = 100 give strips of 3 columns, and q = 50 shows 3 * 50 / 100
    // + 1 = 2 of each. An item narrower than P has no strip and is not drawn.
    case 13: {
      const int e = w / P;
      if (e < 1 || !fits(target, x, y, w, h)) return;
      const int n = e * q / P + 1;
      for (int r = 0; r < h; ++r)
        for (int s = 0; s < w; s += e) {
          const int cols = std::min(n, w - s);
          std::memcpy(target.pixel(x + s, y + r), item.pixel(s, r), 3 * cols);
        }
      return;
    }
    default: return;
  }
}

}  // namespace

void overlay_set_uncompress(overlay_uncompress_fn fn) { g_uncompress = fn; }

// ---- picture motions ----------------------------------------------------------------

void picture_motion(int motion, int pos, int P, int repeat, int w, int h, BYTE* pixels) {
  // The picture is rewritten in place: pixels the motion does not show become TRANSPARENT_GREEN,
  // and the caller has to leave those out when drawing.
  if (!pixels || w <= 0 || h <= 0) return;
  if (motion == 1 || motion == 2) pos /= 4;
  if (P <= 0) return;
  const int p = repeat ? pos % P : pos;
  // Without repeat, a finished motion returns with the pixels untouched, so the whole picture
  // shows.
  if (p >= P) return;
  const int stride = Crgbimage::stride_for(w);
  Crgbimage src(w, h);
  std::memcpy(src.data.data(), pixels, static_cast<std::size_t>(stride) * h);
  Crgbimage out(w, h, TRANSPARENT_GREEN);
  // Copies a block of src to out, both clipped to the picture.
  auto put = [&](int sx, int sy, int dx, int dy, int bw, int bh) {
    for (int r = 0; r < bh; ++r)
      for (int c = 0; c < bw; ++c) {
        const int x0 = sx + c, y0 = sy + r, x1 = dx + c, y1 = dy + r;
        if (x0 < 0 || y0 < 0 || x1 < 0 || y1 < 0 || x0 >= w || x1 >= w || y0 >= h || y1 >= h) continue;
        std::memcpy(out.pixel(x1, y1), src.pixel(x0, y0), 3);
      }
  };
  // Columns and rows shown so far: w = 200, p = 25 and P = 100 give d = 50. Motions 4 to 6 copy
  // them from the top left of src to the right or bottom edge, so the picture slides in, while 7
  // to 9 uncover it in place.
  const int d = w * p / P, k = h * p / P;
  switch (motion) {
    case 1: {
      // Bands of e rows: h = 120 and P = 40 give e = 3, and p = 20 shows 3 * 20 / 40 = 1 row of
      // each. When h is below P, p can pass Pp, so n is held at e.
      const int Pp = std::min(P, h), e = h / Pp, n = std::min(e, e * p / Pp);
      for (int s = 0; s < Pp; ++s) put(0, s * e, 0, s * e, w, n);
      break;
    }
    case 2: {
      const int Pp = std::min(P, w), e = w / Pp, n = std::min(e, e * p / Pp);
      for (int s = 0; s < Pp; ++s) put(s * e, 0, s * e, 0, n, h);
      break;
    }
    case 3: {
      Crgbimage turned = src;
      img_rotate(turned, p * 180 / P);
      // Brought back to w x h because the final copy moves stride * h bytes into the caller's
      // buffer.
      img_resize(turned, w, h);
      out = turned;
      break;
    }
    case 4: put(0, 0, w - d, 0, d, h); break;
    case 5: put(0, 0, 0, h - k, w, k); break;
    case 6: put(0, 0, w - d, 0, d, k); break;
    case 7: put(0, 0, 0, 0, d, h); break;
    case 8: put(0, 0, 0, 0, w, k); break;
    case 9: put(0, 0, 0, 0, d, k); break;
    case 10: {
      const int e = (w / 2) * p / P;
      put(w / 2 - e, 0, w / 2 - e, 0, 2 * e, h);
      break;
    }
    case 11: {
      const int e = (h / 2) * p / P;
      put(0, h / 2 - e, 0, h / 2 - e, w, 2 * e);
      break;
    }
    // An unknown motion leaves out all green, so the picture vanishes. Motion 0 would end here
    // too, which is why overlay_picture handles it before calling.
    default: break;
  }
  std::memcpy(pixels, out.data.data(), static_cast<std::size_t>(stride) * h);
}

// ---- still picture ---------------------------------------------------------------------

void overlay_picture(int key_on, int key_colour, int tol, int W, int H, int x, int y, int pic_w, int pic_h,
                     Crgbimage& frame, const BYTE* extra, int extra_len, int motion, int pos, int period, int repeat) {
  W = std::min(W, frame.width);
  H = std::min(H, frame.height);
  if (frame.data.empty() || x < 0 || y < 0 || x + pic_w > W || y + pic_h > H) return;
  Crgbimage pic(0, 0);
  if (!picture_from_block(extra, extra_len, pic_w, pic_h, pic)) return;
  const bool keyed = key_on > 0;
  if (motion == 0) {
    if (keyed)
      draw_keyed(frame, x, y, pic, [&](const BYTE* p) { return in_key_box(p, key_colour, tol); });
    else
      copy_opaque(frame, x, y, pic);
    return;
  }
  picture_motion(motion, pos, period, repeat, pic_w, pic_h, pic.data.data());
  draw_keyed(frame, x, y, pic,
             [&](const BYTE* p) { return is_transparent_green(p) || (keyed && in_key_box(p, key_colour, tol)); });
}

// ---- animated GIF ----------------------------------------------------------------------

void overlay_gif(const veffect_rec& e, int preview_scale, Crgbimage& frame, int pos, int len) {
  if (e.extra_len <= 1 || !e.extra || e.pic_w <= 0 || e.pic_h <= 0 || pos < 0) return;
  // Here motion holds the number of GIF frames, stored one after another at equal size, with 0
  // standing for one.
  const int count = e.motion == 0 ? 1 : e.motion;
  const long long frame_bytes = static_cast<long long>(Crgbimage::stride_for(e.pic_w)) * e.pic_h;
  if (frame_bytes * count > e.extra_len) return;
  const rect r = active_rect(e, preview_scale);
  if (r.x + r.w > frame.width || r.y + r.h > frame.height || r.w <= 0 || r.h <= 0) return;
  // Each GIF frame stays for 3 positions: with 4 frames, pos 14 gives 14 / 3 = 4, which wraps to
  // frame 0.
  const int index = (pos / 3) % count;
  Crgbimage pic(0, 0);
  picture_from_block(static_cast<const BYTE*>(e.extra) + index * frame_bytes, frame_bytes, e.pic_w, e.pic_h, pic);
  img_resize(pic, r.w, r.h);
  if (e.param2 >= 1)
    draw_keyed(frame, r.x, r.y, pic, [&](const BYTE* p) { return in_key_box(p, e.param4, e.param3); });
  else
    copy_opaque(frame, r.x, r.y, pic);
}

// ---- text ---------------------------------------------------------------------------------

void overlay_text(int align, int scroll, int pos, int len, int x, int y, int w, int h, Crgbimage& frame,
                  const BYTE* extra, int extra_len, int pic_w, int pic_h) {
  if (frame.data.empty() || w <= 0 || h <= 0 || pos < 0) return;
  Crgbimage text(0, 0);
  if (!picture_from_block(extra, extra_len, pic_w, pic_h, text)) return;
  // At least 1, since w and pic_w have both been checked; the divisions by width2 below need that.
  const int width2 = std::min(pic_w, w);
  Crgbimage work(width2, pic_h, TRANSPARENT_GREEN);
  auto show = [&](int k, int column) {  // working column k shows text column `column`
    if (column < 0 || column >= pic_w) return;
    for (int r = 0; r < pic_h; ++r) std::memcpy(work.pixel(k, r), text.pixel(column, r), 3);
  };
  // Columns moved per position, chosen so that the text passes through in about len positions.
  // With w = 300, pic_w = 900 and len = 400, m is 3, so pos 150 gives offset 450: page 1, rest
  // 150.
  const long long m = std::max<long long>(len > 0 ? (static_cast<long long>(w) + pic_w) / len : 1, 1);
  const long long offset = m * pos;
  const long long page = offset / width2, rest = offset % width2;
  switch (scroll) {
    case 0:
      for (int k = 0; k < width2; ++k) show(k, k);
      break;
    case 1:
      // The text enters from the right: at offset 100 of a 300-column window, text columns 0 to 99
      // fill the last 100. From offset width2 on it runs out to the left.
      if (offset < width2) {
        for (int k = static_cast<int>(width2 - offset); k < width2; ++k)
          show(k, static_cast<int>(k - (width2 - offset)));
      } else {
        for (int k = 0; k < width2 && offset - width2 + k < pic_w; ++k) show(k, static_cast<int>(offset - width2 + k));
      }
      break;
    // Uncovers one window-wide page at a time from the left: page 1 with rest 150 puts text
    // columns 300 to 449 at 0 to 149.
    case 2:
      for (int i = 0; i < rest; ++i)
        if (page * width2 + i < pic_w) show(i, static_cast<int>(page * width2 + i));
      break;
    case 3: {
      // The first t of every 12 columns show: rest 150 of 300 gives 8. From three quarters of the
      // page on, t is at least 12 and the page is complete.
      const long long t = rest * 16 / width2;
      for (int i = 0; i < width2; ++i)
        if (page * width2 + i < pic_w && i % 12 < t) show(i, static_cast<int>(page * width2 + i));
      break;
    }
    default: return;
  }
  const int rows = std::min(h, pic_h);
  // Text taller than the box is cut through first_row, shorter text is moved down through top.
  // Centred in h = 100, 140 rows start at text row 20, and 60 rows are drawn from y + 20.
  int first_row = 0, top = y;
  switch (align) {
    case 0:
      if (pic_h > h)
        first_row = (pic_h - h) / 2;
      else
        top = y + (h - pic_h) / 2;
      break;
    case 1: break;
    case 2:
      if (pic_h > h)
        first_row = pic_h - h;
      else
        top = y + h - pic_h;
      break;
    default: return;
  }
  const int cols = std::min(w, width2);
  for (int r = 0; r < rows; ++r) {
    const int ty = top + r;
    if (ty < 0 || ty >= frame.height) continue;
    for (int c = 0; c < cols; ++c) {
      const int tx = x + c;
      const BYTE* s = work.pixel(c, first_row + r);
      if (tx < 0 || tx >= frame.width || is_transparent_green(s)) continue;
      std::memcpy(frame.pixel(tx, ty), s, 3);
    }
  }
}

// ---- picture background ------------------------------------------------------------------

namespace {

// Motions 1 to 4 of the picture background: the frame zooms between the
// rectangle and the whole frame (1, 2) or shows through a growing or
// shrinking window (3, 4).
void background_zoom(Crgbimage& bg, const Crgbimage& item, int motion, int g, int t, bool repeat, rect r) {
  const int W = bg.width, H = bg.height;
  if (!repeat && g >= t) return copy_opaque(bg, 0, 0, item);
  // Motions 1 and 3 grow from the rectangle to the full frame, 2 and 4 go the other way. Motion 1
  // with W = 320, r.x = 80, r.w = 160 and half the period gone: a = 40, X = 40 and w = 160 + 40 +
  // 120 / 2 = 260.
  const long long a = static_cast<long long>(r.x) * g / t, b = static_cast<long long>(r.y) * g / t;
  long long X, Y, w, h;
  if (motion == 1 || motion == 3) {
    X = r.x - a, Y = r.y - b;
    w = r.w + a + (W - a - r.w) * g / t;
    h = r.h + b + (H - b - r.h) * g / t;
  } else {
    X = a, Y = b;
    w = W - a - (W - a - r.w) * g / t;
    h = H - b - (H - b - r.h) * g / t;
  }
  w = std::min(w, W - X);
  h = std::min(h, H - Y);
  if (w <= 0 || h <= 0 || X < 0 || Y < 0) return;
  const int Xi = static_cast<int>(X), Yi = static_cast<int>(Y), wi = static_cast<int>(w), hi = static_cast<int>(h);
  // Motions 1 and 2 scale the whole frame into the window, while 3 and 4 show the unscaled part
  // that lies at the same place.
  if (motion <= 2) {
    Crgbimage scaled = item;
    img_resize(scaled, wi, hi);
    copy_opaque(bg, Xi, Yi, scaled);
  } else {
    copy_part(bg, Xi, Yi, item, Xi, Yi, wi, hi);
  }
}

}  // namespace

void overlay_picture_background(const veffect_rec& e, int preview_scale, Crgbimage& frame, int pos, int len) {
  if (frame.data.empty() || pos < 0) return;
  const int W = frame.width, H = frame.height;
  Crgbimage bg(0, 0);
  if (!picture_from_block(static_cast<const BYTE*>(e.extra), e.extra_len, e.pic_w, e.pic_h, bg)) return;
  img_resize(bg, W, H);
  const Crgbimage item = frame;
  const rect r = active_rect(e, preview_scale);
  // A period of 0 means 100, but place_item also gets the raw value, because motion 12 then uses h
  // / 4.
  const int P = e.motion_period ? e.motion_period : 100;
  const bool repeat = e.motion_repeat != 0;
  const int motion = e.motion;
  if (motion >= 1 && motion <= 4) {
    int g = pos / 2;
    if (repeat) g %= P;
    background_zoom(bg, item, motion, g, P, repeat, r);
  } else if (motion <= 13) {
    // Position 130 with period 100 gives 30 when repeating and is held at 100 otherwise. Motions
    // 12 and 13 run at a quarter of the speed.
    const int q = cycle_position(motion >= 12 ? pos / 4 : pos, P, repeat);
    place_item(bg, item, motion, q, P, e.motion_period, r.x, r.y, r.w, r.h);
  }
  frame = bg;
}

// ---- second video ---------------------------------------------------------------------------

void overlay_second_video(const veffect_rec& e, int preview_scale, Crgbimage& frame, int pos, int len) {
  if (e.extra_len <= 1 || !e.extra || e.param1 >= e.param2 || e.param1 < 0 || e.param1 >= e.extra_len || pos < 0)
    return;
  const auto* entries = static_cast<const vidx_entry_rec*>(e.extra);
  // Times count from the first entry of the range. Entries at 1000, 1200 and 1400 ms lie at 0, 200
  // and 400, so pos 150 takes the second. If no entry with a usable thumbnail is late enough, the
  // frame stays as it is.
  const int t0 = entries[e.param1].time_ms;
  int found = -1;
  for (int i = e.param1; i < e.param2 && i < e.extra_len; ++i) {
    const vidx_entry_rec& v = entries[i];
    if (v.thumb_len > 10 && v.thumb && static_cast<long long>(v.time_ms) - t0 >= pos) {
      found = i;
      break;
    }
  }
  if (found < 0) return;
  Crgbimage item(192, 128);
  // Loaded once, so that the pointer tested is the pointer called even if another thread sets a
  // new one.
  if (const overlay_uncompress_fn inflate = g_uncompress.load()) {
    unsigned long out_len = item.data.size();
    inflate(item.data.data(), &out_len, entries[found].thumb, static_cast<unsigned long>(entries[found].thumb_len));
  }
  const rect r = active_rect(e, preview_scale);
  const int P = e.motion_period ? e.motion_period : 100;
  const bool repeat = e.motion_repeat != 0;
  const int motion = e.motion;
  // One step lasts 60 ms, or 240 ms for motions 12 and 13: pos 3000 gives step 50 or 12.
  const int q = cycle_position(motion >= 12 ? (pos / 60) / 4 : pos / 60, P, repeat);
  if (motion >= 1 && motion <= 4) {
    if (r.w <= 0 || r.h <= 0) return;
    img_resize(item, r.w, r.h);
    // The resized item is uncovered in place: from the left (1), the top (2), the top left corner
    // (3) or the bottom right corner (4). For motion 4, r.w = 200, q = 25 and P = 100 give sx =
    // 150 and pw = 50.
    int sx = 0, sy = 0, pw = r.w, ph = r.h;
    switch (motion) {
      case 1: pw = r.w * q / P; break;
      case 2: ph = r.h * q / P; break;
      case 3:
        pw = r.w * q / P;
        ph = r.h * q / P;
        break;
      default:
        sx = r.w * (P - q) / P;
        sy = r.h * (P - q) / P;
        pw = r.w - sx;
        ph = r.h - sy;
        break;
    }
    if (pw > 1 && ph > 1) copy_part(frame, r.x + sx, r.y + sy, item, sx, sy, pw, ph);
    return;
  }
  place_item(frame, item, motion, q, P, e.motion_period, r.x, r.y, r.w, r.h);
}
