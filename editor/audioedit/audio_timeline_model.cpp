/*
 * Maps mouse positions to effect rows and chunks, words the ruler's labels, and measures how loud
 * a unit's sound is before and after its effects. A build loads one chunk at a time into a single
 * block, measures it as stage 0, then runs the effects over that same block in list order, so an
 * effect works on the output of those before it. Filter histories last for one build, while
 * started flags and byte positions sit in the caller's effect records. The store keeps the levels
 * between builds.
 */
#include "audioedit/audio_timeline_model.h"

#include "effects/audio_effects.h"
#include "engine/index_cache.h"
#include "project/codec_binding.h"

#include "audiofx/zarvmix.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Rows are 98 pixels apart but 96 high, so y = 285 is row 0, 286 and 287 fall in a gap and give
// -1, and 288 is row 1.
int audio_timeline_geometry::effect_row_at(int y) const {
  for (int k = 0; k < effect_count; ++k)
    if (in_effect_row(y, k)) return k;
  return -1;
}

// With zoom 4, x = 21 gives (21 - 4) / 4 = 4. The result may equal chunk_count, one past the last
// chunk, so a marker can stand at the unit's end.
int audio_timeline_geometry::frame_offset_at(int x) const {
  return std::clamp((x - 4) / std::max(1, zoom), 0, std::max(0, chunk_count));
}

COLORREF audio_stage_colour(int s) {
  static constexpr COLORREF CYCLE[4] = {0x20FFFF, 0x20FF20, 0xFFFF20, 0xFF2020};
  // The second modulo keeps the index in 0..3 for a negative s: -1 gives (-1 + 4) % 4 = 3.
  return CYCLE[((s % 4) + 4) % 4];
}

std::string ruler_absolute_label(unsigned time_ms) {
  const double s = time_ms * 0.001;
  if (s < 1) return "0秒";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

std::string ruler_unit_label(unsigned time_ms, unsigned first_ms) {
  // Unsigned as the chunk times are: a chunk before the first wraps to a large value.
  const double s = unsigned(time_ms - first_ms) * 0.001;
  if (s < 0.3) return "0秒";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", s);
  return text;
}

// ---- the store --------------------------------------------------------------------------

void audio_level_store::resize(int effects, int chunks) {
  // One stage more than there are effects, so the unprocessed sound has its table even with no
  // effects. The 100 below fills new entries only; existing maxima stay.
  const std::size_t n = std::size_t(std::max(0, effects)) + 1;
  stages.resize(n);
  for (auto& stage : stages) stage.resize(std::size_t(std::max(0, chunks)));
  max_left.resize(n, 100);
  max_right.resize(n, 100);
}

// Stage 0 cannot be removed through this. Later stages move down with their levels as they were,
// so they still include the removed effect until a build with first_row at or below this row
// measures them again.
void audio_level_store::remove_row(int row) {
  const std::size_t s = std::size_t(row) + 1;
  if (row < 0 || s >= stages.size()) return;
  stages.erase(stages.begin() + std::ptrdiff_t(s));
  max_left.erase(max_left.begin() + std::ptrdiff_t(s));
  max_right.erase(max_right.begin() + std::ptrdiff_t(s));
}

void audio_level_store::swap_rows(int a, int b) {
  const std::size_t sa = std::size_t(a) + 1, sb = std::size_t(b) + 1;
  if (a < 0 || b < 0 || sa >= stages.size() || sb >= stages.size()) return;
  std::swap(stages[sa], stages[sb]);
}

// ---- one chunk --------------------------------------------------------------------------

void chunk_levels_measure(const std::int16_t* pcm, int bytes, int channels, int sample_rate, int zoom,
                          chunk_levels& out, unsigned& max_left, unsigned& max_right) {
  const int z = std::max(1, zoom);
  out.count = z;
  out.left.assign(std::size_t(z), 0);
  out.right.assign(std::size_t(z), 0);
  // The count is already set here, so unusable input leaves a chunk of zero levels, not one marked
  // as having no sound.
  if (static_cast<long long>(channels) * sample_rate < 1 || channels < 1 || pcm == nullptr || bytes <= 0) return;
  const long long frames = bytes / (2LL * channels);
  // A short chunk at a high zoom has fewer frames than columns: each column
  // then covers one frame, and columns past the sound stay 0.
  const long long per_column = std::max<long long>(1, frames / z);
  // Frames left over by the division are not measured: 10 frames at zoom 4 give 2 per column, so
  // frames 8 and 9 are left out.
  for (int j = 0; j < z; ++j) {
    const long long from = j * per_column;
    const long long to = std::min(frames, from + per_column);
    if (from >= to) break;
    unsigned long long sum_l = 0, sum_r = 0;
    for (long long f = from; f < to; ++f) {
      const std::int16_t* frame = pcm + f * channels;
      // Widening to int before abs lets -32768 become 32768, which still fits the 16-bit level.
      sum_l += unsigned(std::abs(int(frame[0])));
      if (channels >= 2) sum_r += unsigned(std::abs(int(frame[1])));
    }
    const auto n = static_cast<unsigned long long>(to - from);
    out.left[std::size_t(j)] = static_cast<std::uint16_t>(sum_l / n);
    out.right[std::size_t(j)] = static_cast<std::uint16_t>(sum_r / n);
    max_left = std::max<unsigned>(max_left, out.left[std::size_t(j)]);
    max_right = std::max<unsigned>(max_right, out.right[std::size_t(j)]);
  }
}

// ---- the build --------------------------------------------------------------------------

namespace {

constexpr int BUILD_BLOCK_BYTES = 184320;
// A multiple of the 2-byte mono and 4-byte stereo frame, so no such frame is split between two
// steps.
constexpr int APPLY_STEP = 4096;

// The filter state of one effect for the length of one build.
struct effect_state {
  std::vector<double> taps, left, right;
};

// Called on the first chunk of a build that lies in the effect's range. It sets started, which
// keeps later chunks from clearing the position and filter history again.
void prepare_effect(aeffect_rec& e, effect_state& st, const audio_level_input& in) {
  e.started = 1;
  e.position = 0;
  st = {};
  // The block is read as a zarvmix_param_rec, so its length must match exactly. The bound
  // functions are tested because they are called through pointers.
  if (e.kind == AEFFECT_SOUND_FX && e.extra_len == ZARVMIX_PARAM_BYTES && e.extra != nullptr) {
    auto& fx = zarvaudiofx_binding;
    if (fx.zarvmix_init && fx.zarvmix_set && fx.zarvmix_setdisp) {
      fx.zarvmix_init(in.sample_rate, in.channels, 0);
      fx.zarvmix_set(*static_cast<const zarvmix_param_rec*>(e.extra));
      fx.zarvmix_setdisp(0);
    }
  }
  if (e.kind >= AEFFECT_BAND_PASS && e.kind <= AEFFECT_BAND_STOP && e.extra != nullptr && e.extra_len >= 8) {
    // The record's tap count, never more than its block holds.
    const int held = e.extra_len / 8;
    // A block of 520 bytes holds 65 doubles: a stored count of 64 uses 64, and a count of 0 falls
    // back to 65, both within AEFFECT_MAX_TAPS.
    const int n = std::min({e.fx_index > 0 ? e.fx_index : held, held, AEFFECT_MAX_TAPS});
    const auto* taps = static_cast<const double*>(e.extra);
    st.taps.assign(taps, taps + n);
    // Each channel has its own history, zeroed so that the filter starts from silence.
    st.left.assign(std::size_t(n), 0.0);
    st.right.assign(std::size_t(n), 0.0);
  }
}

// Processes the block in place. The position in the record runs on from chunk to chunk, which
// tells the effect how far into its range it is. A length of 10000 runs as steps of 4096, 4096 and
// 1808 bytes.
void apply_effect(aeffect_rec& e, effect_state& st, unsigned char* pcm, int len, const audio_level_input& in) {
  const int range_len = e.end_byte - e.start_byte;
  alignas(std::int16_t) unsigned char work[APPLY_STEP];
  for (int at = 0; at < len; at += APPLY_STEP) {
    const int n = std::min(APPLY_STEP, len - at);
    std::memcpy(work, pcm + at, std::size_t(n));
    aeffect_apply(e, reinterpret_cast<short*>(work), n, e.position, range_len, st.taps.data(), int(st.taps.size()),
                  st.left.data(), st.right.data(), in.sample_rate, in.channels);
    std::memcpy(pcm + at, work, std::size_t(n));
    e.position += n;
  }
}

}  // namespace

void audio_levels_build(audio_level_store& store, const audio_level_input& in, int first, int end, int first_row,
                        bool force, const audio_level_progress& progress) {
  if (in.chunks == nullptr) return;
  const int chunk_count = int(in.chunks->size());
  const int count = in.effects ? std::max(0, in.effect_count) : 0;
  store.resize(count, chunk_count);
  first = std::clamp(first, 0, chunk_count);
  end = std::clamp(end, first, chunk_count);
  // Cleared for every effect so that each is prepared afresh when the loop first reaches its
  // range.
  for (int k = 0; k < count; ++k) {
    in.effects[k].started = 0;
    in.effects[k].position = 0;
  }
  std::vector<effect_state> states(static_cast<std::size_t>(count));
  std::unique_ptr<unsigned char[]> block(new unsigned char[BUILD_BLOCK_BYTES]);
  const auto* samples = reinterpret_cast<const std::int16_t*>(block.get());
  auto report = [&](int i, int stage) {
    if (!progress) return;
    if (i % 10 == 0 || i % 5 == 0) progress(i - first, end - first, stage, count + 1);
  };
  for (int i = first; i < end; ++i) {
    const int len = pcm_cache_load((*in.chunks)[std::size_t(i)], block.get(), BUILD_BLOCK_BYTES);
    if (len < 4) continue;  // no sound for this chunk in any stage
    const std::size_t c = std::size_t(i);
    chunk_levels& base = store.stages[0][c];
    if (force || base.count == 0 || first_row < 0) {
      chunk_levels_measure(samples, len, in.channels, in.sample_rate, in.zoom, base, store.max_left[0],
                           store.max_right[0]);
      report(i, 1);
    }
    // Effect ranges are in absolute frame indexes, while i counts from the unit's first frame.
    const auto a = static_cast<std::uint32_t>(in.first_frame + i);
    for (int k = 0; k < count; ++k) {
      aeffect_rec& e = in.effects[k];
      chunk_levels& here = store.stages[std::size_t(k) + 1][c];
      // The end entry is exclusive. The block stays untouched, so the sound equals the stage
      // before; that stage is already filled because k rises.
      if (a < e.start_entry || a >= e.end_entry) {
        here = store.stages[std::size_t(k)][c];
        continue;
      }
      if (!e.started) prepare_effect(e, states[std::size_t(k)], in);
      // The effect runs even when its levels are kept, since later stages need its output and its
      // own history must advance.
      apply_effect(e, states[std::size_t(k)], block.get(), len, in);
      // With first_row 2, effects 0 and 1 keep the levels they have, and effect 2 onward are
      // measured again.
      if (force || here.count == 0 || k >= first_row) {
        chunk_levels_measure(samples, len, in.channels, in.sample_rate, in.zoom, here,
                             store.max_left[std::size_t(k) + 1], store.max_right[std::size_t(k) + 1]);
        report(i, k + 2);
      }
    }
  }
}
