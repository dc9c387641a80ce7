/*
 * Builds a button's two faces as 8-bit pictures whose pixel values are brightness steps: 0 is
 * shadow, about 128 the face colour and 255 the highlight. The pattern writes only these indexes
 * and the palettes supply the colours, so the lighter face can reuse the same pixels.
 */
#include "gradient_face.h"

#include <algorithm>

void fill_face_palette(Cindexdib& dib, face_colours c) {
  auto channel = [](BYTE from, BYTE to, int i) { return BYTE((from * 128 + i * (to - from)) / 128); };
  for (int i = 0; i <= 128; ++i)
    dib.set_palette_entry(BYTE(i), channel(GetRValue(c.shadow), GetRValue(c.face), i),
                          channel(GetGValue(c.shadow), GetGValue(c.face), i),
                          channel(GetBValue(c.shadow), GetBValue(c.face), i));
  // k = 1 overwrites entry 128 with the first step above the face colour, and k = 128 puts the
  // pure highlight in entry 255.
  auto upper = [](BYTE face, BYTE light, int k) { return BYTE(((128 - k) * face + k * light) / 128); };
  for (int k = 1; k <= 128; ++k)
    dib.set_palette_entry(BYTE(127 + k), upper(GetRValue(c.face), GetRValue(c.highlight), k),
                          upper(GetGValue(c.face), GetGValue(c.highlight), k),
                          upper(GetBValue(c.face), GetBValue(c.highlight), k));
}

void fill_bevel_pattern(Cindexdib& dib, int granularity, const std::function<int()>& random) {
  BYTE* bits = dib.bits();
  if (bits == nullptr || dib.bit_count() != 8) return;
  const int w = dib.width(), h = dib.height(), g = granularity;
  const int spread = g == 0 ? 1 : 2 * g;
  const int divisor = std::max(1, 32767 / spread);
  // For random values from 0 to 32767 this gives -g to g: with g = 8 the divisor is 2047 and the
  // result runs from -8 to 8.
  auto noise = [&] { return random() / divisor - g; };
  auto row_of = [&](int r) { return bits + std::size_t(r) * dib.line_width(); };

  for (int r = 0; r < h; ++r) {
    const int f = (r * 255) / h - 127;
    // The cube keeps the middle rows near 128 and bends sharply at both ends. The factor 64 - g
    // leaves room for the noise: with g = 8, row 0 has f = -127 and v = 19.
    const int v = ((((f * f * f) / 128) / 128) * (64 - g) * 2) / 128 + 128;
    BYTE* row = row_of(r);
    for (int x = 0; x < w; ++x) row[x] = BYTE(v + noise());
  }
  // A button narrower than 6 pixels or a single row high would make the
  // bands divide by 0: their width and curve are at least 1.
  const int e = std::max(1, std::min(w / 6, 16));
  const int q = std::max(1, (h * h) / 4);
  for (int r = 0; r < h; ++r) {
    const int dy = r - h / 2;
    // The side bands are widest at the middle row and vanish at the corners: for 60 x 20, e is 10
    // and reach grows from 20 to 30 at row 0.
    const int reach = (e * dy * dy) / q + w / 2 - e;
    BYTE* row = row_of(r);
    for (int x = 0; x < w; ++x) {
      const int i = x - w / 2;
      if (i > reach)
        row[x] = BYTE(g + ((w - x) * 128) / e);
      else if (i + reach < 0)
        row[x] = BYTE((255 - g) - (x * 128) / e);
      row[x] = BYTE(row[x] + noise());
    }
  }
}

void build_gradient_faces(Cindexdib& normal, Cindexdib& lighter, int w, int h, const face_style& style,
                          face_colours colours, const std::function<int()>& random) {
  normal.destroy();
  lighter.destroy();
  // On failure both faces stay destroyed, as the old ones are already gone.
  if (normal.create(w, h, 8) == nullptr) return;
  fill_face_palette(normal, colours);
  normal.blend_palette(style.colour, style.colouring_percent);
  if (style.pattern == FACE_PATTERN_BEVEL) fill_bevel_pattern(normal, style.granularity, random);
  // Copied after the pattern, so both faces share the same noise and differ only in their
  // palettes.
  lighter.copy_from(normal);
  lighter.blend_palette(colours.highlight, style.highlight_percent);
}
