/*
 * Keeps the table of edit slots and, under the same index, each slot's pair of video and audio
 * windows with the index data they show. Opening a file, cloning a slot or opening a unit takes a
 * slot from slot_choose, clears it, fills its record and windows, counts it if it is new, and then
 * loads its views from another slot or from the index files. The later part changes a unit's sound
 * to the file's own, an MP3 or silence, and keeps the unit's record, the slot, both windows and
 * the audio range in step. The state is global and no locks are taken here. A view owns the raw
 * blocks its entries point to.
 */
#include "project/edit_slots.h"

#include "project/unit_list_ops.h"

#include "platform/msgbox.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

// Runs parallel to g_slot_table: index i in both is the same slot, so a slot's record and its
// windows have to be filled and cleared together.
slot_windows_rec g_slot_windows[SLOT_CAPACITY];
// May stay null; both release functions test it before calling.
slot_window_closer g_slot_window_closer = nullptr;

// ---- the views' data ---------------------------------------------------------------

range_view_data::~range_view_data() {
  release_video();
  release_audio();
}

// The entries are plain records with raw pointers, so clearing the vector alone would leak the
// thumbs. It can be called again at once, as the vector is then empty.
void range_view_data::release_video() {
  for (vidx_entry_rec& e : video) delete[] e.thumb;
  video.clear();
  avc_config.clear();
}

void range_view_data::release_audio() {
  for (aidx_entry_rec& e : audio) {
    delete[] e.data;
    delete[] e.levels_left;
    delete[] e.levels_right;
  }
  audio.clear();
  aac_config.clear();
}

namespace {

// Gives null for a null source or a count of 0 or less, so a caller that gets null also has to
// zero the length it keeps beside the pointer. The caller owns the block and frees it with
// delete[].
template <typename T>
T* copy_block(const T* from, std::int32_t count) {
  if (from == nullptr || count <= 0) return nullptr;
  T* block = new T[std::size_t(count)];
  std::copy(from, from + count, block);
  return block;
}

}  // namespace

// Cuts the text to ZARV_TEXT_LEN - 1 characters so that the terminator still fits. memmove allows
// source and target to overlap, even to be the same buffer. A null source is not allowed.
void text_copy(char (&to)[ZARV_TEXT_LEN], const char* from) {
  const std::size_t n = strnlen(from, ZARV_TEXT_LEN - 1);
  std::memmove(to, from, n);
  to[n] = '\0';
}

// The result is cut at 4 * ZARV_TEXT_LEN - 1 characters. The pattern is a printf format, so paths
// belong in the arguments and not in the pattern.
std::string text_printf(const char* pattern, ...) {
  char out[4 * ZARV_TEXT_LEN];
  std::va_list args;
  va_start(args, pattern);
  std::vsnprintf(out, sizeof out, pattern, args);
  va_end(args);
  return out;
}

// Copying onto itself has to stop here, because release_video would delete the very entries about
// to be copied. The selection and scroll sizes are not copied; the callers set them.
void range_view_data::copy_video(const range_view_data& from) {
  if (&from == this) return;
  release_video();
  // This copies the pointers too, so for a moment both views name the same thumbs. The loop then
  // gives each entry its own block; without it both views would delete the same memory.
  video = from.video;
  for (std::size_t i = 0; i < video.size(); ++i) {
    video[i].thumb = copy_block(from.video[i].thumb, from.video[i].thumb_len);
    if (video[i].thumb == nullptr) video[i].thumb_len = 0;
  }
  avc_config = from.avc_config;
}

void range_view_data::copy_audio(const range_view_data& from) {
  if (&from == this) return;
  release_audio();
  audio = from.audio;
  for (std::size_t i = 0; i < audio.size(); ++i) {
    const aidx_entry_rec& e = from.audio[i];
    audio[i].data = copy_block(e.data, e.data_len);
    if (audio[i].data == nullptr) audio[i].data_len = 0;
    audio[i].levels_left = copy_block(e.levels_left, e.level_count);
    audio[i].levels_right = copy_block(e.levels_right, e.level_count);
    // One level_count describes both channels, so if either side is missing both are dropped and
    // the count becomes 0.
    if (audio[i].levels_left == nullptr || audio[i].levels_right == nullptr) {
      delete[] audio[i].levels_left;
      delete[] audio[i].levels_right;
      audio[i].levels_left = audio[i].levels_right = nullptr;
      audio[i].level_count = 0;
    }
  }
  aac_config = from.aac_config;
}

// Sets the current and the saved selection together. Both ends are entry indexes, and they are not
// checked against the entries here.
void range_view_data::select(int start, int end) {
  sel_start = saved_start = start;
  sel_end = saved_end = end;
}

// Brings a window record back to its start state so that a slot can be reused. Texts are emptied
// by their first byte, -1 stands for no file, mode or slot, and the sound kind goes back to the
// source's own.
void source_window_data::reset() {
  title.clear();
  path[0] = index_path[0] = mp3_path[0] = '\0';
  file_index = -1;
  video_codec = 0;
  sound_kind = AUDIOSRC_SOURCE;
  sample_rate = channels = 0;
  range_mode = -1;
  copy_slot = -1;
  selected = modify = modifying = false;
  add_tooltip.clear();
  origin_x = origin_y = 0;
  view.release_video();
  view.release_audio();
  view.select(0, 0);
  view.sound_kind = AUDIOSRC_SOURCE;
  view.modify = false;
  view.scroll_width = view.scroll_height = 0;
}

// ---- slots ---------------------------------------------------------------------------

bool slot_usable(int slot) {
  return slot >= 0 && slot < g_slot_count && g_slot_table[slot].state == 1 && g_slot_table[slot].in_use == 1;
}

// Picks a slot without claiming it: two calls in a row give the same index until a caller fills
// it. Released slots (state 2) come first, lowest index first, then the next one never handed out.
// With all slots taken it tells the user and returns -1.
int slot_choose() {
  for (int i = 0; i < SLOT_CAPACITY; ++i)
    if (g_slot_table[i].state == 2) return i;
  if (g_slot_count < SLOT_CAPACITY) return g_slot_count;
  MessageBoxA(nullptr, SLOT_FULL_TEXT, "编辑文件添加", MB_OK);
  return -1;
}

// Marks the slot with state 2, which is what slot_choose looks for. g_slot_count does not go down,
// so the indexes of other slots stay valid and slot_usable has to look at the state as well.
void slot_release(int slot) {
  if (slot < 0 || slot >= SLOT_CAPACITY) return;
  // The closer runs before the resets, so the window data is still in place while it works.
  if (g_slot_window_closer != nullptr) g_slot_window_closer(slot);
  g_slot_windows[slot].video.reset();
  g_slot_windows[slot].audio.reset();
  editslot_rec& s = g_slot_table[slot];
  s.state = 2;
  s.in_use = 0;
  s.video_hwnd = nullptr;
}

// Closes windows and frees their data over the full capacity but leaves the records in
// g_slot_table as they are, unlike slot_release.
void slot_release_all() {
  for (int i = 0; i < SLOT_CAPACITY; ++i) {
    if (g_slot_window_closer != nullptr) g_slot_window_closer(i);
    g_slot_windows[i].video.reset();
    g_slot_windows[i].audio.reset();
  }
}

// Neither index is checked here; the callers have checked f and taken the slot from slot_choose.
// Setting state and in_use to 1 is what makes the slot pass slot_usable once g_slot_count covers
// it. The sound kind and MP3 path of the slot are left to the caller.
void slot_fill_from_file(int slot, int f) {
  const infile_rec& file = g_infile_table[f];
  editslot_rec& s = g_slot_table[slot];
  text_copy(s.path, file.path);
  s.file_size = file.file_size;
  s.duration_s = file.duration_s;
  s.frame_rate = file.frame_rate;
  s.width = file.width;
  s.height = file.height;
  s.file_index = f;
  s.in_use = 1;
  s.state = 1;
  source_window_data& video = g_slot_windows[slot].video;
  source_window_data& audio = g_slot_windows[slot].audio;
  text_copy(video.path, file.path);
  text_copy(video.index_path, file.video_index_path);
  video.file_index = f;
  video.video_codec = mediakind_flv_video_codec(file.media_kind);
  video.title = text_printf("FLV编辑单元[%d] %s视频编辑窗口", slot, file.path);
  text_copy(audio.path, file.path);
  text_copy(audio.index_path, file.audio_index_path);
  audio.file_index = f;
  audio.title = text_printf("%s音频编辑窗口", file.path);
}

// Each row is one band high: row 0 starts at y = 1, row 2 at 1 + 2 * SLOT_BAND_HEIGHT. Both
// windows get the same origin as the slot.
void slot_place(int slot, int row) {
  editslot_rec& s = g_slot_table[slot];
  s.x = 2;
  s.y = 1 + SLOT_BAND_HEIGHT * row;
  for (source_window_data* w : {&g_slot_windows[slot].video, &g_slot_windows[slot].audio}) {
    w->origin_x = s.x;
    w->origin_y = s.y;
  }
}

namespace {

bool slot_index_ok(int slot) { return slot >= 0 && slot < SLOT_CAPACITY; }

range_view_data& video_view(int slot) { return g_slot_windows[slot].video.view; }
range_view_data& audio_view(int slot) { return g_slot_windows[slot].audio.view; }

// Selects all entries. With 100 entries that is 0 to 99 and a width of 3 * (100 + 64) = 492; with
// none, max keeps the end at 0 instead of -1.
void video_view_loaded(range_view_data& v) {
  const int n = int(v.video.size());
  v.select(0, std::max(0, n - 1));
  v.scroll_width = 3 * (n + 64);
  v.scroll_height = 40;
}

void audio_view_loaded(range_view_data& v) {
  const int n = int(v.audio.size());
  v.select(0, std::max(0, n - 1));
  v.scroll_width = n * 40;
  v.scroll_height = 40;
}

struct file_closer {
  // unique_ptr does not call its deleter on null, so a failed fopen never reaches fclose.
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// A time stamp no index of a real clip holds: the entries end before it.
bool implausible_time(std::int32_t ms) { return std::uint32_t(ms) < 1 || std::uint32_t(ms) > 9000000u; }
// Thumbnail lengths that a 192 x 128 picture can compress to.
bool plausible_thumb(std::int32_t len) { return len >= 1 && len <= 899999; }

// Reads the video index of `f` into the slot's video view (the entries up
// to the first implausible one).
int read_video_index(int slot, const infile_rec& f, import_progress& progress) {
  // -1 means only that the index could not be opened. A short header or no entries returns 0 and
  // leaves the view as it was; a file that breaks off later returns 0 with the entries read up to
  // there.
  file_ptr file(std::fopen(f.video_index_path, "rb"));
  if (!file) return -1;
  index_reader in(file.get());
  progress.show(text_printf("导入%s数据文件", f.path), "开始导入编辑数据文件");
  progress.first_bar(2000, 0);
  std::uint8_t buf[VIDX_ENTRY_SIZE];
  vidx_header_rec header;
  if (!in.read(buf, VIDX_HEADER_SIZE)) return 0;
  vidx_header_load(buf, header);
  const int n = header.entry_count;
  progress.second_bar(std::max(n, 0), 0);
  if (!slot_index_ok(slot) || n <= 0) return 0;
  range_view_data& view = video_view(slot);
  view.release_video();
  bool whole = true;
  for (int i = 0; i < n; ++i) {
    vidx_entry_rec e;
    if (!in.read(buf, VIDX_ENTRY_SIZE)) {
      whole = false;
      break;
    }
    vidx_entry_load(buf, e);
    // The first two entries are exempt, so a time of 0 is accepted there. A negative time turns
    // into a huge unsigned value and fails the upper limit.
    if (i >= 2 && implausible_time(e.time_ms)) {
      whole = false;
      break;
    }
    // A length outside the range counts as no picture: no bytes are skipped, and the next entry is
    // expected right after this one.
    if (!plausible_thumb(e.thumb_len)) {
      e.thumb_len = 0;
    } else {
      // Held by a unique_ptr until the read succeeds, so a cut file frees the block. After release
      // the entry, and through it the view, owns it.
      auto thumb = std::make_unique<std::uint8_t[]>(std::size_t(e.thumb_len));
      if (!in.read(thumb.get(), std::uint64_t(e.thumb_len))) {
        whole = false;
        break;
      }
      e.thumb = thumb.release();
    }
    view.video.push_back(e);
    if (i % 10 == 0) progress.status("导入视频数据[" + std::to_string(i) + "/" + std::to_string(n) + "]");
    progress.second_bar(n, i);
    // Loading entries fills the second half of the 2000-step bar: entry 50 of 200 gives 1000 + 250
    // = 1250. The long long factor keeps the product from overflowing with large counts.
    progress.first_bar(2000, 1000 + int(1000LL * i / n));
  }
  video_view_loaded(view);
  // The configuration is read for H264 alone and has to be 1 to INDEX_CONFIG_CAPACITY bytes long.
  // If it is cut short it is emptied, so avc_config is either complete or empty.
  std::int32_t len = 0;
  // The closing block stands after the last entry: only a whole file reaches it.
  if (whole && mediakind_flv_video_codec(f.media_kind) == FLVCODEC_H264 && in.read_int32(len) && len > 0 &&
      len <= INDEX_CONFIG_CAPACITY) {
    view.avc_config.resize(std::size_t(len));
    if (!in.read(view.avc_config.data(), std::uint64_t(len))) view.avc_config.clear();
  }
  return 0;
}

// The slot (of those handed out) whose audio view holds the sound unit u
// takes, other than `slot`; the last one wins. -1 when none.
int slot_with_sound_of(const unit_rec& u, int slot) {
  // Source sound is matched by the window's path, MP3 sound by its mp3_path. A silent unit matches
  // no slot.
  int found = -1;
  for (int i = 0; i < g_slot_count; ++i) {
    if (i == slot || !slot_usable(i)) continue;
    const source_window_data& a = g_slot_windows[i].audio;
    if (u.sound_kind == AUDIOSRC_SOURCE && a.sound_kind == AUDIOSRC_SOURCE && std::strcmp(a.path, u.source_path) == 0)
      found = i;
    if (u.sound_kind == AUDIOSRC_MP3 && a.sound_kind == AUDIOSRC_MP3 && std::strcmp(a.mp3_path, u.mp3_path) == 0)
      found = i;
  }
  return found;
}

// The paths of the MP3 sound in the unit, the slot and both windows.
void set_mp3_paths(unit_rec* unit, int slot, const char* path) {
  // A null unit changes the slot and its windows alone. An empty path clears the MP3 choice
  // everywhere.
  if (unit != nullptr) text_copy(unit->mp3_path, path);
  text_copy(g_slot_table[slot].mp3_path, path);
  text_copy(g_slot_windows[slot].video.mp3_path, path);
  text_copy(g_slot_windows[slot].audio.mp3_path, path);
}

// The sound kind in both windows, the slot and the audio view.
void set_sound_kind_of_slot(int slot, int kind) {
  g_slot_table[slot].sound_kind = kind;
  g_slot_windows[slot].video.sound_kind = kind;
  g_slot_windows[slot].audio.sound_kind = kind;
  g_slot_windows[slot].audio.view.sound_kind = kind;
}

// Covers the audio window's own fields only. The MP3 paths and the kind in the slot, the video
// window and the view come from set_mp3_paths and set_sound_kind_of_slot, which the callers run
// afterwards.
void set_audio_window_mp3(int slot, int file) {
  source_window_data& a = g_slot_windows[slot].audio;
  const infile_rec& f = g_infile_table[file];
  a.sample_rate = int(f.sample_rate);
  a.channels = f.channels;
  a.sound_kind = AUDIOSRC_MP3;
  a.title = f.path;
  text_copy(a.path, f.path);
}

}  // namespace

int slot_copy_index_data(int target, int source, import_progress& progress) {
  if (!slot_index_ok(target) || !slot_index_ok(source)) return -1;
  range_view_data& to = video_view(target);
  const range_view_data& from = video_view(source);
  // The video selection is carried over from the source, whereas video_view_loaded would select
  // everything. The sound further down is selected whole, and an empty source sound leaves the
  // target's entries alone.
  to.copy_video(from);
  to.sel_start = to.saved_start = from.sel_start;
  to.sel_end = to.saved_end = from.sel_end;
  to.scroll_width = 3 * (int(to.video.size()) + 64);
  to.scroll_height = 40;
  if (!audio_view(source).audio.empty()) {
    audio_view(target).copy_audio(audio_view(source));
    audio_view_loaded(audio_view(target));
  }
  return 0;
}

// Loads a slot's video and then its sound. A negative u asks for the file's own sound; otherwise
// unit u decides. Returns -1 for a bad file index or a video index that cannot be opened, and in
// both cases the sound is not touched.
int slot_import_video(int slot, int f, int u, import_progress& progress) {
  if (f < 0 || f >= g_infile_count) return -1;
  const infile_rec& file = g_infile_table[f];
  // Looks for the first usable slot with the same path, whose entries can be copied in memory. If
  // that is this very slot, or its view is empty, the index file is read instead.
  int source = -1;
  for (int i = 0; i < g_slot_count && source < 0; ++i)
    if (slot_usable(i) && std::strcmp(g_slot_table[i].path, file.path) == 0) source = i;
  if (source >= 0 && source != slot && slot_index_ok(slot) && !video_view(source).video.empty()) {
    video_view(slot).copy_video(video_view(source));
    video_view_loaded(video_view(slot));
  } else if (read_video_index(slot, file, progress) < 0) {
    return -1;
  }

  // The sound: the file's own, or unit u's.
  if (u < 0) {
    slot_import_audio(f, slot, progress);
  } else if (u <= g_unit_count && u < UNIT_CAPACITY && slot_index_ok(slot)) {
    // u may equal g_unit_count, the entry just behind the counted units, as long as it lies within
    // the table.
    unit_rec& unit = g_unit_table[u];
    // For a silent unit both from and mp3 are -1, so no branch below loads any sound.
    const int from = unit.sound_kind == AUDIOSRC_SILENCE ? -1 : slot_with_sound_of(unit, slot);
    const int mp3 = unit.sound_kind == AUDIOSRC_MP3 ? infile_find(unit.mp3_path) : -1;
    if (from >= 0 && !audio_view(from).audio.empty()) {
      audio_view(slot).copy_audio(audio_view(from));
      audio_view_loaded(audio_view(slot));
    } else if (unit.sound_kind == AUDIOSRC_SOURCE) {
      slot_import_audio(f, slot, progress);
      unit.sound_file_index = f;
    } else if (unit.sound_kind == AUDIOSRC_MP3 && mp3 >= 0) {
      slot_import_audio(mp3, slot, progress);
    }
    // Runs for MP3 sound even when the entries were copied from another slot, since the copy
    // brings neither the file index nor the window's rate, channels and title.
    if (mp3 >= 0) {
      unit.sound_file_index = mp3;
      set_audio_window_mp3(slot, mp3);
    }
  }
  progress.hide();
  return 0;
}

// Takes the file first and the slot second, the reverse of slot_import_video. Returns -1 for a bad
// file index, a file that cannot be opened or a short header. Damage in a later entry still
// returns 0 and keeps the entries before it, so callers that need a minimum have to count them.
int slot_import_audio(int f, int slot, import_progress& progress) {
  if (f < 0 || f >= g_infile_count) return -1;
  const infile_rec& file = g_infile_table[f];
  file_ptr in_file(std::fopen(file.audio_index_path, "rb"));
  if (!in_file) return -1;
  index_reader in(in_file.get());
  progress.show(text_printf("导入%s音频数据文件", file.path), "开始导入编辑音频数据文件");
  progress.second_bar(2000, 0);
  std::uint8_t buf[AIDX_ENTRY_SIZE];
  aidx_header_rec header;
  int result = 0;
  if (!in.read(buf, AIDX_HEADER_SIZE)) result = -1;
  if (result == 0) aidx_header_load(buf, header);
  const int n = result == 0 ? header.entry_count : 0;
  if (slot_index_ok(slot) && n > 0) {
    range_view_data& view = audio_view(slot);
    // The old sound goes only once the header has promised entries; with a count of 0 the view
    // keeps what it had.
    view.release_audio();
    text_copy(g_slot_windows[slot].audio.path, file.path);
    progress.second_bar(n, 0);
    bool whole = true;
    for (int i = 0; i < n && whole; ++i) {
      aidx_entry_rec e;
      whole = in.read(buf, AIDX_ENTRY_SIZE);
      if (!whole) break;
      aidx_entry_load(buf, e);
      // Lengths are bounded by what the file still holds.
      whole = e.data_len >= 0 && e.level_count >= 0 &&
              std::uint64_t(e.data_len) + 4ull * std::uint64_t(e.level_count) <= in.left();
      // An entry with 400 data bytes and 10 levels needs 400 + 4 * 10 = 440 bytes left, as each
      // level is a 16-bit value for the left and one for the right. Testing this before the
      // allocations keeps a broken length from asking for a huge block, and the 64-bit sum cannot
      // wrap.
      if (!whole) break;
      // The three blocks stay in unique_ptrs until all reads succeed, so leaving the loop halfway
      // frees them. In the file the data comes first, then all left levels, then all right ones.
      std::unique_ptr<std::uint8_t[]> data(e.data_len > 0 ? new std::uint8_t[std::size_t(e.data_len)] : nullptr);
      std::unique_ptr<std::int16_t[]> left, right;
      if (e.level_count > 0) {
        left.reset(new std::int16_t[std::size_t(e.level_count)]);
        right.reset(new std::int16_t[std::size_t(e.level_count)]);
      }
      whole = (!data || in.read(data.get(), std::uint64_t(e.data_len))) &&
              (!left || (in.read(left.get(), 2ull * std::uint64_t(e.level_count)) &&
                         in.read(right.get(), 2ull * std::uint64_t(e.level_count))));
      if (!whole) break;
      // The levels are stored little-endian, as this machine keeps them.
      e.data = data.release();
      e.levels_left = left.release();
      e.levels_right = right.release();
      view.audio.push_back(e);
      if (i % 10 == 0) progress.status("导入音频数据文件[" + std::to_string(i) + "/" + std::to_string(n) + "]");
      progress.second_bar(n, i);
    }
    // As with the video, the configuration follows the last entry, so it is read only if the loop
    // got through all of them, and it ends up complete or empty.
    std::int32_t len = 0;
    if (whole && header.sound_format == 10 && in.read_int32(len) && len > 0 && len <= INDEX_CONFIG_CAPACITY) {
      view.aac_config.resize(std::size_t(len));
      if (!in.read(view.aac_config.data(), std::uint64_t(len))) view.aac_config.clear();
    }
    audio_view_loaded(view);
  }
  progress.hide();
  return result;
}

namespace {

// A slot about to get a fresh pair of windows: any old ones and their data go.
void slot_start_fresh(int slot) {
  // State 2 means the slot was used before, so its windows are closed again through slot_release.
  // A slot never handed out just has its data reset. The row on screen equals the slot index.
  if (g_slot_table[slot].state == 2) slot_release(slot);
  g_slot_windows[slot].video.reset();
  g_slot_windows[slot].audio.reset();
  slot_place(slot, slot);
}

void slot_handed_out(int slot) {
  // With g_slot_count at 3, taking slot 3 raises it to 4, while reusing slot 1 leaves it at 3.
  if (slot == g_slot_count) ++g_slot_count;
}

}  // namespace

int slot_open_file(int f, import_progress& progress) {
  if (f < 0 || f >= g_infile_count) return -1;
  const int k = slot_choose();
  if (k < 0) return -1;
  slot_start_fresh(k);
  slot_fill_from_file(k, f);
  editslot_rec& s = g_slot_table[k];
  s.sound_kind = AUDIOSRC_SOURCE;
  s.mp3_path[0] = '\0';
  for (source_window_data* w : {&g_slot_windows[k].video, &g_slot_windows[k].audio}) {
    w->selected = true;
    w->sound_kind = AUDIOSRC_SOURCE;
    w->mp3_path[0] = '\0';
  }
  slot_handed_out(k);
  // The result of the import is not passed on: if the index cannot be opened, the slot is still
  // open, with empty views, and its index is returned.
  slot_import_video(k, f, -1, progress);
  return k;
}

// Makes a second slot on the same file from the data in memory; no index file is read. The video
// selection is kept, the sound is selected whole.
int slot_clone(int a, import_progress& progress) {
  if (a < 0 || a >= SLOT_CAPACITY) return -1;
  const int n = slot_choose();
  if (n < 0) return -1;
  slot_start_fresh(n);
  const editslot_rec& from = g_slot_table[a];
  editslot_rec& to = g_slot_table[n];
  text_copy(to.path, from.path);
  to.sound_kind = from.sound_kind;
  text_copy(to.mp3_path, from.mp3_path);
  to.duration_s = from.duration_s;
  to.file_size = from.file_size;
  to.width = from.width;
  to.height = from.height;
  to.frame_rate = from.frame_rate;
  to.file_index = from.file_index;
  to.in_use = 1;
  to.state = 1;
  const source_window_data& video_from = g_slot_windows[a].video;
  const source_window_data& audio_from = g_slot_windows[a].audio;
  source_window_data& video = g_slot_windows[n].video;
  source_window_data& audio = g_slot_windows[n].audio;
  text_copy(video.path, video_from.path);
  text_copy(video.index_path, video_from.index_path);
  video.sound_kind = video_from.sound_kind;
  text_copy(video.mp3_path, video_from.mp3_path);
  video.file_index = from.file_index;
  video.video_codec = video_from.video_codec;
  video.title = text_printf("FLV编辑单元[%d] %s视频编辑窗口", n, to.path);
  text_copy(audio.mp3_path, video_from.mp3_path);
  text_copy(audio.path, audio_from.path);
  text_copy(audio.index_path, audio_from.index_path);
  audio.file_index = audio_from.file_index;
  audio.title = text_printf("%s音频编辑窗口", to.path);
  video.selected = audio.selected = true;
  slot_copy_index_data(n, a, progress);
  slot_handed_out(n);
  return n;
}

// Opens file f in a slot for editing unit u. The unit's sound kind, MP3 path and ranges are then
// put into the slot, and the unit remembers the slot.
int slot_open_for_unit(int u, int f, import_progress& progress) {
  if (u < 0 || u > g_unit_count || u >= UNIT_CAPACITY || f < 0 || f >= g_infile_count) return -1;
  const int k = slot_choose();
  if (k < 0) return -1;
  // Has to be read now, because slot_fill_from_file sets the state to 1. It chooses between the
  // two forms of the audio title below.
  const bool reused = g_slot_table[k].state == 2;
  slot_start_fresh(k);
  slot_fill_from_file(k, f);
  slot_handed_out(k);
  slot_import_video(k, f, u, progress);
  unit_rec& unit = g_unit_table[u];
  set_sound_kind_of_slot(k, unit.sound_kind);
  set_mp3_paths(nullptr, k, unit.mp3_path);
  source_window_data& audio = g_slot_windows[k].audio;
  if (unit.sound_kind == AUDIOSRC_SILENCE)
    audio.title = reused ? std::string("使用静音作为该单元声音") : text_printf("FLV编辑单元[%d] 使用静音窗口[静音]", k);
  else if (unit.sound_kind == AUDIOSRC_MP3)
    audio.title = reused ? text_printf("使用%s作为该单元声音", unit.mp3_path)
                         : text_printf("FLV编辑单元[%d] %s声音编辑窗口[MP3文件]", k, unit.mp3_path);
  else if (!reused)
    audio.title = text_printf("FLV编辑单元[%d] %s声音编辑窗口[FLV伴音]", k, g_slot_table[k].path);
  // Has to follow the import, which selects all entries and would overwrite the unit's ranges.
  audio.view.select(unit.audio_start, unit.audio_end);
  g_slot_windows[k].video.view.select(unit.video_start, unit.video_end);
  unit.slot = k;
  return k;
}

// ---- a unit's sound ----------------------------------------------------------------

namespace {

// The sound kind in the unit, both windows, the slot and the audio view.
void set_sound_kind(unit_rec& unit, int slot, int kind) {
  unit.sound_kind = std::uint8_t(kind);
  set_sound_kind_of_slot(slot, kind);
}

// Clamps the index into the entries, so -1 gives the first time and a too large index the last.
// With no entries it returns 0.
std::int32_t entry_time(const std::vector<aidx_entry_rec>& e, int i) {
  if (e.empty()) return 0;
  return e[std::size_t(std::clamp(i, 0, int(e.size()) - 1))].time_ms;
}

}  // namespace

// Makes the unit silent: clears the MP3 paths, frees the audio effects and sets a range as long as
// the video. The audio view keeps its entries, but the slot's kind is now silence, so a later
// change to source sound or an MP3 reads the index again.
int unit_sound_silence(int u, int slot) {
  if (!slot_index_ok(slot) || u < 0 || u > g_unit_count || u >= UNIT_CAPACITY) return -1;
  unit_rec& unit = g_unit_table[u];
  set_sound_kind(unit, slot, AUDIOSRC_SILENCE);
  set_mp3_paths(&unit, slot, "");
  if (unit.aeffect_count > 0) {
    // Each effect's extra block goes before the array that holds the pointers to it. These blocks
    // are released with free, so they have to come from malloc and not from new.
    for (int i = 0; i < unit.aeffect_count; ++i) {
      if (unit.aeffects[i].extra_len > 0) std::free(unit.aeffects[i].extra);
      unit.aeffects[i].extra = nullptr;
      unit.aeffects[i].extra_len = 0;
    }
    std::free(unit.aeffects);
  }
  unit.aeffects = nullptr;
  unit.aeffect_count = 0;
  // Uses the times stored in the unit, not the slot's selection. For 3000 ms the range becomes 0
  // to 100 in entries and 0 to 3000 in ms.
  const std::uint32_t duration = std::uint32_t(unit.video_end_ms - unit.video_start_ms);
  unit.audio_start = 0;
  unit.audio_start_ms = 0;
  unit.audio_end = std::int32_t(duration / 30);
  unit.audio_end_ms = std::int32_t(duration);
  g_slot_windows[slot].audio.title = text_printf("FLV编辑单元[%d] 静音作为声音", slot);
  audio_view(slot).scroll_width = 10;
  audio_view(slot).scroll_height = 40;
  return 0;
}

namespace {

// The audio range follows the video range's length D: the end moves when
// the sound after the start is long enough, else the start moves.
void fit_own_sound(unit_rec& unit, range_view_data& view, std::uint32_t vstart, std::uint32_t d) {
  const std::vector<aidx_entry_rec>& e = view.audio;
  const int c = int(e.size());
  // Take sound from 0 to 10000 ms, a selection from 4000 to 9000. With d = 5000 there are 6000 ms
  // after the start, so the end moves to the entry found for 9000. With d = 7000 that is too
  // little, but 7000 is below 9000 - 0, so the end stays and the start moves to the entry found
  // for vstart. With d = 9500 neither holds and the range stays.
  const std::uint32_t ta = std::uint32_t(entry_time(e, view.sel_start));
  if (d < std::uint32_t(entry_time(e, c - 1)) - ta) {
    const int k = sound_range_search(e, ta + d);
    if (k < 0) return;
    unit.audio_end = view.sel_end = view.saved_end = k;
    unit.audio_end_ms = entry_time(e, k);
  } else if (d < std::uint32_t(entry_time(e, view.sel_end)) - std::uint32_t(entry_time(e, 0))) {
    const int k = sound_range_search(e, vstart);
    if (k < 0) return;
    unit.audio_start = view.sel_start = view.saved_start = k;
    unit.audio_start_ms = entry_time(e, k);
  }
}

// The end found for time t (the value stays when the search finds none).
void set_audio_end_at(unit_rec& unit, range_view_data& view, std::uint32_t t) {
  const int k = sound_range_search(view.audio, t);
  if (k < 0) return;
  // Unit, selection and saved selection take the same index, and the time is that of the entry
  // found, not t itself.
  unit.audio_end = view.sel_end = view.saved_end = k;
  unit.audio_end_ms = entry_time(view.audio, k);
}
void set_audio_start_at(unit_rec& unit, range_view_data& view, std::uint32_t t) {
  const int k = sound_range_search(view.audio, t);
  if (k < 0) return;
  unit.audio_start = view.sel_start = view.saved_start = k;
  unit.audio_start_ms = entry_time(view.audio, k);
}

// An MP3 too short for the video range (or with too few frames) cannot be the unit's sound.
bool mp3_too_short(const std::vector<aidx_entry_rec>& e, std::uint32_t d) {
  // At least six entries are needed, and the MP3 has to be longer than the video range: from 0 to
  // 5000 ms it serves d = 4999 but not d = 5000.
  const int c = int(e.size());
  return c <= 5 || d >= std::uint32_t(entry_time(e, c - 1) - entry_time(e, 0));
}

}  // namespace

// Brings a unit's sound in line with the choice made in one of the slot's windows: the audio
// window for SOUND_UPDATE_AUDIO_RANGE, the video window for the other mode. f is the file whose
// own sound is meant. It returns 0 in all cases, also for ignored input and when it falls back to
// silence. Here u has to be a counted unit.
int unit_sound_update(int mode, int u, int f, int slot, import_progress& progress) {
  if ((mode != SOUND_UPDATE_AUDIO_RANGE && mode != SOUND_UPDATE_VIDEO_RANGE) || !slot_index_ok(slot) || u < 0 ||
      u >= g_unit_count)
    return 0;
  unit_rec& unit = g_unit_table[u];
  editslot_rec& s = g_slot_table[slot];
  source_window_data& chooser =
      mode == SOUND_UPDATE_AUDIO_RANGE ? g_slot_windows[slot].audio : g_slot_windows[slot].video;
  const range_view_data& video = video_view(slot);
  range_view_data& view = audio_view(slot);
  const std::uint32_t vstart = std::uint32_t(
      video.video.empty()
          ? 0
          : video.video[std::size_t(std::clamp(video.sel_start, 0, int(video.video.size()) - 1))].time_ms);
  const std::uint32_t vend =
      std::uint32_t(video.video.empty()
                        ? 0
                        : video.video[std::size_t(std::clamp(video.sel_end, 0, int(video.video.size()) - 1))].time_ms);
  const std::uint32_t d = vend - vstart;
  // The old range is kept from before any change, because aeffects_fit_range at the end needs it
  // next to the new one.
  const int a0 = unit.audio_start, b0 = unit.audio_end;
  // Leaves without fitting the effects, since unit_sound_silence has just removed them.
  auto silence = [&] {
    unit_sound_silence(u, slot);
    return 0;
  };

  if (chooser.sound_kind == AUDIOSRC_SILENCE) return silence();
  if (chooser.sound_kind == AUDIOSRC_SOURCE) {
    // The slot's kind still tells what the audio view holds, so this test has to come before
    // set_sound_kind. If the view already holds source sound, its entries and selection are kept.
    if (s.sound_kind != AUDIOSRC_SOURCE) {
      unit.sound_file_index = f;
      if (slot_import_audio(f, slot, progress) < 0) return silence();
    }
    unit.sound_rate = s.sound_rate;
    unit.sound_channels = std::uint8_t(s.sound_channels);
    set_sound_kind(unit, slot, AUDIOSRC_SOURCE);
    set_mp3_paths(&unit, slot, "");
    const int c = int(view.audio.size());
    if (c < 3) return silence();
    // Brings a selection left from other entries back into range before it is used as the unit's
    // range.
    view.sel_start = std::clamp(view.sel_start, 0, c - 1);
    view.sel_end = std::clamp(view.sel_end, 0, c - 1);
    unit.audio_start = view.sel_start;
    unit.audio_end = view.sel_end;
    unit.audio_start_ms = entry_time(view.audio, view.sel_start);
    unit.audio_end_ms = entry_time(view.audio, view.sel_end);
    fit_own_sound(unit, view, vstart, d);
    view.scroll_width = c * 40;
    g_slot_windows[slot].audio.title = text_printf("FLV编辑单元[%d] %s文件声音编辑窗口[FLV文件伴音]", slot, s.path);
  } else if (chooser.sound_kind == AUDIOSRC_MP3) {
    char mp3[ZARV_TEXT_LEN];
    text_copy(mp3, chooser.mp3_path);
    // The slot already holds this MP3, so it is not read again and the user's selection is the
    // starting point.
    if (s.sound_kind == AUDIOSRC_MP3 && std::strcmp(s.mp3_path, mp3) == 0) {
      if (mp3_too_short(view.audio, d)) return silence();
      set_sound_kind(unit, slot, AUDIOSRC_MP3);
      set_mp3_paths(&unit, slot, mp3);
      const int c = int(view.audio.size());
      view.sel_start = std::clamp(view.sel_start, 0, c - 1);
      view.sel_end = std::clamp(view.sel_end, 0, c - 1);
      const std::uint32_t ta = std::uint32_t(entry_time(view.audio, view.sel_start));
      // Take an MP3 from 0 to 60000 ms with 50000 to 58000 selected. For d = 5000 the start stays
      // and the end goes to 55000. For d = 20000 the end stays and the start goes to the entry
      // found for vstart. For d = 59000 the range begins at the first entry; mp3_too_short has
      // made sure that the end still lies before the last one.
      if (d < std::uint32_t(entry_time(view.audio, c - 1)) - ta) {
        unit.audio_start = view.sel_start;
        unit.audio_start_ms = int(ta);
        set_audio_end_at(unit, view, ta + d);
      } else if (d < std::uint32_t(entry_time(view.audio, view.sel_end) - entry_time(view.audio, 0))) {
        unit.audio_end = view.sel_end;
        unit.audio_end_ms = entry_time(view.audio, view.sel_end);
        set_audio_start_at(unit, view, vstart);
      } else {
        unit.audio_start = view.sel_start = view.saved_start = 0;
        unit.audio_start_ms = entry_time(view.audio, 0);
        set_audio_end_at(unit, view, std::uint32_t(entry_time(view.audio, 0)) + d);
      }
    } else {
      // Another MP3 has to be in the input file table and its index has to open, otherwise the
      // unit turns silent. From here on the entries of the old sound may be gone.
      const int file = infile_find(mp3);
      if (file < 0 || slot_import_audio(file, slot, progress) < 0) return silence();
      unit.sound_file_index = file;
      if (mp3_too_short(view.audio, d)) return silence();
      set_audio_window_mp3(slot, file);
      set_sound_kind(unit, slot, AUDIOSRC_MP3);
      set_mp3_paths(&unit, slot, g_infile_table[file].path);
      // The rate and channels are taken from the file record into the slot and the unit, but just
      // when a new MP3 is loaded; the branch above leaves them as they are.
      s.sound_rate = int(g_infile_table[file].sample_rate);
      s.sound_channels = g_infile_table[file].channels;
      unit.sound_rate = s.sound_rate;
      unit.sound_channels = std::uint8_t(s.sound_channels);
      // A newly loaded sound has no earlier selection to keep, so the range starts at the first
      // entry and runs for the length of the video.
      unit.audio_start = view.sel_start = view.saved_start = 0;
      unit.audio_start_ms = entry_time(view.audio, 0);
      set_audio_end_at(unit, view, std::uint32_t(entry_time(view.audio, 0)) + d);
    }
    view.scroll_width = int(view.audio.size()) * 40;
    g_slot_windows[slot].audio.title =
        text_printf("FLV编辑单元[%d] %s文件声音编辑窗口[MP3文件]", slot, g_slot_windows[slot].audio.mp3_path);
  } else {
    return 0;
  }
  // Runs last, when the unit's range and the view's entries are final. a0 and b0 are the range the
  // effects were set for.
  const int fit = mode == SOUND_UPDATE_AUDIO_RANGE ? AFX_FIT_BY_MODE : AFX_FIT_SHIFT;
  aeffects_fit_range(unit, fit, g_slot_windows[slot].audio.range_mode, a0, b0, view.audio);
  return 0;
}

// A silent unit has no sound file, so nothing is looked up and -99 is returned. Otherwise the path
// is searched anew in the file table instead of using the stored sound_file_index.
int unit_sound_file(const unit_rec& unit) {
  if (unit.sound_kind == AUDIOSRC_SILENCE) return -99;
  return infile_find(unit.sound_kind == AUDIOSRC_MP3 ? unit.mp3_path : unit.source_path);
}
