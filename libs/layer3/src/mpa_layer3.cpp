// Layer III: side information, bit reservoir, scale factors, Huffman
// decoding, requantisation, joint stereo, antialias, hybrid transform and
// frequency inversion, then the synthesis of each granule and channel.
#include "mpa_bits.h"
#include "mpa_header.h"
#include "mpa_hybrid.h"
#include "mpa_layer3_tables.h"
#include "mpa_state.h"
#include "mpa_synth.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace mpa_detail {
namespace {

// The reservoir is compacted once it holds this much.
constexpr int RESERVOIR_COMPACT_AT = 6693;
// Huffman reads may run this far past a channel's part2_3 data before the
// channel's granule is given up as damaged.
constexpr int OVERRUN_MARGIN_BITS = 39;

struct frame_context {
  const mpa_frame_facts& h;
  int channels;
  int granules;
  bool ms;
  bool intensity;
};

bool is_short(const granule_channel_info& g) { return g.window_switching && g.block_type == 2; }
bool is_pure_short(const granule_channel_info& g) { return is_short(g) && !g.mixed_block; }

// The first short band of a short-block granule: 0, or 3 for a mixed
// block, whose scale factors go on with short band 3 after the long ones
// (36 lines; 72 at 8000 Hz, whose short bands are twice as wide).
int first_short_band(const granule_channel_info& g, const int*) { return g.mixed_block ? 3 : 0; }

// The lines coded in long bands: all of them but in short blocks, the two
// lowest subbands (to a short band boundary) in mixed blocks.
int long_lines(const granule_channel_info& g, const int* sb) {
  return is_short(g) ? 3 * sb[first_short_band(g, sb)] : GRANULE_LINES;
}

void read_side_info(const frame_context& fc, const unsigned char* data, int bytes, side_info& si) {
  bit_reader br(data, bytes);
  const bool mpeg1 = fc.h.version == 1;
  si.main_data_begin = int(br.read(mpeg1 ? 9 : 8));
  si.private_bits = int(br.read(mpeg1 ? (fc.channels == 1 ? 5 : 3) : fc.channels));
  if (mpeg1)
    for (int ch = 0; ch < fc.channels; ++ch)
      for (int g = 0; g < 4; ++g) si.scfsi[ch][g] = int(br.read(1));
  for (int gr = 0; gr < fc.granules; ++gr)
    for (int ch = 0; ch < fc.channels; ++ch) {
      granule_channel_info& g = si.gr[gr][ch];
      g.part2_3_length = int(br.read(12));
      g.big_values = int(br.read(9));
      g.global_gain = int(br.read(8)) - (fc.ms ? 2 : 0);
      g.scalefac_compress = int(br.read(mpeg1 ? 4 : 9));
      g.window_switching = int(br.read(1));
      if (g.window_switching) {
        g.block_type = int(br.read(2));
        g.mixed_block = int(br.read(1));
        g.table_select[0] = int(br.read(5));
        g.table_select[1] = int(br.read(5));
        g.table_select[2] = 0;
        for (int w = 0; w < 3; ++w) g.subblock_gain[w] = int(br.read(3));
        // MPEG-2 short blocks, mixed or not, start their second region
        // at long band 6 (36 lines at most rates), like MPEG-1's at band 8.
        if (!mpeg1 && g.block_type == 2) {
          g.region0_count = 5;
          g.region1_count = 15;
        } else {
          g.region0_count = 7;
          g.region1_count = 13;
        }
      } else {
        g.block_type = 0;
        g.mixed_block = 0;
        for (int r = 0; r < 3; ++r) g.table_select[r] = int(br.read(5));
        for (int w = 0; w < 3; ++w) g.subblock_gain[w] = 0;
        g.region0_count = int(br.read(4));
        g.region1_count = int(br.read(3));
      }
      g.preflag = mpeg1 ? int(br.read(1)) : 0;
      g.scalefac_scale = int(br.read(1));
      g.count1_table = int(br.read(1));
    }
}

void read_scale_factors_mpeg1(bit_reader& br, const side_info& si, int gr, int ch, scale_factors& sf) {
  const granule_channel_info& g = si.gr[gr][ch];
  const int slen1 = SLEN_TABLE[0][g.scalefac_compress];
  const int slen2 = SLEN_TABLE[1][g.scalefac_compress];
  if (is_short(g)) {
    int first_short = 0;
    if (g.mixed_block) {
      for (int sfb = 0; sfb < 8; ++sfb) sf.long_sf[sfb] = int(br.read(slen1));
      first_short = 3;
    }
    for (int sfb = first_short; sfb < 12; ++sfb)
      for (int w = 0; w < 3; ++w) sf.short_sf[sfb][w] = int(br.read(sfb < 6 ? slen1 : slen2));
    for (int w = 0; w < 3; ++w) sf.short_sf[12][w] = 0;
    return;
  }
  static const int group_start[5] = {0, 6, 11, 16, 21};
  for (int grp = 0; grp < 4; ++grp) {
    if (gr == 1 && si.scfsi[ch][grp]) continue;  // granule 0's values stay
    for (int sfb = group_start[grp]; sfb < group_start[grp + 1]; ++sfb)
      sf.long_sf[sfb] = int(br.read(sfb < 11 ? slen1 : slen2));
  }
  sf.long_sf[21] = 0;
}

void read_scale_factors_mpeg2(bit_reader& br, granule_channel_info& g, bool intensity_channel, scale_factors& sf) {
  int slen[4] = {0, 0, 0, 0};
  int table;
  int sfc = g.scalefac_compress;
  g.preflag = 0;
  if (intensity_channel) {
    sfc >>= 1;
    if (sfc < 180) {
      slen[0] = sfc / 36;
      slen[1] = (sfc % 36) / 6;
      slen[2] = sfc % 6;
      table = 3;
    } else if (sfc < 244) {
      sfc -= 180;
      slen[0] = (sfc % 64) >> 4;
      slen[1] = (sfc % 16) >> 2;
      slen[2] = sfc % 4;
      table = 4;
    } else {
      sfc -= 244;
      slen[0] = sfc / 3;
      slen[1] = sfc % 3;
      table = 5;
    }
  } else if (sfc < 400) {
    slen[0] = (sfc >> 4) / 5;
    slen[1] = (sfc >> 4) % 5;
    slen[2] = (sfc % 16) >> 2;
    slen[3] = sfc % 4;
    table = 0;
  } else if (sfc < 500) {
    sfc -= 400;
    slen[0] = (sfc >> 2) / 5;
    slen[1] = (sfc >> 2) % 5;
    slen[2] = sfc % 4;
    table = 1;
  } else {
    sfc -= 500;
    slen[0] = sfc / 3;
    slen[1] = sfc % 3;
    table = 2;
    g.preflag = 1;
  }
  const int block = is_short(g) ? (g.mixed_block ? 2 : 1) : 0;
  const uint8_t* counts = SFB_PARTITIONS[table][block];

  // Values in reading order: long bands, then (band, window) pairs.
  int values[39] = {}, illegal[39] = {};
  int n = 0;
  for (int p = 0; p < 4; ++p)
    for (int k = 0; k < counts[p] && n < 39; ++k, ++n) {
      values[n] = int(br.read(slen[p]));
      illegal[n] = (1 << slen[p]) - 1;
    }
  if (block == 0) {
    for (int sfb = 0; sfb < 21; ++sfb) {
      sf.long_sf[sfb] = values[sfb];
      sf.long_illegal[sfb] = illegal[sfb];
    }
    sf.long_sf[21] = 0;
    sf.long_illegal[21] = -1;
    return;
  }
  int i = 0, first_short = 0;
  if (block == 2) {
    for (int sfb = 0; sfb < 6; ++sfb, ++i) {
      sf.long_sf[sfb] = values[i];
      sf.long_illegal[sfb] = illegal[i];
    }
    first_short = 3;
  }
  for (int sfb = first_short; sfb < 12; ++sfb)
    for (int w = 0; w < 3; ++w, ++i) {
      sf.short_sf[sfb][w] = values[i];
      sf.short_illegal[sfb] = illegal[i];
    }
  for (int w = 0; w < 3; ++w) sf.short_sf[12][w] = 0;
  sf.short_illegal[12] = -1;
}

// The leaf of the code word at the front of the cache (refilled by the
// caller): the links on the way are consumed, the leaf's own bits not.
inline const huffman_entry& leaf(bit_cache& br, const huffman_lookup& h) {
  const huffman_entry* tab = h.entries.data();
  int width = h.first_bits;
  for (;;) {
    const huffman_entry& e = tab[br.peek(width)];
    if (e.sub_bits == 0) return e;
    br.skip(width);
    tab = h.entries.data() + e.value;
    width = e.sub_bits;
  }
}

// A run of lines in stream order that share one gain: a long band, or one
// window of a short band, whose lines land `step` apart from `dest` on.
struct line_run {
  int end;  // stream position after the run
  float gain;
  int dest;
  int step;
};

// The runs of a granule: 22 long bands, or the windows of the short bands
// (after the long bands of a mixed block's lowest two subbands). Every run
// starts at an even line, so a pair of values never spans two runs.
void line_runs(const granule_channel_info& g, const scale_factors& sf, const layer3_state& s, line_run* runs) {
  const layer3_tables& t = l3_tables();
  const float gain = t.gain[g.global_gain + 2];
  const float* sfg = t.scalefac_gain[g.scalefac_scale];
  const int* lb = s.long_bounds;
  const int* sb = s.short_bounds;
  const int first_short = first_short_band(g, sb);
  const int long_end = long_lines(g, sb);
  int n = 0;
  for (int sfb = 0; sfb < 22 && lb[sfb] < long_end; ++sfb) {
    const int v = std::min(sf.long_sf[sfb] + g.preflag * PRETAB[sfb], 63);
    runs[n++] = {std::min(lb[sfb + 1], long_end), gain * sfg[v], lb[sfb], 1};
  }
  if (long_end == GRANULE_LINES) return;
  // Short bands: window after window in the stream, interleaved in the lines.
  for (int sfb = first_short; sfb < 13; ++sfb) {
    const int start = 3 * sb[sfb], width = sb[sfb + 1] - sb[sfb];
    for (int w = 0; w < 3; ++w) {
      const float f = gain * t.subblock_gain[g.subblock_gain[w]] * sfg[std::min(sf.short_sf[sfb][w], 63)];
      runs[n++] = {start + (w + 1) * width, f, start + w, 3};
    }
  }
}

// sign(v) x |v|^(4/3) x gain; `negative` is the value's sign bit.
inline float line_value(const layer3_tables& t, int magnitude, uint32_t negative, float gain) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(t.pow43[magnitude] * gain) ^ negative << 31);
}

// The value of a pair: its sign bit follows the code when it is not zero.
// Branch-free, as zeros come at random.
inline float signed_line(bit_cache& br, const layer3_tables& t, int magnitude, float gain) {
  const uint32_t nonzero = magnitude != 0;
  const uint32_t negative = br.peek(1) & nonzero;
  br.skip(int(nonzero));
  return line_value(t, magnitude, negative, gain);
}

// The lines [i, stop) of one run, a pair at a time, with a table that has
// no linbits or with one that has.
template <bool LINBITS>
void decode_pairs(bit_cache& br, const layer3_tables& t, const huffman_lookup& h, int i, int stop, float* dst, int step,
                  float gain) {
  for (; i < stop; i += 2, dst += 2 * step) {
    br.refill();
    const huffman_entry& e = leaf(br, h);
    if constexpr (LINBITS) {
      int x = e.value >> 4 & 15, y = e.value & 15;
      br.skip(e.bits);
      if (x == 15) x += int(br.read(h.linbits));
      dst[0] = signed_line(br, t, x, gain);
      if (y == 15) y += int(br.read(h.linbits));
      dst[step] = signed_line(br, t, y, gain);
    } else {
      // The code and the sign bits after it go in one step.
      const float* pair = t.pair_values[e.value & 255][br.after(e.bits) >> 62];
      br.skip(e.bits + (e.value >> 8));
      dst[0] = pair[0] * gain;
      dst[step] = pair[1] * gain;
    }
  }
}

// Huffman decoding and requantisation of one granule and channel straight
// into its 576 lines; returns the number of lines holding data (for short
// blocks: up to the end of the last band touched), or -1 when the data
// overran its bits. All 576 stream positions are read: short blocks run
// window by window in the stream, so positions far up still land below
// the band limit. The cache is the function's own copy, so that it stays
// in registers.
int decode_lines(bit_cache br, int end, const granule_channel_info& g, const scale_factors& sf, const layer3_state& s,
                 float* lines) {
  const layer3_tables& t = l3_tables();
  // Every position decoded is written, zeros too; short blocks scatter
  // their lines, long blocks need only the tail cleared afterwards.
  const bool scattered = is_short(g);
  if (scattered) std::fill(lines, lines + GRANULE_LINES, 0.0f);
  line_run runs[40];
  line_runs(g, sf, s, runs);
  const int* lb = s.long_bounds;
  const int big_end = std::min(2 * g.big_values, GRANULE_LINES);
  const int region_end[3] = {std::min(lb[std::min(g.region0_count + 1, 22)], big_end),
                             std::min(lb[std::min(g.region0_count + g.region1_count + 2, 22)], big_end), big_end};
  int i = 0, run_start = 0;
  const line_run* run = runs;
  for (int region = 0; region < 3; ++region) {
    const huffman_lookup& h = t.huffman[g.table_select[region]];
    while (i < region_end[region]) {
      const int stop = std::min(region_end[region], run->end);
      float* dst = lines + run->dest + (i - run_start) * run->step;
      if (h.linbits)
        decode_pairs<true>(br, t, h, i, stop, dst, run->step, run->gain);
      else if (h.first_bits)
        decode_pairs<false>(br, t, h, i, stop, dst, run->step, run->gain);
      else
        for (int k = 0; k < stop - i; ++k) dst[k * run->step] = 0.0f;  // table 0: zeros without bits
      i = stop;
      if (i == run->end) run_start = (run++)->end;
    }
  }
  if (br.position() > end + OVERRUN_MARGIN_BITS) return -1;

  const huffman_lookup& q = t.huffman[32 + g.count1_table];
  while (br.position() < end && i < GRANULE_LINES) {
    br.refill();
    const huffman_entry& e = leaf(br, q);
    const int v = e.value & 15;
    // The sign bits of the nonzero values follow the code, in order.
    const uint32_t signs = uint32_t(br.after(e.bits) >> 60);
    br.skip(e.bits + (e.value >> 8));
    if (br.position() > end) break;  // ran past the channel's bits: discarded
    const float* ones = t.count1_values[v][signs];
    if (run->step == 1 && i + 4 <= run->end) {  // four lines of one long band
      float* dst = lines + run->dest + (i - run_start);
      for (int k = 0; k < 4; ++k) dst[k] = ones[k] * run->gain;
      i += 4;
      if (i == run->end) run_start = (run++)->end;
      continue;
    }
    for (int k = 0; k < 4 && i < GRANULE_LINES; ++k, ++i) {
      if (i == run->end) run_start = (run++)->end;
      lines[run->dest + (i - run_start) * run->step] = ones[k] * run->gain;
    }
  }
  if (br.position() > end + OVERRUN_MARGIN_BITS) return -1;
  // Nothing at or above the band limit reaches the transform.
  std::fill(lines + (scattered ? s.line_limit : std::min(i, s.line_limit)), lines + GRANULE_LINES, 0.0f);
  if (i <= long_lines(g, s.short_bounds)) return std::min(i, s.line_limit);
  // Short blocks: their lines reach the end of the band of the last value.
  const int* sb = s.short_bounds;
  int sfb = first_short_band(g, sb);
  while (3 * sb[sfb + 1] < i) ++sfb;
  return std::min(3 * sb[sfb + 1], s.line_limit);
}

// The long band holding the last nonzero line below `count`; -1 for none.
int last_nonzero_long_band(const float* lines, int count, const int* lb) {
  int last = count - 1;
  while (last >= 0 && lines[last] == 0.0f) --last;
  if (last < 0) return -1;
  int sfb = 0;
  while (sfb < 21 && lb[sfb + 1] <= last) ++sfb;
  return sfb;
}

// The short band (from `first`) whose window w holds the last nonzero
// line; first - 1 for none.
int last_nonzero_short_band(const float* lines, const int* sb, int first, int w) {
  for (int sfb = 12; sfb >= first; --sfb)
    for (int j = 0; j < sb[sfb + 1] - sb[sfb]; ++j)
      if (lines[3 * (sb[sfb] + j) + w] != 0.0f) return sfb;
  return first - 1;
}

// Mid/side to left/right over lines first, first + step, ... (count of
// them); the 1/sqrt(2) is already in the global gains.
void mid_side(float* l, float* r, int first, int step, int count) {
  for (int k = 0, i = first; k < count; ++k, i += step) {
    const float m = l[i], sd = r[i];
    l[i] = m + sd;
    r[i] = m - sd;
  }
}

// Intensity factors of one band for the first and second channel.
void intensity_factors(const frame_context& fc, int position, int illegal, int scale, float& kl, float& kr) {
  const layer3_tables& t = l3_tables();
  const int ms = fc.ms ? 1 : 0;
  if (fc.h.version == 1) {
    const int p = std::min(position, 7);
    kl = t.is1_left[ms][p];
    kr = t.is1_right[ms][p];
  } else if (position == illegal) {
    kl = 1.0f;
    kr = ms ? 1.0f : 0.0f;
  } else {
    const int p = std::min(position, 31);
    kl = t.is2_left[ms][scale][p];
    kr = t.is2_right[ms][scale][p];
  }
}

// The lines of one intensity-coded band (as for mid_side): the first
// channel's values spread over both channels by the band's position.
void apply_intensity(const frame_context& fc, float* l, float* r, int first, int step, int count, int position,
                     int illegal, int scale) {
  float kl, kr;
  intensity_factors(fc, position, illegal, scale, kl, kr);
  for (int k = 0, i = first; k < count; ++k, i += step) {
    const float v = l[i];
    l[i] = v * kl;
    r[i] = v * kr;
  }
}

// The lines of a band that is not intensity coded: mid/side when on.
void plain_band(const frame_context& fc, float* l, float* r, int first, int step, int count) {
  if (fc.ms) mid_side(l, r, first, step, count);
}

// Long bands below `end_band`: those above the second channel's last
// data (among its first `count` lines) are intensity coded. The last long
// band (21) has no position of its own and takes band 20's.
void joint_stereo_long(const frame_context& fc, layer3_state& s, int scale, int count, int end_band) {
  float *l = s.lines[0], *r = s.lines[1];
  const int* lb = s.long_bounds;
  const scale_factors& sf = s.sf[1];
  const int start = last_nonzero_long_band(r, count, lb) + 1;
  plain_band(fc, l, r, 0, 1, lb[std::min(start, end_band)]);
  for (int sfb = start; sfb < end_band; ++sfb) {
    const int src = std::min(sfb, 20);
    apply_intensity(fc, l, r, lb[sfb], 1, lb[sfb + 1] - lb[sfb], sf.long_sf[src], sf.long_illegal[src], scale);
  }
}

// Short bands from `first_short`, window by window, as the long bands;
// band 12 takes band 11's position. Returns whether the second channel
// has no data in any of these bands.
bool joint_stereo_short(const frame_context& fc, layer3_state& s, int scale, int first_short) {
  float *l = s.lines[0], *r = s.lines[1];
  const int* sb = s.short_bounds;
  bool empty = true;
  for (int w = 0; w < 3; ++w) {
    const int start = last_nonzero_short_band(r, sb, first_short, w) + 1;
    empty &= start == first_short;
    for (int sfb = first_short; sfb < 13; ++sfb) {
      const int base = 3 * sb[sfb] + w, width = sb[sfb + 1] - sb[sfb];
      const int src = std::min(sfb, 11);
      if (sfb < start)
        plain_band(fc, l, r, base, 3, width);
      else
        apply_intensity(fc, l, r, base, 3, width, s.sf[1].short_sf[src][w], s.sf[1].short_illegal[src], scale);
    }
  }
  return empty;
}

void joint_stereo(const frame_context& fc, layer3_state& s, int gr) {
  const granule_channel_info& g = s.si.gr[gr][1];
  const int right_count = s.line_count[1];
  const int both = std::max(s.line_count[0], right_count);
  s.line_count[0] = s.line_count[1] = both;
  if (!fc.intensity) {
    if (fc.ms) mid_side(s.lines[0], s.lines[1], 0, 1, both);
    return;
  }
  const int scale = g.scalefac_compress & 1;  // MPEG-2 intensity_scale
  if (!is_short(g)) {
    joint_stereo_long(fc, s, scale, right_count, 22);
    return;
  }
  if (!g.mixed_block) {
    joint_stereo_short(fc, s, scale, 0);
    return;
  }
  // The long part of a mixed block is intensity coded only when the
  // second channel has no data at all in the short part.
  const int first_short = first_short_band(g, s.short_bounds);
  const int long_part = long_lines(g, s.short_bounds);
  int long_bands = 0;
  while (s.long_bounds[long_bands + 1] <= long_part) ++long_bands;
  if (joint_stereo_short(fc, s, scale, first_short))
    joint_stereo_long(fc, s, scale, long_part, long_bands);
  else
    plain_band(fc, s.lines[0], s.lines[1], 0, 1, long_part);
}

inline __m128 reversed4(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

// The butterflies across each subband boundary below (data count + 7) / 18
// (only the first in mixed blocks): the eight lines below the boundary,
// read downwards, pair with the eight above.
void antialias(const granule_channel_info& g, float* lines, int& count) {
  if (is_pure_short(g)) return;
  int boundaries = std::min((count + 7) / 18, 31);
  if (g.mixed_block && is_short(g)) boundaries = std::min(boundaries, 1);
  if (boundaries == 0) return;
  const layer3_tables& t = l3_tables();
  const __m128 cs0 = _mm_loadu_ps(t.alias_cs), cs1 = _mm_loadu_ps(t.alias_cs + 4);
  const __m128 ca0 = _mm_loadu_ps(t.alias_ca), ca1 = _mm_loadu_ps(t.alias_ca + 4);
  for (int k = 1; k <= boundaries; ++k) {
    float *lo = lines + 18 * k - 8, *hi = lines + 18 * k;
    const __m128 a0 = reversed4(_mm_loadu_ps(lo + 4)), a1 = reversed4(_mm_loadu_ps(lo));
    const __m128 b0 = _mm_loadu_ps(hi), b1 = _mm_loadu_ps(hi + 4);
    _mm_storeu_ps(lo + 4, reversed4(_mm_sub_ps(_mm_mul_ps(a0, cs0), _mm_mul_ps(b0, ca0))));
    _mm_storeu_ps(lo, reversed4(_mm_sub_ps(_mm_mul_ps(a1, cs1), _mm_mul_ps(b1, ca1))));
    _mm_storeu_ps(hi, _mm_add_ps(_mm_mul_ps(b0, cs0), _mm_mul_ps(a0, ca0)));
    _mm_storeu_ps(hi + 4, _mm_add_ps(_mm_mul_ps(b1, cs1), _mm_mul_ps(a1, ca1)));
  }
  count = std::max(count, 18 * boundaries + 8);
}

// Hybrid transform of one channel into 18 blocks: the subbands with data
// this granule or overlap from the last one.
void hybrid(const granule_channel_info& g, layer3_state& s, int ch, float (*blocks)[SUBBANDS]) {
  const int transformed = std::min((s.line_count[ch] + 17) / 18, s.subband_limit);
  hybrid_transform(g, s.lines[ch], s.overlap[ch], std::max(transformed, s.prev_transformed[ch]), blocks);
  s.prev_transformed[ch] = transformed;
}

void decode_granule(mpa_decoder& dec, const frame_context& fc, int gr, int part_start, int16_t* pcm) {
  layer3_state& s = dec.l3;
  bit_reader br(s.reservoir, s.fill);
  int pos = part_start;
  for (int ch = 0; ch < fc.channels; ++ch) {
    granule_channel_info& g = s.si.gr[gr][ch];
    const int end = pos + g.part2_3_length;
    br.seek(pos);
    if (fc.h.version == 1)
      read_scale_factors_mpeg1(br, s.si, gr, ch, s.sf[ch]);
    else
      read_scale_factors_mpeg2(br, g, fc.intensity && ch == 1, s.sf[ch]);
    int count = decode_lines(bit_cache(s.reservoir, s.fill, br.position()), end, g, s.sf[ch], s, s.lines[ch]);
    if (count < 0) {
      std::fill(s.lines[ch], s.lines[ch] + GRANULE_LINES, 0.0f);
      count = 0;
    }
    s.line_count[ch] = count;
    pos = end;
  }
  if (fc.channels == 2 && (fc.ms || fc.intensity)) joint_stereo(fc, s, gr);
  float blocks[2][18][SUBBANDS];
  for (int ch = 0; ch < fc.channels; ++ch) {
    const granule_channel_info& g = s.si.gr[gr][ch];
    antialias(g, s.lines[ch], s.line_count[ch]);
    hybrid(g, s, ch, blocks[ch]);
  }
  if (fc.channels == 1)
    synth_mono(dec.synth[0], blocks[0], pcm, 18);
  else
    synth_stereo(dec.synth, blocks[0], blocks[1], pcm, 18);
}

}  // namespace

void layer3_init(mpa_decoder& dec, const mpa_frame_facts& h) {
  layer3_state& s = dec.l3;
  std::memset(&s, 0, sizeof s);
  s.long_bounds = long_band_bounds(h.version, h.samplerate_index);
  s.short_bounds = short_band_bounds(h.version, h.samplerate_index);
  // Every version codes its lines up to 576 (long band 22, short band
  // 13); only the subbands below the limit are decoded.
  s.subband_limit = subband_limit(h.sample_rate);
  s.line_limit = 18 * s.subband_limit;
}

void layer3_decode_frame(mpa_decoder& dec, const mpa_frame_facts& h, const unsigned char* frame, int size,
                         int16_t* pcm) {
  layer3_state& s = dec.l3;
  const frame_context fc{h, h.channels, h.version == 1 ? 2 : 1, h.mode == 1 && (h.mode_extension & 2) != 0,
                         h.mode == 1 && (h.mode_extension & 1) != 0};
  const int side_start = 4 + (h.crc_present ? 2 : 0);
  const int side_bytes = side_info_size(h);
  const int main_bytes = size - side_start - side_bytes;
  if (main_bytes < 0) return;
  read_side_info(fc, frame + side_start, side_bytes, s.si);

  // Reservoir: this frame's main data starts main_data_begin bytes back.
  const int begin = s.si.main_data_begin;
  if (s.fill >= RESERVOIR_COMPACT_AT) {
    const int keep = std::min(begin, s.fill);
    std::memmove(s.reservoir, s.reservoir + s.fill - keep, size_t(keep));
    s.fill = keep;
  }
  const int start = s.fill - begin;
  const int append = std::min(main_bytes, RESERVOIR_BYTES - s.fill);
  std::memcpy(s.reservoir + s.fill, frame + side_start + side_bytes, size_t(append));
  s.fill += append;
  if (start < 0) return;  // the reservoir does not reach back far enough

  int part_start = start * 8;
  const int granule_samples = 576 * fc.channels;
  for (int gr = 0; gr < fc.granules; ++gr) {
    decode_granule(dec, fc, gr, part_start, pcm + gr * granule_samples);
    for (int ch = 0; ch < fc.channels; ++ch) part_start += s.si.gr[gr][ch].part2_3_length;
  }
  if (h.version != 1) s.granule_counter ^= 1;
}

}  // namespace mpa_detail
