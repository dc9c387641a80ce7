/*
 * Packs bit fields into bytes, first bit highest: bits_put stores each byte as it fills, and
 * bits_flush pads the last, adding five zeros after three bits.
 */
#include "engine/bit_writer.h"

unsigned char* g_bits_buffer = nullptr;
int g_bits_pos = 0;

namespace {
unsigned g_current = 0;  // the byte being assembled
int g_free = 8;          // free bits in it
}  // namespace

void bits_reset() {
  g_current = 0;
  g_free = 8;
}

void bits_put(std::uint32_t value, int nbits) {
  for (int i = nbits - 1; i >= 0; --i) {
    g_current = (g_current << 1) | ((value >> i) & 1u);
    if (--g_free == 0) {
      g_bits_buffer[g_bits_pos++] = static_cast<unsigned char>(g_current);
      bits_reset();
    }
  }
}

void bits_flush() {
  // Eight free bits mean nothing is pending, so a repeated flush adds no byte.
  if (g_free < 8) bits_put(0, g_free);
}
