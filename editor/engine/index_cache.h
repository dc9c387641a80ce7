// The cached data of the index entries: a video entry may carry its frame's
// thumbnail (192 x 128, 24-bit, compressed with zirezo), an audio entry its
// packet's decoded PCM (compressed with zirezo) and one level per channel
// (the mean absolute amplitude). The analysis and the source windows'
// threads make them; the range views, the previews and the render read them.
//
// Every length read from an entry is checked against what the buffers hold:
// a cached block that does not uncompress, or uncompresses to something of
// the wrong size, counts as missing.
#pragma once

#include "project/effect_records.h"  // vidx_entry_rec
#include "project/index_files.h"     // aidx_entry_rec

#include "picture/rgbimage.h"

#include <cstdint>
#include <vector>

constexpr int THUMB_WIDTH = 192;
constexpr int THUMB_HEIGHT = 128;
// The pixel bytes of a thumbnail (rows of 576 bytes).
constexpr int THUMB_BYTES = ((3 * THUMB_WIDTH + 3) & ~3) * THUMB_HEIGHT;

// The thumbnail of `frame` (any size): a copy resized to 192 x 128 (nearest
// neighbour), compressed; it replaces the entry's cached data when it
// compresses to more than 3 and fewer than THUMB_BYTES bytes. Whether it was kept.
bool thumb_store(vidx_entry_rec& entry, const Crgbimage& frame);
// The entry's thumbnail into `picture` (192 x 128). False, with the picture
// left as it was, when the entry has none or it does not uncompress.
bool thumb_load(const vidx_entry_rec& entry, Crgbimage& picture);
// Frees the entry's cached data (length and pointer cleared).
void thumb_clear(vidx_entry_rec& entry);

// The PCM compressed into the entry's payload (the old payload goes). Kept
// when it compresses to at least 2 bytes; whether it was kept.
bool pcm_cache_store(aidx_entry_rec& entry, const std::uint8_t* pcm, int bytes);
// The entry's payload uncompressed into `out` (capacity bytes): the bytes
// produced, 0 when there is no payload or it does not uncompress to more
// than 3 bytes.
int pcm_cache_load(const aidx_entry_rec& entry, std::uint8_t* out, int capacity);
// Frees the entry's payload (length and pointer cleared).
void pcm_cache_clear(aidx_entry_rec& entry);

// The mean absolute amplitude of each of the first two channels of
// interleaved 16-bit PCM (right is 0 for mono; both 0 without a whole frame).
struct pcm_levels {
  std::int16_t left = 0, right = 0;
};
pcm_levels pcm_measure_levels(const std::uint8_t* pcm, int bytes, int channels);
// The entry's level arrays replaced by one value per channel.
void entry_set_levels(aidx_entry_rec& entry, pcm_levels levels);

// Frees the cached data of every entry of a list of copies (thumbnails;
// payloads and level arrays) and empties it.
void release_copies(std::vector<vidx_entry_rec>& frames);
void release_copies(std::vector<aidx_entry_rec>& chunks);
