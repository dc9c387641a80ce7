#include "project/project_file.h"

#include "project/edit_slots.h"
#include "project/media_probe.h"
#include "project/record_layout.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

project_slot_opener g_project_slot_opener = project_open_slot_data;

namespace {

const char PROJECT_MAGIC[] = "zcp";
const char* const CAPTION_OPEN = "打开FLV编辑工程文件";
const char* const CAPTION_SAVE = "保存FLV编辑工程文件";

// ---- writing ---------------------------------------------------------------

// Buffered writes that remember the first failure.
class project_out {
public:
  explicit project_out(std::FILE* f) : f_(f) {}
  void put(const void* p, std::size_t n) {
    if (ok_ && n > 0 && std::fwrite(p, 1, n, f_) != n) ok_ = false;
  }
  void zeros(std::size_t n) {
    const std::vector<std::uint8_t> z(n, 0);
    put(z.data(), n);
  }
  bool ok() const { return ok_; }

private:
  std::FILE* f_;
  bool ok_ = true;
};

// The two kinds of effect records as the file stores them.
struct video_effects {
  using rec = veffect_rec;
  static constexpr std::size_t size = VEFFECT_REC_SIZE;
  static bool load(const std::uint8_t* in, rec& e) { return veffect_rec_load(in, e); }
  static void store(const rec& e, std::uint8_t* out) { veffect_rec_store(e, out); }
  // A second video's extra block is a run-time cache: only its length is
  // stored, and it is rebuilt from second_video_path before use.
  static bool keeps_extra(const rec& e) { return e.kind != VEFFECT_SECOND_VIDEO; }
};
struct audio_effects {
  using rec = aeffect_rec;
  static constexpr std::size_t size = AEFFECT_REC_SIZE;
  static bool load(const std::uint8_t* in, rec& e) {
    aeffect_rec_load(in, e);
    return true;
  }
  static void store(const rec& e, std::uint8_t* out) { aeffect_rec_store(e, out); }
  static bool keeps_extra(const rec&) { return true; }
};

// The records of one kind, then their extra blocks.
template <class Kind>
void write_effects(project_out& out, const typename Kind::rec* effects, std::int32_t count) {
  for (int i = 0; i < count; ++i) {
    std::uint8_t record[Kind::size];
    Kind::store(effects[i], record);
    out.put(record, sizeof record);
  }
  for (int i = 0; i < count; ++i) {
    const auto& effect = effects[i];
    if (effect.extra_len <= 0) continue;
    if (!Kind::keeps_extra(effect) || effect.extra == nullptr)
      out.zeros(static_cast<std::size_t>(effect.extra_len));
    else
      out.put(effect.extra, static_cast<std::size_t>(effect.extra_len));
  }
}

void write_unit(project_out& out, const unit_rec& unit) {
  std::uint8_t record[UNIT_REC_SIZE];
  unit_rec_store(unit, record);
  out.put(record, sizeof record);
  write_effects<video_effects>(out, unit.veffects, unit.veffect_count);
  write_effects<audio_effects>(out, unit.aeffects, unit.aeffect_count);
}

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The hidden temporary a save of this project writes first, then renames:
// ".zrj.<name>." and a unique tail.
std::string temp_prefix_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return ".zrj." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
}

// A save killed before its rename left its temporary beside the project:
// the next save of the project takes it away.
void remove_stale_temporaries(const std::string& folder, const std::string& prefix, const std::string& mine) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && entry.path().string() != mine && entry.is_regular_file(ec))
      std::filesystem::remove(entry.path(), ec);
  }
}

// ---- reading ----------------------------------------------------------------

// The whole file, mapped read-only.
class mapped_file {
public:
  explicit mapped_file(const char* path) {
    file_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return;
    DWORD high = 0;
    const DWORD low = GetFileSize(file_, &high);
    size_ = (std::uint64_t(high) << 32) | low;
    opened_ = true;
    if (size_ == 0) return;
    mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping_ != nullptr) view_ = static_cast<const std::uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
    if (view_ == nullptr) opened_ = false;
  }
  ~mapped_file() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    if (mapping_ != nullptr) CloseHandle(mapping_);
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  bool opened() const { return opened_; }
  const std::uint8_t* data() const { return view_; }
  std::uint64_t size() const { return size_; }

private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE mapping_ = nullptr;
  const std::uint8_t* view_ = nullptr;
  std::uint64_t size_ = 0;
  bool opened_ = false;
};

// A cursor over the file's bytes that refuses to pass its end.
class project_in {
public:
  project_in(const std::uint8_t* data, std::uint64_t size) : data_(data), size_(size) {}
  const std::uint8_t* take(std::uint64_t n) {
    if (n > size_ - at_) return nullptr;
    const std::uint8_t* p = data_ + at_;
    at_ += n;
    return p;
  }
  std::uint64_t left() const { return size_ - at_; }

private:
  const std::uint8_t* data_;
  std::uint64_t size_;
  std::uint64_t at_ = 0;
};

// A unit read from the file, owning its effects until it joins the table.
struct staged_unit {
  unit_rec unit{};
  bool keep = false;
  int file_index = -1;
  std::string lost_mp3;  // the MP3 sound that was not in the file list
  staged_unit() = default;
  staged_unit(const staged_unit&) = delete;
  staged_unit& operator=(const staged_unit&) = delete;
  ~staged_unit() { unit_release_effects(unit); }
};

void* copy_block(const std::uint8_t* bytes, std::int32_t len) {
  void* block = std::malloc(static_cast<std::size_t>(len));
  if (block != nullptr) std::memcpy(block, bytes, static_cast<std::size_t>(len));
  return block;
}

// Reads an effect count's records and then their extra blocks into an array
// the unit owns from the start. False when the count or a length does not
// fit the file, a text is unterminated, or memory runs out.
template <class Kind>
bool read_effects(project_in& in, typename Kind::rec*& array, std::int32_t& owned, std::int32_t count) {
  using rec = typename Kind::rec;
  if (count < 0 || std::uint64_t(count) * Kind::size > in.left()) return false;
  if (count == 0) return true;
  auto* effects = static_cast<rec*>(std::calloc(static_cast<std::size_t>(count), sizeof(rec)));
  if (effects == nullptr) return false;
  array = effects;
  owned = count;  // released with the unit from here on
  for (int i = 0; i < count; ++i)
    if (!Kind::load(in.take(Kind::size), effects[i]) || effects[i].extra_len < 0) return false;
  for (int i = 0; i < count; ++i) {
    rec& effect = effects[i];
    if (effect.extra_len == 0) continue;
    const std::uint8_t* bytes = in.take(static_cast<std::uint64_t>(effect.extra_len));
    if (bytes == nullptr) return false;
    if (!Kind::keeps_extra(effect)) {
      effect.extra_len = 0;
      continue;
    }
    effect.extra = copy_block(bytes, effect.extra_len);
    if (effect.extra == nullptr) {
      effect.extra_len = 0;
      return false;
    }
  }
  return true;
}

// The count that ends an index file's 20-byte head (frames of a video
// index, entries of an audio index); -1 when the head cannot be read.
int index_head_count(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return -1;
  std::uint8_t head[20];
  const bool whole = std::fread(head, 1, sizeof head, f) == sizeof head;
  std::fclose(f);
  if (!whole) return -1;
  return static_cast<int>(head[16] | (head[17] << 8) | (head[18] << 16) | (std::uint32_t(head[19]) << 24));
}

// Video ranges that no editor could have written: the file is damaged. The
// audio range is not judged here: a unit cut from a source without sound
// keeps whatever its record held.
bool unit_ranges_consistent(const unit_rec& u) {
  if (u.sound_kind > AUDIOSRC_MP3) return false;
  if (u.video_start < 0 || u.video_start > u.video_end) return false;
  if (u.key_start < -1 || u.key_start > u.video_start) return false;
  return true;
}

// The unit's sound becomes silence of the video's length, as when its MP3
// file cannot be had: its audio effects go with the sound.
void make_silent(unit_rec& u) {
  u.sound_kind = AUDIOSRC_SILENCE;
  u.mp3_path[0] = '\0';
  const std::int32_t duration = u.video_end_ms - u.video_start_ms;
  u.audio_start = 0;
  u.audio_start_ms = 0;
  u.audio_end = duration / 30;
  u.audio_end_ms = duration;
  for (int i = 0; i < u.aeffect_count; ++i) std::free(u.aeffects[i].extra);
  std::free(u.aeffects);
  u.aeffects = nullptr;
  u.aeffect_count = 0;
}

// Effect ranges must lie inside the source's frames.
bool effect_ranges_fit(const unit_rec& u, int frames) {
  for (int i = 0; i < u.veffect_count; ++i) {
    const veffect_rec& e = u.veffects[i];
    if (e.start_frame < 0 || e.start_frame > e.end_frame || e.end_frame > frames) return false;
  }
  return true;
}

// Decides whether a well-formed unit fits the current file list (dropped
// silently when not). False only when its ranges show the file is damaged.
bool judge_unit(staged_unit& s) {
  unit_rec& u = s.unit;
  if (!unit_ranges_consistent(u)) return false;
  const int i = infile_find(u.source_path);
  if (i < 0) return true;
  const infile_rec& file = g_infile_table[i];
  if (u.sound_kind == AUDIOSRC_MP3 && infile_find(u.mp3_path) < 0) {
    s.lost_mp3 = u.mp3_path;
    make_silent(u);
  }
  if (!unit_index_file_check(file.video_index_path, file.audio_index_path, u.video_end, u.sound_kind, u.audio_end))
    return true;
  if (!effect_ranges_fit(u, index_head_count(file.video_index_path))) return false;
  s.keep = true;
  s.file_index = i;
  return true;
}

int refuse(int result) {
  MessageBoxA(nullptr, result == PROJECT_BAD_VERSION ? "工程文件版本不符，不能打开" : "工程文件已损坏，不能打开",
              CAPTION_OPEN, MB_OK);
  return result;
}

// Reads and checks every unit block; nothing global changes.
int parse_project(const mapped_file& file, std::vector<std::unique_ptr<staged_unit>>& units) {
  project_in in(file.data(), file.size());
  const std::uint8_t* head = in.take(PROJ_HEADER_SIZE);
  if (head == nullptr) return refuse(PROJECT_BAD_MAGIC);
  proj_header_rec header;
  proj_header_rec_load(head, header);
  if (std::memcmp(header.magic, PROJECT_MAGIC, sizeof header.magic) != 0) return refuse(PROJECT_BAD_MAGIC);
  if (header.version != PROJECT_VERSION) return refuse(PROJECT_BAD_VERSION);
  const std::int32_t count = header.unit_count;
  if (count < 0 || count >= UNIT_CAPACITY) return refuse(PROJECT_CORRUPT);
  for (int n = 0; n < count; ++n) {
    auto staged = std::make_unique<staged_unit>();
    const std::uint8_t* record = in.take(UNIT_REC_SIZE);
    if (record == nullptr) return refuse(PROJECT_CORRUPT);
    // The arrays are empty until read: a unit refused half-way frees only
    // what it holds.
    unit_rec& unit = staged->unit;
    const bool texts_ok = unit_rec_load(record, unit);
    const std::int32_t video_count = unit.veffect_count, audio_count = unit.aeffect_count;
    unit.veffect_count = unit.aeffect_count = 0;
    if (!texts_ok) return refuse(PROJECT_CORRUPT);
    const bool effects_ok = read_effects<video_effects>(in, unit.veffects, unit.veffect_count, video_count) &&
                            read_effects<audio_effects>(in, unit.aeffects, unit.aeffect_count, audio_count);
    if (!effects_ok || !judge_unit(*staged)) return refuse(PROJECT_CORRUPT);
    units.push_back(std::move(staged));
  }
  if (in.left() != 0) return refuse(PROJECT_CORRUPT);
  return PROJECT_OK;
}

std::vector<project_unit_not_opened> g_units_not_opened;

void note_not_opened(int number, const staged_unit& s, bool left_out) {
  g_units_not_opened.push_back({number, s.unit.source_path, left_out ? std::string() : s.lost_mp3});
}

// Moves the kept units into the (reset) table, each into a slot of its own;
// notes those that do not open as saved.
void commit_units(std::vector<std::unique_ptr<staged_unit>>& units) {
  g_units_not_opened.clear();
  int number = 0;
  for (auto& staged : units) {
    ++number;
    if (!staged->keep || g_unit_count >= UNIT_CAPACITY - 1) {
      note_not_opened(number, *staged, true);
      continue;
    }
    // The record goes into the table first: the slot opener reads it there.
    unit_rec& unit = g_unit_table[g_unit_count];
    unit = staged->unit;
    staged->unit.veffects = nullptr;  // the table owns the effects now
    staged->unit.veffect_count = 0;
    staged->unit.aeffects = nullptr;
    staged->unit.aeffect_count = 0;
    unit.file_index = staged->file_index;
    unit.frame_rate = g_infile_table[staged->file_index].frame_rate;
    const int slot = g_project_slot_opener(staged->file_index, unit);
    if (slot < 0) {  // no slot left: the unit is dropped
      unit_release_effects(unit);
      note_not_opened(number, *staged, true);
      continue;
    }
    unit.slot = slot;
    ++g_unit_count;
    if (!staged->lost_mp3.empty()) note_not_opened(number, *staged, false);
  }
}

}  // namespace

int project_write(const char* path) {
  const std::string target(path);
  const std::string folder = folder_of(target), prefix = temp_prefix_of(target);
  const std::string temp = platform_make_temp_file(folder.c_str(), prefix.c_str());
  if (!temp.empty()) remove_stale_temporaries(folder, prefix, temp);
  std::FILE* f = temp.empty() ? nullptr : std::fopen(temp.c_str(), "wb");
  bool ok = f != nullptr;
  if (ok) {
    project_out out(f);
    proj_header_rec header{};
    std::memcpy(header.magic, PROJECT_MAGIC, sizeof header.magic);
    header.version = PROJECT_VERSION;
    header.unit_count = g_unit_count;
    std::uint8_t head[PROJ_HEADER_SIZE];
    proj_header_rec_store(header, head);
    out.put(head, sizeof head);
    for (int i = 0; i < g_unit_count; ++i) write_unit(out, g_unit_table[i]);
    ok = out.ok() && std::fflush(f) == 0;
    ok = (std::fclose(f) == 0) && ok;
    ok = ok && MoveFileA(temp.c_str(), target.c_str());
  }
  if (!ok) {
    if (!temp.empty()) DeleteFileA(temp.c_str());
    MessageBoxA(nullptr, "保存FLV编辑工程文件失败", CAPTION_SAVE, MB_OK);
    return PROJECT_CANNOT_OPEN;
  }
  return PROJECT_OK;
}

int project_read(const char* path) {
  const mapped_file file(path);
  if (!file.opened()) return PROJECT_CANNOT_OPEN;
  std::vector<std::unique_ptr<staged_unit>> units;
  const int result = parse_project(file, units);
  if (result != PROJECT_OK) return result;
  project_reset();
  commit_units(units);
  g_dirty = 0;
  return PROJECT_OK;
}

const std::vector<project_unit_not_opened>& project_units_not_opened() { return g_units_not_opened; }

std::string project_not_opened_text(const char* project_path, const std::vector<project_unit_not_opened>& units) {
  std::string text = std::string("工程文件") + project_path + "中有单元不能按原样打开：\n";
  std::vector<std::string> gone;
  const auto note_gone = [&](const std::string& path) {
    if (!path.empty() && file_length(path.c_str()) == 0 && std::find(gone.begin(), gone.end(), path) == gone.end())
      gone.push_back(path);
  };
  char line[1200];
  for (const project_unit_not_opened& u : units) {
    if (u.mp3_path.empty())
      std::snprintf(line, sizeof line, "单元%d（%s）没有打开\n", u.number, u.source_path.c_str());
    else
      std::snprintf(line, sizeof line, "单元%d的MP3声音%s没有找到，改为静音\n", u.number, u.mp3_path.c_str());
    text += line;
    note_gone(u.mp3_path.empty() ? u.source_path : u.mp3_path);
  }
  for (const std::string& path : gone) text += "文件" + path + "不存在\n";
  text += "工程作为新工程打开，原工程文件保持不变，保存时请另取文件名";
  return text;
}

void project_reset() {
  if (g_playing) {
    g_playing = 0;
    Sleep(500);
  }
  g_slot_count = 0;
  // The windows and their index data go before the records they show.
  slot_release_all();
  for (editslot_rec& slot : g_slot_table) {
    if (slot.playing) {
      slot.playing = 0;
      slot.playing2 = 0;
      Sleep(200);
    }
    slot.in_use = 0;
    slot.state = 0;
    slot.video_hwnd = nullptr;
    slot.video_wnd = nullptr;
    slot.audio_wnd = nullptr;
  }
  for (int i = 0; i < g_unit_count; ++i) unit_release_effects(g_unit_table[i]);
  g_unit_count = 0;
  g_dirty = 0;
}

bool unit_index_file_check(const char* video_index_path, const char* audio_index_path, int video_end, int sound_kind,
                           int audio_end) {
  const int frames = index_head_count(video_index_path);
  if (frames < 0 || video_end < 1 || video_end > frames - 1) return false;
  const int entries = index_head_count(audio_index_path);
  if (entries < 0) return false;
  // The source's own sound ranges over entries of its audio index (a source
  // without sound has none, and its units no range); for silence audio_end
  // counts 30 ms steps and has nothing to match.
  if (sound_kind == AUDIOSRC_SOURCE && entries > 0 && audio_end > entries - 1) return false;
  return true;
}

int project_open_slot_data(int file_index, const unit_rec& unit) {
  int slot = -1;
  for (int i = 0; i < g_slot_count && slot < 0; ++i)
    if (g_slot_table[i].state == 2) slot = i;
  if (slot < 0) {
    if (g_slot_count >= SLOT_CAPACITY) return -1;
    slot = g_slot_count++;
  }
  editslot_rec& s = g_slot_table[slot];
  s.in_use = 1;
  s.state = 1;
  s.file_index = file_index;
  std::snprintf(s.path, sizeof s.path, "%s", unit.source_path);
  s.sound_kind = unit.sound_kind;
  std::snprintf(s.mp3_path, sizeof s.mp3_path, "%s", unit.mp3_path);
  return slot;
}
