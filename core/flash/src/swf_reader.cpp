/*
 * Parses an SWF movie step by step from bytes that may arrive in pieces. swf_parser_append gathers
 * the bytes, and swf_parser_run repeats the step chosen by the state: file header, movie header,
 * then one tag at a time. A step works on pos and bit and moves next_pos only when it succeeds, so
 * one that lacks data is simply run again after the next append. Stream properties go into the
 * parser record, while sound blocks and video frames go into the global index shared by all
 * parsers.
 */
#include "flash/swf_reader.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "bytes/byte_order.h"

swftag_rec g_swf_tag_index[SWF_TAG_INDEX_CAPACITY];
int g_swf_tag_count = 0;
std::uint8_t* g_swf_file = nullptr;
int g_swf_file_len = 0;

namespace {

// Bytes the data hold from the working position on.
std::int64_t bytes_left(const swfparse_rec* c) { return (c->data + c->data_len) - c->pos; }

// Takes bits from the most significant end and steps to the next byte after the eighth. The caller
// must have checked that the bytes are there.
int swf_read_bit(swfparse_rec* c) {
  const int v = (*c->pos >> (7 - c->bit)) & 1;
  if (++c->bit == 8) {
    c->bit = 0;
    ++c->pos;
  }
  return v;
}

std::uint32_t read_ubits(swfparse_rec* c, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 1 | static_cast<std::uint32_t>(swf_read_bit(c));
  return v;
}

// A signed field: the first bit is the sign (the value starts at -1 when
// set), each further bit is shifted in from the right.
std::int32_t read_sbits(swfparse_rec* c, int n) {
  if (n == 0) return 0;
  // Bits 110 with n = 3 start as all ones, then take in 1 and 0, which gives -2. The value stays
  // unsigned while it is shifted.
  std::uint32_t v = swf_read_bit(c) ? 0xFFFFFFFFu : 0u;
  for (int i = 1; i < n; ++i) v = v << 1 | static_cast<std::uint32_t>(swf_read_bit(c));
  return static_cast<std::int32_t>(v);
}

struct swf_rect {
  std::int32_t xmin, xmax, ymin, ymax;
};

swf_rect swf_read_rect(swfparse_rec* c) {
  // The width is 0 to 31, so the rectangle takes at most 5 + 4 * 31 = 129 bits, or 17 bytes. Width
  // 0 makes all four fields 0.
  const int nbits = static_cast<int>(read_ubits(c, 5));
  swf_rect r;
  r.xmin = read_sbits(c, nbits);
  r.xmax = read_sbits(c, nbits);
  r.ymin = read_sbits(c, nbits);
  r.ymax = read_sbits(c, nbits);
  return r;
}

// Ends a step: the committed position moves to the next whole byte.
void commit(swfparse_rec* c) {
  if (c->bit) {
    c->bit = 0;
    ++c->pos;
  }
  // A step that returns before this leaves next_pos alone and is repeated from its first byte.
  c->next_pos = c->pos;
}

int swf_read_file_header(swfparse_rec* c) {
  if (bytes_left(c) < 8) return SWF_NEED_DATA;
  const std::uint8_t* p = c->pos;
  if ((p[0] != 'F' && p[0] != 'C') || p[1] != 'W' || p[2] != 'S') return SWF_NOT_SWF;
  c->compressed = p[0] == 'C';
  c->version = p[3];
  c->header_file_length = read_le32(p + 4);
  c->pos += 8;
  commit(c);
  c->state = SWF_STATE_MOVIE_HEADER;
  return 0;
}

int swf_read_movie_header(swfparse_rec* c) {
  // The header takes at most 21 bytes; the reader waits for 32.
  if (bytes_left(c) < 32) return SWF_NEED_DATA;
  const swf_rect frame = swf_read_rect(c);
  c->width = frame.xmax / 20;  // twips to pixels, truncated toward zero
  c->height = frame.ymax / 20;
  // The rectangle may end inside a byte; the fields after it start on a whole one.
  if (c->bit) c->bit = 0, ++c->pos;
  // Fixed point with 8 fraction bits: bytes 0x80 0x18 read as 0x1880, and 6272 / 256 is 24.5.
  c->frame_rate = read_le16(c->pos) / 256.0;
  c->frame_count = read_le16(c->pos + 2);
  c->pos += 4;
  commit(c);
  c->state = SWF_STATE_TAGS;
  return 0;
}

void swf_read_video_stream(swfparse_rec* c, const std::uint8_t* body, std::uint32_t length) {
  if (length < 10) return;  // nothing is taken from a cut-short body
  c->video_frames = static_cast<std::int32_t>(read_le16(body + 2));
  c->video_width = static_cast<std::int32_t>(read_le16(body + 4));
  c->video_height = static_cast<std::int32_t>(read_le16(body + 6));
  c->video_codec = body[9];
}

void swf_read_sound_head(swfparse_rec* c, const std::uint8_t* body, std::uint32_t length, int code) {
  if (length < 2) return;
  static const std::int32_t rates[4] = {5512, 11025, 22050, 44100};
  // For example 0x0D has rate bits 3 (44100) and bit 0 set (two channels); with bit 1 clear it
  // means 8 bits, unless the code is 18.
  c->sound_rate = rates[(body[0] >> 2) & 3];
  c->sound_channels = (body[0] & 1) ? 2 : 1;
  c->sound_bits = code == 18 || (body[0] & 2) ? 16 : 8;
  c->sound_format = body[1] >> 4;
}

void add_index_entry(const swfparse_rec* c, const std::uint8_t* body, std::uint32_t length, int code) {
  if (g_swf_tag_count + 1 >= SWF_TAG_INDEX_CAPACITY) return;
  const std::int32_t offset = static_cast<std::int32_t>(body - c->data);
  // The body pointer uses the same offset in the loaded image, so it fits only when the parser was
  // fed that image from its start. It is valid until the image is freed.
  const bool in_image = g_swf_file && offset + std::int64_t(length) <= g_swf_file_len;
  g_swf_tag_index[g_swf_tag_count++] = {offset, length, code, -1, in_image ? g_swf_file + offset : nullptr};
}

int swf_read_tag_header(swfparse_rec* c) {
  if (bytes_left(c) < 2) return SWF_NEED_DATA;
  const std::uint32_t record = read_le16(c->pos);
  c->pos += 2;
  // The upper 10 bits are the code and the lower 6 the length: 0x04FE is code 19 with 62 bytes.
  // Length 63 means that the real length follows in 4 bytes.
  const int code = static_cast<int>(record >> 6);
  std::uint32_t length = record & 63;
  if (length == 63) {
    if (bytes_left(c) < 4) return SWF_NEED_DATA;
    length = read_le32(c->pos);
    c->pos += 4;
  }
  // The whole body must be present before anything is recorded; otherwise the repeated step would
  // index the same tag twice.
  if (length > bytes_left(c)) return SWF_NEED_DATA;
  c->tag_code = code;
  c->tag_length = length;
  const std::uint8_t* body = c->pos;
  switch (code) {
    case SWFTAG_SOUND_STREAM_BLOCK:
    case SWFTAG_VIDEO_FRAME: add_index_entry(c, body, length, code); break;
    case 60: swf_read_video_stream(c, body, length); break;
    case 18:
    case 45: swf_read_sound_head(c, body, length, code); break;
    default: break;
  }
  c->pos += length;
  commit(c);
  if (code == 0) c->state = SWF_STATE_ENDED;
  return 0;
}

}  // namespace

swfparse_rec* swf_parser_new() {
  // Zeroed memory is the starting state: no data, nothing committed, file header expected. The
  // result is null when memory runs out.
  auto* c = static_cast<swfparse_rec*>(std::calloc(1, sizeof(swfparse_rec)));
  return c;
}

int swf_parser_append(swfparse_rec* c, const std::uint8_t* data, int length) {
  if (!c || length < 0 || (length > 0 && !data)) return -1;
  if (length == 0) return 0;
  if (length > INT_MAX - c->data_len) return -1;
  // realloc may move the block, so the committed position is carried over as an offset. Parsed
  // bytes are kept too, which keeps the offsets in the index true.
  const std::ptrdiff_t next = c->next_pos ? c->next_pos - c->data : 0;
  auto* grown = static_cast<std::uint8_t*>(std::realloc(c->data, static_cast<std::size_t>(c->data_len) + length));
  if (!grown) return -1;  // the old buffer and its bytes stay as they were
  std::memcpy(grown + c->data_len, data, static_cast<std::size_t>(length));
  c->data = grown;
  c->data_len += length;
  c->next_pos = grown + next;
  return 0;
}

int swf_parser_run(swfparse_rec* c) {
  if (!c || !c->next_pos) return SWF_NEED_DATA;
  for (;;) {
    // Drops whatever an unfinished step had read and starts again from the committed position.
    c->pos = c->next_pos;
    c->bit = 0;
    int r;
    switch (c->state) {
      case SWF_STATE_FILE_HEADER: r = swf_read_file_header(c); break;
      case SWF_STATE_MOVIE_HEADER: r = swf_read_movie_header(c); break;
      case SWF_STATE_TAGS: r = swf_read_tag_header(c); break;
      default: return SWF_END;
    }
    if (r != 0) return r;
  }
}

void swf_parser_free(swfparse_rec* c) {
  if (!c) return;
  std::free(c->data);
  std::free(c);
}
