// Stateless PCM routines: channel pick, mono/stereo change, 8/16-bit change
// and mixing of two buffers. They touch no member of the object.
#include <cstring>

#include "pcm_samples.h"
#include "zarvresample/zarvpcmchange.h"

// Converts whole PCM buffers in a single call, working out each sample's new place from its index.
// The result is the number of bytes produced, 0 for an empty length, or -1 for arguments that are
// not handled. The caller provides the room: going from mono to stereo or from 8 to 16 bits
// doubles the length. pcm_combine has no separate destination and writes the mix over its first
// buffer.
int Czarvpcmchange::pcm_getch(unsigned char* src, unsigned char* dst, int len, int channels, int channel, int bits) {
  if (channel < 0 || channels <= 0 || channel >= channels) return -1;
  if (len <= 0) return 0;
  if (bits < 10) {
    const int frames = len / channels;
    for (int i = 0; i < frames; ++i) dst[i] = src[channel + i * channels];
    return frames;
  }
  // Both divisions drop an incomplete last frame: 13 bytes of 16-bit stereo hold 3 frames, which
  // give 6 bytes.
  const int frames = len / 2 / channels;
  for (int i = 0; i < frames; ++i) std::memcpy(dst + 2 * i, src + 2 * (channel + i * channels), 2);
  return 2 * frames;
}

int Czarvpcmchange::pcm_chchange(unsigned char* src, unsigned char* dst, int len, int from_channels, int to_channels,
                                 int bits) {
  const auto handled = [](int c) { return c == 1 || c == 2; };
  if (!handled(from_channels) || !handled(to_channels)) return -1;
  if (len <= 0) return 0;
  if (from_channels == to_channels) {
    // memmove, since dst may overlap src here as well.
    std::memmove(dst, src, static_cast<std::size_t>(len));
    return len;
  }
  if (from_channels == 1) {
    // Backwards, so that dst may be src itself.
    if (bits <= 8) {
      // Sample i lands on bytes 2i and 2i + 1, which lie at or above every byte still to be read;
      // going forwards, the first step would already overwrite src[1].
      for (int i = len - 1; i >= 0; --i) dst[2 * i] = dst[2 * i + 1] = src[i];
      return 2 * len;
    }
    const int samples = len / 2;
    for (int i = samples - 1; i >= 0; --i) {
      std::memcpy(dst + 4 * i, src + 2 * i, 2);
      std::memcpy(dst + 4 * i + 2, src + 2 * i, 2);
    }
    return 4 * samples;
  }
  const std::int64_t x = pcm::half_scale(bits);
  if (bits > 8) {
    const int frames = len / 4;
    for (int i = 0; i < frames; ++i) {
      const int l = pcm::read16(src + 4 * i);
      const int r = pcm::read16(src + 4 * i + 2);
      // With x = 32768, two samples of 20000 give 40000 - 12207 = 27793 instead of running past
      // the range.
      pcm::write16(dst + 2 * i, pcm::clamp16(pcm::mix_signed(l, r, x)));
    }
    return 2 * frames;
  }
  const int frames = len / 2;
  for (int i = 0; i < frames; ++i)
    dst[i] = static_cast<unsigned char>(pcm::mix_unsigned8(src[2 * i + 1], src[2 * i], x));
  return frames;
}

int Czarvpcmchange::pcm_bitchange(unsigned char* src, unsigned char* dst, int len, int from_bits, int to_bits) {
  const auto handled = [](int b) { return b == 8 || b == 16; };
  if (!handled(from_bits) || !handled(to_bits)) return -1;
  if (len <= 0) return 0;
  if (from_bits == to_bits) {
    std::memmove(dst, src, static_cast<std::size_t>(len));
    return len;
  }
  // Byte 0 becomes -32768, the silence value 128 becomes 0, and 255 becomes 32512.
  if (from_bits == 8) {
    // Backwards, so that dst may be src itself.
    for (int i = len - 1; i >= 0; --i) pcm::write16(dst + 2 * i, (src[i] - 128) * 256);
    return 2 * len;
  }
  // Narrowing runs forwards, because byte i is written at or below the sample being read. The
  // division truncates toward zero, so everything from -255 to 255 becomes 128.
  const int samples = len / 2;
  for (int i = 0; i < samples; ++i)
    dst[i] = static_cast<unsigned char>(pcm::clamp8(pcm::read16(src + 2 * i) / 256 + 128));
  return samples;
}

int Czarvpcmchange::pcm_combine(unsigned char* a, unsigned char* b, int len, int bits) {
  if (bits != 8 && bits != 16) return -1;
  if (len <= 0) return 0;
  const std::int64_t x = pcm::half_scale(bits);
  if (bits == 16) {
    const int samples = len / 2;
    for (int i = 0; i < samples; ++i) {
      const int va = pcm::read16(a + 2 * i);
      const int vb = pcm::read16(b + 2 * i);
      // Two negative samples take the other branch of the rule: -20000 twice gives -40000 + 12207
      // = -27793.
      pcm::write16(a + 2 * i, pcm::clamp16(pcm::mix_signed(va, vb, x)));
    }
    return 2 * samples;
  }
  // Two bytes of 255 are distances of 127 each: 254 - 126 = 128 gives 256, which is held at 255.
  for (int i = 0; i < len; ++i) a[i] = static_cast<unsigned char>(pcm::mix_unsigned8(a[i], b[i], x));
  return len;
}
