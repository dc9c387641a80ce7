/*
 * Turns the packets of one clip's sound into 16-bit PCM. The constructor opens the decoder its
 * format needs, decode takes the packets one by one, and the destructor closes what was opened.
 * MPEG audio keeps state between calls, in its handle and in fed_ahead_, so its packets must come
 * in stream order. Linear PCM is plainly copied.
 */
#include "views/sound_packets.h"

#include "project/codec_binding.h"

#include "flash/flash_adpcm.h"
#include "layer3/mpa_kit.h"

#include <algorithm>
#include <cstring>

int mpa_decode_all(mpa_handle* decoder, const std::uint8_t* data, int length, std::uint8_t* pcm, int capacity) {
  int consumed = 0, produced = 0;
  for (;;) {
    int used = 0, got = 0;
    if (consumed < length) mpa_feed(decoder, data + consumed, length - consumed, &used);
    consumed += std::max(used, 0);
    mpa_decode(decoder, pcm + produced, capacity - produced, &got);
    if (got > 0) produced += got;
    // Taking bytes without giving PCM is no reason to stop while input is left, as the decoder may
    // need more data first. Once the input is used up, the loop goes on until a pass gives
    // nothing.
    if (got <= 0 && (used <= 0 || consumed >= length)) break;
  }
  return produced;
}

sound_packet_decoder::sound_packet_decoder(int format, int channels, const std::vector<std::uint8_t>& aac_config)
    : format_(format), channels_(std::clamp(channels, 1, 2)) {
  flvadpcm_reset();
  if (format_ == 2) mpa_open(&mpa_, 0, 0, 0, 1);
  if (format_ == 10 && codec_load_zarvaac_decode() >= 0) {
    aac_bound_ = true;
    int rate = 0, ch = 0;
    if (!aac_config.empty() && zarvaac_decode_binding.aacdecodebuf_init)
      zarvaac_decode_binding.aacdecodebuf_init(aac_config.data(), int(aac_config.size()), 1000, 44100, &rate, &ch);
  }
}

sound_packet_decoder::~sound_packet_decoder() {
  mpa_close(mpa_);
  if (aac_bound_) {
    if (zarvaac_decode_binding.aacdecodebuf_close) zarvaac_decode_binding.aacdecodebuf_close();
    codec_free_zarvaac_decode();
  }
}

int sound_packet_decoder::decode(const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& next,
                                 std::uint8_t* out) {
  const int n = int(data.size());
  switch (format_) {
    case 2: {
      if (mpa_ == nullptr) return 0;
      // The first bytes went in with the previous packet.
      const int skip = std::min(fed_ahead_, n);
      int bytes = mpa_decode_all(mpa_, data.data() + skip, n - skip, out, PCM_BLOCK_CAPACITY);
      bytes += mpa_decode_all(mpa_, next.data(), int(next.size()), out + bytes, PCM_BLOCK_CAPACITY - bytes);
      // With 4 bytes of the next packet fed here, the next call starts at that packet's byte 4, so
      // no byte enters the stream twice.
      fed_ahead_ = int(next.size());
      return bytes;
    }
    case 1: {
      // At most 4096 samples come of a 1 KiB packet; longer ones are not Flash ADPCM packets.
      if (n > 8192) return 0;
      const int samples = flvadpcm_decode(data.data(), n, channels_, reinterpret_cast<short*>(out));
      // The count is in samples of two bytes: 4096 samples make 8192 bytes, and a negative result
      // becomes 0.
      return std::clamp(samples, 0, PCM_BLOCK_CAPACITY / 2) * 2;
    }
    case 0: {
      const int bytes = std::min(n, PCM_BLOCK_CAPACITY);
      std::memcpy(out, data.data(), std::size_t(bytes));
      return bytes;
    }
    case 10: {
      if (!aac_bound_ || n < 2) return 0;
      // A first byte of 0 marks decoder configuration instead of sound: it sets the decoder up
      // from the bytes that follow and yields no PCM.
      if (data[0] == 0) {
        int rate = 0, ch = 0;
        if (zarvaac_decode_binding.aacdecodebuf_init)
          zarvaac_decode_binding.aacdecodebuf_init(data.data() + 1, n - 1, 1000, 44100, &rate, &ch);
        return 0;
      }
      if (zarvaac_decode_binding.aacbuf_decode == nullptr) return 0;
      const int bytes =
          zarvaac_decode_binding.aacbuf_decode(data.data() + 1, n - 1, 2048, reinterpret_cast<short*>(out));
      return std::clamp(bytes, 0, PCM_BLOCK_CAPACITY);
    }
    default: return 0;
  }
}
