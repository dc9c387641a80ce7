/*
 * Codes a picture block by block in memory order, so the bottom rows come first. Each block is
 * gathered into one tight run of bytes, its checksum compared with the one kept in g_sv_prev_crc,
 * and then either marked unchanged or compressed. The checksum tables are global, so one picture
 * sequence at a time can use them, and a changed size or block grid needs a key frame.
 */
#include "engine/screen_video.h"

#include "project/codec_binding.h"

#include <cstring>
#include <vector>

std::uint32_t g_crc_table[256];
std::uint32_t g_crc_value = 0xFFFFFFFFu;
std::uint32_t g_sv_prev_crc[256];

void crc32_init() {
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t c = b << 24;
    // Entry 1, for example, is shifted up to 0x80000000 in seven steps and the eighth turns it
    // into 0x04C11DB7.
    for (int i = 0; i < 8; ++i) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    g_crc_table[b] = c;
  }
}

// Continues from g_crc_value, so a new checksum needs it set to 0xFFFFFFFF first.
std::uint32_t crc32_update(const unsigned char* data, std::size_t length) {
  std::uint32_t crc = g_crc_value;
  for (std::size_t i = 0; i < length; ++i) crc = (crc << 8) ^ g_crc_table[((crc >> 24) ^ data[i]) & 0xFF];
  g_crc_value = crc;
  return crc;
}

int screenvideo_encode(const unsigned char* pixels, int row_length, int width, int height, int bw, int bh,
                       int frame_type, unsigned char* out) {
  if (width < bw || height < bh) return -2;
  if (bw < 16 || bw % 16 != 0) return -3;
  if (bh < 16 || bh % 16 != 0) return -4;
  const int columns = (width + bw - 1) / bw, rows = (height + bh - 1) / bh;
  // Keeps every block index within the 256 entries of g_sv_prev_crc.
  if (columns * rows >= 256) return -6;
  if (!zirezo_binding.compress) return -99;
  // A key frame has every block present: forget what the previous frame held.
  const bool key = frame_type == SCREEN_KEY_FRAME;
  const std::size_t block_bytes = static_cast<std::size_t>((3 * bw + 3) & ~3) * bh;
  std::vector<unsigned char> gathered(block_bytes), packed(block_bytes + block_bytes / 8 + 64);

  out[0] = static_cast<unsigned char>(frame_type * 16 + 3);
  // Block size in units of 16, less one, above the size's upper bits: width 320 with blocks of 32
  // gives 17, then 64.
  out[1] = static_cast<unsigned char>((bw / 16 - 1) * 16 + (width >> 8));
  out[2] = static_cast<unsigned char>(width & 0xFF);
  out[3] = static_cast<unsigned char>((bh / 16 - 1) * 16 + (height >> 8));
  out[4] = static_cast<unsigned char>(height & 0xFF);
  int pos = 5;
  crc32_init();
  for (int r = 0; r < rows; ++r) {
    const int h = r == rows - 1 ? height - (rows - 1) * bh : bh;
    for (int c = 0; c < columns; ++c) {
      // The last column takes the remainder: width 100 in blocks of 32 makes four columns, the
      // last 4 wide.
      const int w = c == columns - 1 ? width - (columns - 1) * bw : bw;
      std::size_t n = 0;
      for (int y = 0; y < h; ++y) {
        std::memcpy(gathered.data() + n, pixels + static_cast<std::size_t>(r * bh + y) * row_length + 3 * c * bw,
                    3 * w);
        n += 3 * static_cast<std::size_t>(w);
      }
      g_crc_value = 0xFFFFFFFFu;
      const std::uint32_t crc = crc32_update(gathered.data(), n);
      std::uint32_t& previous = g_sv_prev_crc[r * columns + c];
      if (!key && crc == previous) {
        out[pos++] = 0;
        out[pos++] = 0;
      } else {
        unsigned long packed_len = packed.size();
        if (zirezo_binding.compress(packed.data(), &packed_len, gathered.data(), n) < 0) {
          std::memset(g_sv_prev_crc, 0, sizeof g_sv_prev_crc);
          return -99;
        }
        // Length, high byte first: 300 is written as 1, 44.
        out[pos++] = static_cast<unsigned char>(packed_len >> 8);
        out[pos++] = static_cast<unsigned char>(packed_len);
        std::memcpy(out + pos, packed.data(), packed_len);
        pos += static_cast<int>(packed_len);
      }
      // Stored for key frames too, so the next inter frame has something to compare with.
      previous = crc;
    }
  }
  return pos;
}
