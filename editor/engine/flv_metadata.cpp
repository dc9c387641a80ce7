/*
 * Rebuilds an FLV with fresh metadata in several passes over a mapped source. A first walk gathers
 * totals, codec data and the key frame count; the script tags then go to a counting sink to learn
 * their sizes, a second walk uses these to place the key frames, and a last walk copies the audio
 * and video tags behind the new header. The passes share g_flvmeta, so their order matters and two
 * injections must not overlap. Whatever changes a tag's length after the measurement makes the
 * stored positions and file size wrong.
 */
#include "engine/flv_metadata.h"

#include "bytes/byte_order.h"
#include "platform/kernel.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

flvmeta_rec g_flvmeta;

namespace {

constexpr const char* CREATOR = "zarvcutter FLV metadata injector";
constexpr std::size_t TAG_HEADER = 11;
constexpr std::size_t WINDOW_BYTES = 16u << 20;  // bytes of the source mapped at a time
constexpr std::size_t TARGET_BUFFER = 1u << 20;

// ---- the source, seen through read-only windows of its mapping -------------

class source_view {
public:
  source_view(HANDLE mapping, std::uint64_t size) : mapping_(mapping), size_(size) {}
  ~source_view() { unmap(); }
  source_view(const source_view&) = delete;
  source_view& operator=(const source_view&) = delete;

  std::uint64_t size() const { return size_; }
  bool failed() const { return failed_; }

  // n bytes from offset (inside the source), or none when the view fails.
  const unsigned char* at(std::uint64_t offset, std::size_t n) {
    // The pointer holds until a later call needs another window, which unmaps this one. The offset
    // must not pass the source's end, or size_ - offset below would wrap.
    if (!view_ || offset < start_ || offset + n > start_ + length_) {
      unmap();
      start_ = offset;
      // A tag's size field has 24 bits, so the largest whole tag is 16777215 + 15 = 16777230
      // bytes, 14 more than the usual window. The window then grows to n; near the end it shrinks
      // to what is left.
      length_ = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(WINDOW_BYTES, n), size_ - offset));
      view_ = static_cast<const unsigned char*>(MapViewOfFile(mapping_, FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                                                              static_cast<DWORD>(offset), length_));
      if (!view_) {
        failed_ = true;
        return nullptr;
      }
    }
    return view_ + (offset - start_);
  }

private:
  void unmap() {
    if (view_) UnmapViewOfFile(view_);
    view_ = nullptr;
  }
  HANDLE mapping_;
  std::uint64_t size_;
  const unsigned char* view_ = nullptr;
  std::uint64_t start_ = 0;
  std::size_t length_ = 0;
  bool failed_ = false;
};

struct tag_rec {
  int type;
  std::uint32_t data_size;
  double time;  // seconds
  std::int32_t timestamp_ms;
  std::uint64_t total;        // data size + 15
  const unsigned char* data;  // the tag's data (data_size bytes)
};

// Walks the complete tags from the first tag offset; a truncated last tag
// ends the walk. visit returns false to stop early.
template <typename Visit>
bool for_each_tag(source_view& src, std::uint64_t first, Visit visit) {
  // The result is false only when a view fails; a cut-off tag or a visitor that stops gives true.
  // The pointers handed to the visitor serve during its call only.
  for (std::uint64_t at = first; at + TAG_HEADER <= src.size();) {
    const unsigned char* h = src.at(at, TAG_HEADER);
    if (!h) return false;
    tag_rec tag;
    tag.type = h[0];
    tag.data_size = read_be24(h + 1);
    // The header's fields are copied out before the second call of at, which may unmap h. The
    // timestamp's top byte stands behind its lower three: 00 00 10 followed by 01 is 0x01000010
    // ms.
    tag.timestamp_ms = static_cast<std::int32_t>((std::uint32_t{h[7]} << 24) | read_be24(h + 4));
    tag.time = tag.timestamp_ms * 0.001;
    tag.total = tag.data_size + 15ull;
    if (at + tag.total > src.size()) break;
    const unsigned char* whole = src.at(at, static_cast<std::size_t>(tag.total));
    if (!whole) return false;
    tag.data = whole + TAG_HEADER;
    if (!visit(tag, whole)) break;
    at += tag.total;
  }
  return true;
}

// ---- output sinks: a counter for the measurement, a file for real ---------

class sink {
public:
  explicit sink(std::FILE* file) : file_(file) {}
  // A short write sets failed_ for good, so a caller can write a whole tag and ask once
  // afterwards. The count grows either way.
  void put(const void* data, std::size_t n) {
    count_ += n;
    if (file_ && n && std::fwrite(data, 1, n, file_) != n) failed_ = true;
  }
  std::uint64_t count() const { return count_; }
  bool failed() const { return failed_; }

private:
  std::FILE* file_;
  std::uint64_t count_ = 0;
  bool failed_ = false;
};

void put_u8(sink& s, unsigned v) {
  const unsigned char b = static_cast<unsigned char>(v);
  s.put(&b, 1);
}
void put_u16be(sink& s, unsigned v) {
  unsigned char b[2];
  write_be16(b, static_cast<std::uint16_t>(v));
  s.put(b, 2);
}
void put_u24be(sink& s, std::uint32_t v) {
  unsigned char b[3];
  write_be24(b, v);
  s.put(b, 3);
}

// ---- AMF0 writers ------------------------------------------------------------
// Each returns the bytes it wrote; a key is its 16-bit length and its bytes.

std::size_t flv_write_u32be(sink& s, std::uint32_t v) {
  unsigned char b[4];
  write_be32(b, v);
  s.put(b, 4);
  return 4;
}
std::size_t amf0_write_string_marker(sink& s) {
  put_u8(s, 0x02);
  return 1;
}
// Text is cut at 255 bytes. The result includes the two length bytes, so "onMetaData" gives 12.
std::size_t amf0_write_text(sink& s, const char* text) {
  const std::size_t n = std::min<std::size_t>(std::strlen(text), 255);
  put_u16be(s, static_cast<unsigned>(n));
  s.put(text, n);
  return 2 + n;
}
// A null key writes nothing, as array elements and top-level values have no name.
std::size_t amf0_write_key(sink& s, const char* key) { return key ? amf0_write_text(s, key) : 0; }
std::size_t amf0_write_number(sink& s, const char* key, double value) {
  const std::size_t k = amf0_write_key(s, key);
  put_u8(s, 0x00);
  // The double goes out as its IEEE 754 bits, high half first: 1.0 becomes 3F F0 and six zero
  // bytes. A number takes 9 bytes besides its key whatever its value, so filling in values later
  // does not change a measured size.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  flv_write_u32be(s, static_cast<std::uint32_t>(bits >> 32));
  flv_write_u32be(s, static_cast<std::uint32_t>(bits));
  return k + 9;
}
std::size_t amf0_write_boolean(sink& s, const char* key, int value) {
  const std::size_t k = amf0_write_key(s, key);
  put_u8(s, 0x01);
  put_u8(s, static_cast<unsigned>(value & 1));
  return k + 2;
}
std::size_t amf0_write_string(sink& s, const char* key, const char* text) {
  const std::size_t k = amf0_write_key(s, key);
  put_u8(s, 0x02);
  return k + 1 + amf0_write_text(s, text);
}
std::size_t amf0_write_object(sink& s, const char* key) {
  const std::size_t k = amf0_write_key(s, key);
  put_u8(s, 0x03);
  return k + 1;
}
// Holds keyed values and needs amf0_write_object_end after them; the strict array below holds bare
// values and ends by its count.
std::size_t amf0_write_ecma_array(sink& s, const char* key, std::uint32_t count) {
  const std::size_t k = amf0_write_key(s, key);
  put_u8(s, 0x08);
  return k + 1 + flv_write_u32be(s, count);
}
std::size_t amf0_write_strict_array(sink& s, const char* key, std::uint32_t count) {
  const std::size_t k = amf0_write_key(s, key);
  put_u8(s, 0x0A);
  return k + 1 + flv_write_u32be(s, count);
}
std::size_t amf0_write_object_end(sink& s) {
  put_u16be(s, 0);
  put_u8(s, 0x09);
  return 3;
}

}  // namespace

// ---- picture sizes -----------------------------------------------------------

bool flvmeta_picture_size_h263(const unsigned char* p, std::size_t n, double& width, double& height) {
  // The size code is three bits across two bytes: p[3] & 3 = 1 with the top bit of p[4] clear
  // gives 2, the first fixed size, 352 x 288. Nine bytes are required whatever the code, so the
  // longest form needs no further length check.
  if (n < 9 || p[0] != 0 || p[1] != 0 || (p[2] & 0x80) == 0) return false;
  const int code = ((p[3] & 3) << 1) | (p[4] >> 7);
  static constexpr int fixed[5][2] = {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
  if (code == 0) {
    width = ((p[4] & 0x7F) << 1) | (p[5] >> 7);
    height = ((p[5] & 0x7F) << 1) | (p[6] >> 7);
  } else if (code == 1) {
    // Each size is 16 bits that begin one bit into a byte, hence 7 + 8 + 1 bits: low bits of p[4]
    // at 0, p[5] = 0xA0 and the top bit of p[6] clear give 160 * 2 = 320.
    width = ((((p[4] & 0x7F) << 8) | p[5]) << 1) | (p[6] >> 7);
    height = ((((p[6] & 0x7F) << 8) | p[7]) << 1) | (p[8] >> 7);
  } else if (code <= 6) {
    width = fixed[code - 2][0];
    height = fixed[code - 2][1];
  } else {
    return false;
  }
  return true;
}

bool flvmeta_picture_size_screen(const unsigned char* p, std::size_t n, double& width, double& height) {
  if (n < 4) return false;
  // The sizes are 12 bits each, without the upper four bits of p[0] and p[2]: the bytes 12 80 give
  // 0x280 = 640.
  width = ((p[0] & 0x0F) << 8) | p[1];
  height = ((p[2] & 0x0F) << 8) | p[3];
  return true;
}

namespace {

// VP6 sizes: 16 pixels per count in the byte at `rows` (height) and the
// byte after it (width), less the adjustments in the first byte (width in
// the high nibble, height in the low).
bool vp6_picture_size(const unsigned char* p, std::size_t n, std::size_t rows, double& width, double& height) {
  // A first byte of 0x08, a height count of 23 and a width count of 40 give 640 x 360, the height
  // being 368 less 8.
  if (n < rows + 2) return false;
  width = p[rows + 1] * 16 - (p[0] >> 4);
  height = p[rows] * 16 - (p[0] & 0x0F);
  return true;
}

}  // namespace

bool flvmeta_picture_size_vp6(const unsigned char* p, std::size_t n, double& width, double& height) {
  return vp6_picture_size(p, n, 3, width, height);
}

// The alpha variant's sizes stand three bytes further on.
bool flvmeta_picture_size_vp6a(const unsigned char* p, std::size_t n, double& width, double& height) {
  return vp6_picture_size(p, n, 6, width, height);
}

namespace {

// Must run before the scan: totals are summed onto the record, and the entry count has to start at
// 0 for the measurement to settle it.
void flvmeta_reset() {
  g_flvmeta = flvmeta_rec{};
  g_flvmeta.has_metadata = 1;
  g_flvmeta.onlastsecond_on = 1;
  std::snprintf(g_flvmeta.creator, sizeof g_flvmeta.creator, "%s", CREATOR);
}

void read_picture_size(const tag_rec& tag) {
  auto& m = g_flvmeta;
  if (tag.data_size < 1) return;
  // Skips the video flags byte. Codecs without a case below, such as AVC (7), leave width and
  // height at 0, and then their keys are not written.
  const unsigned char* p = tag.data + 1;
  const std::size_t n = tag.data_size - 1;
  switch (static_cast<int>(m.video_codec_id)) {
    case 2: flvmeta_picture_size_h263(p, n, m.width, m.height); break;
    case 3:
    case 6: flvmeta_picture_size_screen(p, n, m.width, m.height); break;
    case 4: flvmeta_picture_size_vp6(p, n, m.width, m.height); break;
    case 5: flvmeta_picture_size_vp6a(p, n, m.width, m.height); break;
    default: break;
  }
}

bool flvmeta_scan(source_view& src, std::uint64_t first) {
  auto& m = g_flvmeta;
  double audio_bytes = 0, video_bytes = 0, video_tags = 0;
  const bool ok = for_each_tag(src, first, [&](const tag_rec& tag, const unsigned char*) {
    const unsigned flags = tag.data_size > 0 ? tag.data[0] : 0;
    if (tag.type == 8) {
      // Three different sums: a tag with 100 bytes of data adds 115 to data_size, 111 to
      // audio_size (without the trailing size field) and 100 to the bytes behind the data rate.
      m.data_size += static_cast<double>(tag.total);
      m.audio_size += static_cast<double>(tag.total - 4);
      audio_bytes += tag.data_size;
      // The first audio tag alone describes the sound. Flags of 0x2F give codec 2, rate index 3
      // (44100), 16 bits and stereo.
      if (!m.has_audio) {
        static constexpr double rates[4] = {5500, 11000, 22000, 44100};
        m.audio_codec_id = flags >> 4;
        m.audio_sample_rate = rates[(flags >> 2) & 3];
        m.audio_sample_size = flags & 2 ? 16 : 8;
        m.stereo = flags & 1;
        m.has_audio = 1;
      }
    } else if (tag.type == 9) {
      m.data_size += static_cast<double>(tag.total);
      m.video_size += static_cast<double>(tag.total - 4);
      video_bytes += tag.data_size;
      video_tags += 1;
      if (!m.has_video) {
        m.has_video = 1;
        m.video_codec_id = flags & 0x0F;
        read_picture_size(tag);
      }
      // can_seek_to_end is overwritten by each video tag, so it ends as 1 only when the last one
      // is a key frame. An empty tag has flags 0 and is no key frame.
      if ((flags >> 4) == 1) {
        ++m.keyframe_count;
        m.can_seek_to_end = 1;
        m.last_keyframe_timestamp = tag.time;
      } else {
        m.can_seek_to_end = 0;
      }
      m.last_video_timestamp = tag.time;
    }
    // Tags of other types count here too, so the last complete tag in file order sets the
    // duration.
    m.last_timestamp = tag.time;
    return true;
  });
  m.duration = m.last_timestamp;
  // With a duration of 0 the rates stay 0: nothing can be measured over no time.
  if (m.duration > 0) {
    // 300 video tags over 10 s give 30 frames per second; 128000 bytes over 10 s give a data rate
    // of 100, in units of 1024 bits per second.
    if (video_tags > 0) m.frame_rate = video_tags / m.duration;
    if (video_bytes > 0) m.video_data_rate = video_bytes * 8 / 1024 / m.duration;
    if (audio_bytes > 0) m.audio_data_rate = audio_bytes * 8 / 1024 / m.duration;
  }
  return ok;
}

bool flvmeta_alloc_keyframes() {
  auto& m = g_flvmeta;
  // Runs before the measurement, because has_keyframes and the array lengths decide how much
  // onMetaData holds. The zeros take the same bytes as the final values.
  if (m.keyframe_count == 0) return true;
  m.has_keyframes = 1;
  try {
    m.keyframe_positions.assign(m.keyframe_count, 0.0);
    m.keyframe_times.assign(m.keyframe_count, 0.0);
  } catch (const std::bad_alloc&) { return false; }
  return true;
}

bool flvmeta_index_keyframes(source_view& src, std::uint64_t first, std::uint64_t last_second_bytes) {
  auto& m = g_flvmeta;
  // Offsets are relative to the end of the new metadata tag; inject adds what stands before them.
  // Only the tag types that get copied count.
  std::uint64_t running = 0;
  std::uint32_t k = 0, video_ordinal = 0;
  return for_each_tag(src, first, [&](const tag_rec& tag, const unsigned char*) {
    // Recorded before running grows, so a position is the tag's start. This key frame test has to
    // match the scan's, whose count sized the arrays.
    if (tag.type == 9 && tag.data_size > 0 && (tag.data[0] >> 4) == 1 && k < m.keyframe_count) {
      m.keyframe_positions[k] = static_cast<double>(running);
      m.keyframe_times[k] = tag.time;
      ++k;
    }
    if (tag.type == 8 || tag.type == 9) running += tag.total;
    if (tag.type == 9) {
      ++video_ordinal;
      // With the last video tag at 10 s, the point is the first video tag later than 9 s; a last
      // tag at 2 s or earlier sets none. The extra tag follows the chosen one, so only later key
      // frames move by its length. No other pass sets the point, so a source without key frames
      // gets no onLastSecond tag.
      if (m.onlastsecond_point == 0 && m.onlastsecond_on && m.last_video_timestamp - 1 > 1 &&
          tag.time > m.last_video_timestamp - 1) {
        m.onlastsecond_point = video_ordinal;
        running += last_second_bytes;
      }
    }
    return true;
  });
}

std::size_t write_onmetadata_body(sink& s) {
  const auto& m = g_flvmeta;
  std::size_t n = amf0_write_string_marker(s) + amf0_write_text(s, "onMetaData");
  // The count precedes the entries, so the measurement writes 0 here and stores the real number at
  // the end for the next pass. It covers the top-level keys, not what is inside keyframes.
  n += amf0_write_ecma_array(s, nullptr, m.entry_count);
  std::uint32_t entries = 0;
  auto number = [&](const char* key, double v) { n += amf0_write_number(s, key, v), ++entries; };
  auto boolean = [&](const char* key, int v) { n += amf0_write_boolean(s, key, v), ++entries; };
  n += amf0_write_string(s, "metadatacreator", m.creator), ++entries;
  boolean("hasKeyframes", m.has_keyframes);
  boolean("hasVideo", m.has_video);
  boolean("hasAudio", m.has_audio);
  boolean("hasMetadata", m.has_metadata);
  boolean("canSeekToEnd", m.can_seek_to_end);
  number("duration", m.duration);
  number("datasize", m.data_size);
  if (m.has_video) {
    number("videosize", m.video_size);
    number("videocodecid", m.video_codec_id);
    // Optional keys depend on values settled before the measurement; a condition that changed
    // between the passes would shift everything behind the tag.
    if (m.width != 0) number("width", m.width);
    if (m.height != 0) number("height", m.height);
    number("framerate", m.frame_rate);
    number("videodatarate", m.video_data_rate);
  }
  if (m.has_audio) {
    number("audiosize", m.audio_size);
    number("audiocodecid", m.audio_codec_id);
    number("audiosamplerate", m.audio_sample_rate);
    number("audiosamplesize", m.audio_sample_size);
    boolean("stereo", m.stereo);
    number("audiodatarate", m.audio_data_rate);
  }
  number("filesize", m.file_size);
  number("lasttimestamp", m.last_timestamp);
  if (m.has_keyframes) {
    number("lastkeyframetimestamp", m.last_keyframe_timestamp);
    number("lastkeyframelocation", m.last_keyframe_location);
    n += amf0_write_object(s, "keyframes"), ++entries;
    n += amf0_write_strict_array(s, "filepositions", m.keyframe_count);
    for (double v : m.keyframe_positions) n += amf0_write_number(s, nullptr, v);
    n += amf0_write_strict_array(s, "times", m.keyframe_count);
    for (double v : m.keyframe_times) n += amf0_write_number(s, nullptr, v);
    n += amf0_write_object_end(s);
  }
  n += amf0_write_object_end(s);
  if (m.entry_count == 0) g_flvmeta.entry_count = entries;
  return n;
}

void write_script_header(sink& s, std::uint32_t data_size, std::int32_t timestamp_ms) {
  put_u8(s, 18);
  put_u24be(s, data_size);
  // The low 24 bits of the timestamp come first and its top byte after them, the order
  // for_each_tag reads. The last three bytes are the stream id.
  put_u24be(s, static_cast<std::uint32_t>(timestamp_ms) & 0xFFFFFF);
  put_u8(s, static_cast<std::uint32_t>(timestamp_ms) >> 24);
  put_u24be(s, 0);
}

// The onMetaData tag with its PreviousTagSize; returns its bytes. Measured
// on a counting sink first, whose pass also settles the entry count.
std::uint64_t flvmeta_write_onmetadata(sink& s) {
  // The size precedes the body, so it comes from the call before: 0 while measuring, the true
  // length in the real write.
  write_script_header(s, g_flvmeta.onmetadata_data_size, 0);
  const std::size_t body = write_onmetadata_body(s);
  g_flvmeta.onmetadata_data_size = static_cast<std::uint32_t>(body);
  flv_write_u32be(s, static_cast<std::uint32_t>(TAG_HEADER + body));
  return TAG_HEADER + body + 4;
}

std::uint64_t flvmeta_write_onlastsecond(sink& s, double seconds) {
  // The time does not affect the length, so measuring with 0 seconds is enough: 11 + 23 bytes of
  // body + 4 = 38.
  write_script_header(s, g_flvmeta.onlastsecond_data_size, static_cast<std::int32_t>(seconds * 1000));
  std::size_t body = amf0_write_string_marker(s) + amf0_write_text(s, "onLastSecond");
  body += amf0_write_ecma_array(s, nullptr, 0) + amf0_write_object_end(s);
  g_flvmeta.onlastsecond_data_size = static_cast<std::uint32_t>(body);
  flv_write_u32be(s, static_cast<std::uint32_t>(TAG_HEADER + body));
  return TAG_HEADER + body + 4;
}

void flvmeta_write_header(sink& s) {
  // Audio and video together give flags of 5. With the zero size field behind it the header takes
  // 13 bytes, the constant inject uses.
  const unsigned char header[9] = {
      'F', 'L', 'V', 1, static_cast<unsigned char>((g_flvmeta.has_audio ? 4 : 0) | (g_flvmeta.has_video ? 1 : 0)),
      0,   0,   0,   9};
  s.put(header, sizeof header);
  flv_write_u32be(s, 0);
}

bool flvmeta_write_file(sink& s, source_view& src, std::uint64_t first) {
  flvmeta_write_header(s);
  flvmeta_write_onmetadata(s);
  std::uint32_t video_ordinal = 0;
  return for_each_tag(src, first, [&](const tag_rec& tag, const unsigned char* whole) {
    // Other tags, an old onMetaData among them, are dropped; the scan's data_size and the key
    // frame positions leave them out as well.
    if (tag.type != 8 && tag.type != 9) return true;
    s.put(whole, static_cast<std::size_t>(tag.total));
    // Counts video tags as the index walk did, so the extra tag lands where the positions expect
    // it.
    if (tag.type == 9 && g_flvmeta.onlastsecond_on && ++video_ordinal == g_flvmeta.onlastsecond_point)
      flvmeta_write_onlastsecond(s, tag.time);
    // A failed write ends the walk, yet for_each_tag still returns true; inject learns of it from
    // the sink.
    return !s.failed();
  });
}

struct open_files {
  HANDLE source = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  std::FILE* target = nullptr;
  ~open_files() {
    if (target) std::fclose(target);
    if (mapping) CloseHandle(mapping);
    if (source != INVALID_HANDLE_VALUE) CloseHandle(source);
  }
};

int inject(open_files& files, std::uint64_t size, const char* target_path) {
  source_view src(files.mapping, size);
  const unsigned char* head = size >= 9 ? src.at(0, 9) : nullptr;
  if (size >= 9 && !head) return -4;
  if (!head || std::memcmp(head, "FLV", 3) != 0) return -5;
  flvmeta_reset();
  // The header states its own length: 9 puts the first tag at 13, behind the 4-byte size field.
  const std::uint64_t first = read_be32(head + 5) + 4ull;
  if (!flvmeta_scan(src, first)) return -4;
  if (!flvmeta_alloc_keyframes()) {
    // The job fails; the program (an editor with the user's work open) goes on.
    std::fputs("Not enough memory for the keyframe index.\n", stderr);
    return -8;
  }

  sink counter(nullptr);
  const std::uint64_t meta_bytes = flvmeta_write_onmetadata(counter);
  const std::uint64_t last_second_bytes = flvmeta_write_onlastsecond(counter, 0);
  auto& m = g_flvmeta;
  if (m.has_keyframes) {
    if (!flvmeta_index_keyframes(src, first, last_second_bytes)) return -4;
    // With a metadata tag of 1000 bytes, a key frame at relative offset 500 lies at 13 + 1000 +
    // 500 = 1513 in the target.
    for (double& p : m.keyframe_positions) p += static_cast<double>(13 + meta_bytes);
    m.last_keyframe_location = m.keyframe_positions.back();
  }
  m.file_size = static_cast<double>(13 + meta_bytes) + m.data_size +
                (m.onlastsecond_point ? static_cast<double>(last_second_bytes) : 0.0);

  std::setvbuf(files.target, nullptr, _IOFBF, TARGET_BUFFER);
  sink out(files.target);
  const bool walked = flvmeta_write_file(out, src, first);
  // Closing flushes buffered output, so its failure counts as a write error too. Clearing the
  // pointer keeps open_files from closing the file twice.
  const bool closed = std::fclose(files.target) == 0;
  files.target = nullptr;
  if (!walked && src.failed()) return -4;
  if (out.failed() || !closed) {
    struct stat st {};
    // Only a regular file is removed, so a device given as the target stays.
    if (::stat(target_path, &st) == 0 && S_ISREG(st.st_mode)) std::remove(target_path);
    return -7;
  }
  return 0;
}

}  // namespace

int flv_inject_metadata(const char* source_path, const char* target_path) {
  if (!source_path || !target_path) return -1;
  const std::int64_t size = platform_file_length(source_path);
  if (size < 0) {
    std::fprintf(stderr, "Couldn't stat on %s.\n", source_path);
    return -11;
  }
  open_files files;
  // The source is opened before the target is created, so a source that cannot be opened leaves an
  // existing target untouched.
  files.source = CreateFileA(source_path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (files.source == INVALID_HANDLE_VALUE) return -1;
  files.target = std::fopen(target_path, "wb");
  if (!files.target) return -2;
  files.mapping = CreateFileMappingA(files.source, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!files.mapping) return -3;
  return inject(files, static_cast<std::uint64_t>(size), target_path);
}
