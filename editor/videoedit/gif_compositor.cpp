#include "videoedit/gif_compositor.h"

#include <algorithm>
#include <cstdint>

#include "effects/gif_reader.h"

namespace {

// The stored row that holds display row r of an interlaced frame of h rows
// is found by walking the four passes in order.
std::vector<int> display_rows(const gif_frame_rec& f) {
  const int h = f.height;
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(h));
  if (!f.interlaced) {
    for (int r = 0; r < h; ++r) rows.push_back(r);
    return rows;
  }
  static const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int r = starts[pass]; r < h; r += steps[pass]) rows.push_back(r);
  return rows;  // rows[stored] = display row
}

struct palette {
  const std::uint8_t* rgb = nullptr;
  int size = 0;
};

palette palette_of(const gif_frame_rec& f, const Cgifreader& reader) {
  if (f.has_local_table && static_cast<int>(f.local_table.size()) >= 3 * f.local_table_size)
    return {f.local_table.data(), f.local_table_size};
  if (reader.global_table != nullptr) return {reader.global_table, reader.global_table_size};
  return {};
}

void fill_green(Crgbimage& picture, int left, int top, int width, int height) {
  const int x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int x1 = std::min(left + width, picture.width), y1 = std::min(top + height, picture.height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      BYTE* p = picture.pixel(x, y);
      p[0] = 0, p[1] = 0xFF, p[2] = 0;
    }
}

// Draws frame f onto the screen picture; transparent pixels keep what is
// there when honour_transparency is set. Indexes outside the colour table
// are left out too: they name no colour.
void draw_frame(Crgbimage& screen, const gif_frame_rec& f, const palette& pal, bool honour_transparency) {
  const std::vector<int> rows = display_rows(f);
  const std::size_t needed = static_cast<std::size_t>(f.width) * f.height;
  if (f.pixels.size() < needed || pal.rgb == nullptr) return;
  for (int stored = 0; stored < f.height; ++stored) {
    const int y = f.top + rows[static_cast<std::size_t>(stored)];
    if (y >= screen.height) continue;
    const std::uint8_t* src = f.pixels.data() + static_cast<std::size_t>(stored) * f.width;
    for (int i = 0; i < f.width; ++i) {
      const int x = f.left + i, k = src[i];
      if (x >= screen.width) break;
      if (honour_transparency && f.transparent == 1 && k == f.transparent_index) continue;
      if (k >= pal.size) continue;
      BYTE* p = screen.pixel(x, y);
      p[0] = pal.rgb[3 * k + 2];
      p[1] = pal.rgb[3 * k + 1];
      p[2] = pal.rgb[3 * k];
    }
  }
}

// What the previous frame asks to be done before the next one is drawn.
struct pending_disposal {
  int method = 0;
  int left = 0, top = 0, width = 0, height = 0;
  std::unique_ptr<Crgbimage> saved;  // method 3: the screen before that frame
};

void apply_disposal(Crgbimage& screen, pending_disposal& d) {
  if (d.method == 2) fill_green(screen, d.left, d.top, d.width, d.height);
  if (d.method == 3 && d.saved) screen = *d.saved;
  d = pending_disposal{};
}

}  // namespace

int gif_load_pictures(const char* path, bool animate, gif_pictures& out) {
  out = gif_pictures{};
  if (path == nullptr) return -1;
  Cgifreader reader(path, false);
  if (!reader.is_ready()) return -1;
  const gif_screen_rec* block = reader.frame_count();
  if (block->frame_count <= 0 || block->width == 0 || block->height == 0) return -1;
  out.screen_width = block->width;
  out.screen_height = block->height;
  const bool all = animate && block->frame_count >= 2;
  const int wanted = all ? std::min(block->frame_count, GIF_MAX_ANIM_FRAMES) : 1;

  Crgbimage screen(block->width, block->height, TRANSPARENT_GREEN);
  pending_disposal disposal;
  for (int l = 0; l < wanted; ++l) {
    const gif_frame_rec* f = reader.next_frame();
    if (f == nullptr) break;
    const palette pal = palette_of(*f, reader);
    if (pal.rgb == nullptr) break;  // no colours to draw it with
    apply_disposal(screen, disposal);
    if (all && f->disposal == 3) disposal.saved = std::make_unique<Crgbimage>(screen);
    disposal.method = f->disposal;
    disposal.left = f->left, disposal.top = f->top, disposal.width = f->width, disposal.height = f->height;
    draw_frame(screen, *f, pal, all);
    out.frames.push_back(std::make_unique<Crgbimage>(screen));
  }
  if (out.frames.empty()) {
    out = gif_pictures{};
    return -1;
  }
  return static_cast<int>(out.frames.size());
}
