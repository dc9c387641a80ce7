#include "a52_frame.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "a52_imdct.h"
#include "a52_tables.h"

namespace a52 {

namespace {

constexpr int CHANNELS_OF_ACMOD[8] = {2, 1, 2, 3, 3, 4, 4, 5};

// 16-bit left-justified level k of a symmetric quantiser with l levels.
constexpr std::int16_t level(int l, int k) { return static_cast<std::int16_t>((2 * k - (l - 1)) * 32768 / l); }

// Grouped mantissas: each code gives three (bap 1, 2) or two (bap 4)
// levels; codes beyond the last group are not valid and give zeros.
struct group_tables {
  std::int16_t bap1[32][3] = {};
  std::int16_t bap2[128][3] = {};
  std::int16_t bap4[128][2] = {};
  constexpr group_tables() {
    for (int g = 0; g < 27; ++g) {
      bap1[g][0] = level(3, g / 9);
      bap1[g][1] = level(3, g % 9 / 3);
      bap1[g][2] = level(3, g % 3);
    }
    for (int g = 0; g < 125; ++g) {
      bap2[g][0] = level(5, g / 25);
      bap2[g][1] = level(5, g % 25 / 5);
      bap2[g][2] = level(5, g % 5);
    }
    for (int g = 0; g < 121; ++g) {
      bap4[g][0] = level(11, g / 11);
      bap4[g][1] = level(11, g % 11);
    }
  }
};
constexpr group_tables GROUPS{};

// Bits of the plain two's-complement mantissas by bap 6..15.
constexpr int MANTISSA_BITS[16] = {0, 0, 0, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16};

// 2^-(15 + e): a 16-bit mantissa with exponent e as a float.
struct scale_table {
  float v[25] = {};
  scale_table() {
    for (int e = 0; e < 25; ++e) v[e] = std::ldexp(1.0f, -(15 + e));
  }
};
const scale_table SCALE;

// The pending groups of the block's grouped mantissas.
struct mantissa_groups {
  const std::int16_t* bap1 = nullptr;
  const std::int16_t* bap2 = nullptr;
  const std::int16_t* bap4 = nullptr;
  int left1 = 0, left2 = 0, left4 = 0;

  // The next mantissa of a bin with this allocation pointer, left-justified
  // to 16 bits; a zero-bit one is the dither when DITHER, else 0. Inlined
  // into the mantissa loop, whose state a call would force into memory.
  template <bool DITHER>
  [[gnu::always_inline]] float next(const bit_reader& bits, bit_reader::cursor& at, int bap, dither_source& noise) {
    switch (bap) {
      case 0: return DITHER ? noise.mantissa() : 0.0f;
      case 1:
        if (left1 == 0) {
          bap1 = GROUPS.bap1[bits.get(at, 5)];
          left1 = 3;
        }
        return bap1[3 - left1--];
      case 2:
        if (left2 == 0) {
          bap2 = GROUPS.bap2[bits.get(at, 7)];
          left2 = 3;
        }
        return bap2[3 - left2--];
      case 3: {
        const unsigned c = bits.get(at, 3);
        return c < 7 ? level(7, static_cast<int>(c)) : 0;
      }
      case 4:
        if (left4 == 0) {
          bap4 = GROUPS.bap4[bits.get(at, 7)];
          left4 = 2;
        }
        return bap4[2 - left4--];
      case 5: {
        const unsigned c = bits.get(at, 4);
        return c < 15 ? level(15, static_cast<int>(c)) : 0;
      }
      default: {
        const int n = MANTISSA_BITS[bap];
        const unsigned v = bits.get(at, n);
        // Sign-extended from n bits and left-justified to 16.
        return static_cast<std::int16_t>(v << (16 - n));
      }
    }
  }
};

// Reads the mantissas of bins [start, end) of one channel as coefficients;
// zero-bit ones take the dither when one is given, else 0.
template <bool DITHER>
void read_bins(bit_reader& bits, mantissa_groups& pending, const std::uint8_t* bap, const std::int8_t* exp, int start,
               int end, dither_source& dither, float* out) {
  // Local copies of the read position, the pending groups and the
  // generator, so that they stay in registers through the loop.
  bit_reader::cursor at = bits.save();
  mantissa_groups groups = pending;
  dither_source noise = dither;
  for (int bin = start; bin < end; ++bin) out[bin] = groups.next<DITHER>(bits, at, bap[bin], noise) * SCALE.v[exp[bin]];
  bits.restore(at);
  pending = groups;
  dither = noise;
}

void read_channel(bit_reader& bits, mantissa_groups& pending, const std::uint8_t* bap, const std::int8_t* exp,
                  int start, int end, dither_source* dither, float* out) {
  if (dither != nullptr) {
    read_bins<true>(bits, pending, bap, exp, start, end, *dither, out);
  } else {
    dither_source unused;
    read_bins<false>(bits, pending, bap, exp, start, end, unused, out);
  }
}

// The three exponent differences of each 7-bit group code; codes 125-127
// are not used and give none.
struct exponent_group_table {
  std::int8_t diff[128][3] = {};
  constexpr exponent_group_table() {
    for (int code = 0; code < 125; ++code) {
      diff[code][0] = static_cast<std::int8_t>(code / 25 - 2);
      diff[code][1] = static_cast<std::int8_t>(code % 25 / 5 - 2);
      diff[code][2] = static_cast<std::int8_t>(code % 5 - 2);
    }
  }
};
constexpr exponent_group_table EXPONENT_GROUPS{};

// Unpacks grouped exponent differences into exp[first..], starting from
// prev; a group value of 125 or more is not used (its differences count as
// 0) and counts as an error. Exponents stay within 0..24.
int unpack_exponents(bit_reader& bits, int groups, int group_size, int prev, std::int8_t* exp, int first) {
  int errors = 0;
  int bin = first;
  // A local copy of the read position stays in a register: the byte-sized
  // stores to exp could otherwise alias the reader's own.
  bit_reader::cursor at = bits.save();
  for (int g = 0; g < groups; ++g) {
    const unsigned code = bits.get(at, 7);
    errors += code >= 125;
    for (const int d : EXPONENT_GROUPS.diff[code]) {
      prev = std::clamp(prev + d, 0, 24);
      for (int r = 0; r < group_size && bin < 256; ++r) exp[bin++] = static_cast<std::int8_t>(prev);
    }
  }
  bits.restore(at);
  return errors;
}

int group_size_of(int expstr) { return expstr == 3 ? 4 : expstr; }

// The downmix, four samples at a time. Each product of a gain and a sample
// is truncated toward zero to an integer; a mix of several terms is (the
// terms + 2) >> 2. The samples are bounded: coefficients stay below 8
// (mantissas below 1, coupling gains below 8), so the transform's output
// stays below 6000 and every term and every sum fits 32 bits.
struct mix_gains {
  __m128 front, centre, surround, lfe, mono;
};

inline __m128i term(__m128 gain, __m128 x) { return _mm_cvttps_epi32(_mm_mul_ps(gain, x)); }
inline __m128i quarter(__m128i sum) { return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(2)), 2); }

// Left and right of samples i..i+3 for the audio coding mode. With C the
// centre, S the single surround, Ls and Rs the surrounds, L and R the
// fronts (for mode 0 the two independent channels); the surrounds go to
// the left with a minus sign. LFE, when present, joins every mix, and the
// first three modes then mix too.
template <int ACMOD>
void mix4(const float (&s)[6][256], const mix_gains& g, bool lfe, int i, __m128i& left, __m128i& right) {
  auto ch = [&](int c) { return _mm_load_ps(s[c] + i); };
  const __m128i e = lfe ? term(g.lfe, ch(5)) : _mm_setzero_si128();
  if constexpr (ACMOD <= 2) {
    if constexpr (ACMOD == 0) {
      left = term(g.centre, ch(0));
      right = term(g.centre, ch(1));
    } else if constexpr (ACMOD == 1) {
      left = right = term(g.mono, ch(0));
    } else {
      left = term(g.front, ch(0));
      right = term(g.front, ch(1));
    }
    if (lfe) {
      left = quarter(_mm_add_epi32(left, e));
      right = quarter(_mm_add_epi32(right, e));
    }
    return;
  } else {
    // Channel positions: the centre follows the left front in modes 3, 5, 7.
    constexpr bool CENTRE = ACMOD & 1;
    constexpr int RIGHT = CENTRE ? 2 : 1;
    __m128i l = term(g.front, ch(0)), r = term(g.front, ch(RIGHT));
    if constexpr (CENTRE) {
      const __m128i c = term(g.centre, ch(1));
      l = _mm_add_epi32(l, c);
      r = _mm_add_epi32(r, c);
    }
    if constexpr (ACMOD == 4 || ACMOD == 5) {
      const __m128i sur = term(g.surround, _mm_mul_ps(ch(RIGHT + 1), _mm_set1_ps(0.7071068f)));
      l = _mm_sub_epi32(l, sur);
      r = _mm_add_epi32(r, sur);
    } else if constexpr (ACMOD == 6 || ACMOD == 7) {
      const __m128i sur = term(g.surround, _mm_add_ps(ch(RIGHT + 1), ch(RIGHT + 2)));
      l = _mm_sub_epi32(l, sur);
      r = _mm_add_epi32(r, sur);
    }
    left = quarter(_mm_add_epi32(l, e));
    right = quarter(_mm_add_epi32(r, e));
  }
}

// 256 interleaved stereo pairs; values beyond 16 bits saturate.
template <int ACMOD>
void mix_down(const float (&s)[6][256], const mix_gains& g, bool lfe, std::int16_t* stereo) {
  for (int i = 0; i < 256; i += 8) {
    __m128i l0, r0, l1, r1;
    mix4<ACMOD>(s, g, lfe, i, l0, r0);
    mix4<ACMOD>(s, g, lfe, i + 4, l1, r1);
    const __m128i l = _mm_packs_epi32(l0, l1), r = _mm_packs_epi32(r0, r1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(stereo + 2 * i), _mm_unpacklo_epi16(l, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(stereo + 2 * i + 8), _mm_unpackhi_epi16(l, r));
  }
}

}  // namespace

frame_decoder::frame_decoder() { imdct_init(); }

void frame_decoder::reset() {
  for (auto& d : delay_) std::fill(std::begin(d), std::end(d), 0.0f);
  dither_.seed(dither_source::DEFAULT_SEED);
}

bool frame_decoder::start_frame(bit_reader& bits) {
  sync_ = sync_info{};
  bsi_ = stream_info{};
  blk_ = audio_block{};
  exponent_errors_ = 0;
  guard_count_ = 0;

  unsigned word = bits.get(16);
  while (word != 0x0B77) {
    if (bits.at_end()) return false;
    word = ((word << 1) | bits.get(1)) & 0xFFFFu;
  }
  bits.mark_sync();
  bits.get(16);  // CRC1
  sync_.fscod = static_cast<int>(bits.get(2));
  sync_.frmsizecod = static_cast<int>(bits.get(6));
  sync_.frame_words = frame_words(sync_.frmsizecod, sync_.fscod);
  read_bsi(bits);
  return true;
}

void frame_decoder::read_bsi(bit_reader& bits) {
  bsi_.bsid = static_cast<int>(bits.get(5));
  bsi_.bsmod = static_cast<int>(bits.get(3));
  bsi_.acmod = static_cast<int>(bits.get(3));
  bsi_.nfchans = CHANNELS_OF_ACMOD[bsi_.acmod];
  if ((bsi_.acmod & 1) && bsi_.acmod != 1) bsi_.cmixlev = static_cast<int>(bits.get(2));
  if (bsi_.acmod & 4) bsi_.surmixlev = static_cast<int>(bits.get(2));
  if (bsi_.acmod == 2) bsi_.dsurmod = static_cast<int>(bits.get(2));
  bsi_.lfeon = static_cast<int>(bits.get(1));
  // Dialogue normalisation, compression, language and production data of
  // each programme (two for the dual-mono mode): read, not applied.
  for (int programme = 0; programme < (bsi_.acmod == 0 ? 2 : 1); ++programme) {
    bits.get(5);
    if (bits.get(1)) bits.get(8);
    if (bits.get(1)) bits.get(8);
    if (bits.get(1)) bits.get(7);
  }
  bits.get(2);  // copyright and original-bitstream flags
  if (bits.get(1)) bits.get(14);
  if (bits.get(1)) bits.get(14);
  if (bits.get(1)) bits.skip((static_cast<long>(bits.get(6)) + 1) * 8);
}

void frame_decoder::parse_coupling(bit_reader& bits) {
  audio_block& b = blk_;
  const int nf = bsi_.nfchans;
  if (bits.get(1)) {  // coupling strategy
    std::fill(std::begin(b.realloc), std::end(b.realloc), true);
    b.cplinu = bits.get(1) != 0;
    if (b.cplinu) {
      for (int ch = 0; ch < nf; ++ch) b.chincpl[ch] = bits.get(1) != 0;
      b.phsflginu = bsi_.acmod == 2 && bits.get(1) != 0;
      b.cplbegf = static_cast<int>(bits.get(4));
      b.cplendf = static_cast<int>(bits.get(4));
      // An end frequency below the begin one is taken the other way round;
      // an end just at the begin leaves no sub-band (a fault of the check).
      if (b.cplendf + 3 < b.cplbegf) std::swap(b.cplbegf, b.cplendf);
      b.ncplsubnd = 3 + b.cplendf - b.cplbegf;
      b.cplstrtmant = b.cplbegf * 12 + 37;
      b.cplendmant = (b.cplendf + 3) * 12 + 37;
      int band = 0;
      b.subband_band[0] = 0;
      for (int sb = 1; sb < b.ncplsubnd; ++sb) {
        if (!bits.get(1)) ++band;
        b.subband_band[sb] = static_cast<std::uint8_t>(band);
      }
      b.ncplbnd = b.ncplsubnd > 0 ? band + 1 : 0;
    } else {
      for (bool& in : b.chincpl) in = false;
      b.phsflginu = false;
    }
  }
  if (!b.cplinu) return;
  bool any_coordinates = false;
  for (int ch = 0; ch < nf; ++ch) {
    if (!b.chincpl[ch] || !bits.get(1)) continue;
    any_coordinates = true;
    const int master = static_cast<int>(bits.get(2)) * 3;
    for (int bnd = 0; bnd < b.ncplbnd; ++bnd) {
      const int e = static_cast<int>(bits.get(4));
      const int m = static_cast<int>(bits.get(4));
      const float mant = e == 15 ? m / 16.0f : (m + 16) / 32.0f;
      b.cplco[ch][bnd] = std::ldexp(mant, -(e + master));
    }
  }
  if (bsi_.acmod == 2 && b.phsflginu && any_coordinates)
    for (int bnd = 0; bnd < b.ncplbnd; ++bnd) b.phsflg[bnd] = static_cast<std::uint8_t>(bits.get(1));
}

void frame_decoder::parse_exponents(bit_reader& bits) {
  audio_block& b = blk_;
  const int nf = bsi_.nfchans;
  if (b.cplinu) b.expstr[CPL] = static_cast<int>(bits.get(2));
  for (int ch = 0; ch < nf; ++ch) b.expstr[ch] = static_cast<int>(bits.get(2));
  if (bsi_.lfeon) b.expstr[LFE_CHANNEL] = static_cast<int>(bits.get(1));

  for (int ch = 0; ch < 7; ++ch)
    if (b.expstr[ch] != 0) b.realloc[ch] = true;
  for (int ch = 0; ch < nf; ++ch) {
    if (b.expstr[ch] == 0) continue;
    if (b.chincpl[ch] && b.cplinu) {
      b.endmant[ch] = b.cplstrtmant;
    } else {
      b.chbwcod[ch] = static_cast<int>(bits.get(6));
      if (b.chbwcod[ch] > 60) ++b.bandwidth_repairs;
      b.endmant[ch] = std::min(b.chbwcod[ch], 60) * 3 + 73;
    }
  }
  if (b.cplinu) {
    b.endmant[CPL] = b.cplendmant;
    if (b.expstr[CPL] != 0) {
      const int size = group_size_of(b.expstr[CPL]);
      const int groups = (b.cplendmant - b.cplstrtmant) / (3 * size);
      const int absexp = static_cast<int>(bits.get(4)) << 1;
      exponent_errors_ += unpack_exponents(bits, groups, size, absexp, b.exp[CPL], b.cplstrtmant);
    }
  }
  for (int ch = 0; ch < nf; ++ch) {
    if (b.expstr[ch] == 0) continue;
    const int size = group_size_of(b.expstr[ch]);
    const int groups = (b.endmant[ch] - 1 + 3 * size - 3) / (3 * size);
    const int absexp = static_cast<int>(bits.get(4));
    b.exp[ch][0] = static_cast<std::int8_t>(absexp);
    exponent_errors_ += unpack_exponents(bits, groups, size, absexp, b.exp[ch], 1);
    bits.get(2);  // gain range
  }
  if (bsi_.lfeon) {
    b.endmant[LFE_CHANNEL] = 7;
    if (b.expstr[LFE_CHANNEL] != 0) {
      const int absexp = static_cast<int>(bits.get(4));
      b.exp[LFE_CHANNEL][0] = static_cast<std::int8_t>(absexp);
      exponent_errors_ += unpack_exponents(bits, 2, 1, absexp, b.exp[LFE_CHANNEL], 1);
    }
  }
}

void frame_decoder::parse_allocation(bit_reader& bits) {
  audio_block& b = blk_;
  const int nf = bsi_.nfchans;
  auto realloc_all = [&b] { std::fill(std::begin(b.realloc), std::end(b.realloc), true); };
  if (bits.get(1)) {
    realloc_all();
    b.ba.sdcycod = static_cast<int>(bits.get(2));
    b.ba.fdcycod = static_cast<int>(bits.get(2));
    b.ba.sgaincod = static_cast<int>(bits.get(2));
    b.ba.dbpbcod = static_cast<int>(bits.get(2));
    b.ba.floorcod = static_cast<int>(bits.get(3));
  }
  auto read_offsets = [&bits](bitalloc_channel& c) {
    c.fsnroffst = static_cast<int>(bits.get(4));
    c.fgaincod = static_cast<int>(bits.get(3));
  };
  if (bits.get(1)) {
    realloc_all();
    const int csnroffst = static_cast<int>(bits.get(6));
    for (bitalloc_channel& c : b.alloc) c.csnroffst = csnroffst;
    if (b.cplinu) read_offsets(b.alloc[CPL]);
    for (int ch = 0; ch < nf; ++ch) read_offsets(b.alloc[ch]);
    if (bsi_.lfeon) read_offsets(b.alloc[LFE_CHANNEL]);
  }
  if (b.cplinu && bits.get(1)) {
    b.realloc[CPL] = true;
    b.cplfleak = static_cast<int>(bits.get(3));
    b.cplsleak = static_cast<int>(bits.get(3));
  }
  if (bits.get(1)) {  // delta bit allocation
    realloc_all();
    int strategy[7] = {};
    if (b.cplinu) strategy[CPL] = static_cast<int>(bits.get(2));
    for (int ch = 0; ch < nf; ++ch) strategy[ch] = static_cast<int>(bits.get(2));
    for (int ch : {CPL, 0, 1, 2, 3, 4}) {
      bitalloc_channel& c = b.alloc[ch];
      if (ch == CPL ? !b.cplinu : ch >= nf) continue;
      if (strategy[ch] == 0) continue;  // reuse
      c.delta_active = strategy[ch] == 1;
      if (!c.delta_active) continue;
      c.delta_segments = static_cast<int>(bits.get(3)) + 1;
      for (int seg = 0; seg < c.delta_segments; ++seg) {
        c.delta_offset[seg] = static_cast<std::uint8_t>(bits.get(5));
        c.delta_length[seg] = static_cast<std::uint8_t>(bits.get(4));
        c.delta_ba[seg] = static_cast<std::uint8_t>(bits.get(3));
      }
    }
  }
  if (bits.get(1)) bits.skip(static_cast<long>(bits.get(9)) * 8);
}

void frame_decoder::parse_block(bit_reader& bits) {
  audio_block& b = blk_;
  const int nf = bsi_.nfchans;
  for (int ch = 0; ch < nf; ++ch) b.blksw[ch] = static_cast<int>(bits.get(1));
  for (int ch = 0; ch < nf; ++ch) b.dithflag[ch] = static_cast<int>(bits.get(1));
  // Dynamic range words (two in the dual-mono mode): read, not applied.
  for (int programme = 0; programme < (bsi_.acmod == 0 ? 2 : 1); ++programme)
    if (bits.get(1)) bits.get(8);
  parse_coupling(bits);
  if (bsi_.acmod == 2 && bits.get(1)) {
    b.nrematbnd = !b.cplinu ? 4 : b.cplbegf == 0 ? 2 : b.cplbegf <= 2 ? 3 : 4;
    for (int r = 0; r < b.nrematbnd; ++r) b.rematflg[r] = static_cast<std::uint8_t>(bits.get(1));
  }
  parse_exponents(bits);
  parse_allocation(bits);
}

void frame_decoder::allocate() {
  audio_block& b = blk_;
  b.ba.fscod = sync_.fscod;
  bool any_offset = b.alloc[0].csnroffst != 0;
  for (const bitalloc_channel& c : b.alloc) any_offset = any_offset || c.fsnroffst != 0;
  for (int ch = 0; ch < 7; ++ch) {
    if (!b.realloc[ch]) continue;
    b.realloc[ch] = false;
    std::fill(std::begin(b.bap[ch]), std::end(b.bap[ch]), 0);
    if (!any_offset) continue;
    bitalloc_channel& c = b.alloc[ch];
    if (ch == CPL) {
      if (!b.cplinu) continue;
      c.start = b.cplstrtmant;
      c.fastleak = (b.cplfleak << 8) + 768;
      c.slowleak = (b.cplsleak << 8) + 768;
    } else if (ch == LFE_CHANNEL) {
      if (!bsi_.lfeon) continue;
      c.start = 0;
    } else {
      if (ch >= bsi_.nfchans) continue;
      c.start = 0;
    }
    c.end = b.endmant[ch];
    bit_allocate(b.ba, c, b.exp[ch], b.bap[ch]);
  }
}

// Each mantissa becomes its coefficient as it is read.
void frame_decoder::read_mantissas(bit_reader& bits) {
  const audio_block& b = blk_;
  mantissa_groups groups;
  bool coupling_read = false;
  for (int ch = 0; ch < bsi_.nfchans; ++ch) {
    read_channel(bits, groups, b.bap[ch], b.exp[ch], 0, b.endmant[ch], b.dithflag[ch] ? &dither_ : nullptr, coeff_[ch]);
    if (b.cplinu && b.chincpl[ch] && !coupling_read) {
      // Zero-bit coupling mantissas get their dither per channel when the
      // channels are decoupled.
      read_channel(bits, groups, b.bap[CPL], b.exp[CPL], b.cplstrtmant, b.cplendmant, nullptr, coupling_);
      coupling_read = true;
    }
  }
  if (bsi_.lfeon) read_channel(bits, groups, b.bap[LFE_CHANNEL], b.exp[LFE_CHANNEL], 0, 7, nullptr, coeff_[5]);
}

// The coupled channels' bins from the coupling channel, and zeros above
// each channel's last bin. (The LFE channel's bins above 7 are never
// written, so they stay zero.)
void frame_decoder::decouple() {
  const audio_block& b = blk_;
  // A local copy of the generator stays in a register through the loops.
  dither_source noise = dither_;
  for (int ch = 0; ch < bsi_.nfchans; ++ch) {
    float* c = coeff_[ch];
    const bool coupled = b.cplinu && b.chincpl[ch];
    std::fill(c + (coupled ? b.cplendmant : b.endmant[ch]), c + 256, 0.0f);
    if (!coupled) continue;
    const bool dither = b.dithflag[ch] != 0;
    const bool negate = ch == 1 && bsi_.acmod == 2 && b.phsflginu;
    for (int sb = 0; sb < b.ncplsubnd; ++sb) {
      const int bnd = b.subband_band[sb];
      float gain = b.cplco[ch][bnd] * 8.0f;
      if (negate && b.phsflg[bnd]) gain = -gain;
      const int first = b.cplstrtmant + 12 * sb;
      for (int bin = first; bin < first + 12; ++bin) {
        const float v = dither && b.bap[CPL][bin] == 0 ? noise.mantissa() * SCALE.v[b.exp[CPL][bin]] : coupling_[bin];
        c[bin] = v * gain;
      }
    }
  }
  dither_ = noise;
}

void frame_decoder::rematrix() {
  const audio_block& b = blk_;
  if (bsi_.acmod != 2 || b.nrematbnd == 0) return;
  static constexpr int BAND_START[5] = {13, 25, 37, 61, 253};
  for (int r = 0; r < b.nrematbnd; ++r) {
    if (!b.rematflg[r]) continue;
    int end = BAND_START[r + 1];
    if (b.cplinu && r == b.nrematbnd - 1) end = b.cplstrtmant;
    for (int bin = BAND_START[r]; bin < end; ++bin) {
      const float l = coeff_[0][bin], rr = coeff_[1][bin];
      coeff_[0][bin] = l + rr;
      coeff_[1][bin] = l - rr;
    }
  }
}

void frame_decoder::transform() {
  for (int ch = 0; ch < bsi_.nfchans; ++ch) {
    if (blk_.blksw[ch])
      imdct_short(coeff_[ch], delay_[ch], samples_[ch]);
    else
      imdct_long(coeff_[ch], delay_[ch], samples_[ch]);
  }
  if (bsi_.lfeon) imdct_long(coeff_[5], delay_[5], samples_[5]);
}

void frame_decoder::downmix(std::int16_t* stereo) const {
  static constexpr float CENTRE_LEVEL[4] = {0.7071068f, 0.5956621f, 0.5f, 0.5956621f};
  static constexpr float SURROUND_LEVEL[4] = {0.7071068f, 0.5f, 0.0f, 1.0f};
  const float centre_level = CENTRE_LEVEL[bsi_.cmixlev];
  mix_gains g;
  g.front = _mm_set1_ps(32000.0f);
  g.centre = _mm_set1_ps(centre_level * 32000.0f);
  g.surround = _mm_set1_ps(SURROUND_LEVEL[bsi_.surmixlev] * 32000.0f);
  g.lfe = _mm_set1_ps(71554.17f);
  g.mono = _mm_set1_ps(centre_level * 0.7071068f * 32000.0f);
  const bool lfe = bsi_.lfeon != 0;
  switch (bsi_.acmod) {
    case 0: mix_down<0>(samples_, g, lfe, stereo); break;
    case 1: mix_down<1>(samples_, g, lfe, stereo); break;
    case 2: mix_down<2>(samples_, g, lfe, stereo); break;
    case 3: mix_down<3>(samples_, g, lfe, stereo); break;
    case 4: mix_down<4>(samples_, g, lfe, stereo); break;
    case 5: mix_down<5>(samples_, g, lfe, stereo); break;
    case 6: mix_down<6>(samples_, g, lfe, stereo); break;
    default: mix_down<7>(samples_, g, lfe, stereo); break;
  }
}

bool frame_decoder::check_guard() {
  guard_count_ = blk_.bandwidth_repairs;
  blk_.bandwidth_repairs = 0;
  if (blk_.cplinu && blk_.cplendf + 2 < blk_.cplbegf) ++guard_count_;
  return guard_count_ < 2;
}

bool frame_decoder::decode_block(bit_reader& bits, std::int16_t* stereo) {
  parse_block(bits);
  if (!check_guard()) return false;
  if (exponent_errors_ >= 3 || !check_guard()) return false;
  allocate();
  if (!check_guard()) return false;
  read_mantissas(bits);
  if (!check_guard()) return false;
  decouple();
  if (!check_guard()) return false;
  rematrix();
  transform();
  if (!check_guard()) return false;
  downmix(stereo);
  return true;
}

int frame_decoder::end_frame(bit_reader& bits) {
  bits.skip(sync_.frame_words * 16L - bits.consumed() - 18);
  bits.get(2);
  bits.get(16);  // CRC2
  check_guard();
  return guard_count_;
}

}  // namespace a52
