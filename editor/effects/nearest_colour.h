// The nearest palette entry of a colour as Cpalettebitmap::get_nearest_index
// defines it (the smallest squared distance, the lowest index on a tie),
// found quickly for the pixels of whole pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/gdi_types.h"

class nearest_colour_finder {
public:
  // The first count entries of palette take part (none: every colour gives
  // index 0).
  nearest_colour_finder(const RGBQUAD* palette, unsigned count);

  unsigned find(int red, int green, int blue) {
    if (entries_.empty()) return 0;
    cell_list& cell = cells_[cell_index(red, green, blue)];
    if (cell.count == 0) build(cell, red, green, blue);
    if (cell.entries == 1) return static_cast<unsigned>(index_[cell.first]);
    return search(cell, red, green, blue);
  }

  // For the tests: how many entries the cell of a colour keeps, and the
  // search without the vector kernel (returns whether it was on).
  unsigned candidates_of(int red, int green, int blue);
  static bool use_vector_kernel(bool on);

private:
  // The colour cube is cut into cells of 32 x 32 x 32 colours. A cell keeps
  // the entries that can be nearest to some colour inside it: those no
  // farther from the cell than the smallest farthest distance of an entry.
  // The list is made when a colour first falls into the cell. (Finer cells
  // keep fewer entries, but pictures spread over the colour cube, as the
  // error diffusion makes them, then spend more on making the lists than
  // the shorter searches save.)
  static constexpr int CELL_BITS = 5, GRID_BITS = 8 - CELL_BITS;
  struct entry {
    int red, green, blue;
  };
  struct cell_list {
    std::uint32_t first = 0;
    std::uint32_t count = 0;    // a multiple of 8: the list is padded with its first entry
    std::uint32_t entries = 0;  // without the padding
  };
  static int cell_index(int red, int green, int blue) {
    return (red >> CELL_BITS) << (2 * GRID_BITS) | (green >> CELL_BITS) << GRID_BITS | blue >> CELL_BITS;
  }
  // The list of the cell that holds the colour.
  void build(cell_list& cell, int red, int green, int blue);
  unsigned search(const cell_list& cell, int red, int green, int blue) const;

  std::vector<entry> entries_;
  std::vector<cell_list> cells_;
  // The entries of every built cell, side by side: red | green << 16,
  // blue, and the entry's index.
  std::vector<std::int32_t> red_green_, blue_, index_;
};
