/*
 * Opening a file runs as one chain: the top-level walk copies the header list into memory, notes
 * where the movie list begins and loads an "idx1" if there is one, then the header walk fills in
 * the stream fields. With those in hand the chunk tags are formed, the raw index is checked
 * against the file or rebuilt by a scan, and its entries are split into the per-stream indexes.
 * These steps share the reader record and its file position, so their order matters. A failing
 * step throws a reason code, which the outermost open function turns into avi_last_error and a
 * null result after releasing everything.
 */
#include "avi_reader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <new>

#include "bytes/byte_order.h"

namespace splitter {

// Written on failure only: a successful open leaves the previous reason in place, so test the
// returned pointer first.
int avi_last_error = AVI_ERR_NONE;

const char* avi_error_text(int code) {
  // Indexed directly by avi_error, so the texts must stay in the order of that enum, with the
  // unknown error last.
  static const char* const TEXTS[] = {
      "avilib - No Error",
      "avilib - AVI file size limit reached",
      "avilib - Error opening AVI file",
      "avilib - Error reading from AVI file",
      "avilib - Error writing to AVI file",
      "avilib - Error writing index (file may still be useable)",
      "avilib - Error closing AVI file",
      "avilib - Operation (read/write) not permitted",
      "avilib - Out of memory (malloc failed)",
      "avilib - Not an AVI file",
      "avilib - AVI file has no header list (corrupted?)",
      "avilib - AVI file has no MOVI list (corrupted?)",
      "avilib - AVI file has no video data",
      "avilib - operation needs an index",
      "avilib - Unkown Error",
  };
  return code >= 0 && code <= AVI_ERR_UNKNOWN ? TEXTS[code] : TEXTS[AVI_ERR_UNKNOWN];
}

namespace {

constexpr std::size_t INDEX_GROWTH = 4096;

// Four-character codes compare without regard to case.
bool fourcc_eq(const void* a, const char* b, int n = 4) {
  // Read as unsigned because tolower is undefined for negative values, which bytes above 127 would
  // give where char is signed.
  const auto* x = static_cast<const unsigned char*>(a);
  for (int i = 0; i < n; ++i)
    if (std::tolower(x[i]) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Chunk sizes are padded to even.
std::int64_t padded(std::uint32_t n) { return (std::int64_t(n) + 1) & ~std::int64_t(1); }

bool seek_to(std::FILE* f, std::int64_t pos) { return pos >= 0 && fseeko(f, pos, SEEK_SET) == 0; }
bool skip(std::FILE* f, std::int64_t n) { return fseeko(f, n, SEEK_CUR) == 0; }
bool read_exact(std::FILE* f, void* to, std::size_t n) { return std::fread(to, 1, n, f) == n; }

// "00db" from stream 0: two digits and two letters.
void make_tag(char tag[4], int stream, const char* suffix) {
  // Stream 12 with "db" gives "12db"; numbers wrap at 100. No terminator is written, so a tag must
  // be handled as exactly four bytes.
  tag[0] = char('0' + (stream / 10) % 10);
  tag[1] = char('0' + stream % 10);
  tag[2] = suffix[0];
  tag[3] = suffix[1];
}

// Thrown by the parsing steps with an avi_error code, and caught in avi_reader_open_file so that
// it never leaves the library.
struct failure {
  int reason;
};

// Where the top-level walk found the header list, the movie list and the
// old-style index.
struct top_level {
  std::vector<BYTE> hdrl;
  bool has_hdrl = false;
  bool has_movi = false;
  bool has_idx1 = false;
};

std::vector<BYTE> read_body(avi_reader_rec& r, std::int64_t n) {
  // A body that runs past the end of the file is a short read; refusing it
  // here also keeps a corrupt size from asking for gigabytes.
  const std::int64_t here = ftello(r.file);
  if (here < 0 || n > r.file_size - here) throw failure{AVI_ERR_READ};
  std::vector<BYTE> body;
  try {
    body.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) { throw failure{AVI_ERR_NO_MEM}; }
  if (!read_exact(r.file, body.data(), body.size())) throw failure{AVI_ERR_READ};
  return body;
}

void load_idx1(avi_reader_rec& r, std::int64_t n) {
  const std::vector<BYTE> body = read_body(r, n);
  // Entries are 16 bytes and an incomplete last one is dropped: a 40-byte body gives two.
  const std::size_t count = body.size() / 16;
  try {
    r.raw_index.resize(count);
  } catch (const std::bad_alloc&) { throw failure{AVI_ERR_NO_MEM}; }
  for (std::size_t k = 0; k < count; ++k) {
    const BYTE* e = body.data() + 16 * k;
    std::memcpy(r.raw_index[k].tag, e, 4);
    r.raw_index[k].flags = read_le32(e + 4);
    r.raw_index[k].offset = read_le32(e + 8);
    r.raw_index[k].length = read_le32(e + 12);
  }
}

top_level walk_top_level(avi_reader_rec& r) {
  top_level t;
  BYTE head[8];
  while (read_exact(r.file, head, 8)) {
    std::int64_t n = padded(read_le32(head + 4));
    if (fourcc_eq(head, "LIST")) {
      BYTE type[4];
      if (!read_exact(r.file, type, 4)) throw failure{AVI_ERR_READ};
      // The type code just read counts towards the list size. The floor of zero keeps a size below
      // 4 from moving the file backwards, which could repeat the same chunk forever.
      n = std::max<std::int64_t>(0, n - 4);
      if (fourcc_eq(type, "hdrl") && !t.has_hdrl) {
        t.hdrl = read_body(r, n);
        t.has_hdrl = true;
        continue;
      }
      if (fourcc_eq(type, "movi")) {
        // This is the position just past the "movi" code, where the first chunk header of the list
        // stands; the index arithmetic further down relies on that.
        const std::int64_t here = ftello(r.file);
        if (here > INT32_MAX) break;  // positions are 32-bit
        r.movi_position = static_cast<std::int32_t>(here);
        t.has_movi = true;
      }
    } else if (fourcc_eq(head, "idx1")) {
      load_idx1(r, n);
      t.has_idx1 = true;
      continue;
    }
    // The movie data is stepped over unread, which is how an "idx1" behind it is reached. A skip
    // beyond the end of the file normally succeeds, and the next header read then ends the loop.
    if (!skip(r.file, n)) break;
  }
  return t;
}

enum class belongs { nobody, video, audio };

// What the "strh" and "strf" chunks of the header list say about the first
// video and the first audio stream.
struct header_walk {
  bool video_header = false;
  bool audio_header = false;
  bool video_format = false;
};

void take_video_format(avi_reader_rec& r, header_walk& w, const BYTE* data, std::int64_t avail, std::int64_t m) {
  if (avail < 40) return;  // too short to hold a BITMAPINFOHEADER
  std::memcpy(r.video_format, data, 40);
  // The handler code from the stream header has priority; the compression field at offset 16 of
  // the format is the fallback when its first three bytes are zero.
  if (r.compressor[0] == 0 && r.compressor[1] == 0 && r.compressor[2] == 0) {
    std::memset(r.compressor, 0, sizeof r.compressor);
    std::memcpy(r.compressor, data + 16, 4);
  }
  r.width = static_cast<std::int32_t>(read_le32(data + 4));
  r.height = static_cast<std::int32_t>(read_le32(data + 8));
  w.video_format = true;
  r.extra_data.clear();
  // m is the declared size and avail the part really inside the list, so the copy stops at the
  // smaller: m = 56 with avail = 50 stores 10 bytes. Larger extra data than the limit is left out
  // whole, not cut.
  if (m > 40 && m - 40 <= MAX_EXTRA_DATA) r.extra_data.assign(data + 40, data + 40 + std::min(m, avail) - 40);
}

void take_audio_format(avi_reader_rec& r, const BYTE* data, std::int64_t avail) {
  std::memset(r.audio_format, 0, sizeof r.audio_format);
  // The record was zeroed first, so a short chunk leaves the fields it does not reach at zero.
  std::memcpy(r.audio_format, data, static_cast<std::size_t>(std::min<std::int64_t>(avail, 32)));
  r.audio_format_tag = read_le16(r.audio_format);
  r.audio_channels = read_le16(r.audio_format + 2);
  r.audio_rate = static_cast<std::int32_t>(read_le32(r.audio_format + 4));
  r.audio_bits = read_le16(r.audio_format + 14);
}

// Returns who the next "strf" belongs to.
belongs take_stream_header(avi_reader_rec& r, header_walk& w, const BYTE* data, std::int64_t avail, int stream) {
  if (avail < 36) return belongs::nobody;  // shorter than the fields read
  if (fourcc_eq(data, "vids") && !w.video_header) {
    std::memset(r.compressor, 0, sizeof r.compressor);
    std::memcpy(r.compressor, data + 4, 4);
    const std::uint32_t scale = read_le32(data + 20);
    // The rate is a fraction: 30000 over 1001 gives about 29.97. A zero scale leaves the frame
    // rate at its initial 0.0.
    if (scale != 0) r.frame_rate = double(read_le32(data + 24)) / scale;
    // Only the header's claim; build_stream_indexes replaces it with the number of chunks kept.
    r.video_chunks = static_cast<std::int32_t>(read_le32(data + 32));
    r.video_stream = stream;
    w.video_header = true;
    return belongs::video;
  }
  if (fourcc_eq(data, "auds") && !w.audio_header) {
    int sample_size = (r.audio_bits + 7) / 8 * r.audio_channels;
    if (sample_size == 0) sample_size = 1;
    r.audio_bytes = static_cast<std::int32_t>(read_le32(data + 32) * std::uint32_t(sample_size));
    r.audio_stream = stream;
    w.audio_header = true;
    return belongs::audio;
  }
  return belongs::nobody;
}

header_walk walk_header_list(avi_reader_rec& r, const std::vector<BYTE>& body) {
  header_walk w;
  belongs next = belongs::nobody;
  int stream = 0;
  const std::int64_t len = static_cast<std::int64_t>(body.size());
  std::int64_t i = 0;
  while (i + 8 <= len) {
    const BYTE* chunk = body.data() + i;
    if (fourcc_eq(chunk, "LIST")) {
      // Steps over the list header only (code, size, type), so the chunks of nested stream lists
      // are met in the same flat loop.
      i += 12;
      continue;
    }
    const std::int64_t m = padded(read_le32(chunk + 4));
    const std::int64_t avail = std::min(m, len - i - 8);  // data inside the list
    const BYTE* data = chunk + 8;
    if (fourcc_eq(chunk, "strh")) {
      next = take_stream_header(r, w, data, avail, stream);
      // Streams of other kinds and headers that were too short are counted as well, since chunk
      // tags number the streams by their place in the header list.
      ++stream;
    } else {
      if (fourcc_eq(chunk, "strf") && next == belongs::video) take_video_format(r, w, data, avail, m);
      if (fourcc_eq(chunk, "strf") && next == belongs::audio) take_audio_format(r, data, avail);
      // A format belongs to the stream header directly before it; another chunk in between breaks
      // the pairing.
      next = belongs::nobody;
    }
    i += 8 + m;
  }
  return w;
}

// Tells whether a chunk header with the tag and length of the index entry stands at pos. A
// position that cannot be read ends the whole open and is not treated as a mismatch.
bool matches_probe(avi_reader_rec& r, std::int64_t pos, const avi_raw_entry& e) {
  BYTE head[8];
  if (!seek_to(r.file, pos) || !read_exact(r.file, head, 8)) throw failure{AVI_ERR_READ};
  return fourcc_eq(head, e.tag) && read_le32(head + 4) == e.length;
}

// Rebuilds the raw index from the chunks of the movie list (absolute offsets).
void rebuild_index(avi_reader_rec& r) {
  r.raw_index.clear();
  if (!seek_to(r.file, r.movi_position)) return;
  BYTE head[8];
  while (read_exact(r.file, head, 8)) {
    if (fourcc_eq(head, "LIST")) {
      // Skips just the list type, so that chunks grouped in inner lists are scanned too.
      if (!skip(r.file, 4)) break;
      continue;
    }
    const std::int64_t at = ftello(r.file) - 8;
    const std::uint32_t length = read_le32(head + 4);
    if ((fourcc_eq(head + 2, "db", 2) || fourcc_eq(head + 2, "dc", 2) || fourcc_eq(head + 2, "wb", 2)) &&
        at <= UINT32_MAX)
      avi_index_append(&r, reinterpret_cast<const char*>(head), 0, static_cast<std::uint32_t>(at), length);
    // The index keeps the unpadded length, but the next header follows the pad byte.
    if (!skip(r.file, padded(length))) break;
  }
}

// Whether the idx1 offsets are absolute (true) or count from the "movi" fourcc.
bool choose_index(avi_reader_rec& r, bool has_idx1) {
  if (has_idx1) {
    // Three characters are compared so that "00dc" matches the tag "00db" as well.
    const auto first = std::find_if(r.raw_index.begin(), r.raw_index.end(),
                                    [&](const avi_raw_entry& e) { return fourcc_eq(e.tag, r.video_tag, 3); });
    if (first == r.raw_index.end()) throw failure{AVI_ERR_NO_VIDS};
    if (matches_probe(r, first->offset, *first)) return true;
    // Subtracting 4 goes back to the "movi" code itself. With movi_position 2052, an entry offset
    // of 4 leads to 2052, the first chunk header.
    if (matches_probe(r, std::int64_t(first->offset) + r.movi_position - 4, *first)) return false;
  }
  rebuild_index(r);
  return true;
}

// Splits the raw index into the video and the audio chunk index. Entries
// whose data lie outside the file are left out: callers read the chunks by
// these positions.
void build_stream_indexes(avi_reader_rec& r, bool absolute) {
  // Both bases also step over the 8-byte chunk header. For a relative index that is -4 + 8: offset
  // 4 with movi_position 2052 gives data at 2060.
  const std::int64_t base = absolute ? 8 : std::int64_t(r.movi_position) + 4;
  std::int64_t total = 0;
  try {
    for (const avi_raw_entry& e : r.raw_index) {
      const bool video = fourcc_eq(e.tag, r.video_tag, 3);
      const bool audio = !video && fourcc_eq(e.tag, r.audio_tag);
      if (!video && !audio) continue;
      const std::int64_t pos = std::int64_t(e.offset) + base;
      if (pos > INT32_MAX || e.length > INT32_MAX || pos + e.length > r.file_size) continue;
      const auto p32 = static_cast<std::int32_t>(pos);
      const auto l32 = static_cast<std::int32_t>(e.length);
      if (video) {
        r.video_index.push_back({p32, l32, 0});
      } else {
        // The running total is stored before this chunk is added, so lengths 100 and 50 get 0 and
        // 100. Entries left out above do not count.
        r.audio_index.push_back({p32, l32, static_cast<std::int32_t>(total)});
        total += e.length;
      }
    }
  } catch (const std::bad_alloc&) { throw failure{AVI_ERR_NO_MEM}; }
  if (r.video_index.empty()) throw failure{AVI_ERR_NO_VIDS};
  r.video_chunks = static_cast<std::int32_t>(r.video_index.size());
  r.audio_chunks = static_cast<std::int32_t>(r.audio_index.size());
  r.audio_bytes = static_cast<std::int32_t>(total);
}

void open_reader(avi_reader_rec& r, int build_index) {
  // The file size must be known before the walk, because read_body measures each chunk against it.
  if (fseeko(r.file, 0, SEEK_END) != 0 || (r.file_size = ftello(r.file)) < 0 || !seek_to(r.file, 0))
    throw failure{AVI_ERR_READ};
  BYTE riff[12];
  if (!read_exact(r.file, riff, 12)) throw failure{AVI_ERR_READ};
  if (!fourcc_eq(riff, "RIFF") || !fourcc_eq(riff + 8, "AVI ")) throw failure{AVI_ERR_NO_AVI};
  const top_level t = walk_top_level(r);
  if (!t.has_hdrl) throw failure{AVI_ERR_NO_HDRL};
  if (!t.has_movi) throw failure{AVI_ERR_NO_MOVI};
  const header_walk w = walk_header_list(r, t.hdrl);
  if (!w.video_header || !w.video_format || r.video_chunks == 0) throw failure{AVI_ERR_NO_VIDS};
  make_tag(r.video_tag, r.video_stream, "db");
  // Without audio the number becomes 99 and the tag "99wb"; the initial 0 would have claimed
  // chunks tagged "00wb".
  if (r.audio_channels == 0) r.audio_stream = 99;
  make_tag(r.audio_tag, r.audio_stream, "wb");
  if (!seek_to(r.file, r.movi_position)) throw failure{AVI_ERR_READ};
  // Without an index the chunk counts stay as the headers state them, and the file is left at the
  // start of the movie data.
  if (!build_index) return;
  const bool absolute = choose_index(r, t.has_idx1);
  build_stream_indexes(r, absolute);
  if (!seek_to(r.file, r.movi_position)) throw failure{AVI_ERR_READ};
  r.video_pos = 0;
}

}  // namespace

int avi_index_append(avi_reader_rec* r, const char tag[4], int flags, std::uint32_t offset, std::uint32_t length) {
  try {
    // Grows by a fixed number of entries instead of leaving the step to the vector.
    if (r->raw_index.size() == r->raw_index.capacity()) r->raw_index.reserve(r->raw_index.capacity() + INDEX_GROWTH);
    avi_raw_entry e{};
    std::memcpy(e.tag, tag, 4);
    e.flags = static_cast<std::uint32_t>(flags);
    e.offset = offset;
    e.length = length;
    r->raw_index.push_back(e);
  } catch (const std::bad_alloc&) {
    avi_last_error = AVI_ERR_NO_MEM;
    return -1;
  }
  return 0;
}

avi_reader_rec* avi_reader_open_file(std::FILE* file, int build_index) {
  auto* r = new (std::nothrow) avi_reader_rec;
  if (r == nullptr) {
    // The stream is owned from the call on, so it is closed even when no record could be made to
    // hold it.
    std::fclose(file);
    avi_last_error = AVI_ERR_NO_MEM;
    return nullptr;
  }
  r->file = file;
  try {
    open_reader(*r, build_index);
  } catch (const failure& f) {
    avi_last_error = f.reason;
    avi_reader_close(r);
    return nullptr;
  } catch (const std::bad_alloc&) {
    avi_last_error = AVI_ERR_NO_MEM;
    avi_reader_close(r);
    return nullptr;
  }
  return r;
}

avi_reader_rec* avi_reader_open(const char* path, int build_index) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    avi_last_error = AVI_ERR_OPEN;
    return nullptr;
  }
  return avi_reader_open_file(f, build_index);
}

void avi_reader_close(avi_reader_rec* r) {
  if (r == nullptr) return;
  if (r->file != nullptr) std::fclose(r->file);
  delete r;
}

}  // namespace splitter
