/*
 * Keeps the player's file table in memory and stores it in a cache file of fixed-size records.
 * visit_fields lays out one record for both directions. Reading goes from read_file_cache through
 * parse_file_cache to decode_player_record, and a single implausible record rejects the whole
 * file. Writing leaves out disc items and swaps in a finished temporary file. The file_table
 * functions share g_file_table and g_file_count, where entries 0 to g_file_count - 1 are in use,
 * and take no lock themselves.
 */
#include "app/file_list.h"

#include "shared/playback_state.h"

#include "bytes/byte_order.h"

#include "platform/kernel.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

const char* const FILE_TABLE_FULL_TEXT = "多媒体文件列表已满(最多256个文件)，不能再增加";

namespace {

// Every field of the record at its offset in the stored form; the same walk
// writes and reads, so the two cannot disagree.
template <class Rec, class Visitor>
void visit_fields(Rec& r, Visitor& v) {
  // The offsets are the file format: moving one makes existing caches unreadable. Arrays are
  // stored at their full size, so the path fills bytes 4 to 259. The last field starts at 532,
  // which puts the end of a record at 536.
  v.i32(0, r.list_number);
  v.bytes(4, r.path);
  v.i32(260, r.audio_figure);
  v.i32(264, r.audio_bit_rate);
  v.i32(268, r.reserved0);
  v.f64(272, r.sample_rate);
  v.i32(280, r.audio_mode);
  v.i32(284, r.play_unit);
  v.i32(288, r.file_size);
  v.i32(292, r.seconds);
  v.i32(296, r.begin);
  v.i32(300, r.type);
  v.i32(304, r.channels);
  v.i32(308, r.video_frames);
  v.i32(312, r.audio_entries);
  v.i32(316, r.reserved1);
  auto& video = r.avi_video;
  v.bytes(320, video.bitmap_info);
  v.i32(360, video.width);
  v.i32(364, video.height);
  v.f64(368, video.fps);
  v.bytes(376, video.compressor);
  v.i32(384, video.stream_number);
  v.i32(388, video.chunk_count);
  v.bytes(392, video.chunk_tag);
  v.i32(396, video.movi_position);
  auto& audio = r.avi_audio;
  v.bytes(400, audio.wave_format);
  v.i32(432, audio.stream_number);
  v.i32(436, audio.bytes);
  v.i32(440, audio.chunk_count);
  v.bytes(444, audio.chunk_tag);
  v.i32(448, audio.format_tag_high);
  v.i32(452, audio.channels);
  v.i32(456, audio.sample_rate);
  v.i32(460, audio.bits);
  v.bytes(464, r.type_name);
  v.i32(496, r.width);
  v.i32(500, r.height);
  v.i32(504, r.video_bit_rate);
  v.i32(508, r.reserved2);
  v.f64(512, r.frame_rate);
  v.i32(520, r.vbv_size);
  v.i32(524, r.aspect);
  v.i32(528, r.reserved3);
  v.i32(532, r.type_copy);
}

// The writer takes values and the reader takes references, so the same visit_fields call copies
// out of a record or into it.
struct field_writer {
  std::uint8_t* out;
  void i32(std::size_t at, std::int32_t v) { write_le32(out + at, static_cast<std::uint32_t>(v)); }
  void f64(std::size_t at, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    // The low half goes first, so the stored form is little-endian on any machine: 1.0 becomes six
    // zero bytes followed by F0 3F.
    write_le32(out + at, static_cast<std::uint32_t>(bits));
    write_le32(out + at + 4, static_cast<std::uint32_t>(bits >> 32));
  }
  // N comes from the array itself, so the copied length follows the field's declaration. A field
  // that changes size shifts the offsets after it.
  template <std::size_t N>
  void bytes(std::size_t at, const char (&v)[N]) {
    std::memcpy(out + at, v, N);
  }
  template <std::size_t N>
  void bytes(std::size_t at, const BYTE (&v)[N]) {
    std::memcpy(out + at, v, N);
  }
};

struct field_reader {
  const std::uint8_t* in;
  void i32(std::size_t at, std::int32_t& v) { v = read_le32_signed(in + at); }
  void f64(std::size_t at, double& v) {
    v = std::bit_cast<double>(std::uint64_t{read_le32(in + at)} | std::uint64_t{read_le32(in + at + 4)} << 32);
  }
  template <class T, std::size_t N>
  void bytes(std::size_t at, T (&v)[N]) {
    // Text is copied raw and may lack its terminator, which is why plausible checks for one before
    // a record is used.
    std::memcpy(v, in + at, N);
  }
};

template <std::size_t N>
bool terminated(const char (&text)[N]) {
  // Searches only the N bytes of the array, where strlen could run past its end.
  return std::memchr(text, '\0', N) != nullptr;
}

// std::isfinite turns away NaN and infinities, which can come out of arbitrary stored bytes.
bool within(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }
bool within(std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; }

// The type names the probe and the drive scan give.
bool known_type_name(const char* name) {
  // Names must match exactly. A type name added to the probe has to be added here as well, or a
  // cache that holds it is rejected as damaged.
  static const char* const NAMES[] = {"MPEG1/2 ES", "MPEG2 TS", "MPEG1/2 PS", "MPEG1/2 PES", "MPEG4 AVI", "AMV",
                                      "MTV",        "SWF",      "FLV",        "ASF/WMV/WMA", "RM/RMVB",   "MOV/MP4/QT",
                                      "其他",       "MP4",      "VCD",        "DVD",         "CD"};
  for (const char* known : NAMES)
    if (std::strcmp(name, known) == 0) return true;
  return false;
}

// The figures the engines take from the record without looking at the
// file again: sizes that size their buffers, rates that pace them.
bool plausible(const player_file_rec& r) {
  constexpr std::int32_t MAX_SIDE = 16384;
  // The order matters: type_name must be known to be terminated before known_type_name hands it to
  // strcmp. The type is stored twice, at 300 and 532, and both copies must agree, which helps to
  // expose a shifted or damaged record.
  return terminated(r.path) && r.path[0] != '\0' && terminated(r.type_name) && known_type_name(r.type_name) &&
         r.type == r.type_copy && within(r.type, 0, 0xFFFF) && within(r.width, 0, MAX_SIDE) &&
         within(r.height, 0, MAX_SIDE) && within(r.frame_rate, 0.0, 1000.0) && within(r.sample_rate, 0.0, 1e6) &&
         within(r.channels, 0, 8) && r.seconds >= 0 && r.video_frames >= 0 && r.audio_entries >= 0 &&
         within(r.avi_video.width, 0, MAX_SIDE) && within(r.avi_video.height, 0, MAX_SIDE) &&
         within(r.avi_video.fps, 0.0, 1000.0) && within(r.avi_audio.channels, 0, 8) &&
         within(r.avi_audio.sample_rate, 0, 1000000) && within(r.avi_audio.bits, 0, 64);
}

}  // namespace

namespace {
std::string& cache_path_override() {
  static std::string path;
  return path;
}
}  // namespace

std::string file_cache_path() {
  // An empty override means none is set, so passing an empty path to set_file_cache_path brings
  // back the default.
  const std::string& path = cache_path_override();
  return path.empty() ? platform_program_dir() + "/mpgfileinfo.dat" : path;
}

void set_file_cache_path(const std::string& path) { cache_path_override() = path; }

// out must have room for a whole record; nothing here checks its size.
void encode_player_record(const player_file_rec& rec, std::uint8_t* out) {
  field_writer w{out};
  visit_fields(rec, w);
}

bool decode_player_record(const std::uint8_t* in, player_file_rec* rec) {
  field_reader r{in};
  // The record is filled in before it is judged, so after a false result its contents must be
  // thrown away.
  visit_fields(*rec, r);
  return plausible(*rec);
}

cache_contents parse_file_cache(const std::uint8_t* bytes, std::size_t size) {
  cache_contents out;
  // Starts as damaged, so each early return reports that; only a complete pass changes it.
  out.status = cache_status::damaged;
  if (size < 4) return out;
  // A count of 2 needs exactly 4 + 2 * PLAYER_RECORD_BYTES bytes. The check divides the size
  // instead of multiplying the count, so a huge count cannot overflow, and it precedes the
  // allocation, which is thereby bounded by the real file size.
  const std::int32_t count = read_le32_signed(bytes);
  // The count must be what the file holds, no more and no less.
  if (count < 0 || (size - 4) / PLAYER_RECORD_BYTES != std::size_t(count) || (size - 4) % PLAYER_RECORD_BYTES != 0)
    return out;
  std::vector<player_file_rec> records(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < records.size(); ++i)
    if (!decode_player_record(bytes + 4 + i * PLAYER_RECORD_BYTES, &records[i])) return out;
  out.status = cache_status::read;
  out.records = std::move(records);
  return out;
}

cache_contents read_file_cache(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (f == nullptr) return {};
  // No more than a full table's records could ever be worth reading.
  constexpr std::size_t LIMIT = 4 + 4096 * PLAYER_RECORD_BYTES;
  // One byte more than the limit, so that a longer file shows itself by filling it; a file of
  // exactly LIMIT bytes still passes.
  std::vector<std::uint8_t> bytes(LIMIT + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
  if (got > LIMIT) return {cache_status::damaged, {}};
  return parse_file_cache(bytes.data(), got);
}

bool write_file_cache(const std::string& path, const player_file_rec* table, int count) {
  // Room for the count, which is known only after the loop has skipped the disc items.
  std::vector<std::uint8_t> bytes(4);
  std::int32_t kept = 0;
  for (int i = 0; i < count; ++i) {
    if (is_drive_item(table[i])) continue;
    bytes.resize(bytes.size() + PLAYER_RECORD_BYTES);
    // The target is worked out after resize, which may have moved the buffer.
    encode_player_record(table[i], bytes.data() + bytes.size() - PLAYER_RECORD_BYTES);
    ++kept;
  }
  write_le32(bytes.data(), static_cast<std::uint32_t>(kept));
  // Written beside the old file and then put in its place: a run that ends
  // half-way through never leaves a half-written list.
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  // The temporary file is made in the target's own folder, so the final move stays on one file
  // system. "/a/list.dat" gives "/a/"; a path without a slash gives an empty folder, since npos +
  // 1 wraps to 0.
  const std::string temporary = platform_make_temp_file(folder.c_str(), "mpgfileinfo");
  if (temporary.empty()) return false;
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  bool written = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose writes out what is still buffered, so a full disk may show only here. It stands first
  // in the expression so the file is closed even after a failed write.
  if (f != nullptr) written = std::fclose(f) == 0 && written;
  if (!written || !MoveFileA(temporary.c_str(), path.c_str())) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}

bool is_drive_item(const player_file_rec& rec) {
  // These are comparisons of the beginning only, so "VCD" needs its own test: "CD" does not match
  // it.
  return std::strncmp(rec.type_name, "VCD", 3) == 0 || std::strncmp(rec.type_name, "DVD", 3) == 0 ||
         std::strncmp(rec.type_name, "CD", 2) == 0;
}

int file_table_append(const player_file_rec& rec) {
  if (g_file_count < 0 || g_file_count >= PLAYER_FILE_CAPACITY) return -1;
  g_file_table[g_file_count] = rec;
  // Returns the index of the new record, and raises the count afterwards.
  return g_file_count++;
}

int file_table_find(const char* path) {
  // Paths are compared byte by byte, so the same file spelled in another case or form is not
  // found.
  for (int i = 0; i < g_file_count; ++i)
    if (std::strncmp(g_file_table[i].path, path, sizeof g_file_table[i].path) == 0) return i;
  return -1;
}

void file_table_remove(int index) {
  if (index < 0 || index >= g_file_count) return;
  // Later records move down one place, which keeps their order but makes indexes held above this
  // one stale: removing 1 from A, B, C leaves C at 1.
  for (int i = index; i + 1 < g_file_count; ++i) g_file_table[i] = g_file_table[i + 1];
  --g_file_count;
}

// Only the count is reset; old records stay in the array until they are overwritten.
void file_table_clear() { g_file_count = 0; }
