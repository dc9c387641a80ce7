/*
 * Computes strip positions, labels, cuts, levels and cursor moves without keeping state of its
 * own. range_geometry turns entry indexes into pixels and back, and start_allowed and end_allowed
 * build on it; the place found by label_place selects the wording in label_text.
 * range_effect_levels only returns its results, which range_levels_swap_in writes into the chunks
 * as a separate step. What has to last between calls, the cursor_state and the filter state,
 * belongs to the caller.
 */
#include "views/range_view_model.h"

#include "effects/audio_effects.h"

#include <algorithm>
#include <array>
#include <cstring>

// ---- geometry ---------------------------------------------------------------------------------

int range_geometry::count() const {
  if (data == nullptr) return 0;
  return int(kind == RANGE_CONTENT_AUDIO ? data->audio.size() : data->video.size());
}

int range_geometry::time_ms(int i) const {
  const int n = count();
  if (n <= 0) return 0;
  i = std::clamp(i, 0, n - 1);
  return kind == RANGE_CONTENT_AUDIO ? data->audio[std::size_t(i)].time_ms : data->video[std::size_t(i)].time_ms;
}

int range_geometry::first_time_ms() const { return count() >= 3 ? time_ms(0) : 0; }

int range_geometry::last_time_ms() const {
  int t = 0;
  if (data == nullptr) return 0;
  if (kind == RANGE_CONTENT_AUDIO) {
    for (const aidx_entry_rec& e : data->audio) t = std::max(t, e.time_ms);
  } else {
    for (const vidx_entry_rec& e : data->video) t = std::max(t, e.time_ms);
  }
  return t;
}

namespace {

// Pixels per second of the time scales.
int pixels_per_second(int scale) { return scale == RANGE_SCALE_HALF_S ? 250 : 50; }

}  // namespace

int range_geometry::x(int i) const {
  if (kind == RANGE_CONTENT_AUDIO) return i;
  if (scale == RANGE_SCALE_FRAMES) return 3 * i;
  // 64-bit, because at 250 pixels per second an int product overflows past about 8,589,934 ms,
  // some 2.4 hours. At 50 pixels per second an entry at 2000 ms, with the first at 200 ms, gets x
  // = 90.
  const long long pps = pixels_per_second(scale);
  return int((static_cast<long long>(time_ms(i)) * pps - static_cast<long long>(time_ms(0)) * pps) / 1000);
}

int range_geometry::index_at(int pos, int current) const {
  // Audio and frame positions are converted without a check against count(), so the caller has to
  // expect an index outside the entries.
  if (kind == RANGE_CONTENT_AUDIO) return pos;
  if (scale == RANGE_SCALE_FRAMES) return pos / 3;
  // At 250 pixels per second position 101 means 404 ms; with frames every 40 ms from 0 that picks
  // frame 11, at 440 ms. Each frame is compared with its successor, so the loop stops before the
  // last one and a position beyond that yields `current`.
  const long long t = first_time_ms() + static_cast<long long>(pos) * 1000 / pixels_per_second(scale);
  const int n = count();
  for (int i = 0; i + 1 < n; ++i)
    if (time_ms(i) >= t && t < time_ms(i + 1)) return i;
  return current;
}

int range_geometry::content_width() const {
  if (kind == RANGE_CONTENT_AUDIO) return count() + 192;
  if (scale == RANGE_SCALE_FRAMES) return count() * 3 + 192;
  return int(static_cast<long long>(last_time_ms() - time_ms(0)) * pixels_per_second(scale) / 1000) + 192;
}

int range_geometry::scroll_width() const {
  if (kind == RANGE_CONTENT_AUDIO) return count() + 100;
  // The fraction of a second is dropped, and the constants make up for it: 242 and 442 are the 192
  // of content_width plus one second at that scale. With frames from 0 to 12,900 ms, scale 1 gives
  // 12 * 50 + 242 = 842 against a content width of 837.
  const int seconds = int(std::uint32_t(last_time_ms()) / 1000u);
  switch (scale) {
    case RANGE_SCALE_5S: return seconds * 50 + 242;
    case RANGE_SCALE_HALF_S: return seconds * 250 + 442;
    default: return 3 * (count() + 64);
  }
}

bool near_marker(int marker_client_x, int mx) { return marker_client_x - 5 < mx && mx < marker_client_x + 5; }

// Both tests read g.data unchecked, so it must be set. On the frame scale they keep the start at
// least one frame before the end: with the end on frame 10, x = 30, position 27 passes and 28 does
// not.
bool start_allowed(const range_geometry& g, int pos) { return pos + 2 < g.x(g.data->sel_end); }
bool end_allowed(const range_geometry& g, int pos) { return g.x(g.data->sel_start) + 2 < pos; }

// ---- labels -----------------------------------------------------------------------------------

namespace {

// Half-widths (whole, spanning) and widths (start, end) by content and
// scale (rows: video 0, 1, 2, audio) and label (previous, new, plain).
struct label_widths {
  int whole, start, spanning, end;
};
constexpr label_widths LABEL_WIDTHS[4][3] = {
    {{100, 210, 110, 220}, {110, 220, 110, 220}, {100, 220, 100, 210}},
    {{110, 220, 110, 210}, {110, 220, 110, 220}, {100, 210, 110, 210}},
    {{110, 230, 110, 220}, {110, 230, 110, 220}, {110, 220, 110, 220}},
    {{100, 210, 110, 220}, {110, 220, 110, 220}, {100, 220, 100, 210}},
};

const label_widths& widths_of(const range_geometry& g, int which) {
  const int row = g.kind == RANGE_CONTENT_AUDIO ? 3 : std::clamp(g.scale, 0, 2);
  return LABEL_WIDTHS[row][std::clamp(which, 0, 2)];
}

}  // namespace

// Take a plain label on the video frame scale with 0 to 800 visible. Range 100..300 is LABEL_WHOLE
// at 300..500, centred in the window and not on the range; 100..900 is LABEL_START at 104..320;
// -50..900 is LABEL_SPANNING at 300..500; -50..300 is LABEL_END at 90..300. A range out of sight
// keeps LABEL_NONE.
label_spot label_place(const range_geometry& g, int which, int xs, int xe, int left, int client_width) {
  const label_widths& w = widths_of(g, which);
  const int right = left + client_width;
  label_spot spot;
  if (xs >= left && xe < right) {
    const int centre = (left + right) / 2;
    spot = {LABEL_WHOLE, centre - w.whole, centre + w.whole};
  } else if (left <= xs && xs < right) {
    spot = {LABEL_START, xs + 4, xs + w.start};
  } else if (xs < left && xe > right) {
    const int centre = left + client_width / 2;
    spot = {LABEL_SPANNING, centre - w.spanning, centre + w.spanning};
  } else if (left < xe && xe < right) {
    spot = {LABEL_END, xe - w.end, xe};
  }
  return spot;
}

std::string label_text(const range_geometry& g, int which, LABEL_PLACE place, double start_s, double end_s) {
  // LABEL_NONE has to leave here, as place - LABEL_WHOLE indexes t below and would be -1. Each set
  // of four texts must follow the order of LABEL_PLACE.
  if (place == LABEL_NONE) return {};
  const bool audio = g.kind == RANGE_CONTENT_AUDIO;
  // whole, start, spanning, end
  using texts = std::array<const char*, 4>;
  texts t;
  if (which == LABEL_PREVIOUS) {
    t = audio ? texts{"过去选择音频区域[%.2f-%.2f秒]", "过去选择音频区域开始[%.2f-%.2f秒]",
                      "过去选择音频区域[%.2f-%.2f秒]", "过去选择音频区域结束[%.2f-%.2f秒]"}
              : texts{"过去选择视频区域[%.2f-%.2f秒]", "过去选择视频区域开始[%.2f-%.2f秒]",
                      "过去选择视频区域[%.2f-%.2f秒]", "过去选择视频区域结束[%.2f-%.2f秒]"};
  } else if (which == LABEL_NEW) {
    t = {"编辑新选择区域[%.2f-%.2f秒]", "编辑新选择区域开始[%.2f-%.2f秒]", "编辑新选择区域[%.2f-%.2f秒]",
         "编辑新选择区域结束[%.2f-%.2f秒]"};
  } else if (audio) {
    t = {"已选择音频区域 [%.2f-%.2f秒]", "已选择音频区域开始 [%.2f-%.2f秒]", "已选择音频区域 [%.2f-%.2f]秒",
         "已选择音频区域结束 [%.2f-%.2f秒]"};
  } else if (g.scale == RANGE_SCALE_FRAMES) {
    t = {"已选择视频区域 [%.2f-%.2f秒]", "已选择视频区域开始 [%.2f-%.2f秒]", "已选择视频区域 [%.2f-%.2f]秒",
         "已选择视频区域结束 [%.2f-%.2f秒]"};
  } else {
    t = {"已选择视频区域[%.2f-%.2f秒]", "已选择视频区域开始[%.2f-%.2f秒]", "已选择视频区域[%.2f-%.2f秒]",
         "已选择视频区域结束[%.2f-%.2f秒]"};
  }
  return text_printf(t[std::size_t(place - LABEL_WHOLE)], start_s, end_s);
}

// ---- cuts -------------------------------------------------------------------------------------

std::vector<range_part> range_cut_parts(int ps, int pe, int s, int e) {
  std::vector<range_part> parts;
  // The back part ends at pe - 1. From 0..100, cutting 20..40 leaves 0..20 and 40..99; cutting
  // 20..99 leaves only 0..20, since 99 is not below 98; cutting 0..40 leaves 40..99, the empty
  // front part being erased below.
  if (s >= ps && e < pe - 2)
    parts = {{ps, s}, {e, pe - 1}};
  else if (s >= 1)
    parts = {{ps, s}};
  else
    parts = {{e, pe - 1}};
  // A part that does not end after its start makes no unit.
  std::erase_if(parts, [](const range_part& p) { return p.end <= p.start; });
  return parts;
}

// ---- levels through an effect -----------------------------------------------------------------

namespace {

constexpr int EFFECT_PIECE = 4096;
constexpr int PCM_BLOCK_CAPACITY = 184320;

bool fir_kind(int kind) { return kind >= 20 && kind <= 23; }

// Clears whatever an earlier run left in the filter. Kinds outside 20 to 23 keep empty vectors,
// which reach aeffect_apply as null pointers. With fx_index 64 and an extra_len of 256 bytes, 32
// taps are copied and the other 32 stay 0.
void start_filter(const aeffect_rec& effect, effect_filter_state& filter) {
  filter = {};
  if (!fir_kind(effect.kind)) return;
  const int taps = std::max(0, effect.fx_index);
  // Only as many taps as the extra block holds are copied.
  const int held = effect.extra != nullptr ? std::max(0, effect.extra_len) / int(sizeof(double)) : 0;
  filter.taps.assign(std::size_t(taps), 0.0);
  std::memcpy(filter.taps.data(), effect.extra, sizeof(double) * std::size_t(std::min(taps, held)));
  filter.history_left.assign(std::size_t(taps), 0.0);
  filter.history_right.assign(std::size_t(taps), 0.0);
}

}  // namespace

// The filter is reset at the first chunk that qualifies, and the same history buffers then go to
// each later piece, so chunks must be run in order. position counts the bytes processed since that
// chunk, not since start_entry.
effect_levels range_effect_levels(const std::vector<aidx_entry_rec>& chunks, aeffect_rec effect,
                                  effect_filter_state& filter, int first, int last, int sample_rate, int channels) {
  effect_levels result;
  last = std::min(last, int(chunks.size()));
  first = std::max(first, 0);
  std::vector<std::uint8_t> block(PCM_BLOCK_CAPACITY);
  effect.started = 0;
  effect.position = 0;
  const int range_len = effect.end_byte - effect.start_byte;
  for (int a = first; a < last; ++a) {
    const int bytes = pcm_cache_load(chunks[std::size_t(a)], block.data(), PCM_BLOCK_CAPACITY);
    // A chunk that yields no PCM or lies outside start_entry to end_entry - 1 gets no result and
    // does not advance position.
    if (bytes <= 0 || std::uint32_t(a) < effect.start_entry || std::uint32_t(a) >= effect.end_entry) continue;
    if (effect.started == 0) {
      effect.started = 1;
      effect.position = 0;
      start_filter(effect, filter);
    }
    alignas(8) std::uint8_t piece[EFFECT_PIECE + 24];
    for (int at = 0; at < bytes; at += EFFECT_PIECE) {
      const int n = std::min(EFFECT_PIECE, bytes - at);
      std::memcpy(piece, block.data() + at, std::size_t(n));
      aeffect_apply(effect, reinterpret_cast<short*>(piece), n, effect.position, range_len,
                    filter.taps.empty() ? nullptr : filter.taps.data(), int(filter.taps.size()),
                    filter.history_left.empty() ? nullptr : filter.history_left.data(),
                    filter.history_right.empty() ? nullptr : filter.history_right.data(), sample_rate, channels);
      std::memcpy(block.data() + at, piece, std::size_t(n));
      effect.position += n;
    }
    // Both vectors grow together, even with a zero rate or channel count, because
    // range_levels_swap_in pairs them by index.
    result.chunks.push_back(a);
    result.levels.push_back(sample_rate * channels > 0 ? pcm_measure_levels(block.data(), bytes, channels)
                                                       : pcm_levels{});
  }
  return result;
}

void range_levels_swap_in(std::vector<aidx_entry_rec>& chunks, const effect_levels& levels) {
  for (std::size_t k = 0; k < levels.chunks.size(); ++k) {
    const int a = levels.chunks[k];
    if (a >= 0 && a < int(chunks.size())) entry_set_levels(chunks[std::size_t(a)], levels.levels[k]);
  }
}

// ---- the cursor -------------------------------------------------------------------------------

cursor_step cursor_line_step(cursor_state& state, int px, int content_width, int client_width, int left) {
  // With content 2000 wide, a window of 800 and scroll 0, px 100 draws at 100; px 790 is past 780,
  // so the scroll goes to 770 and the line to 20; px 1650 has under 400 left, so the scroll goes
  // to 1200 and the line to 450. `left` counts only while no line is drawn; after that
  // state.scroll_base is used. remove_x refers to the old scroll position, so the line has to be
  // removed before scroll_to is applied.
  cursor_step step;
  if (state.drawn) step.remove_x = state.x;
  if (content_width - px < client_width / 2) {
    const int scroll = std::max(0, content_width - client_width);
    step.scroll_to = scroll;
    state.scroll_base = scroll;
  } else {
    if (!state.drawn) state.scroll_base = left;
    if (px - state.scroll_base > client_width - 20 || px < state.scroll_base) {
      state.scroll_base = std::max(0, px - 20);
      step.scroll_to = state.scroll_base;
    }
  }
  step.draw_x = px - state.scroll_base;
  state.x = step.draw_x;
  state.drawn = true;
  return step;
}

int cursor_bar_scroll(int px, int left, int client_width) {
  // Scrolls only when px is more than a window width from the left edge, on either side: with left
  // 1000 and width 800, 1801 gives 1791 and 199 gives 189, while 500 gives -1.
  if (px > left + client_width || px < left - client_width) return std::max(0, px - 10);
  return -1;
}
