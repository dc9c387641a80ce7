#include "mpa_hybrid.h"

#include "mpa_layer3_tables.h"

#include <algorithm>
#include <cstring>

namespace mpa_detail {
namespace {

// Eight subbands side by side, one in each lane: the long-block transform
// runs on all eight at once.
using float8 = float __attribute__((vector_size(32)));
using int8v = int __attribute__((vector_size(32)));
// The same at any float address (rows of the block and overlap arrays).
using float8_at = float __attribute__((vector_size(32), aligned(4), may_alias));

constexpr int LANES = 8;

inline float8_at& at8(float* p) { return *reinterpret_cast<float8_at*>(p); }
inline const float8_at& at8(const float* p) { return *reinterpret_cast<const float8_at*>(p); }

// The 36-point inverse MDCT of subbands first ... first + 7 with the window
// of `block_type`, added to the overlap; the outputs of odd subbands change
// sign at odd times (frequency inversion). Lanes of subbands at or above
// `subbands` take no input. The 18 distinct outputs of each transform (the
// others mirror them) are summed over the inputs in order, as
// u[j] = sum in[k] x cos[k][j].
[[gnu::always_inline]] inline void long_group(const float* lines, float (*overlap)[SUBBANDS], int first, int subbands,
                                              int block_type, float (*blocks)[SUBBANDS]) {
  const layer3_tables& t = l3_tables();
  float8 in[18];
  for (int k = 0; k < 18; ++k)
    for (int l = 0; l < LANES; ++l) in[k][l] = first + l < subbands ? lines[18 * (first + l) + k] : 0.0f;
  float8 u[18];
  // Nine outputs at a time, so that the sums stay in registers.
  for (int half = 0; half < 18; half += 9) {
    float8 acc[9] = {};
    for (int k = 0; k < 18; ++k)
      for (int j = 0; j < 9; ++j) acc[j] += in[k] * at8(t.long_cos_lanes[k][half + j]);
    for (int j = 0; j < 9; ++j) u[half + j] = acc[j];
  }
  // Outputs 9-17 mirror 0-8 with the opposite sign, 27-35 mirror 18-26.
  const float* w = t.long_window[block_type];
  const float8 odd_subbands = {0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f};
  for (int i = 0; i < 18; ++i) {
    const float8 z = i < 9 ? u[i] : -u[17 - i];
    const float8 z2 = i < 9 ? u[9 + i] : u[26 - i];
    float8 out = z * w[i] + at8(overlap[i] + first);
    at8(overlap[i] + first) = z2 * w[18 + i];
    if (i & 1) out = (float8)((int8v)out ^ (int8v)odd_subbands);
    at8(blocks[i] + first) = out;
  }
}

void long_groups_sse2(const float* lines, float (*overlap)[SUBBANDS], int groups, int subbands, int block_type,
                      float (*blocks)[SUBBANDS]) {
  for (int g = 0; g < groups; ++g) long_group(lines, overlap, LANES * g, subbands, block_type, blocks);
}

// The same on processors with AVX2: the same operations in the same order,
// so the same results.
__attribute__((target("avx2"))) void long_groups_avx2(const float* lines, float (*overlap)[SUBBANDS], int groups,
                                                      int subbands, int block_type, float (*blocks)[SUBBANDS]) {
  for (int g = 0; g < groups; ++g) long_group(lines, overlap, LANES * g, subbands, block_type, blocks);
}

// The three 12-point transforms of one short-block subband, added to its
// overlap, with frequency inversion.
void short_subband(const float* in, float (*overlap)[SUBBANDS], int sb, float (*blocks)[SUBBANDS]) {
  const auto& w = l3_tables().short_window;
  float z[36] = {};
  for (int win = 0; win < 3; ++win)
    for (int i = 0; i < 12; ++i) {
      float sum = 0.0f;
      for (int k = 0; k < 6; ++k) sum += in[3 * k + win] * w[i][k];
      z[6 + 6 * win + i] += sum;
    }
  for (int i = 0; i < 18; ++i) {
    const float out = z[i] + overlap[i][sb];
    overlap[i][sb] = z[18 + i];
    blocks[i][sb] = (sb & i & 1) ? -out : out;
  }
}

}  // namespace

void hybrid_transform(const granule_channel_info& g, const float* lines, float (*overlap)[SUBBANDS], int subbands,
                      float (*blocks)[SUBBANDS]) {
  static const auto long_groups = __builtin_cpu_supports("avx2") ? long_groups_avx2 : long_groups_sse2;
  const bool short_blocks = g.window_switching && g.block_type == 2;
  // Subbands past the last group with input or overlap come out silent.
  const int groups = (subbands + LANES - 1) / LANES;
  for (int i = 0; i < 18; ++i) std::memset(blocks[i] + LANES * groups, 0, sizeof(float) * (SUBBANDS - LANES * groups));
  if (!short_blocks) {
    long_groups(lines, overlap, groups, subbands, g.window_switching ? g.block_type : 0, blocks);
    return;
  }
  // Mixed blocks: the two lowest subbands are long ones (normal window).
  int first_short = 0;
  if (g.mixed_block) {
    float keep[18][LANES];
    for (int i = 0; i < 18; ++i) std::memcpy(keep[i], overlap[i], sizeof keep[i]);
    long_groups(lines, overlap, 1, std::min(subbands, 2), 0, blocks);
    for (int i = 0; i < 18; ++i) std::memcpy(overlap[i] + 2, keep[i] + 2, sizeof(float) * (LANES - 2));
    first_short = 2;
  }
  // Past `subbands` the lines are silent: those subbands give their overlap.
  for (int sb = first_short; sb < LANES * groups; ++sb) short_subband(lines + 18 * sb, overlap, sb, blocks);
}

}  // namespace mpa_detail
