#include "mpa_frame_writer.h"

#include "layer3/mpa_tables.h"
#include "mpa_huffman_codes.h"
#include "mpa_layer3_tables.h"

#include <algorithm>
#include <cstdlib>

namespace mpa_test {

using mpa_detail::HUFFMAN_CODE_TABLES;

// Writes the lowest `bits` bits of the value, highest first. Bits are only ORed in, which relies
// on the bytes ahead being zero. From position 6, put(5, 3) sets the 0x02 bit of byte 0, leaves
// its last bit clear and sets the 0x80 bit of byte 1.
void bit_writer::put(uint32_t value, int bits) {
  for (int i = bits - 1; i >= 0; --i, ++pos_) {
    if ((pos_ >> 3) >= data_.size()) data_.push_back(0);
    if (value >> i & 1) data_[pos_ >> 3] |= uint8_t(0x80 >> (pos_ & 7));
  }
}

// Bits 32 to 47 are the CRC field itself and are skipped, so the result does not depend on what
// the field holds. The frame must reach at least 48 + bits bits.
uint16_t frame_crc(const std::vector<unsigned char>& frame, int bits) {
  uint32_t crc = 0xFFFF;
  auto feed = [&](int bit) {
    // The bit shifted out is compared with the incoming one, and the polynomial is applied only
    // when they differ.
    const bool top = (crc >> 15 & 1) != uint32_t(bit);
    crc = (crc << 1) & 0xFFFF;
    if (top) crc ^= 0x8005;
  };
  for (int i = 16; i < 32; ++i) feed(frame[size_t(i >> 3)] >> (7 - (i & 7)) & 1);
  for (int i = 48; i < 48 + bits; ++i) feed(frame[size_t(i >> 3)] >> (7 - (i & 7)) & 1);
  return uint16_t(crc);
}

namespace {

bool is_short(const l3_granule& g) { return g.block_type == 2; }

int channels_of(const l3_frame& f) { return f.mode == 3 ? 1 : 2; }
int granules_of(const l3_frame& f) { return f.version == 1 ? 2 : 1; }

// The sizes follow from the fields put_side_info writes: MPEG-1 mono takes 9 + 5 + 4 + 2 x 59 =
// 136 bits, or 17 bytes, and MPEG-2 mono 8 + 1 + 63 = 72 bits, or 9 bytes. A field added there
// must be counted here.
int side_info_bytes(const l3_frame& f) {
  if (f.version == 1) return channels_of(f) == 1 ? 17 : 32;
  return channels_of(f) == 1 ? 9 : 17;
}

// Whole bytes without padding, the fraction dropped: 320000 bit/s at 44100 Hz gives 1044. MPEG-2
// and 2.5 frames hold one granule instead of two, hence half the size.
int frame_bytes(const l3_frame& f) {
  const int rate = mpa_tables::SAMPLE_RATES[f.version - 1][f.samplerate_index];
  const int bitrate = mpa_tables::KBIT_RATES[f.version == 1 ? 0 : 1][2][f.bitrate_index] * 1000;
  return 144 * bitrate / rate / (f.version == 1 ? 1 : 2);
}

// The scale factor code of an MPEG-2 granule: the widths packed the way
// each of the six tables of the standard packs them.
int mpeg2_scalefac_compress(const l3_granule& g) {
  const int* s = g.slen;
  // The ranges must not overlap, as the decoder tells the tables apart by the value: table 0 ends
  // at 24 x 16 + 15 = 399, table 1 fills 400-499 and table 2 500-511. Tables 3 to 5 do the same
  // with the value above the is_scale bit: 0-179, 180-243, 244-255. The widths are not checked,
  // and one too large would spill into the next range.
  switch (g.sf_table) {
    case 0: return ((s[0] * 5 + s[1]) << 4) | (s[2] << 2) | s[3];
    case 1: return 400 + (((s[0] * 5 + s[1]) << 2) | s[2]);
    case 2: return 500 + s[0] * 3 + s[1];
    case 3: return (s[0] * 36 + s[1] * 6 + s[2]) << 1 | g.is_scale;
    case 4: return (180 + (s[0] << 4 | s[1] << 2 | s[2])) << 1 | g.is_scale;
    default: return (244 + s[0] * 3 + s[1]) << 1 | g.is_scale;
  }
}

int scalefac_compress_of(const l3_frame& f, const l3_granule& g) {
  return f.version == 1 ? g.scalefac_compress : mpeg2_scalefac_compress(g);
}

// Pair tables by the largest magnitude they code; count1 tables aside.
int table_capacity(int table) {
  const auto& t = HUFFMAN_CODE_TABLES[table];
  // -1 is below every magnitude, so a table without codes is never picked as fitting.
  if (!t.codes) return -1;
  return t.width - 1 + (t.linbits ? (1 << t.linbits) - 1 : 0);
}

// Picks any table able to code the largest magnitude, not the cheapest, so that many tables get
// exercised. Returns -1 if none reaches it; an all-zero region gets table 0 about one time in
// four.
int random_table_for(int largest, std::mt19937& rng) {
  std::vector<int> fit;
  for (int t = 1; t < 32; ++t)
    if (table_capacity(t) >= largest) fit.push_back(t);
  if (largest == 0 && rng() % 4 == 0) return 0;
  return fit.empty() ? -1 : fit[rng() % fit.size()];
}

void put_code(bit_writer& w, const mpa_detail::huffman_code& c) { w.put(c.code, c.length); }

void put_pair(bit_writer& w, int table, int x, int y) {
  const auto& t = HUFFMAN_CODE_TABLES[table];
  if (!t.codes) return;  // table 0 codes zeros without bits
  const int ax = std::abs(x), ay = std::abs(y);
  // 15 is the escape value in tables with linbits: 18 is coded as 15 followed by 3 in the extra
  // bits. Each value's extra bits come before its sign, and x is finished before y.
  const int cx = std::min(ax, 15), cy = std::min(ay, 15);
  put_code(w, t.codes[cx * t.width + cy]);
  if (t.linbits && cx == 15) w.put(uint32_t(ax - 15), t.linbits);
  if (x) w.put(x < 0, 1);
  if (t.linbits && cy == 15) w.put(uint32_t(ay - 15), t.linbits);
  if (y) w.put(y < 0, 1);
}

// Only zero or nonzero and the sign are coded, so the four values must lie within -1 to 1;
// big_value_lines sees to that. The first value is the highest bit of the code index.
void put_quad(bit_writer& w, int table, const int* v) {
  const auto& t = HUFFMAN_CODE_TABLES[32 + table];
  put_code(w, t.codes[(v[0] != 0) * 8 + (v[1] != 0) * 4 + (v[2] != 0) * 2 + (v[3] != 0)]);
  for (int k = 0; k < 4; ++k)
    if (v[k]) w.put(v[k] < 0, 1);
}

// The coding choices of one granule and channel.
struct coded_granule {
  // Counted in pairs of lines, not in lines.
  int big_values = 0;
  int table_select[3] = {};
  int region0_count = 0, region1_count = 0;
  int part2_3_length = 0;
};

// An empty range gives 0, which is what regions cut to nothing rely on.
int largest_in(const int* v, int from, int to) {
  int m = 0;
  for (int i = from; i < to; ++i) m = std::max(m, std::abs(v[i]));
  return m;
}

// Splits the lines into big values, count1 quadruples and zeros, with a
// count1 region of random length (it may also be left empty).
int big_value_lines(const int* v, std::mt19937& rng) {
  int n = 576;
  while (n > 0 && v[n - 1] == 0) --n;
  // Big values are coded in pairs, so an odd end is rounded up: with the last nonzero line at
  // index 10, n is 11 and c is 12.
  int c = (n + 1) & ~1;
  // Each step hands the top four lines to the count1 region, as long as none exceeds 1 in
  // magnitude. Up to 159 steps are allowed where 576 lines hold 144 quadruples, so the region can
  // take everything that qualifies.
  int steps = int(rng() % 160);
  while (steps-- > 0 && c >= 4 && largest_in(v, c - 4, c) <= 1) c -= 4;
  return c;
}

// The line at which the second region of a window-switching granule starts.
int window_switching_region1(const l3_frame& f, const l3_granule& g) {
  // put_side_info sends no region counts for such a granule, so the split has to be the one a
  // decoder assumes by itself.
  const int* lb = mpa_detail::long_band_bounds(f.version, f.samplerate_index);
  return lb[(f.version != 1 && is_short(g)) ? 6 : 8];
}

// Writes scale factors, big values and count1 quadruples of one granule and channel, and records
// in `c` what the side information must say about them. Returns false if a value is too large for
// every table or the length overflows its field; the writer then holds a partial granule and has
// to be dropped.
bool code_granule(const l3_frame& f, int gr, int ch, bit_writer& w, coded_granule& c, std::mt19937& rng) {
  const l3_granule& g = f.gr[gr][ch];
  const size_t start = w.position();
  const std::vector<int> widths = scalefac_widths(f, gr, ch);
  // Stream order skips the scfsi groups, so take the values that are sent.
  const std::vector<int> sent = [&] {
    std::vector<int> s;
    static const int group_start[5] = {0, 6, 11, 16, 21};
    for (int sfb = 0; sfb < 39; ++sfb) {
      // This test has to skip the same groups as scalefac_widths, or values and widths would no
      // longer line up. Values left over at the end have no width and are not written.
      if (f.version == 1 && gr == 1 && !is_short(g) && sfb < 21) {
        const int grp = int(std::upper_bound(group_start, group_start + 5, sfb) - group_start) - 1;
        if (f.scfsi[ch][grp]) continue;
      }
      s.push_back(g.scalefac[sfb]);
    }
    return s;
  }();
  for (size_t i = 0; i < widths.size(); ++i) w.put(uint32_t(sent[i]), widths[i]);

  const int* v = g.values;
  const int big = big_value_lines(v, rng);
  c.big_values = big / 2;
  const int* lb = mpa_detail::long_band_bounds(f.version, f.samplerate_index);
  int bounds[3];
  if (g.block_type) {
    bounds[0] = std::min(window_switching_region1(f, g), big);
    bounds[1] = bounds[2] = big;
  } else {
    // The sum plus 2 is used as an index into the long band bounds, whose last entry is 22; a draw
    // such as 15 and 7 would give 24 and is repeated.
    do {
      c.region0_count = int(rng() % 16);
      c.region1_count = int(rng() % 8);
    } while (c.region0_count + c.region1_count + 2 > 22);
    // Bounds beyond the big values are cut back to them, leaving the later regions empty.
    bounds[0] = std::min(lb[c.region0_count + 1], big);
    bounds[1] = std::min(lb[c.region0_count + c.region1_count + 2], big);
    bounds[2] = big;
  }
  for (int r = 0, i = 0; r < (g.block_type ? 2 : 3); ++r) {
    const int t = random_table_for(largest_in(v, i, bounds[r]), rng);
    if (t < 0) return false;
    c.table_select[r] = t;
    for (; i < bounds[r]; i += 2) put_pair(w, t, v[i], v[i + 1]);
  }
  for (int i = big; i < 576 && largest_in(v, i, 576) > 0; i += 4) put_quad(w, g.count1_table, v + i);
  c.part2_3_length = int(w.position() - start);
  // The length is sent in 12 bits.
  return c.part2_3_length < 4096;
}

void put_side_info(const l3_frame& f, const coded_granule (&c)[2][2], bit_writer& w) {
  const bool mpeg1 = f.version == 1;
  const int channels = channels_of(f);
  w.put(0, mpeg1 ? 9 : 8);  // main_data_begin: no reservoir
  // Private bits, whose number fills the side information up to whole bytes.
  w.put(0, mpeg1 ? (channels == 1 ? 5 : 3) : channels);
  if (mpeg1)
    for (int ch = 0; ch < channels; ++ch)
      for (int grp = 0; grp < 4; ++grp) w.put(uint32_t(f.scfsi[ch][grp]), 1);
  for (int gr = 0; gr < granules_of(f); ++gr)
    for (int ch = 0; ch < channels; ++ch) {
      const l3_granule& g = f.gr[gr][ch];
      const coded_granule& k = c[gr][ch];
      w.put(uint32_t(k.part2_3_length), 12);
      w.put(uint32_t(k.big_values), 9);
      w.put(uint32_t(g.global_gain), 8);
      w.put(uint32_t(scalefac_compress_of(f, g)), mpeg1 ? 4 : 9);
      w.put(g.block_type != 0, 1);
      // Both branches take 22 bits, so the granule's size does not depend on its block type.
      if (g.block_type) {
        w.put(uint32_t(g.block_type), 2);
        w.put(g.mixed, 1);
        for (int r = 0; r < 2; ++r) w.put(uint32_t(k.table_select[r]), 5);
        for (int s = 0; s < 3; ++s) w.put(uint32_t(g.subblock_gain[s]), 3);
      } else {
        for (int r = 0; r < 3; ++r) w.put(uint32_t(k.table_select[r]), 5);
        w.put(uint32_t(k.region0_count), 4);
        w.put(uint32_t(k.region1_count), 3);
      }
      if (mpeg1) w.put(uint32_t(g.preflag), 1);
      w.put(uint32_t(g.scalefac_scale), 1);
      w.put(uint32_t(g.count1_table), 1);
    }
}

}  // namespace

std::vector<int> scalefac_widths(const l3_frame& f, int gr, int ch) {
  const l3_granule& g = f.gr[gr][ch];
  std::vector<int> widths;
  if (f.version == 1) {
    const int slen1 = mpa_detail::SLEN_TABLE[0][g.scalefac_compress];
    const int slen2 = mpa_detail::SLEN_TABLE[1][g.scalefac_compress];
    if (is_short(g)) {
      // Mixed: 8 long bands, then short bands 3-11; else short bands 0-11.
      if (g.mixed)
        widths.assign(8 + 9, slen1);
      else
        widths.assign(18, slen1);
      // Short bands 6-11 in three windows each. The scfsi flags play no part for short blocks.
      widths.insert(widths.end(), 18, slen2);
      return widths;
    }
    static const int group_start[5] = {0, 6, 11, 16, 21};
    for (int grp = 0; grp < 4; ++grp)
      if (gr == 0 || !f.scfsi[ch][grp])
        widths.insert(widths.end(), size_t(group_start[grp + 1] - group_start[grp]), grp < 2 ? slen1 : slen2);
    return widths;
  }
  // Selects the partition counts for long, short or mixed blocks, in that order of index.
  const int block = is_short(g) ? (g.mixed ? 2 : 1) : 0;
  const uint8_t* counts = mpa_detail::SFB_PARTITIONS[g.sf_table][block];
  for (int p = 0; p < 4; ++p) widths.insert(widths.end(), counts[p], g.slen[p]);
  return widths;
}

int stream_index(const l3_frame& f, const l3_granule& g, int line) {
  const int* sb = mpa_detail::short_band_bounds(f.version, f.samplerate_index);
  // A mixed block's long bands reach short band 3.
  if (!is_short(g) || (g.mixed && line < 3 * sb[3])) return line;
  int sfb = 0;
  while (3 * sb[sfb + 1] <= line) ++sfb;
  const int rel = line - 3 * sb[sfb], width = sb[sfb + 1] - sb[sfb];
  return 3 * sb[sfb] + (rel % 3) * width + rel / 3;
}

std::vector<unsigned char> write_l3_frame(const l3_frame& f, std::mt19937& rng) {
  const int size = frame_bytes(f);
  const int head = 4 + (f.crc ? 2 : 0);
  const int side = side_info_bytes(f);
  bit_writer main{size_t(size)};
  coded_granule coded[2][2] = {};
  for (int gr = 0; gr < granules_of(f); ++gr)
    for (int ch = 0; ch < channels_of(f); ++ch)
      if (!code_granule(f, gr, ch, main, coded[gr][ch], rng)) return {};
  // With no reservoir, the main data must fit behind header, CRC and side information.
  if (main.position() > size_t(8 * (size - head - side))) return {};

  bit_writer w{size_t(size)};
  w.put(0x7FF, 11);
  w.put(f.version == 1 ? 3 : f.version == 2 ? 2 : 0, 2);
  w.put(1, 2);  // Layer III
  w.put(!f.crc, 1);
  w.put(uint32_t(f.bitrate_index), 4);
  w.put(uint32_t(f.samplerate_index), 2);
  w.put(0, 2);  // no padding, private bit clear
  w.put(uint32_t(f.mode), 2);
  w.put(uint32_t(f.mode_extension), 2);
  w.put(0, 4);
  if (f.crc) w.put(0, 16);
  put_side_info(f, coded, w);
  std::vector<unsigned char> out = w.data();
  if (f.crc) {
    // Only the side information is covered, so the CRC can be set before the main data is copied
    // in.
    const uint16_t crc = frame_crc(out, 8 * side);
    out[4] = uint8_t(crc >> 8);
    out[5] = uint8_t(crc);
  }
  std::copy(main.data().begin(), main.data().begin() + (size - head - side), out.begin() + head + side);
  return out;
}

// Layer I frames.
namespace {

// Frame sizes without padding: (12 x 384000 / R) x 4 (416, 384 and 576 bytes) and
// (12 x 256000 / 22050) x 4.
int frame_bytes(const l1_frame& spec) {
  static const int MPEG1_BYTES[3] = {416, 384, 576};
  // 556 bytes holds for 22050 Hz alone, so an MPEG-2 description needs samplerate_index 0.
  return (spec.mpeg2 ? 556 : MPEG1_BYTES[spec.samplerate_index]) + (spec.padding ? 4 : 0);
}

int channels_of(const l1_frame& spec) { return spec.mode == 3 ? 1 : 2; }
// The first subband whose allocation and samples both channels share: joint stereo gives 4, 8, 12
// or 16, and 32 means nothing is shared.
int bound_of(const l1_frame& spec) {
  return channels_of(spec) == 1 ? 32 : spec.mode == 1 ? 4 * (spec.mode_extension + 1) : 32;
}
int alloc_of(const l1_frame& spec, int ch, int sb) {
  return sb < bound_of(spec) ? spec.alloc[ch][sb] : spec.alloc[0][sb];
}
bool allocated(int a) { return a != 0 && a != 15; }

// The bits the frame's header, allocations, scale factors and samples take.
int frame_bits(const l1_frame& spec) {
  // Shared subbands count allocation and samples once but a scale factor per channel: allocation 3
  // in a shared subband takes 4 + 12 x 4 + 2 x 6 = 64 bits.
  int bits = 32 + (spec.crc ? 16 : 0);
  for (int sb = 0; sb < 32; ++sb)
    for (int ch = 0; ch < channels_of(spec); ++ch) {
      const int a = alloc_of(spec, ch, sb);
      if (ch == 0 || sb < bound_of(spec)) bits += 4 + (allocated(a) ? 12 * (a + 1) : 0);
      if (allocated(a)) bits += 6;
    }
  return bits;
}

}  // namespace

// write_l1_frame does not check this itself; a frame that does not fit would come out longer than
// its header implies.
bool l1_frame_fits(const l1_frame& spec) { return frame_bits(spec) <= 8 * frame_bytes(spec); }

std::vector<unsigned char> write_l1_frame(const l1_frame& spec, std::mt19937& rng, int silent_from) {
  bit_writer w(size_t(frame_bytes(spec)));
  w.put(spec.mpeg2 ? 0x7FFB : 0x7FFF, 15);  // sync, version, Layer I
  w.put(!spec.crc, 1);
  // The indices for 256 and 384 kbit/s, the rates the sizes in frame_bytes are worked out from.
  w.put(spec.mpeg2 ? 14 : 12, 4);  // bit rate
  w.put(uint32_t(spec.samplerate_index), 2);
  w.put(spec.padding, 1);
  w.put(0, 1);
  w.put(uint32_t(spec.mode << 6 | spec.mode_extension << 4), 8);
  if (spec.crc) w.put(0, 16);
  const int channels = channels_of(spec);
  const int bound = bound_of(spec);
  for (int sb = 0; sb < 32; ++sb)
    for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) w.put(uint32_t(spec.alloc[ch][sb]), 4);
  // The check word covers the allocations.
  const int alloc_bits = int(w.position()) - (spec.crc ? 48 : 32);
  // Indices run from loudest_scale to 62, with the default 10 as 10 + (0 to 52). loudest_scale
  // must stay below 63, or the modulus becomes zero.
  for (int sb = 0; sb < 32; ++sb)
    for (int ch = 0; ch < channels; ++ch)
      if (allocated(alloc_of(spec, ch, sb)))
        w.put(uint32_t(spec.loudest_scale + rng() % uint32_t(63 - spec.loudest_scale)), 6);
  for (int blk = 0; blk < 12; ++blk)
    for (int sb = 0; sb < 32; ++sb)
      for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
        int a = alloc_of(spec, ch, sb);
        if (!allocated(a)) continue;
        const int bits = a + 1;
        // All ones is not a valid code; the midpoint codes zero.
        uint32_t code = uint32_t(rng() % ((1u << bits) - 1));
        // The draw above is made for silent subbands too, so silent_from does not change the codes
        // of the others for a given seed. With 4 bits the midpoint is 7.
        if (sb >= silent_from) code = (1u << (bits - 1)) - 1;
        w.put(code, bits);
      }
  std::vector<unsigned char> frame = w.data();
  if (spec.crc) {
    const uint16_t crc = frame_crc(frame, alloc_bits);
    frame[4] = uint8_t(crc >> 8);
    frame[5] = uint8_t(crc);
  }
  return frame;
}

}  // namespace mpa_test
