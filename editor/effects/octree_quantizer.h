// Builds an adaptive palette of at most a given number of colours from a
// picture with an octree, reduced as the pixels arrive.
#pragma once

#include <cstdint>

#include "picture/gdi_types.h"

struct octree_node_rec {
  std::int32_t leaf;
  std::uint32_t pixels;
  std::uint32_t red_sum, green_sum, blue_sum, alpha_sum;
  octree_node_rec* children[8];
  octree_node_rec* next_reducible;
};

class Coctreequantizer {
public:
  // colour_bits above 7 (or negative) become 8; the tree keeps at least 16
  // leaves while it is built.
  Coctreequantizer(unsigned max_colours, int colour_bits);
  virtual ~Coctreequantizer();
  Coctreequantizer(const Coctreequantizer&) = delete;
  Coctreequantizer& operator=(const Coctreequantizer&) = delete;

  // Adds every pixel of a packed DIB (the header, its colours-used palette
  // entries, then the rows); false for depths other than 1, 4, 8 and 24.
  bool process_image(const BITMAPINFOHEADER* dib);
  // Writes the palette (at most max_colours entries).
  void set_color_table(RGBQUAD* out);
  unsigned leaf_count() const { return leaves; }

private:
  void add_color(unsigned r, unsigned g, unsigned b, unsigned a);
  octree_node_rec* create_node(int level);
  void reduce_tree();
  // Walks the leaves depth first; returns how many were written.
  unsigned get_palette_colors(const octree_node_rec* node, RGBQUAD* out, std::uint32_t* counts, unsigned at) const;
  static void delete_tree(octree_node_rec* node);

  octree_node_rec* root = nullptr;
  unsigned leaves = 0;
  octree_node_rec* reducible[9] = {};
  unsigned leaf_limit;
  unsigned max_colours;
  int colour_bits;
  // The nodes on the way to the last colour's leaf (path_depth: the leaf's
  // level, -1 after a reduction changed the tree): a colour whose leading
  // bits are the same starts its walk where the two ways part.
  octree_node_rec* path[9] = {};
  int path_depth = -1;
  unsigned last_red = 0, last_green = 0, last_blue = 0;
};
