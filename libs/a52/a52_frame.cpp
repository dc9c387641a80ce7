#include "a52_frame.h"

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

  std::int16_t next(bit_reader& bits, int bap) {
    switch (bap) {
      case 1:
        if (left1 == 0) {
          bap1 = GROUPS.bap1[bits.get(5)];
          left1 = 3;
        }
        return bap1[3 - left1--];
      case 2:
        if (left2 == 0) {
          bap2 = GROUPS.bap2[bits.get(7)];
          left2 = 3;
        }
        return bap2[3 - left2--];
      case 3: {
        const unsigned c = bits.get(3);
        return c < 7 ? level(7, static_cast<int>(c)) : 0;
      }
      case 4:
        if (left4 == 0) {
          bap4 = GROUPS.bap4[bits.get(7)];
          left4 = 2;
        }
        return bap4[2 - left4--];
      case 5: {
        const unsigned c = bits.get(4);
        return c < 15 ? level(15, static_cast<int>(c)) : 0;
      }
      default: {
        const int n = MANTISSA_BITS[bap];
        return static_cast<std::int16_t>(bits.get_signed(n) * (1 << (16 - n)));
      }
    }
  }
};

// Unpacks grouped exponent differences into exp[first..], starting from
// prev; a group value of 125 or more is not used (its differences count as
// 0) and counts as an error. Exponents stay within 0..24.
int unpack_exponents(bit_reader& bits, int groups, int group_size, int prev, std::int8_t* exp, int first) {
  int errors = 0;
  int bin = first;
  for (int g = 0; g < groups; ++g) {
    const unsigned code = bits.get(7);
    int diff[3] = {0, 0, 0};
    if (code < 125) {
      diff[0] = static_cast<int>(code / 25) - 2;
      diff[1] = static_cast<int>(code % 25 / 5) - 2;
      diff[2] = static_cast<int>(code % 5) - 2;
    } else {
      ++errors;
    }
    for (int d : diff) {
      prev = std::clamp(prev + d, 0, 24);
      for (int r = 0; r < group_size && bin < 256; ++r) exp[bin++] = static_cast<std::int8_t>(prev);
    }
  }
  return errors;
}

int group_size_of(int expstr) { return expstr == 3 ? 4 : expstr; }

// 16-bit result of the downmix: values beyond the range saturate.
std::int16_t to16(long v) { return static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L)); }

// A gain times a sample, truncated toward zero. The samples are bounded
// (exponents 0..24, mantissas and coupling coordinates below 8), so the
// product always fits.
long term(float gain, float x) { return static_cast<long>(gain * x); }

long mix(long a, long b) { return (a + b + 2) >> 2; }
long mix(long a, long b, long c) { return (a + b + c + 2) >> 2; }
long mix(long a, long b, long c, long d) { return (a + b + c + d + 2) >> 2; }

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

void frame_decoder::read_mantissas(bit_reader& bits) {
  audio_block& b = blk_;
  mantissa_groups groups;
  auto read_channel = [&](int ch, int start, int end, bool dither) {
    for (int bin = start; bin < end; ++bin) {
      const int bap = b.bap[ch][bin];
      b.mant[ch][bin] = bap != 0 ? groups.next(bits, bap) : dither ? dither_.mantissa() : 0;
    }
  };
  bool coupling_read = false;
  for (int ch = 0; ch < bsi_.nfchans; ++ch) {
    read_channel(ch, 0, b.endmant[ch], b.dithflag[ch] != 0);
    if (b.cplinu && b.chincpl[ch] && !coupling_read) {
      // Zero-bit coupling mantissas get their dither per channel when the
      // channels are decoupled.
      read_channel(CPL, b.cplstrtmant, b.cplendmant, false);
      coupling_read = true;
    }
  }
  if (bsi_.lfeon) read_channel(LFE_CHANNEL, 0, 7, false);
}

void frame_decoder::to_coefficients() {
  const audio_block& b = blk_;
  const int nf = bsi_.nfchans;
  for (int ch = 0; ch < nf; ++ch) {
    float* c = coeff_[ch];
    std::fill(c, c + 256, 0.0f);
    for (int bin = 0; bin < b.endmant[ch]; ++bin) c[bin] = b.mant[ch][bin] * SCALE.v[b.exp[ch][bin]];
    if (!(b.cplinu && b.chincpl[ch])) continue;
    const bool dither = b.dithflag[ch] != 0;
    const bool negate = ch == 1 && bsi_.acmod == 2 && b.phsflginu;
    for (int sb = 0; sb < b.ncplsubnd; ++sb) {
      const int bnd = b.subband_band[sb];
      float gain = b.cplco[ch][bnd] * 8.0f;
      if (negate && b.phsflg[bnd]) gain = -gain;
      const int first = b.cplstrtmant + 12 * sb;
      for (int bin = first; bin < first + 12; ++bin) {
        const std::int16_t m = dither && b.bap[CPL][bin] == 0 ? dither_.mantissa() : b.mant[CPL][bin];
        c[bin] = m * SCALE.v[b.exp[CPL][bin]] * gain;
      }
    }
  }
  if (bsi_.lfeon) {
    float* c = coeff_[5];
    std::fill(c, c + 256, 0.0f);
    for (int bin = 0; bin < 7; ++bin) c[bin] = b.mant[LFE_CHANNEL][bin] * SCALE.v[b.exp[LFE_CHANNEL][bin]];
  }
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
  const float front_gain = 32000.0f;
  const float centre_level = CENTRE_LEVEL[bsi_.cmixlev];
  const float centre_gain = centre_level * 32000.0f;
  const float surround_gain = SURROUND_LEVEL[bsi_.surmixlev] * 32000.0f;
  const float lfe_gain = 71554.17f;
  const float mono_gain = centre_level * 0.7071068f * 32000.0f;
  const bool lfe = bsi_.lfeon != 0;
  const float(&s)[6][256] = samples_;

  for (int i = 0; i < 256; ++i) {
    const long e = lfe ? term(lfe_gain, s[5][i]) : 0;
    long left = 0, right = 0;
    switch (bsi_.acmod) {
      case 0:
        left = term(centre_gain, s[0][i]);
        right = term(centre_gain, s[1][i]);
        break;
      case 1: left = right = term(mono_gain, s[0][i]); break;
      case 2:
        left = term(front_gain, s[0][i]);
        right = term(front_gain, s[1][i]);
        break;
      case 3: {
        const long c = term(centre_gain, s[1][i]);
        left = mix(term(front_gain, s[0][i]), c, e);
        right = mix(term(front_gain, s[2][i]), c, e);
        break;
      }
      case 4: {
        const long sur = term(surround_gain, s[2][i] * 0.7071068f);
        left = mix(term(front_gain, s[0][i]), -sur, e);
        right = mix(term(front_gain, s[1][i]), sur, e);
        break;
      }
      case 5: {
        const long c = term(centre_gain, s[1][i]);
        const long sur = term(surround_gain, s[3][i] * 0.7071068f);
        left = mix(term(front_gain, s[0][i]), c, -sur, e);
        right = mix(term(front_gain, s[2][i]), c, sur, e);
        break;
      }
      case 6: {
        const long sur = term(surround_gain, s[2][i] + s[3][i]);
        left = mix(term(front_gain, s[0][i]), -sur, e);
        right = mix(term(front_gain, s[1][i]), sur, e);
        break;
      }
      default: {
        const long c = term(centre_gain, s[1][i]);
        const long sur = term(surround_gain, s[3][i] + s[4][i]);
        left = mix(term(front_gain, s[0][i]), c, -sur, e);
        right = mix(term(front_gain, s[2][i]), c, sur, e);
        break;
      }
    }
    // Without LFE the first three modes take the products as they are;
    // with it they are mixed with the LFE term like the others.
    if (lfe && bsi_.acmod <= 2) {
      left = mix(left, e);
      right = mix(right, e);
    }
    stereo[2 * i] = to16(left);
    stereo[2 * i + 1] = to16(right);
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
  to_coefficients();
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
