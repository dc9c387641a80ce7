/*
 * Packs thumbnails and PCM into heap blocks that the index entries hold by raw pointer, and
 * measures sound levels. A store compresses into a temporary vector first; only a usable result
 * frees the entry's old block and puts an exact-size copy in its place, so a failed store leaves
 * the old data. The loads uncompress without changing the entry. Blocks come from new[] and go by
 * delete[], and nothing here locks, so callers must keep one entry from being stored and loaded at
 * the same time.
 */
#include "engine/index_cache.h"

#include "project/codec_binding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Compressed bytes of `in`, or empty when zirezo is not bound or fails.
std::vector<std::uint8_t> compress_bytes(const std::uint8_t* in, int bytes, int capacity) {
  std::vector<std::uint8_t> out;
  if (zirezo_binding.compress == nullptr || in == nullptr || bytes <= 0 || capacity <= 0) return out;
  out.resize(std::size_t(capacity));
  // In and out value: the room in the buffer before the call, the compressed size after it.
  unsigned long produced = static_cast<unsigned long>(capacity);
  if (zirezo_binding.compress(out.data(), &produced, in, static_cast<unsigned long>(bytes)) < 0 ||
      produced > static_cast<unsigned long>(capacity))
    produced = 0;
  // Cuts the buffer to the real size; a failure has set produced to 0, so callers see an empty
  // vector.
  out.resize(produced);
  return out;
}

// Uncompresses into out (capacity bytes); the bytes produced, 0 on failure.
int uncompress_bytes(const std::uint8_t* in, int bytes, std::uint8_t* out, int capacity) {
  if (zirezo_binding.uncompress == nullptr || in == nullptr || bytes <= 0 || out == nullptr || capacity <= 0) return 0;
  unsigned long produced = static_cast<unsigned long>(capacity);
  if (zirezo_binding.uncompress(out, &produced, in, static_cast<unsigned long>(bytes)) < 0) return 0;
  return produced <= static_cast<unsigned long>(capacity) ? int(produced) : 0;
}

// The caller owns the block and must free it with delete[].
std::uint8_t* copy_of(const std::vector<std::uint8_t>& bytes) {
  auto* block = new std::uint8_t[bytes.size()];
  std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

}  // namespace

bool thumb_store(vidx_entry_rec& entry, const Crgbimage& frame) {
  if (frame.width <= 0 || frame.height <= 0) return false;
  // The frame is const and img_resize works in place, hence the copy.
  Crgbimage thumb(frame);
  img_resize(thumb, THUMB_WIDTH, THUMB_HEIGHT);
  const std::vector<std::uint8_t> packed = compress_bytes(thumb.data.data(), THUMB_BYTES, THUMB_BYTES);
  // Data that does not shrink below the 73728 raw bytes is not worth keeping.
  if (packed.size() <= 3 || packed.size() >= std::size_t(THUMB_BYTES)) return false;
  thumb_clear(entry);
  entry.thumb = copy_of(packed);
  entry.thumb_len = std::int32_t(packed.size());
  return true;
}

bool thumb_load(const vidx_entry_rec& entry, Crgbimage& picture) {
  if (entry.thumb == nullptr || entry.thumb_len <= 0) return false;
  if (picture.width != THUMB_WIDTH || picture.height != THUMB_HEIGHT) return false;
  // Uncompressing into a buffer of its own keeps a failed attempt from touching the picture.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(THUMB_BYTES));
  const int n = uncompress_bytes(entry.thumb, entry.thumb_len, pixels.data(), THUMB_BYTES);
  if (n <= 3) return false;
  std::memcpy(picture.data.data(), pixels.data(), std::size_t(n));
  return true;
}

void thumb_clear(vidx_entry_rec& entry) {
  delete[] entry.thumb;
  entry.thumb = nullptr;
  entry.thumb_len = 0;
}

bool pcm_cache_store(aidx_entry_rec& entry, const std::uint8_t* pcm, int bytes) {
  // Incompressible input can grow, so there is spare room: 100000 bytes get 100164, while 1000
  // bytes get the 8192 minimum.
  const std::vector<std::uint8_t> packed = compress_bytes(pcm, bytes, std::max(bytes + bytes / 1000 + 64, 8192));
  if (packed.size() < 2) return false;
  pcm_cache_clear(entry);
  entry.data = copy_of(packed);
  entry.data_len = std::int32_t(packed.size());
  return true;
}

int pcm_cache_load(const aidx_entry_rec& entry, std::uint8_t* out, int capacity) {
  if (entry.data == nullptr || entry.data_len < 2) return 0;
  const int n = uncompress_bytes(entry.data, entry.data_len, out, capacity);
  return n > 3 ? n : 0;
}

void pcm_cache_clear(aidx_entry_rec& entry) {
  delete[] entry.data;
  entry.data = nullptr;
  entry.data_len = 0;
}

pcm_levels pcm_measure_levels(const std::uint8_t* pcm, int bytes, int channels) {
  pcm_levels levels;
  if (pcm == nullptr || channels <= 0 || bytes <= 0) return levels;
  // Bytes after the last whole frame are ignored: 10 bytes of stereo make 2 frames.
  const int frames = bytes / (2 * channels);
  if (frames <= 0) return levels;
  long long sum[2] = {0, 0};
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < std::min(channels, 2); ++c) {
      // Steps by the full channel count, so channels past the second are skipped, not mixed in.
      const std::uint8_t* s = pcm + 2 * (std::size_t(f) * std::size_t(channels) + std::size_t(c));
      // Low byte first; abs works on an int, where 32768 fits. Mono samples 100 and -300 sum to
      // 400, a level of 200.
      sum[c] += std::abs(int(std::int16_t(std::uint16_t(s[0] | s[1] << 8))));
    }
  // A block of full-scale negative samples averages 32768: kept at the int16 limit.
  levels.left = std::int16_t(std::min(sum[0] / frames, 32767LL));
  levels.right = channels >= 2 ? std::int16_t(std::min(sum[1] / frames, 32767LL)) : std::int16_t(0);
  return levels;
}

void entry_set_levels(aidx_entry_rec& entry, pcm_levels levels) {
  delete[] entry.levels_left;
  delete[] entry.levels_right;
  // Arrays of one element, because they are freed with delete[].
  entry.levels_left = new std::int16_t[1]{levels.left};
  entry.levels_right = new std::int16_t[1]{levels.right};
  entry.level_count = 1;
}

void release_copies(std::vector<vidx_entry_rec>& frames) {
  for (vidx_entry_rec& e : frames) thumb_clear(e);
  frames.clear();
}

void release_copies(std::vector<aidx_entry_rec>& chunks) {
  // The list must be the sole owner of its blocks: another entry holding the same pointers would
  // be left dangling.
  for (aidx_entry_rec& e : chunks) {
    pcm_cache_clear(e);
    delete[] e.levels_left;
    delete[] e.levels_right;
  }
  chunks.clear();
}
