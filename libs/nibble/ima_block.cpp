/*
 * Decodes IMA blocks through one channel record shared by the whole process; each block's header
 * reloads it, so no predictor or step index carries over between decoded blocks.
 */
#include "ima_block.h"

namespace {
ima_channel g_block_channel;
}

void ima_block_reset() { g_block_channel = ima_channel{}; }

int ima_block_decode(const unsigned char* in, int len, int unused, short* out) {
  if (in == nullptr || len <= 8) return 0;
  g_block_channel.predictor = static_cast<std::int16_t>(in[0] | (in[1] << 8));
  g_block_channel.step_index = ima_limit_index(static_cast<std::int16_t>(in[2] | (in[3] << 8)));
  int count = 0;
  for (int i = 8; i < len; ++i) {
    out[count++] = ima_step(g_block_channel, in[i] >> 4);
    out[count++] = ima_step(g_block_channel, in[i] & 15);
  }
  return count;
}
