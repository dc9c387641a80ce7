/*
 * Fits one picture into another whose size is already set. Pixels the source does not cover keep
 * what they held, so a caller who wants black bars must clear dst first.
 */
#include "engine/frame_fit.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies columns x rows of src from its top-left corner to (x, y) of dst.
void copy_block(const Crgbimage& src, Crgbimage& dst, int x, int y, int columns, int rows) {
  for (int r = 0; r < rows; ++r)
    std::memcpy(dst.row(y + r) + 3 * static_cast<std::size_t>(x), src.row(r), 3 * static_cast<std::size_t>(columns));
}

}  // namespace

int fit_frame(const Crgbimage& src, Crgbimage& dst, int mode) {
  if (src.width <= 0 || src.height <= 0) return -1;
  if (src.width == dst.width && src.height == dst.height) {
    dst.data = src.data;
    return 0;
  }
  if (mode == FIT_CENTRE) {
    // A source larger than dst gets offset 0 and loses its right and bottom parts: 800x600 into
    // 640x480 shows the left 640 columns of the top 480 rows.
    const int rows = std::min(src.height, dst.height), columns = std::min(src.width, dst.width);
    copy_block(src, dst, (dst.width - columns) / 2, (dst.height - rows) / 2, columns, rows);
    return 0;
  }
  int width = dst.width, height = dst.height;
  if (mode == FIT_KEEP_PROPORTIONS) {
    // Full width is tried first: 480x640 into 640x480 would need 853 rows, so the height becomes
    // 480 and the width 360.
    const long long h = static_cast<long long>(dst.width) * src.height / src.width;
    if (h > dst.height) {
      width = static_cast<int>(static_cast<long long>(dst.height) * src.width / src.height) & ~3;
      height = dst.height;
    } else {
      height = static_cast<int>(h) & ~1;
    }
    // Rounding down can leave a very thin source with no rows or columns.
    if (width <= 0 || height <= 0) return 0;
  }
  Crgbimage scaled = src;
  img_resize(scaled, width, height);
  copy_block(scaled, dst, (dst.width - width) / 2, (dst.height - height) / 2, width, height);
  return 0;
}

int fit_frame_taking(Crgbimage& src, Crgbimage& dst, int mode) {
  if (src.width <= 0 || src.height <= 0 || src.width != dst.width || src.height != dst.height)
    return fit_frame(src, dst, mode);
  dst.data.swap(src.data);
  return 0;
}
