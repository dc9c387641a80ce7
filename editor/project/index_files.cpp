/*
 * Converts video and audio index records to and from their little-endian byte form, and creates,
 * rewrites, checks and deletes the files that hold them. The writers emit a header, then each
 * entry with its cached bytes directly behind it, then the configuration block; the readers walk
 * the same order, so a change to one side must be made on the other. Reading goes through
 * index_reader, whose count of remaining bytes is the limit for lengths taken from the file.
 * Rewrites go to a temporary file that is renamed into place. The name built at creation is the
 * form that deletion later insists on.
 */
#include "project/index_files.h"

#include "bytes/byte_order.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The bits are copied into an integer and shifted out lowest byte first, so the result does not
// depend on the host's byte order. For 1.0 (0x3FF0000000000000) p[7] is 0x3F, p[6] is 0xF0 and the
// other bytes are 0.
void put_double(std::uint8_t* p, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
double get_double(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  // The byte is widened to 64 bits before the shift, because shifting an int by 32 or more is
  // undefined.
  for (int i = 0; i < 8; ++i) bits |= std::uint64_t(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// Zero bytes count as success without touching data, so write_config may pass a null pointer along
// with a length of 0.
bool write_bytes(std::FILE* out, const void* data, std::size_t n) {
  return n == 0 || std::fwrite(data, 1, n, out) == n;
}

// A null config or a length of 0 or less still writes the four length bytes, as zero, so the
// closing block is present in every complete file and read_config can ask for it.
bool write_config(std::FILE* out, const std::uint8_t* config, int config_len) {
  const int n = config && config_len > 0 ? config_len : 0;
  std::uint8_t len[4];
  write_le32(len, static_cast<std::uint32_t>(n));
  return write_bytes(out, len, 4) && write_bytes(out, config, static_cast<std::size_t>(n));
}

// Closes the stream on each early return of the readers. unique_ptr does not call its deleter for
// a null pointer, so a failed fopen needs no special case.
struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// Reads a closing block (length, bytes) of at most INDEX_CONFIG_CAPACITY bytes.
bool read_config(index_reader& in, std::vector<std::uint8_t>& config) {
  std::int32_t len;
  // The range is tested before the resize: a negative length would otherwise become a huge size
  // when cast. A length of 0 is valid and leaves config empty.
  if (!in.read_int32(len) || len < 0 || len > INDEX_CONFIG_CAPACITY) return false;
  config.resize(static_cast<std::size_t>(len));
  return in.read(config.data(), static_cast<std::uint64_t>(len));
}

}  // namespace

// The limit is the file size less the current position: a 100-byte file standing at 20 leaves 80.
// If the size or position cannot be found, or the position is past the end, left_ is 0 and each
// read of one byte or more fails. The stream is borrowed and is not closed here.
index_reader::index_reader(std::FILE* f) : f_(f) {
  struct stat st {};
  const long at = std::ftell(f);
  const std::uint64_t size = fstat(fileno(f), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  left_ = at >= 0 && std::uint64_t(at) <= size ? size - std::uint64_t(at) : 0;
}

// Refuses a request beyond left_ before touching the stream. After a short fread left_ no longer
// matches the stream position, so a caller must give up at the first false.
bool index_reader::read(void* dst, std::uint64_t n) {
  if (n > left_) return false;
  if (n && std::fread(dst, 1, n, f_) != n) return false;
  left_ -= n;
  return true;
}

bool index_reader::read_int32(std::int32_t& v) {
  std::uint8_t b[4];
  if (!read(b, 4)) return false;
  v = read_le32_signed(b);
  return true;
}

// The fields fill the 20 bytes without gaps: 4 + 4 + 8 + 4. out must have room for
// VIDX_HEADER_SIZE bytes.
void vidx_header_store(const vidx_header_rec& h, std::uint8_t* out) {
  write_le32(out + 0, static_cast<std::uint32_t>(h.width));
  write_le32(out + 4, static_cast<std::uint32_t>(h.height));
  put_double(out + 8, h.frame_rate);
  write_le32(out + 16, static_cast<std::uint32_t>(h.entry_count));
}

void vidx_header_load(const std::uint8_t* in, vidx_header_rec& h) {
  h.width = read_le32_signed(in + 0);
  h.height = read_le32_signed(in + 4);
  h.frame_rate = get_double(in + 8);
  h.entry_count = read_le32_signed(in + 16);
}

void vidx_entry_store(const vidx_entry_rec& e, std::uint8_t* out) {
  // Clears the bytes that no line below sets, 1 to 3 and the pointer's place at 24 to 27, so
  // nothing left in the caller's reused buffer reaches the file.
  std::memset(out, 0, VIDX_ENTRY_SIZE);
  out[0] = e.frame_type;
  write_le32(out + 4, static_cast<std::uint32_t>(e.offset));
  write_le32(out + 8, static_cast<std::uint32_t>(e.length));
  write_le32(out + 12, static_cast<std::uint32_t>(e.time_ms));
  write_le16(out + 16, static_cast<std::uint16_t>(e.reserved_16));
  write_le16(out + 18, static_cast<std::uint16_t>(e.reserved_18));
  // The stored length must match what vidx_write puts behind the entry. Without a thumbnail it has
  // to be 0, or a reader would take the start of the next entry for image bytes.
  write_le32(out + 20, static_cast<std::uint32_t>(e.thumb ? e.thumb_len : 0));
}

void vidx_entry_load(const std::uint8_t* in, vidx_entry_rec& e) {
  // Nulls the thumb pointer, which the destructor of vidx_file passes to delete[]. The lengths are
  // taken as stored; vidx_read checks them.
  e = {};
  e.frame_type = in[0];
  e.offset = read_le32_signed(in + 4);
  e.length = read_le32_signed(in + 8);
  e.time_ms = read_le32_signed(in + 12);
  e.reserved_16 = read_le16_signed(in + 16);
  e.reserved_18 = read_le16_signed(in + 18);
  e.thumb_len = read_le32_signed(in + 20);
}

void aidx_header_store(const aidx_header_rec& h, std::uint8_t* out) {
  write_le32(out + 0, static_cast<std::uint32_t>(h.sound_format));
  write_le32(out + 4, static_cast<std::uint32_t>(h.sample_rate));
  write_le32(out + 8, static_cast<std::uint32_t>(h.channels));
  write_le32(out + 12, static_cast<std::uint32_t>(h.sample_bits));
  write_le32(out + 16, static_cast<std::uint32_t>(h.entry_count));
}

void aidx_header_load(const std::uint8_t* in, aidx_header_rec& h) {
  h.sound_format = read_le32_signed(in + 0);
  h.sample_rate = read_le32_signed(in + 4);
  h.channels = read_le32_signed(in + 8);
  h.sample_bits = read_le32_signed(in + 12);
  h.entry_count = read_le32_signed(in + 16);
}

void aidx_entry_store(const aidx_entry_rec& e, std::uint8_t* out) {
  // Bytes 1 to 3, 22 to 23, 36 to 39 and 44 to 51 are written by no line below and stay zero.
  std::memset(out, 0, AIDX_ENTRY_SIZE);
  out[0] = e.sound_format;
  write_le32(out + 4, static_cast<std::uint32_t>(e.offset));
  write_le32(out + 8, static_cast<std::uint32_t>(e.length));
  write_le32(out + 12, static_cast<std::uint32_t>(e.time_ms));
  write_le32(out + 16, static_cast<std::uint32_t>(e.sample_rate));
  out[20] = e.channels;
  out[21] = e.sample_bits;
  write_le32(out + 24, static_cast<std::uint32_t>(e.pcm_start));
  write_le32(out + 28, static_cast<std::uint32_t>(e.pcm_end));
  write_le32(out + 32, static_cast<std::uint32_t>(e.data ? e.data_len : 0));
  // One count covers both channels, so if either array is missing the count is stored as 0.
  // aidx_write tests the same two pointers before it writes levels.
  const bool levels = e.levels_left && e.levels_right;
  write_le32(out + 40, static_cast<std::uint32_t>(levels ? e.level_count : 0));
}

// Leaves the three pointers null and the two lengths unchecked; aidx_read tests them before it
// allocates anything.
void aidx_entry_load(const std::uint8_t* in, aidx_entry_rec& e) {
  e = {};
  e.sound_format = in[0];
  e.offset = read_le32_signed(in + 4);
  e.length = read_le32_signed(in + 8);
  e.time_ms = read_le32_signed(in + 12);
  e.sample_rate = read_le32_signed(in + 16);
  e.channels = in[20];
  e.sample_bits = in[21];
  e.pcm_start = read_le32_signed(in + 24);
  e.pcm_end = read_le32_signed(in + 28);
  e.data_len = read_le32_signed(in + 32);
  e.level_count = read_le32_signed(in + 40);
}

bool vidx_write(std::FILE* out, const vidx_header_rec& header, const vidx_entry_rec* entries, int count,
                const std::uint8_t* config, int config_len, const index_write_progress& progress) {
  // Works on a copy so that the stored count matches the entries really written while the caller's
  // header stays as it was.
  vidx_header_rec h = header;
  h.entry_count = count;
  // One buffer serves both records, as the 28 bytes of an entry also hold the 20 of the header.
  std::uint8_t buf[VIDX_ENTRY_SIZE];
  vidx_header_store(h, buf);
  if (!write_bytes(out, buf, VIDX_HEADER_SIZE)) return false;
  for (int i = 0; i < count; ++i) {
    const vidx_entry_rec& e = entries[i];
    vidx_entry_store(e, buf);
    if (!write_bytes(out, buf, VIDX_ENTRY_SIZE)) return false;
    if (e.thumb && e.thumb_len > 0 && !write_bytes(out, e.thumb, static_cast<std::size_t>(e.thumb_len))) return false;
    // Reported once the entry and its thumbnail are handed to the stream. With three entries the
    // calls are (1,3), (2,3) and (3,3); the last comes before the configuration block, so it does
    // not mean that the file is complete.
    if (progress) progress(i + 1, count);
  }
  // The flush brings out errors that buffering had hidden, such as a full disk, while the result
  // can still report them.
  return write_config(out, config, config_len) && std::fflush(out) == 0;
}

// Behind each entry go its data, then all left levels, then all right levels. A data_len of 10
// with a level_count of 3 puts 10 + 6 + 6 = 22 bytes there.
bool aidx_write(std::FILE* out, const aidx_header_rec& header, const aidx_entry_rec* entries, int count,
                const std::uint8_t* config, int config_len) {
  aidx_header_rec h = header;
  h.entry_count = count;
  std::uint8_t buf[AIDX_ENTRY_SIZE];
  aidx_header_store(h, buf);
  if (!write_bytes(out, buf, AIDX_HEADER_SIZE)) return false;
  for (int i = 0; i < count; ++i) {
    const aidx_entry_rec& e = entries[i];
    aidx_entry_store(e, buf);
    if (!write_bytes(out, buf, AIDX_ENTRY_SIZE)) return false;
    if (e.data && e.data_len > 0 && !write_bytes(out, e.data, static_cast<std::size_t>(e.data_len))) return false;
    if (e.levels_left && e.levels_right && e.level_count > 0) {
      for (const std::int16_t* levels : {e.levels_left, e.levels_right}) {
        for (int k = 0; k < e.level_count; ++k) {
          std::uint8_t v[2];
          // Levels go out byte by byte through write_le16, since writing the array directly would
          // store the host's byte order.
          write_le16(v, static_cast<std::uint16_t>(levels[k]));
          if (!write_bytes(out, v, 2)) return false;
        }
      }
    }
  }
  return write_config(out, config, config_len) && std::fflush(out) == 0;
}

namespace {

// Writes a new file through `write` under a temporary name in the folder of
// `path`, then renames it over `path`.
template <typename Write>
int replace_file(const char* path, Write write) {
  if (path == nullptr || path[0] == '\0') return INDEX_REPLACE_FAILED;
  // The temporary lies in the same folder because rename cannot cross file systems. mkstemp
  // requires the six X characters at the end and overwrites them in place, so temp then holds the
  // real name.
  std::string temp = std::string(path) + ".XXXXXX";
  // mkstemp creates the file with access for its owner only, which is why the mode is set again
  // before the rename.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return INDEX_REPLACE_FAILED;
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr) {
    ::close(fd);
    ::unlink(temp.c_str());
    return INDEX_REPLACE_FAILED;
  }
  // The data must be on disk before the rename. In the other order, a crash could leave the final
  // name pointing at a file whose contents never arrived.
  bool ok = write(out) && std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
  // fclose stands to the left of && so that it runs even after a failed write; its own failure
  // also counts.
  ok = std::fclose(out) == 0 && ok;
  // The index is a file of the program's own: readable as the probe makes it.
  ok = ok && ::chmod(temp.c_str(), 0644) == 0 && ::rename(temp.c_str(), path) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok ? INDEX_REPLACE_OK : INDEX_REPLACE_FAILED;
}

}  // namespace

int vidx_replace(const char* path, const vidx_header_rec& header, const vidx_entry_rec* entries, int count,
                 const std::uint8_t* config, int config_len, const index_write_progress& progress) {
  return replace_file(
      path, [&](std::FILE* out) { return vidx_write(out, header, entries, count, config, config_len, progress); });
}

int aidx_replace(const char* path, const aidx_header_rec& header, const aidx_entry_rec* entries, int count,
                 const std::uint8_t* config, int config_len) {
  return replace_file(path,
                      [&](std::FILE* out) { return aidx_write(out, header, entries, count, config, config_len); });
}

// The records hold plain pointers, so the file object frees them itself. Entries without a
// thumbnail are harmless, as delete[] accepts null.
vidx_file::~vidx_file() {
  for (vidx_entry_rec& e : entries) delete[] e.thumb;
}

aidx_file::~aidx_file() {
  for (aidx_entry_rec& e : entries) {
    delete[] e.data;
    delete[] e.levels_left;
    delete[] e.levels_right;
  }
}

// Entries are appended without clearing out.entries, so pass a fresh vidx_file. On a malformed
// file out keeps what was read so far, and its destructor frees it.
int vidx_read(const char* path, bool read_config_block, vidx_file& out) {
  file_ptr f(std::fopen(path, "rb"));
  if (!f) return INDEX_READ_OPEN;
  index_reader in(f.get());
  std::uint8_t buf[VIDX_ENTRY_SIZE];
  if (!in.read(buf, VIDX_HEADER_SIZE)) return INDEX_READ_MALFORMED;
  vidx_header_load(buf, out.header);
  const std::int32_t n = out.header.entry_count;
  // Each entry takes at least 28 bytes, so a count of 100 needs 2800 bytes still to come. This
  // bounds the reserve below by the size of the file, and the 64-bit product cannot overflow.
  if (n < 0 || static_cast<std::uint64_t>(n) * VIDX_ENTRY_SIZE > in.left()) return INDEX_READ_MALFORMED;
  out.entries.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    vidx_entry_rec e;
    if (!in.read(buf, VIDX_ENTRY_SIZE)) return INDEX_READ_MALFORMED;
    vidx_entry_load(buf, e);
    if (e.thumb_len < 0) return INDEX_READ_MALFORMED;
    // The entry is stored before its thumbnail is allocated, so the buffer has an owner from the
    // start and a failed read below does not leak it.
    out.entries.push_back(e);
    if (e.thumb_len > 0) {
      if (static_cast<std::uint64_t>(e.thumb_len) > in.left()) return INDEX_READ_MALFORMED;
      out.entries.back().thumb = new std::uint8_t[static_cast<std::size_t>(e.thumb_len)];
      if (!in.read(out.entries.back().thumb, static_cast<std::uint64_t>(e.thumb_len))) return INDEX_READ_MALFORMED;
    }
  }
  out.avc_config.clear();
  if (read_config_block && !read_config(in, out.avc_config)) return INDEX_READ_MALFORMED;
  return INDEX_READ_OK;
}

int aidx_read(const char* path, aidx_file& out) {
  file_ptr f(std::fopen(path, "rb"));
  if (!f) return INDEX_READ_OPEN;
  index_reader in(f.get());
  std::uint8_t buf[AIDX_ENTRY_SIZE];
  if (!in.read(buf, AIDX_HEADER_SIZE)) return INDEX_READ_MALFORMED;
  aidx_header_load(buf, out.header);
  const std::int32_t n = out.header.entry_count;
  if (n < 0 || static_cast<std::uint64_t>(n) * AIDX_ENTRY_SIZE > in.left()) return INDEX_READ_MALFORMED;
  out.entries.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    aidx_entry_rec e;
    if (!in.read(buf, AIDX_ENTRY_SIZE)) return INDEX_READ_MALFORMED;
    aidx_entry_load(buf, e);
    if (e.data_len < 0 || e.level_count < 0) return INDEX_READ_MALFORMED;
    // Each level is two bytes in each of two channels, hence the 4. The sum is made in 64 bits: a
    // level_count of 1073741824 times 4 would wrap to 0 in 32 bits and pass the test.
    const std::uint64_t extras =
        static_cast<std::uint64_t>(e.data_len) + 4ull * static_cast<std::uint64_t>(e.level_count);
    if (extras > in.left()) return INDEX_READ_MALFORMED;
    out.entries.push_back(e);
    // The buffers go into the stored copy, not into e, because only the copy is freed by the
    // destructor. The reference is used only until the next push_back.
    aidx_entry_rec& kept = out.entries.back();
    if (e.data_len > 0) {
      kept.data = new std::uint8_t[static_cast<std::size_t>(e.data_len)];
      if (!in.read(kept.data, static_cast<std::uint64_t>(e.data_len))) return INDEX_READ_MALFORMED;
    }
    if (e.level_count > 0) {
      // Both arrays are attached to the entry before any level is read, so an early return leaves
      // them to the destructor.
      kept.levels_left = new std::int16_t[static_cast<std::size_t>(e.level_count)];
      kept.levels_right = new std::int16_t[static_cast<std::size_t>(e.level_count)];
      for (std::int16_t* levels : {kept.levels_left, kept.levels_right}) {
        for (std::int32_t k = 0; k < e.level_count; ++k) {
          std::uint8_t v[2];
          if (!in.read(v, 2)) return INDEX_READ_MALFORMED;
          levels[k] = read_le16_signed(v);
        }
      }
    }
  }
  out.aac_config.clear();
  // The header's format decides; the entries' own sound_format bytes are not consulted.
  if (out.header.sound_format == 10 && !read_config(in, out.aac_config)) return INDEX_READ_MALFORMED;
  return INDEX_READ_OK;
}

// ---- names ---------------------------------------------------------------------

std::string index_dat_folder() {
  // The result of mkdir is not looked at; if the folder could not be made, creating a file in it
  // fails instead.
  const std::string dir = platform_program_dir() + "/dat";
  ::mkdir(dir.c_str(), 0755);  // an existing folder is fine
  return dir;
}

namespace {

// Creates path exclusively for writing; null with errno set on failure.
std::FILE* create_exclusive(const std::string& path) {
  // O_EXCL makes the test for an existing file and the creation one step, so two processes cannot
  // both get the same name. The loser sees EEXIST, on which index_create_files relies.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
}

// The padded fields give 14 digits for a four-digit year, the length has_index_name expects.
// Serial 0 adds nothing; serial 2 adds "_2" before ".dat".
std::string index_name(const std::string& dir, const char* prefix, const SYSTEMTIME& t, int serial) {
  char name[96];
  std::snprintf(name, sizeof name, "%s%02d%02d%02d%02d%02d%02d", prefix, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  std::string path = dir + "/" + name;
  if (serial > 0) path += "_" + std::to_string(serial);
  return path + ".dat";
}

// Enough for every probe of one second; past it the files stay uncreated.
constexpr int MAX_NAME_SERIAL = 10000;

}  // namespace

// Tries serials from 0 until no wanted name is taken. Only EEXIST moves on to the next serial; any
// other error, such as a missing folder, ends the search with that file left out. The caller must
// close the returned streams.
index_file_pair index_create_files(const SYSTEMTIME& clock, bool want_video, bool want_audio) {
  const std::string dir = index_dat_folder();
  index_file_pair pair;
  for (int serial = 0; serial < MAX_NAME_SERIAL; ++serial) {
    const std::string video = index_name(dir, "flv", clock, serial);
    const std::string audio = index_name(dir, "fau", clock, serial);
    std::FILE* vf = nullptr;
    if (want_video) {
      vf = create_exclusive(video);
      if (!vf && errno == EEXIST) continue;
    }
    std::FILE* af = nullptr;
    if (want_audio) {
      af = create_exclusive(audio);
      if (!af && errno == EEXIST) {
        // Both files must share a serial, so the video file just made is given up. If only the
        // audio name is taken at serial 0, both end up with "_1" when that is free.
        if (vf) {
          std::fclose(vf);
          ::unlink(video.c_str());
        }
        continue;
      }
    }
    // The names of this serial are ours; a file that could not be created
    // for another reason keeps an empty path.
    if (vf) pair.video_path = video, pair.video = vf;
    if (af) pair.audio_path = audio, pair.audio = af;
    return pair;
  }
  return pair;
}

namespace {

// "flv" or "fau", the 14 digits of the clock, an optional "_N", ".dat".
bool has_index_name(const std::string& name) {
  // The minimum of 21 characters also keeps the substr and size arithmetic below from going under
  // zero.
  if (name.size() < 3 + 14 + 4 || (name.compare(0, 3, "flv") != 0 && name.compare(0, 3, "fau") != 0)) return false;
  if (name.compare(name.size() - 4, 4, ".dat") != 0) return false;
  const std::string middle = name.substr(3, name.size() - 7);
  auto digits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (middle.size() == 14) return digits(middle);
  // More than 15 characters means at least one digit after the underscore, so a bare "_" is
  // refused.
  return middle.size() > 15 && middle[14] == '_' && digits(middle.substr(0, 14)) && digits(middle.substr(15));
}

// Given a null buffer, realpath allocates the result with malloc, so it must go back through free.
// An empty string means that the folder could not be resolved.
std::string real_folder(const std::string& folder) {
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string result(real);
  std::free(real);
  return result;
}

}  // namespace

bool index_file_is_ours(const char* path) {
  if (path == nullptr) return false;
  const std::string p(path);
  const auto slash = p.rfind('/');
  if (slash == std::string::npos || !has_index_name(p.substr(slash + 1))) return false;
  // A slash at position 0 means the root folder, for which the substr would give an empty string.
  // Both folders are resolved before they are compared, so different spellings of the dat folder,
  // through links or "..", still match.
  const std::string folder = real_folder(slash == 0 ? "/" : p.substr(0, slash));
  // The empty test comes first because two folders that both fail to resolve would otherwise
  // compare equal.
  if (folder.empty() || folder != real_folder(index_dat_folder())) return false;
  struct stat st {};
  // lstat looks at the link itself where stat would follow it to its target.
  return ::lstat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool index_file_remove(const char* path) { return index_file_is_ours(path) && ::unlink(path) == 0; }
