/*
 * Fills a video index with small pictures: the index is read, the FLV's frames are decoded in
 * order from a key frame, and frames far enough apart in time are scaled, compressed and attached
 * to their entries before the index is written back. The decoder codecs are bound first, as the
 * whole run depends on them. Failing or stopping before the final write leaves the index file as
 * it was, though the caller's entries may already hold new thumbnails.
 */
#include "engine/fine_extract.h"

#include "engine/frame_reader.h"
#include "project/codec_binding.h"

#include "picture/rgbimage.h"

#include <algorithm>
#include <memory>
#include <cstdio>
#include <new>
#include <vector>

namespace {

constexpr int THUMB_W = 192, THUMB_H = 128;

// The decoded picture scaled to a thumbnail and compressed; empty when it cannot be.
std::vector<std::uint8_t> thumbnail(const Crgbimage& picture) {
  if (!zirezo_binding.compress) return {};
  Crgbimage small(picture);
  img_resize(small, THUMB_W, THUMB_H);
  // The output needs room for data that does not shrink: 73728 bytes in give 73728 + 737 + 600 =
  // 75065. The call sets length to the bytes used, which the resize below then keeps.
  unsigned long length = static_cast<unsigned long>(small.data.size() + small.data.size() / 100 + 600);
  std::vector<std::uint8_t> out(length);
  if (zirezo_binding.compress(out.data(), &length, small.data.data(), static_cast<unsigned long>(small.data.size())) !=
      0)
    return {};
  out.resize(length);
  return out;
}

}  // namespace

int fine_extract_run(const fine_extract_job& job, vidx_file& index) {
  const bool h264 = job.codec == FLVCODEC_H264;
  if (vidx_read(job.index_path.c_str(), h264, index) != INDEX_READ_OK || index.entries.empty()) return -1;
  const auto step = [&](fine_extract_job::step s, int count) {
    if (job.stepped) job.stepped(s, count);
  };
  const bool bound = codec_load_sh263dec() >= 0 && codec_load_zarvvpdecode() >= 0;
  // Declared before the decoder, so that on every return the decoder is destroyed first and the
  // codecs are released after it.
  struct release {
    ~release() {
      codec_free_sh263dec();
      codec_free_zarvvpdecode();
    }
  } const bindings;
  frame_reader decoder;
  if (!bound || !decoder.start(job.codec, index.avc_config.data(), static_cast<int>(index.avc_config.size())))
    return -1;
  step(fine_extract_job::step::index_read, static_cast<int>(index.entries.size()));
  file_ptr flv(std::fopen(job.flv_path.c_str(), "rb"));
  if (!flv) return -1;
  const int count = static_cast<int>(index.entries.size());
  const int first = std::clamp(job.first, 0, count - 1);
  int last = job.last < 0 ? count - 1 : std::clamp(job.last, first, count - 1);
  const int start_ms = index.entries[first].time_ms, end_ms = index.entries[last].time_ms;
  // The range starts at the key frame before its first entry and reaches
  // as far as the largest time asks.
  int from = first;
  while (from > 0 && index.entries[from].frame_type != 1) --from;
  // With a start of 1000 ms and a largest_ms of 5000, the first entry at 6000 ms or later becomes
  // last; min keeps this from lengthening the range.
  if (job.largest_ms > 0)
    for (int i = from; i < count; ++i)
      if (index.entries[i].time_ms >= start_ms + job.largest_ms) {
        last = std::min(last, i);
        break;
      }
  const int w = std::max(index.header.width, 16), h = std::max(index.header.height, 16);
  std::vector<unsigned char> decoded;
  std::unique_ptr<Crgbimage> picture;
  try {
    decoded.assign(static_cast<std::size_t>(w) * h * 5, 0);
    picture = std::make_unique<Crgbimage>(w, h, 0);
  } catch (const std::bad_alloc&) { return -1; }
  // The first thumbnail comes one spacing after the start.
  int kept_ms = start_ms;
  step(fine_extract_job::step::decoding, last - from);
  decoder.begin(flv.get(), index.entries.data(), count, from);
  for (int i = from; i < last; ++i) {
    if (job.stop && job.stop->load() != 0) {
      decoder.stop();
      return -1;
    }
    vidx_entry_rec& e = index.entries[i];
    const int n = decoder.picture(i, decoded.data(), static_cast<int>(decoded.size()));
    // With a start of 1000 ms and a frame every 40 ms, the frames at 1320 and 1640 ms are due. A
    // frame that yields no thumbnail leaves kept_ms alone, so the next one is tried.
    const bool due = e.time_ms >= start_ms && e.time_ms < end_ms && e.time_ms >= kept_ms + FINE_EXTRACT_SPACING_MS;
    if (due) {
      if (e.thumb_len > 0 && e.thumb) {
        kept_ms = e.time_ms;
      } else if (n > 0) {
        int pw = 0, ph = 0;
        if (decoder.picture_size(pw, ph) && (pw != picture->width || ph != picture->height))
          picture = std::make_unique<Crgbimage>(pw, ph, 0);
        if (picture_from_rows(*picture, decoded.data(), n)) {
          const std::vector<std::uint8_t> t = thumbnail(*picture);
          if (!t.empty()) {
            e.thumb = new std::uint8_t[t.size()];
            std::copy(t.begin(), t.end(), e.thumb);
            e.thumb_len = static_cast<std::int32_t>(t.size());
            kept_ms = e.time_ms;
          }
        }
      }
    }
    if (job.progress) job.progress(i - from + 1, last - from);
  }
  // The decoder works on the file and the entries given to begin, so it stops before the file
  // closes.
  decoder.stop();
  flv.reset();
  step(fine_extract_job::step::decoded, 0);
  step(fine_extract_job::step::saving, count);
  // Written beside the old index and renamed over it: a failed write keeps the old one whole.
  if (vidx_replace(job.index_path.c_str(), index.header, index.entries.data(), count,
                   h264 ? index.avc_config.data() : nullptr,
                   h264 ? static_cast<int>(index.avc_config.size()) : 0) != INDEX_REPLACE_OK)
    return -1;
  step(fine_extract_job::step::saved, count);
  return 0;
}
