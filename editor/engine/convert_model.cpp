/*
 * Loads a video's index entries into a range view, turns entry positions into times, widths and
 * ranges, and saves and restores the output settings. Loading prefers the entries a slot already
 * holds over the index files on disk. The codec configurations gathered there stay in the view
 * until convert_accept copies them into the accepted range.
 */
#include "engine/convert_model.h"

#include "engine/output_description.h"
#include "engine/output_globals.h"
#include "engine/output_params.h"
#include "engine/output_types.h"
#include "project/project_tables.h"
#include "project/settings_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const char* convert_type_text(int row) { return output_type_at(row).dialog.convert_text; }
const char* const CONVERT_SCALE_TEXTS[3] = {"关键帧显示", "5秒显示", "0.5秒显示"};

namespace {

// Positions outside the list are clamped to its ends, and an empty list counts as time 0.
int time_of(const range_view_data& view, int i) {
  if (view.video.empty()) return 0;
  return view.video[std::size_t(std::clamp(i, 0, int(view.video.size()) - 1))].time_ms;
}

bool video_kind(const infile_rec& f) { return f.media_kind > 10; }

}  // namespace

// pattern must take exactly three doubles: start, end and duration in seconds. Text beyond 255
// bytes is cut off.
std::string convert_range_text(const char* pattern, const range_view_data& view, int start, int end) {
  const double s = time_of(view, start) * 0.001, e = time_of(view, end) * 0.001;
  char text[256];
  std::snprintf(text, sizeof text, pattern, s, e, e - s);
  return text;
}

int convert_file_of(const char* path) {
  for (int i = 0; i < g_infile_count; ++i)
    if (video_kind(g_infile_table[i]) && std::strcmp(g_infile_table[i].path, path) == 0) return i;
  return -1;
}

int convert_slot_of(const char* path) {
  for (int s = 0; s < SLOT_CAPACITY; ++s)
    if (slot_usable(s) && std::strcmp(g_slot_windows[s].video.path, path) == 0 &&
        !g_slot_windows[s].video.view.video.empty())
      return s;
  return -1;
}

int convert_load_entries(const char* path, range_view_data& view) {
  // Cleared first, so that the configuration of the view's previous video cannot pass for this
  // one's.
  view.avc_config.clear();
  view.aac_config.clear();
  bool supplied = false;
  if (const int s = convert_slot_of(path); s >= 0) {
    view.copy_video(g_slot_windows[s].video.view);
    view.aac_config = g_slot_windows[s].audio.view.aac_config;
    supplied = true;
  }
  const int f = convert_file_of(path);
  if (f >= 0) {
    const infile_rec& rec = g_infile_table[f];
    if (!supplied) {
      vidx_file index;
      const bool h264 = mediakind_flv_video_codec(rec.media_kind) == FLVCODEC_H264;
      if (vidx_read(rec.video_index_path, h264, index) != INDEX_READ_OK) return -1;
      // The view's old entries are released before the swap, which would otherwise move them into
      // the local index.
      view.release_video();
      view.video.swap(index.entries);
      view.avc_config = index.avc_config;
    }
    // The sound index is read only when the slot supplied no AAC configuration.
    if (view.aac_config.empty()) {
      aidx_file sound;
      if (aidx_read(rec.audio_index_path, sound) != INDEX_READ_OK) return -1;
      view.aac_config = sound.aac_config;
    }
  }
  view.select(0, std::max(0, int(view.video.size()) - 1));
  view.scroll_width = (int(view.video.size()) + 64) * 3;
  view.scroll_height = 40;
  return 0;
}

// Scans every entry, so the result does not depend on the times being in order.
int convert_largest_ms(const range_view_data& view) {
  int largest = 0;
  for (const vidx_entry_rec& e : view.video) largest = std::max(largest, int(e.time_ms));
  return largest;
}

int convert_scroll_width(const range_view_data& view, int mode, int largest_ms) {
  if (mode != 1 && mode != 2) return (int(view.video.size()) + 64) * 3;
  // Zero or less asks for a fresh scan; a caller that already knows the largest time saves it.
  const int largest = largest_ms > 0 ? largest_ms : convert_largest_ms(view);
  const long long span = static_cast<long long>(largest) - time_of(view, 0);
  // Mode 1 draws 50 units per second and mode 2 draws 250, plus a fixed 192. A span of 10 seconds
  // gives 692 or 2692; a negative span counts as 0.
  return int(std::max(0LL, span) * (mode == 1 ? 50 : 250) / 1000) + 192;
}

std::optional<convert_range> convert_accept(int file, const range_view_data& view, int start, int end) {
  std::optional<convert_range> r = convert_range_of(file, view.video.data(), int(view.video.size()), start, end);
  if (!r) return r;
  r->avc_config = view.avc_config;
  r->aac_config = view.aac_config;
  return r;
}

void convert_take_entries(range_view_data& view, const vidx_file& from) {
  // Compared before copy_video replaces the entries. With an equal count the user's selection
  // still fits and is kept; otherwise the whole list is selected.
  const bool same_count = from.entries.size() == view.video.size();
  range_view_data copy;
  copy.video = from.entries;
  copy.avc_config = from.avc_config;
  // Copies of the result's thumbnails; `copy` gives its pointers back unfreed.
  view.copy_video(copy);
  for (vidx_entry_rec& e : copy.video) e.thumb = nullptr;
  if (!same_count) view.select(0, std::max(0, int(view.video.size()) - 1));
}

convert_output_snapshot convert_output_snapshot::take() {
  convert_output_snapshot s;
  s.output_mode = g_output_mode;
  s.out_width = g_out_width;
  s.out_height = g_out_height;
  s.out_rate = g_out_rate;
  s.out_channels = g_out_channels;
  s.audio_channels = g_audio_channels;
  s.audio_sample_rate = g_audio_sample_rate;
  s.mp3_encode_type = g_mp3_encode_type;
  s.mp3_audio_mode = g_mp3_audio_mode;
  s.mp3_cbr_rate = g_mp3_cbr_rate;
  return s;
}

// Must put back the same globals that take reads; a setting added to one has to be added to the
// other.
void convert_output_snapshot::restore() const {
  g_output_mode = OUTMODE(output_mode);
  g_out_width = out_width;
  g_out_height = out_height;
  g_out_rate = out_rate;
  g_out_channels = out_channels;
  g_audio_channels = audio_channels;
  g_audio_sample_rate = audio_sample_rate;
  g_mp3_encode_type = mp3_encode_type;
  g_mp3_audio_mode = mp3_audio_mode;
  g_mp3_cbr_rate = mp3_cbr_rate;
}

// The chosen mode stays in g_output_mode after the return. A caller that only wants the
// description takes a convert_output_snapshot first and restores it.
std::string convert_choose_row(int row) {
  g_output_mode = OUTMODE(mode_of_type_row(row));
  return output_describe();
}
