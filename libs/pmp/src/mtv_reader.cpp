/*
 * Finds the frames of an MTV file by their leading zero bytes and reads one frame's sound and
 * picture. mtv_scan checks the header block, fills in the figures and records the frame offsets;
 * mtv_read_frame works out from neighbouring offsets how much of a frame is sound and how much is
 * picture. Offsets are counted from the start of the file, so mtv_scan needs f positioned there.
 */
#include "mtv_reader.h"

#include <algorithm>
#include <cstring>

#include "bytes/byte_order.h"
#include "pmp/pmp.h"

namespace pmp {
namespace {

constexpr int FRAME_MARK = 12;  // zero bytes that start a frame

bool starts_frame(const std::uint8_t* block) {
  return std::all_of(block, block + FRAME_MARK, [](std::uint8_t b) { return b == 0; });
}

// Version index (0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5), sample rate and channels
// of the MPEG audio header at h.
int take_mp3_header(const std::uint8_t* h, mtv_file& m) {
  static constexpr int RATES[4] = {44100, 48000, 32000, 0};
  const int bits = (h[1] >> 3) & 3;
  const int version = bits == 2 ? 1 : bits == 0 ? 2 : 0;  // the reserved value reads as MPEG-1
  // Each later version halves the rate: 44100 becomes 22050 for index 1 and 11025 for index 2.
  m.sample_rate = RATES[(h[2] >> 2) & 3] >> version;
  m.channels = (h[3] >> 6) == 3 ? 1 : 2;
  return version;
}

bool read_at(std::FILE* f, std::int64_t at, void* to, std::size_t n, std::size_t* got) {
  *got = 0;
  if (fseeko(f, at, SEEK_SET) != 0) return false;
  *got = std::fread(to, 1, n, f);
  return *got == n;
}

}  // namespace

int mtv_scan(std::FILE* f, mtv_file& m) {
  std::uint8_t head[MTV_BLOCK];
  if (std::fread(head, 1, sizeof head, f) != sizeof head || std::memcmp(head, "AMV", 3) != 0) return MTV_ERR_NOT_MTV;
  if (std::memcmp(head + 43, "MP3", 3) != 0) return MTV_ERR_NOT_MP3;
  m.data_end = read_le32(head + 3);
  const std::uint32_t v = read_le32(head + 7);
  m.audio_value = read_le16(head + 46);
  m.mode = head[48] == 5 && head[49] == 5 && head[50] == 5 ? MTV_MODE_555 : MTV_MODE_OTHER;
  m.bits = head[51];
  m.width = read_le16(head + 52);
  m.height = read_le16(head + 54);
  const int per_frame = read_le16(head + 62);
  const std::int64_t picture_blocks = m.picture_bytes() / MTV_BLOCK;
  // Without a whole picture block or a frame rate the file cannot be read:
  // the spacing threshold and the duration would divide by zero.
  if (picture_blocks == 0 || per_frame == 0 || m.audio_value / 4 / per_frame == 0) return MTV_ERR_NOT_MTV;
  const std::uint32_t threshold = 2 * std::uint32_t(v / picture_blocks);

  int version = 0;
  bool have_sound_header = false;
  int spaced = 1;
  std::int64_t last = MTV_BLOCK;
  std::uint8_t block[MTV_BLOCK];
  for (std::int64_t o = MTV_BLOCK; std::fread(block, 1, sizeof block, f) == sizeof block; o += MTV_BLOCK) {
    if (!starts_frame(block)) continue;
    // Closely spaced marks still go into frames but do not count towards the duration. With a
    // threshold of 1000, marks at 512, 1024 and 2048 give three frames and a spaced of 2.
    if (std::uint32_t(o - last) > threshold) {
      last = o;
      ++spaced;
    }
    m.frames.push_back(o);
    // The first frame with 0xFF after its mark supplies the sound figures; later frames are not
    // consulted.
    if (!have_sound_header && block[FRAME_MARK] == 0xFF) {
      version = take_mp3_header(block + FRAME_MARK, m);
      have_sound_header = true;
    }
    if (m.frames.size() == MTV_MAX_FRAMES) break;
  }
  m.fps = m.audio_value / 4 / per_frame;
  m.duration = spaced / m.fps;
  return version;
}

int mtv_read_frame(std::FILE* f, const mtv_file& m, int frame, unsigned char* sound, int sound_cap,
                   unsigned char* picture, int* picture_len) {
  if (picture_len != nullptr) *picture_len = 0;
  if (frame < 0 || std::size_t(frame) >= m.frames.size()) return 0;
  // Rounds up to whole blocks: 40000 bytes become 79 x 512 = 40448.
  const std::int64_t p512 = (m.picture_bytes() + MTV_BLOCK - 1) / MTV_BLOCK * MTV_BLOCK;
  const bool last = std::size_t(frame) + 1 == m.frames.size();
  const std::int64_t start = m.frames[std::size_t(frame)];
  const std::int64_t length = std::max<std::int64_t>(0, (last ? m.data_end : m.frames[std::size_t(frame) + 1]) - start);
  // A last frame of exactly p512 bytes counts as sound only, while an earlier one of that length
  // is a picture without sound.
  const bool sound_only = last ? length <= p512 : length < p512;
  // Sound comes before the picture: a frame of 42496 bytes with a p512 of 40960 starts with 1536 /
  // 512 = 3 sound blocks.
  const std::int64_t sound_blocks = (sound_only ? length : length - p512) / MTV_BLOCK;

  std::size_t got = 0;
  if (!sound_only && picture != nullptr) {
    read_at(f, start + sound_blocks * MTV_BLOCK, picture, std::size_t(p512), &got);
    if (picture_len != nullptr) *picture_len = static_cast<int>(got);
  }
  std::int64_t total = 0;
  for (std::int64_t k = 0; k < sound_blocks; ++k) {
    const int skip = k == 0 ? FRAME_MARK : 0;
    const int n = MTV_BLOCK - skip;
    // One spare block is demanded beyond the data: three blocks give 500 + 512 + 512 = 1524 bytes
    // and need a sound_cap of 2036. When this returns 0, the picture may already have been read.
    if (total + n + MTV_BLOCK > sound_cap) return 0;
    const bool whole = read_at(f, start + k * MTV_BLOCK + skip, sound + total, std::size_t(n), &got);
    total += static_cast<std::int64_t>(got);
    if (!whole) break;  // the file ends inside the frame
  }
  return static_cast<int>(total);
}

}  // namespace pmp
