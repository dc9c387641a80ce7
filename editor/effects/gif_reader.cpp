/*
 * Reads a GIF file into frames of palette indices, without drawing them over one another. open
 * checks the header and counts the frames by skipping through the blocks, then either decodes
 * every frame and closes the file, or leaves it open for next_frame to decode one at a time. Both
 * ways go through next_block, which hands image data to decode_image and its bit reader. The
 * reader is itself the ifstream, so the file position is shared state that the counting and
 * loading passes must put back.
 */
#include "effects/gif_reader.h"

#include <cstring>

namespace {

// Codes grow to 12 bits at most, and 4096 is the number of values 12 bits can hold.
constexpr int LZW_TABLE = 4096;

// Pulls LZW codes, least significant bit first, out of the data sub-blocks.
class lzw_bits {
public:
  explicit lzw_bits(std::ifstream& in) : in_(in) {}
  // 1 a code, 0 the sub-blocks ended, -1 the file ended.
  int code(int width, int& out) {
    // New bytes go above the bits still waiting: for width 3, byte 0x8C yields code 4, then 1, and
    // leaves 2 bits, so the next byte enters at bit 2. At most 11 bits wait when 8 more arrive,
    // which fits the 32-bit store.
    while (bits_ < width) {
      const int b = byte();
      // Leftover bits too few for a code are dropped when the data ends.
      if (b < 0) return b == -2 ? 0 : -1;
      acc_ |= static_cast<std::uint32_t>(b) << bits_;
      bits_ += 8;
    }
    out = static_cast<int>(acc_ & ((1u << width) - 1));
    acc_ >>= width;
    bits_ -= width;
    return 1;
  }
  // Skips what is left of the data after the end code; false at end of file.
  bool finish() {
    // The terminating zero byte has already been consumed; reading on would eat into the next
    // block.
    if (ended_) return true;
    for (;;) {
      while (left_ > 0) {
        if (in_.get() == EOF) return false;
        --left_;
      }
      const int n = in_.get();
      if (n == EOF) return false;
      if (n == 0) return true;
      left_ = n;
    }
  }

private:
  // A data byte, -2 at the terminating sub-block, -1 at end of file.
  int byte() {
    if (ended_) return -2;
    // The current sub-block is used up, so the next byte is a length; zero ends the data.
    if (left_ == 0) {
      const int n = in_.get();
      if (n == EOF) return -1;
      if (n == 0) {
        ended_ = true;
        return -2;
      }
      left_ = n;
    }
    const int b = in_.get();
    if (b == EOF) return -1;
    --left_;
    return b;
  }

  std::ifstream& in_;
  std::uint32_t acc_ = 0;
  int bits_ = 0;
  // Bytes not yet read from the current sub-block; code and finish both rely on it to find the
  // next length byte.
  int left_ = 0;
  bool ended_ = false;
};

}  // namespace

// The result of open is dropped here; next_frame returns null unless open has set opened.
Cgifreader::Cgifreader(const char* path, bool preload) { open(path, preload); }

Cgifreader::~Cgifreader() { close(); }

void Cgifreader::reset_state() {
  // Clearing the frames invalidates pointers that next_frame returned earlier.
  frames.clear();
  streamed = gif_frame_rec{};
  pending = control_values{};
  current = 0;
  streamed_index = 0;
  screen = {0, 0, 0};
  global_table = nullptr;
}

bool Cgifreader::get(int& byte) {
  byte = std::ifstream::get();
  return byte != EOF;
}

bool Cgifreader::skip_sub_blocks() {
  for (;;) {
    int n;
    if (!get(n)) return false;
    if (n == 0) return true;
    // ignore stops quietly at the end of the file, so the count it skipped has to be compared.
    ignore(n);
    if (gcount() != n) return false;
  }
}

bool Cgifreader::open(const char* path, bool preload) {
  // An open reader must be closed before it can take another file.
  if (opened || !path) return false;
  reset_state();
  std::ifstream::open(path, std::ios::binary);
  if (!std::ifstream::is_open()) return false;
  auto fail = [this] {
    std::ifstream::close();
    reset_state();
    return false;
  };
  std::uint8_t head[13];
  if (!read(reinterpret_cast<char*>(head), sizeof head)) return fail();
  if (std::memcmp(head, "GIF", 3) != 0) return fail();
  std::memcpy(version, head + 3, 3);
  version[3] = 0;
  // Compares as text, so "87a" and "89a" pass and "90a" is refused.
  if (std::memcmp(version, "89a", 3) > 0) return fail();
  screen.width = static_cast<std::uint16_t>(head[6] | (head[7] << 8));
  screen.height = static_cast<std::uint16_t>(head[8] | (head[9] << 8));
  const int packed = head[10];
  // For example 0xF7 means a global table is present, resolution 8, unsorted, and 256 entries,
  // which is 768 bytes to read.
  global_table_flag = (packed >> 7) & 1;
  colour_resolution = ((packed >> 4) & 7) + 1;
  sort_flag = (packed >> 3) & 1;
  global_table_size = 1 << ((packed & 7) + 1);
  background_index = head[11];
  aspect = head[12];
  if (global_table_flag) {
    if (!read(reinterpret_cast<char*>(global_table_buffer), 3 * global_table_size)) return fail();
    global_table = global_table_buffer;
  }
  // next_frame seeks back here to start the animation again.
  first_block = tellg();
  screen.frame_count = count_frames();
  if (screen.frame_count <= 0) return fail();
  preloaded = preload;
  if (preload) {
    if (!load_all_frames()) return fail();
    // Every frame is in memory now, and next_frame no longer touches the file.
    std::ifstream::close();
  }
  opened = true;
  return true;
}

void Cgifreader::close() {
  if (std::ifstream::is_open()) std::ifstream::close();
  opened = false;
  reset_state();
}

bool Cgifreader::read_descriptor(gif_frame_rec& f, int& packed) {
  std::uint8_t d[9];
  if (!read(reinterpret_cast<char*>(d), sizeof d)) return false;
  f.left = static_cast<std::uint16_t>(d[0] | (d[1] << 8));
  f.top = static_cast<std::uint16_t>(d[2] | (d[3] << 8));
  f.width = static_cast<std::uint16_t>(d[4] | (d[5] << 8));
  f.height = static_cast<std::uint16_t>(d[6] | (d[7] << 8));
  packed = d[8];
  f.has_local_table = (packed >> 7) & 1;
  f.interlaced = (packed >> 6) & 1;
  f.sorted = (packed >> 5) & 1;
  f.local_table_size = 1 << ((packed & 7) + 1);
  return true;
}

// Reads blocks up to and including the next frame (decoded into *frame when
// given) or the trailer.
Cgifreader::block Cgifreader::next_block(gif_frame_rec* frame) {
  for (;;) {
    int b;
    if (!get(b)) return block::truncated;
    // Stray zero bytes between blocks are tolerated.
    if (b == 0x00) continue;
    if (b == 0x21) {
      int label;
      if (!get(label)) return block::truncated;
      // Only a decoding pass keeps the control values; when counting, this extension is skipped
      // like the others below.
      if (label == 0xF9 && frame) {
        for (;;) {
          int n;
          if (!get(n)) return block::truncated;
          if (n == 0) break;
          // A sub-block's length is one byte, so 255 bytes hold the largest.
          std::uint8_t v[255];
          if (!read(reinterpret_cast<char*>(v), n)) return block::truncated;
          if (n == 4) pending = control_values{true, v[0], v[1] | (v[2] << 8), v[3]};
        }
        continue;
      }
      if (label != 0x01 && label != 0xFE && label != 0xFF && label != 0xF9) return block::invalid;
      if (!skip_sub_blocks()) return block::truncated;
      continue;
    }
    if (b == 0x3B) return block::trailer;
    if (b != 0x2C) return block::invalid;
    gif_frame_rec local;
    // Counting has no frame to fill, but the descriptor must still be read for the bounds check
    // and the table size.
    gif_frame_rec& f = frame ? *frame : local;
    int packed;
    if (!read_descriptor(f, packed)) return block::truncated;
    // A frame has to lie wholly inside the screen, so a caller can place it without clipping.
    if (f.left + f.width > screen.width || f.top + f.height > screen.height) return block::invalid;
    const int table_bytes = f.has_local_table ? 3 * f.local_table_size : 0;
    if (!frame) {
      ignore(table_bytes + 1);  // the table and the code size byte
      if (gcount() != table_bytes + 1) return block::truncated;
      return skip_sub_blocks() ? block::frame : block::truncated;
    }
    f.local_table.assign(table_bytes, 0);
    if (table_bytes && !read(reinterpret_cast<char*>(f.local_table.data()), table_bytes)) return block::truncated;
    // Reaching the end of the file separates a cut file from bad data.
    if (!decode_image(f)) return eof() ? block::truncated : block::invalid;
    // Control values precede the image they belong to and are cleared once used, so they cannot
    // leak into a later frame.
    if (pending.present) {
      f.control_present = 1;
      f.disposal = (pending.packed >> 2) & 7;
      f.user_input = (pending.packed >> 1) & 1;
      f.transparent = pending.packed & 1;
      f.delay = static_cast<std::uint32_t>(pending.delay);
      f.transparent_index = pending.index;
      pending = control_values{};
    }
    return block::frame;
  }
}

int Cgifreader::count_frames() {
  const std::streampos start = tellg();
  int count = 0;
  for (;;) {
    const block b = next_block(nullptr);
    if (b == block::frame) {
      ++count;
      continue;
    }
    // A malformed block discards the whole count, which makes open fail.
    if (b == block::invalid) count = 0;
    break;  // the trailer, or a cut: the complete frames count
  }
  // The error flags must go first, because seekg fails on a stream that has failed.
  clear();
  seekg(start);
  return count;
}

bool Cgifreader::load_all_frames() {
  const std::streampos start = tellg();
  frames.assign(static_cast<std::size_t>(screen.frame_count), gif_frame_rec{});
  // Counting skips the pixel data, so a frame that was counted can still fail here, and one
  // failure rejects the file.
  for (gif_frame_rec& f : frames)
    if (next_block(&f) != block::frame) return false;
  clear();
  seekg(start);
  return true;
}

gif_frame_rec* Cgifreader::next_frame() {
  if (!opened) return nullptr;
  if (preloaded) {
    gif_frame_rec* f = &frames[current];
    // open refuses a file without frames, so the divisor is at least 1 and the last frame wraps to
    // the first.
    current = (current + 1) % frames.size();
    return f;
  }
  // After the last counted frame (a trailer, or a cut file) start again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (streamed_index >= screen.frame_count) {
      clear();
      seekg(first_block);
      streamed_index = 0;
      pending = control_values{};
    }
    // The same record is reused, so a returned pointer shows the previous frame only until the
    // next call.
    streamed = gif_frame_rec{};
    const block b = next_block(&streamed);
    if (b == block::frame) {
      ++streamed_index;
      return &streamed;
    }
    if (b != block::trailer) return nullptr;
    // Meeting the trailer marks the pass as finished, so the second attempt rewinds; a trailer
    // there too ends in null.
    streamed_index = screen.frame_count;
  }
  return nullptr;
}

bool Cgifreader::decode_image(gif_frame_rec& f) {
  const std::size_t total = static_cast<std::size_t>(f.width) * f.height;
  // Checked before the allocation, since the size comes from the file. Pixels the data does not
  // reach keep index 0.
  if (total > MAX_FRAME_PIXELS) return false;
  f.pixels.assign(total, 0);
  int m;
  if (!get(m) || m < 1 || m > 8) return false;
  // With m = 8 the clear code is 256, the end code 257, the first free entry 258, and codes start
  // 9 bits wide.
  const int clear_code = 1 << m, end_code = clear_code + 1;
  // The code table as prefix chains: each string is its prefix's string
  // plus one byte.
  std::vector<std::int16_t> prefix(LZW_TABLE, -1);
  std::vector<std::uint8_t> suffix(LZW_TABLE), first(LZW_TABLE);
  std::vector<std::uint16_t> length(LZW_TABLE, 0);
  for (int i = 0; i < clear_code; ++i) {
    suffix[i] = first[i] = static_cast<std::uint8_t>(i);
    length[i] = 1;
  }
  int width = m + 1, next = clear_code + 2, prev = -1;
  std::size_t out = 0;
  // Writes the string of `code` (plus `extra` when >= 0) at the output.
  auto emit = [&](int code, int extra) -> bool {
    // A chain yields its bytes last to first, so the stored length fixes where the string ends and
    // the loop fills it backwards. A string that would overrun the frame is refused before
    // anything is written.
    const std::size_t n = length[code] + (extra >= 0 ? 1 : 0);
    if (out + n > total) return false;
    std::size_t at = out + length[code];
    if (extra >= 0) f.pixels[at] = static_cast<std::uint8_t>(extra);
    for (int c = code; c >= 0; c = prefix[c]) f.pixels[--at] = suffix[c];
    out += n;
    return true;
  };
  lzw_bits bits(*this);
  for (;;) {
    int code;
    const int got = bits.code(width, code);
    if (got < 0) return false;
    if (got == 0) return true;  // data ended before the end code: keep what came
    if (code == clear_code) {
      // Old entries need no erasing: codes above next are refused, so they cannot be reached until
      // rewritten.
      width = m + 1;
      next = clear_code + 2;
      prev = -1;
      continue;
    }
    if (code == end_code) break;
    if (prev < 0) {
      // Right after a clear only the single-byte codes exist.
      if (code > clear_code) return false;
      if (!emit(code, -1)) return false;
      prev = code;
      continue;
    }
    int k;
    if (code < next) {
      if (!emit(code, -1)) return false;
      k = first[code];
    } else if (code == next) {
      // The encoder used the entry it was just defining, so the string is the previous one plus
      // its own first byte: after "A" this code means "AA".
      k = first[prev];
      if (!emit(prev, k)) return false;
    } else {
      return false;  // a code beyond the next free one
    }
    // A full table stays as it is until the encoder sends a clear code,
    // which it need not do: decoding goes on at 12 bits.
    if (next < LZW_TABLE) {
      prefix[next] = static_cast<std::int16_t>(prev);
      suffix[next] = static_cast<std::uint8_t>(k);
      first[next] = first[prev];
      length[next] = static_cast<std::uint16_t>(length[prev] + 1);
      ++next;
      // At 9 bits the width becomes 10 once next reaches 512, before the next code is read.
      if (next == (1 << width) && width < 12) ++width;
    }
    prev = code;
  }
  // Consumes the rest of the sub-blocks, so next_block continues at the following block.
  return bits.finish();
}
