/*
 * Sorts colours into a tree in which each level splits on one bit of red, green and blue, and
 * averages its leaves into palette entries. process_image feeds each pixel to add_color, which
 * finds the colour's leaf or makes it through create_node, and runs reduce_tree while there are
 * more leaves than leaf_limit. set_color_table then collects the leaves with get_palette_colors,
 * so the picture has to be processed before the palette is asked for.
 */
#include "effects/octree_quantizer.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

Coctreequantizer::Coctreequantizer(unsigned max, int bits)
    : leaf_limit(std::max(max, 16u)), max_colours(max), colour_bits(bits > 7 || bits < 0 ? 8 : bits) {}

Coctreequantizer::~Coctreequantizer() { delete_tree(root); }

void Coctreequantizer::delete_tree(octree_node_rec* node) {
  if (!node) return;
  for (octree_node_rec* c : node->children) delete_tree(c);
  delete node;
}

// A node at level colour_bits is a leaf and counts at once; one above it goes to the front of its
// level's reducible list, so reduce_tree meets the newest node first.
octree_node_rec* Coctreequantizer::create_node(int level) {
  auto* n = new octree_node_rec{};
  if (level == colour_bits) {
    n->leaf = 1;
    ++leaves;
  } else {
    n->next_reducible = reducible[level];
    reducible[level] = n;
  }
  return n;
}

void Coctreequantizer::add_color(unsigned r, unsigned g, unsigned b, unsigned a) {
  octree_node_rec* node;
  int level = 0;
  if (path_depth >= 0) {
    // Level L chooses its child by bit 7 - L of each channel.
    const unsigned differ = ((r ^ last_red) | (g ^ last_green) | (b ^ last_blue)) & 0xFF;
    // Counts the leading bits that all three channels share with the last colour. If the highest
    // differing bit is 0x10, countl_zero gives 27, less 24 is 3, and the walk resumes at path[3],
    // the last node both colours pass through.
    const int same_levels = differ ? std::countl_zero(differ) - (std::numeric_limits<unsigned>::digits - 8) : 8;
    level = std::min(same_levels, path_depth);
    node = path[level];
  } else {
    if (!root) root = create_node(0);
    node = root;
    path[0] = root;
  }
  // The walk can end above level colour_bits, because a merged node is a leaf too.
  while (!node->leaf) {
    const int shift = 7 - level;
    const int index = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
    octree_node_rec*& child = node->children[index];
    if (!child) child = create_node(level + 1);
    node = child;
    path[++level] = node;
  }
  path_depth = level;
  last_red = r, last_green = g, last_blue = b;
  ++node->pixels;
  node->red_sum += r;
  node->green_sum += g;
  node->blue_sum += b;
  node->alpha_sum += a;
}

// Merges the most recently created node of the deepest reducible level into
// one leaf.
void Coctreequantizer::reduce_tree() {
  int level = colour_bits - 1;
  while (level > 0 && !reducible[level]) --level;
  if (level < 0 || !reducible[level]) return;
  octree_node_rec* node = reducible[level];
  reducible[level] = node->next_reducible;
  // The merge deletes nodes that path may still point to, so the next add_color must start from
  // the root.
  path_depth = -1;
  int children = 0;
  for (octree_node_rec*& c : node->children) {
    if (!c) continue;
    // The children are all leaves, since no deeper level has a reducible node; their own sums are
    // therefore complete.
    node->pixels += c->pixels;
    node->red_sum += c->red_sum;
    node->green_sum += c->green_sum;
    node->blue_sum += c->blue_sum;
    node->alpha_sum += c->alpha_sum;
    delete_tree(c);
    c = nullptr;
    ++children;
  }
  node->leaf = 1;
  // Three children turned into one leaf lower the count by 2. A single child leaves it unchanged,
  // which is why process_image repeats the reduction in a loop.
  leaves = leaves + 1 - children;
}

bool Coctreequantizer::process_image(const BITMAPINFOHEADER* dib) {
  if (!dib) return false;
  const int bpp = dib->biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return false;
  const unsigned palette_entries = bpp == 24 ? dib->biClrUsed : (dib->biClrUsed ? dib->biClrUsed : 1u << bpp);
  const auto* palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(dib) + dib->biSize);
  const BYTE* pixels = reinterpret_cast<const BYTE*>(palette + palette_entries);
  const int width = dib->biWidth, height = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
  // Rows are padded to 4 bytes: 5 pixels of 4 bits are 20 bits, (20 + 31) / 32 is 1, so the row
  // takes 4 bytes.
  const int stride = ((width * bpp + 31) / 32) * 4;
  for (int y = 0; y < height; ++y) {
    const BYTE* row = pixels + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      if (bpp == 24) {
        const BYTE* p = row + 3 * x;
        add_color(p[2], p[1], p[0], 0);
      } else {
        unsigned index;
        if (bpp == 8)
          index = row[x];
        else if (bpp == 4)
          index = (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
        else
          index = (row[x / 8] >> (7 - x % 8)) & 1;
        // An index beyond the palette counts as black instead of reading past the entries.
        const RGBQUAD q = index < palette_entries ? palette[index] : RGBQUAD{};
        add_color(q.rgbRed, q.rgbGreen, q.rgbBlue, q.rgbReserved);
      }
      while (leaves > leaf_limit) reduce_tree();
    }
  }
  return true;
}

unsigned Coctreequantizer::get_palette_colors(const octree_node_rec* node, RGBQUAD* out, std::uint32_t* counts,
                                              unsigned at) const {
  if (!node) return at;
  if (node->leaf) {
    const std::uint32_t n = std::max<std::uint32_t>(node->pixels, 1);
    out[at] = RGBQUAD{static_cast<BYTE>(node->blue_sum / n), static_cast<BYTE>(node->green_sum / n),
                      static_cast<BYTE>(node->red_sum / n), static_cast<BYTE>(node->alpha_sum / n)};
    counts[at] = node->pixels;
    return at + 1;
  }
  for (const octree_node_rec* c : node->children) at = get_palette_colors(c, out, counts, at);
  return at;
}

void Coctreequantizer::set_color_table(RGBQUAD* out) {
  if (!out || max_colours == 0) return;
  std::vector<RGBQUAD> entries(leaves + 8);
  std::vector<std::uint32_t> counts(leaves + 8);
  const unsigned n = get_palette_colors(root, entries.data(), counts.data(), 0);
  const unsigned k = max_colours;
  if (k >= 16 || k >= n) {
    std::copy_n(entries.begin(), std::min(n, std::max(k, 16u)), out);
    return;
  }
  for (unsigned c = 0; c < k; ++c) {
    unsigned long long sum[4] = {}, total = 0;
    // With fewer than 16 colours wanted and more leaves than that, neighbouring leaves are
    // averaged in k groups, weighted by their pixels. For n = 10 and k = 4 the groups are 0-1,
    // 2-4, 5-6 and 7-9.
    for (unsigned i = c * n / k; i < (c + 1) * n / k; ++i) {
      total += counts[i];
      sum[0] += static_cast<unsigned long long>(counts[i]) * entries[i].rgbBlue;
      sum[1] += static_cast<unsigned long long>(counts[i]) * entries[i].rgbGreen;
      sum[2] += static_cast<unsigned long long>(counts[i]) * entries[i].rgbRed;
      sum[3] += static_cast<unsigned long long>(counts[i]) * entries[i].rgbReserved;
    }
    if (total == 0) total = 1;
    out[c] = RGBQUAD{static_cast<BYTE>(sum[0] / total), static_cast<BYTE>(sum[1] / total),
                     static_cast<BYTE>(sum[2] / total), static_cast<BYTE>(sum[3] / total)};
  }
}
