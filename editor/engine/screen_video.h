// The FLV screen-video coder (video codec 3): the picture in blocks, each
// block zlib-compressed through zirezo, or sent as unchanged (two zero
// bytes) when its CRC equals the block's CRC in the previous frame.
#pragma once

#include <cstdint>

extern std::uint32_t g_crc_table[256];
extern std::uint32_t g_crc_value;
extern std::uint32_t g_sv_prev_crc[256];

// CRC-32/MPEG-2: polynomial 0x04C11DB7, MSB first, no reflection, no final XOR.
void crc32_init();
std::uint32_t crc32_update(const unsigned char* data, std::size_t length);

// Frame types of the frame header's high nibble.
constexpr int SCREEN_KEY_FRAME = 1;
constexpr int SCREEN_INTER_FRAME = 2;

// pixels: a bottom-up picture, rows row_length bytes apart, blue, green,
// red. Returns the frame's bytes in out, or -2 picture smaller than a block,
// -3 / -4 block width / height not a positive multiple of 16, -6 256 blocks
// or more, -99 a block failed to compress (every CRC is forgotten). A key
// frame codes every block.
int screenvideo_encode(const unsigned char* pixels, int row_length, int width, int height, int block_width,
                       int block_height, int frame_type, unsigned char* out);
