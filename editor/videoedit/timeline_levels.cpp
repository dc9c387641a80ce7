/*
 * Turns the compressed PCM of the sound chunks into mean levels per column and finds the loudest
 * column of each side. timeline_build_levels unpacks one chunk after another into a single reused
 * buffer, has timeline_chunk_levels average it, and folds the new columns into the maxima it
 * returns. A chunk that yields no PCM adds nothing to the maxima.
 */
#include "videoedit/timeline_levels.h"

#include <algorithm>
#include <cstdlib>

void timeline_chunk_levels(const std::int16_t* pcm, unsigned long bytes, int channels, int zoom,
                           std::vector<std::int16_t>& left, std::vector<std::int16_t>& right) {
  zoom = std::max(zoom, 1);
  channels = std::clamp(channels, 1, 2);
  left.assign(static_cast<std::size_t>(zoom), 0);
  right.assign(static_cast<std::size_t>(zoom), 0);
  // The division drops the tail: 4608 bytes of stereo at zoom 10 give 4608 / 40 = 115 samples per
  // column and leave the last 8 bytes unread. With less than one sample per column the zeros
  // assigned above stand.
  const unsigned long per_column = bytes / (static_cast<unsigned long>(channels) * zoom * 2);
  if (per_column == 0) return;
  for (int c = 0; c < zoom; ++c) {
    long long sum_left = 0;
    long long sum_right = 0;
    const std::int16_t* column = pcm + static_cast<std::size_t>(c) * per_column * channels;
    for (unsigned long s = 0; s < per_column; ++s) {
      sum_left += std::abs(static_cast<int>(column[s * channels]));
      if (channels == 2) sum_right += std::abs(static_cast<int>(column[s * channels + 1]));
    }
    // The mean of a column of -32768 samples is one above the int16 range.
    const long long n = static_cast<long long>(per_column);
    left[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(std::min(sum_left / n, 32767LL));
    right[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(std::min(sum_right / n, 32767LL));
  }
}

// The chunk's PCM decompressed into pcm; its byte count, 0 when there is none.
static unsigned long chunk_pcm(const timeline_chunk& chunk, std::vector<std::int16_t>& pcm,
                               zirezo_uncompress_fn uncompress) {
  if (chunk.payload.size() <= 1 || uncompress == nullptr) return 0;
  // Goes in as the buffer's size in bytes and comes back as the decompressed length.
  unsigned long length = TIMELINE_PCM_CAPACITY;
  if (uncompress(reinterpret_cast<unsigned char*>(pcm.data()), &length, chunk.payload.data(),
                 static_cast<unsigned long>(chunk.payload.size())) < 0)
    return 0;
  return length > 3 ? length : 0;
}

timeline_level_max timeline_build_levels(std::vector<timeline_chunk>& chunks, int first, int last, int zoom,
                                         const timeline_sound& sound, zirezo_uncompress_fn uncompress) {
  timeline_level_max max;
  std::vector<std::int16_t> pcm(TIMELINE_PCM_CAPACITY / 2);
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(chunks.size()));
  // Without a rate or channel count the chunk is passed on with 0 bytes, so it gets zoom zero
  // columns instead of being skipped.
  const bool playable = sound.rate * sound.channels > 0;
  for (int j = first; j < last; ++j) {
    timeline_chunk& chunk = chunks[static_cast<std::size_t>(j)];
    const unsigned long bytes = chunk_pcm(chunk, pcm, uncompress);
    if (bytes == 0) {
      if (sound.silent) timeline_chunk_levels(nullptr, 0, 1, zoom, chunk.left, chunk.right);
      continue;
    }
    timeline_chunk_levels(pcm.data(), playable ? bytes : 0, sound.channels, zoom, chunk.left, chunk.right);
    for (int c = 0; c < chunk.columns(); ++c) {
      max.left = std::max(max.left, static_cast<int>(chunk.left[static_cast<std::size_t>(c)]));
      max.right = std::max(max.right, static_cast<int>(chunk.right[static_cast<std::size_t>(c)]));
    }
  }
  return max;
}
