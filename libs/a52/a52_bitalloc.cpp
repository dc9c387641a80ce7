#include "a52_bitalloc.h"

#include <algorithm>
#include <cstdlib>

#include "a52_tables.h"

namespace a52 {

namespace {

int log_addition(int a, int b) {
  const int c = a - b;
  const int address = std::min(std::abs(c) >> 1, 255);
  return (c >= 0 ? a : b) + LOG_ADD[address];
}

int low_compensation(int a, int b0, int b1, int bin) {
  if (bin < 7) {
    if (b0 + 256 == b1) return 384;
    if (b0 > b1) return std::max(0, a - 64);
  } else if (bin < 20) {
    if (b0 + 256 == b1) return 320;
    if (b0 > b1) return std::max(0, a - 64);
  } else {
    return std::max(0, a - 128);
  }
  return a;
}

// Band power: the bins' power spectral densities summed in the log domain.
void integrate(const int* psd, int start, int end, int* bndpsd) {
  int j = start;
  int k = BIN_BAND.v[start];
  int lastbin;
  do {
    lastbin = std::min<int>(BAND_START[k + 1], end);
    bndpsd[k] = psd[j++];
    for (; j < lastbin; ++j) bndpsd[k] = log_addition(bndpsd[k], psd[j]);
    ++k;
  } while (end > lastbin);
}

// Excitation with the fast and slow leaks and the low-frequency
// compensation of the first bands.
void excitation(const bitalloc_params& p, const bitalloc_channel& ch, const int* bndpsd, int bndstrt, int bndend,
                int* excite) {
  const int fgain = FAST_GAIN[ch.fgaincod];
  const int sgain = SLOW_GAIN[p.sgaincod];
  const int fdecay = FAST_DECAY[p.fdcycod];
  const int sdecay = SLOW_DECAY[p.sdcycod];
  int fastleak = ch.fastleak, slowleak = ch.slowleak;
  int begin;
  if (bndstrt == 0) {
    int lowcomp = low_compensation(0, bndpsd[0], bndpsd[1], 0);
    excite[0] = bndpsd[0] - fgain - lowcomp;
    lowcomp = low_compensation(lowcomp, bndpsd[1], bndpsd[2], 1);
    excite[1] = bndpsd[1] - fgain - lowcomp;
    begin = 7;
    for (int bin = 2; bin < 7; ++bin) {
      const bool lfe_edge = bndend == 7 && bin == 6;
      if (!lfe_edge) lowcomp = low_compensation(lowcomp, bndpsd[bin], bndpsd[bin + 1], bin);
      fastleak = bndpsd[bin] - fgain;
      slowleak = bndpsd[bin] - sgain;
      excite[bin] = fastleak - lowcomp;
      if (!lfe_edge && bndpsd[bin] <= bndpsd[bin + 1]) {
        begin = bin + 1;
        break;
      }
    }
    for (int bin = begin; bin < std::min(bndend, 22); ++bin) {
      if (!(bndend == 7 && bin == 6)) lowcomp = low_compensation(lowcomp, bndpsd[bin], bndpsd[bin + 1], bin);
      fastleak = std::max(fastleak - fdecay, bndpsd[bin] - fgain);
      slowleak = std::max(slowleak - sdecay, bndpsd[bin] - sgain);
      excite[bin] = std::max(fastleak - lowcomp, slowleak);
    }
    begin = 22;
  } else {
    begin = bndstrt;
  }
  for (int bin = begin; bin < bndend; ++bin) {
    fastleak = std::max(fastleak - fdecay, bndpsd[bin] - fgain);
    slowleak = std::max(slowleak - sdecay, bndpsd[bin] - sgain);
    excite[bin] = std::max(fastleak, slowleak);
  }
}

void apply_delta(const bitalloc_channel& ch, int* mask) {
  int band = 0;
  for (int seg = 0; seg < ch.delta_segments; ++seg) {
    band += ch.delta_offset[seg];
    const int ba = ch.delta_ba[seg];
    const int delta = (ba >= 4 ? ba - 3 : ba - 4) * 128;
    // Segments come from the stream: they may not run past the last band.
    for (int k = 0; k < ch.delta_length[seg] && band < 50; ++k) mask[band++] += delta;
  }
}

// The allocation pointer by (psd - masking) >> 5 over all the values it
// can take: psd is 0..3072 (exponents 0..24), the masking level -2048..8912
// (a multiple of 32 from 0..8160 plus the floor), so the loop needs no
// clamp.
constexpr int LOWEST_DIFFERENCE = (0 - 8912) >> 5;
constexpr int HIGHEST_DIFFERENCE = (3072 + 2048) >> 5;
struct bap_by_difference_table {
  std::uint8_t v[HIGHEST_DIFFERENCE - LOWEST_DIFFERENCE + 1] = {};
  constexpr bap_by_difference_table() {
    for (int d = LOWEST_DIFFERENCE; d <= HIGHEST_DIFFERENCE; ++d)
      v[d - LOWEST_DIFFERENCE] = BAP_FROM_ADDRESS[d < 0 ? 0 : d > 63 ? 63 : d];
  }
  std::uint8_t operator[](int difference) const { return v[difference - LOWEST_DIFFERENCE]; }
};
constexpr bap_by_difference_table BAP_BY_DIFFERENCE{};

}  // namespace

void bit_allocate(const bitalloc_params& p, const bitalloc_channel& ch, const std::int8_t* exp, std::uint8_t* bap) {
  if (ch.end <= ch.start) return;
  // The excitation is written for every band before it is read. The band
  // powers start at zero for the band above the last, where the
  // low-frequency compensation looks ahead, and the masking curve for the
  // bands that delta allocation segments may reach beyond the last.
  int psd[256], bndpsd[50] = {}, excite[50], mask[50] = {};
  for (int bin = ch.start; bin < ch.end; ++bin) psd[bin] = 3072 - exp[bin] * 128;
  integrate(psd, ch.start, ch.end, bndpsd);

  const int bndstrt = BIN_BAND.v[ch.start];
  const int bndend = BIN_BAND.v[ch.end - 1] + 1;
  excitation(p, ch, bndpsd, bndstrt, bndend, excite);

  const int dbknee = DB_PER_BIT[p.dbpbcod];
  for (int band = bndstrt; band < bndend; ++band) {
    if (bndpsd[band] < dbknee) excite[band] += (dbknee - bndpsd[band]) >> 2;
    mask[band] = std::max<int>(excite[band], HEARING_THRESHOLD[p.fscod][band]);
  }
  if (ch.delta_active) apply_delta(ch, mask);

  const int snroffset = (((ch.csnroffst - 15) << 4) + ch.fsnroffst) << 2;
  const int floor = FLOOR_LEVEL[p.floorcod];
  int i = ch.start;
  int j = bndstrt;
  int lastbin;
  do {
    lastbin = std::min<int>(BAND_START[j + 1], ch.end);
    int m = std::max(mask[j] - snroffset - floor, 0);
    m = (m & 0x1fe0) + floor;
    for (; i < lastbin; ++i) bap[i] = BAP_BY_DIFFERENCE[(psd[i] - m) >> 5];
    ++j;
  } while (ch.end > lastbin);
}

}  // namespace a52
