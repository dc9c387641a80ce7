// The MSB-first bit writer of the SWF bit-packed fields (rectangles, shape
// records): fields are packed across byte boundaries into g_bits_buffer
// from g_bits_pos on, which its users set before writing.
#pragma once

#include <cstdint>

extern unsigned char* g_bits_buffer;
extern int g_bits_pos;

void bits_reset();
// Appends the low nbits bits of value (1 to 32), most significant first;
// nbits 0 or below does nothing.
void bits_put(std::uint32_t value, int nbits);
// Completes a partly filled byte with zero bits.
void bits_flush();
