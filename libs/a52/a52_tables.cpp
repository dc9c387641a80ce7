#include "a52_tables.h"

namespace a52 {

int frame_words(int frmsizecod, int fscod) {
  static constexpr int KBPS[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                   192, 224, 256, 320, 384, 448, 512, 576, 640};
  if (frmsizecod < 0 || frmsizecod > 37 || fscod < 0 || fscod > 2) return 0;
  const int kbps = KBPS[frmsizecod / 2];
  switch (fscod) {
    case 0: return kbps * 2;  // 1536 samples at 48 kHz are 32 ms
    case 2: return kbps * 3;  // 48 ms at 32 kHz
    default:                  // 44.1 kHz: the odd code of each pair adds a word
      return kbps * 1536 * 1000 / (44100 * 16) + (frmsizecod & 1);
  }
}

}  // namespace a52
