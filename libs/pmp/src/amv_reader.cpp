/*
 * Indexes an AMV file once and then reads single picture and sound chunks by number. amv_scan
 * checks the RIFF headers, takes the picture and sound figures from the header list, derives the
 * two chunk tags, lists the stream chunks and sorts them into a video and a sound index.
 * amv_read_chunk relies on those indexes, so the scan must have succeeded first. The scan appends
 * to the vectors of amv_file and therefore needs a fresh one.
 */
#include "amv_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "bytes/byte_order.h"

namespace pmp {
namespace {

constexpr int DEFAULT_HEADER_LIST = 280;  // header bytes read when the list size is unusable
constexpr std::size_t CHUNK_GROWTH = 4096;

bool fourcc_eq(const void* a, const char* b, int n = 4) {
  const auto* x = static_cast<const unsigned char*>(a);
  for (int i = 0; i < n; ++i)
    if (std::tolower(x[i]) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

void make_tag(char tag[4], int stream, const char* suffix) {
  tag[0] = char('0' + (stream / 10) % 10);
  tag[1] = char('0' + stream % 10);
  tag[2] = suffix[0];
  tag[3] = suffix[1];
}

struct header_walk {
  bool video = false;
  int estimated_frames = 0;
  int video_stream = 0;
  int sound_stream = 0;
  bool sound_header = false;
};

void take_main_header(amv_file& a, header_walk& w, const std::uint8_t* d, int& next_stream) {
  a.width = static_cast<int>(read_le32(d + 32));
  a.height = static_cast<int>(read_le32(d + 36));
  const std::uint32_t fps = read_le32(d + 40);
  a.fps = fps;
  const std::int64_t seconds = d[52] + 60 * d[53] + 3600 * read_le16(d + 54);
  // The 64-bit product is capped to fit an int. At 12 fps, 30 s, 2 min and 1 h make 3750 seconds
  // and 45000 frames.
  w.estimated_frames = static_cast<int>(std::min<std::int64_t>(INT32_MAX, fps * seconds));
  w.video = true;
  w.video_stream = next_stream++;
}

void walk_header_list(amv_file& a, header_walk& w, const std::vector<std::uint8_t>& body) {
  int next_stream = 0;
  const std::size_t len = body.size();
  std::size_t i = 0;
  while (i + 8 <= len) {
    const std::uint8_t* chunk = body.data() + i;
    if (fourcc_eq(chunk, "LIST")) {
      // Skips only the list's 12-byte header, so the chunks inside it are walked like the others.
      i += 12;
      continue;
    }
    const std::uint32_t size = read_le32(chunk + 4);
    if (size > len - i - 8) break;  // a chunk larger than the list ends it
    const std::uint8_t* d = chunk + 8;
    if (fourcc_eq(chunk, "amvh") && size >= 56) {
      take_main_header(a, w, d, next_stream);
    } else if (fourcc_eq(chunk, "strh") && size >= 4) {
      if (fourcc_eq(d, "auds") && !w.sound_header) {
        // The number is not used up here: the next strf chunk accepted below takes it and then
        // advances next_stream.
        w.sound_stream = next_stream;
        w.sound_header = true;
      }
    } else if (fourcc_eq(chunk, "strf") && size >= 16 && (d[0] | d[1] | d[2] | d[3]) != 0) {
      // A format whose first four bytes are zero does not get here, so it neither counts as sound
      // nor takes a stream number.
      a.format_tag = read_le16(d);
      a.channels = read_le16(d + 2);
      a.sample_rate = static_cast<int>(read_le32(d + 4));
      a.bits = read_le16(d + 14);
      w.sound_stream = next_stream++;
    }
    i += 8 + size;
  }
}

bool is_stream_chunk(const char* tag) {
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(tag[2])));
  const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(tag[3])));
  return (c == 'd' && (d == 'b' || d == 'c')) || (c == 'w' && d == 'b');
}

// Lists every stream chunk from the stream data on. A chunk whose data run
// past the end of the file ends the list: it cannot be read.
void scan_stream_data(amv_file& a) {
  if (fseeko(a.file, AMV_STREAM_DATA, SEEK_SET) != 0) return;
  std::uint8_t head[8];
  while (std::fread(head, 1, 8, a.file) == 8) {
    if (fourcc_eq(head, "LIST")) {
      // Eight of the list header's 12 bytes are read; skipping the list type leads to its first
      // chunk.
      if (fseeko(a.file, 4, SEEK_CUR) != 0) break;
      continue;
    }
    const std::int64_t at = ftello(a.file) - 8;
    const std::uint32_t size = read_le32(head + 4);
    if (at + 8 + std::int64_t(size) > a.file_size) break;
    if (is_stream_chunk(reinterpret_cast<const char*>(head))) {
      if (a.chunks.size() == a.chunks.capacity()) a.chunks.reserve(a.chunks.capacity() + CHUNK_GROWTH);
      amv_chunk c{};
      std::memcpy(c.tag, head, 4);
      c.position = at;
      c.size = size;
      a.chunks.push_back(c);
    }
    if (fseeko(a.file, size, SEEK_CUR) != 0) break;
  }
}

void build_indexes(amv_file& a) {
  std::int64_t before = 0;
  for (const amv_chunk& c : a.chunks) {
    // Three characters are compared, so a chunk 00db matches the tag 00dc as well.
    if (fourcc_eq(c.tag, a.video_tag, 3)) {
      a.video_index.push_back({c.position + 8, c.size, 0});
    } else if (fourcc_eq(c.tag, a.sound_tag)) {
      // The last field is a running total: sound chunks of 100, 100 and 80 bytes get 0, 100 and
      // 200, and sound_bytes ends at 280.
      a.sound_index.push_back({c.position + 8, c.size, before});
      before += c.size;
    }
  }
  // The number of chunks found replaces the estimate from the header.
  a.video_chunks = static_cast<int>(a.video_index.size());
  a.sound_chunks = static_cast<int>(a.sound_index.size());
  a.sound_bytes = before;
}

bool read_at(std::FILE* f, std::int64_t at, void* to, std::size_t n) {
  return fseeko(f, at, SEEK_SET) == 0 && std::fread(to, 1, n, f) == n;
}

}  // namespace

bool amv_scan(amv_file& a) {
  try {
    if (fseeko(a.file, 0, SEEK_END) != 0 || (a.file_size = ftello(a.file)) < 0) return false;
    std::uint8_t riff[12], list[12];
    if (!read_at(a.file, 0, riff, 12) || !fourcc_eq(riff, "RIFF") || !fourcc_eq(riff + 8, "AMV ")) return false;
    if (std::fread(list, 1, 12, a.file) != 12 || !fourcc_eq(list, "LIST") || !fourcc_eq(list + 8, "hdrl")) return false;
    // The list size counts the 4-byte type, which has been read already.
    std::int64_t n = std::int64_t(read_le32(list + 4)) - 4;
    if (n < 0) n = DEFAULT_HEADER_LIST;
    // The first 24 bytes are already read. This bound also keeps the buffer below from being
    // larger than the file.
    if (n > a.file_size - 24) return false;
    std::vector<std::uint8_t> body(static_cast<std::size_t>(n));
    if (std::fread(body.data(), 1, body.size(), a.file) != body.size()) return false;
    header_walk w;
    walk_header_list(a, w, body);
    if (!w.video || w.estimated_frames == 0) return false;
    a.video_chunks = w.estimated_frames;
    make_tag(a.video_tag, w.video_stream, "dc");
    // Without channels the sound tag becomes 99wb, so chunks such as 01wb stay out of the sound
    // index.
    make_tag(a.sound_tag, a.channels == 0 ? 99 : w.sound_stream, "wb");
    scan_stream_data(a);
    build_indexes(a);
    return fseeko(a.file, AMV_STREAM_DATA, SEEK_SET) == 0;
  } catch (const std::bad_alloc&) { return false; }
}

int amv_read_chunk(amv_file& a, int index, unsigned char* sound, int sound_cap, unsigned char* picture,
                   int* picture_len) {
  if (picture_len != nullptr) *picture_len = 0;
  if (index >= 0 && index < a.video_chunks && picture != nullptr) {
    const amv_index_entry& v = a.video_index[std::size_t(index)];
    // A picture that is too large or fails to read leaves *picture_len at 0 and does not stop the
    // sound from being read.
    if (v.size <= a.picture_capacity() && read_at(a.file, v.position, picture, v.size) && picture_len != nullptr)
      *picture_len = static_cast<int>(v.size);
  }
  if (index < 0 || index >= a.sound_chunks) return 0;
  const amv_index_entry& s = a.sound_index[std::size_t(index)];
  // The chunk must be smaller than sound_cap: 800 bytes need a sound_cap of at least 801.
  if (sound == nullptr || std::int64_t(s.size) >= sound_cap) return -2;
  if (!read_at(a.file, s.position, sound, s.size)) return 0;
  return static_cast<int>(s.size);
}

}  // namespace pmp
