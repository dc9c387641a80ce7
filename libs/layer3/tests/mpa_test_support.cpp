/*
 * Decodes MPEG audio through the library under test, libmpg123 and the ffmpeg program, and
 * measures how far the results differ. split_frames cuts a file into frames for library_decode,
 * while both references take the whole file and parse it themselves. Samples are interleaved and
 * in 16-bit units, so compare pairs them by index and does not search for an alignment. A decoder
 * that fails yields an empty or shortened result instead of an error, so the compared count
 * matters as much as the differences.
 */
#include "mpa_test_support.h"

#include "layer3/mp3_exports.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <mpg123.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace mpa_test {

namespace {

// Frame size from the header by the standard formula, 0 when not a frame.
size_t frame_size(const unsigned char* h) {
  static const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  static const int kbps[2][3][16] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
                                      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
                                      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
                                     {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
                                      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
                                      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
  // The sync pattern is eleven set bits: the whole first byte and the top three bits of the
  // second.
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
  int v = (h[1] >> 3) & 3;  // 0 2.5, 2 MPEG-2, 3 MPEG-1
  // The layer bits count backwards: 3 is Layer I, 1 is Layer III, and the reserved 0 becomes 4,
  // which is refused below.
  int layer = 4 - ((h[1] >> 1) & 3);
  int bi = h[2] >> 4, si = (h[2] >> 2) & 3, pad = (h[2] >> 1) & 1;
  // Reserved version, layer and rate codes are refused before they can index the tables. Bitrate
  // index 0 is free format, whose size the header does not give.
  if (v == 1 || layer == 4 || bi == 0 || bi == 15 || si == 3) return 0;
  int row = v == 3 ? 0 : v == 2 ? 1 : 2;
  int rate = rates[row][si];
  int bitrate = kbps[v == 3 ? 0 : 1][layer - 1][bi] * 1000;
  if (layer == 1) return size_t((12 * bitrate / rate + pad) * 4);
  // Layer III at the lower sampling rates has 576 samples per frame instead of 1152, hence 72 in
  // place of 144.
  if (layer == 3 && v != 3) return size_t(72 * bitrate / rate + pad);
  // At 128 kbit/s and 44100 Hz, 144 * 128000 / 44100 truncates to 417 bytes, or 418 with padding.
  return size_t(144 * bitrate / rate + pad);
}

}  // namespace

bool is_tag_frame(const std::vector<unsigned char>& f) {
  // The tag follows the side information, whose length varies with version and channel mode, so a
  // range of offsets is searched instead of one computed position.
  for (size_t i = 4; i + 4 <= f.size() && i < 64; ++i)
    if (!std::memcmp(&f[i], "Xing", 4) || !std::memcmp(&f[i], "Info", 4) || !std::memcmp(&f[i], "VBRI", 4)) return true;
  return false;
}

std::vector<std::vector<unsigned char>> split_frames(const std::vector<unsigned char>& file) {
  size_t pos = 0;
  if (file.size() >= 10 && !std::memcmp(file.data(), "ID3", 3)) {
    // The tag size has seven bits per byte and leaves out the 10-byte tag header. Size bytes 0, 0,
    // 2, 1 mean 257, so the search for frames starts at 267.
    size_t size = (size_t(file[6] & 0x7F) << 21) | (size_t(file[7] & 0x7F) << 14) | (size_t(file[8] & 0x7F) << 7) |
                  size_t(file[9] & 0x7F);
    pos = 10 + size;
  }
  std::vector<std::vector<unsigned char>> frames;
  while (pos + 4 <= file.size()) {
    size_t n = frame_size(&file[pos]);
    // Without a valid header the scan moves on one byte, which resynchronises after junk and keeps
    // the loop advancing.
    if (n == 0) {
      ++pos;
      continue;
    }
    if (pos + n > file.size()) break;  // a cut-off last frame
    frames.emplace_back(file.begin() + long(pos), file.begin() + long(pos + n));
    pos += n;
  }
  return frames;
}

pcm_stream reference_decode(const std::vector<unsigned char>& file) {
  pcm_stream out;
#if MPG123_API_VERSION < 46
  // Older libmpg123 versions need this call before mpg123_new.
  mpg123_init();
#endif
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return out;
  // Gapless trimming would drop samples at the start and shift every later index against the
  // library's output.
  mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // Clearing the format list and then allowing only signed 16-bit output is what permits reading
  // the buffer as int16_t below.
  mpg123_format_none(mh);
  for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_open_feed(mh);
  std::vector<unsigned char> buf(1 << 16);
  size_t done = 0;
  // The whole file goes in with this call; the calls in the loop pass no input and only drain the
  // output.
  int ret = mpg123_decode(mh, file.data(), file.size(), buf.data(), buf.size(), &done);
  for (;;) {
    if (ret == MPG123_NEW_FORMAT) {
      long rate;
      int channels, enc;
      mpg123_getformat(mh, &rate, &channels, &enc);
      out.rate = int(rate);
      out.channels = channels;
    }
    const int16_t* s = reinterpret_cast<const int16_t*>(buf.data());
    // done counts bytes, so half of it is the number of samples.
    out.samples.insert(out.samples.end(), s, s + done / 2);
    if (ret == MPG123_ERR || ret == MPG123_NEED_MORE) break;
    ret = mpg123_decode(mh, nullptr, 0, buf.data(), buf.size(), &done);
  }
  mpg123_delete(mh);
  return out;
}

pcm_stream library_decode(const std::vector<std::vector<unsigned char>>& frames, int batch) {
  pcm_stream out;
  if (frames.empty()) return out;
  std::vector<mp3_frame_rec> recs(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    // Zeroing the record leaves defined bytes behind a frame shorter than the field.
    std::memset(&recs[i], 0, sizeof recs[i]);
    size_t n = std::min(frames[i].size(), sizeof recs[i].frame);
    std::memcpy(recs[i].frame, frames[i].data(), n);
    recs[i].length = int32_t(n);
  }
  // Channel mode 3 is mono; the other three modes have two channels. The rate is not filled in
  // here.
  out.channels = ((frames[0][3] >> 6) == 3) ? 1 : 2;
  mp3_init(0);
  if (mp3_open(0, &recs[0]) != 0) return out;
  const size_t skip = is_tag_frame(frames[0]) ? 1 : 0;
  // 4608 bytes is the largest frame's output: 1152 samples, two channels, two bytes each.
  std::vector<unsigned char> pcm(size_t(batch) * 4608 + 1);
  for (size_t i = 0; i < recs.size(); i += size_t(batch)) {
    // The last batch may be short: 16 frames in batches of 7 go in as 7, 7 and 2.
    int count = int(std::min(recs.size() - i, size_t(batch)));
    int got = mp3_play(0, &recs[i], count, pcm.data(), int(pcm.size()));
    if (got < 0) break;
    const int16_t* s = reinterpret_cast<const int16_t*>(pcm.data());
    size_t first = 0;
    // This relies on each frame of the batch giving equal output. Seven stereo frames of 1152
    // samples return 32256 bytes, or 16128 samples, so 2304 are dropped.
    if (i == 0 && skip) first = size_t(got) / 2 / size_t(count);  // one frame's samples
    out.samples.insert(out.samples.end(), s + first, s + got / 2);
  }
  mp3_close(0);
  return out;
}

difference compare(const pcm_stream& ours, const std::vector<double>& reference) {
  difference d;
  // Only the common length is measured; a longer tail on either side does not count as a
  // difference.
  d.compared = std::min(ours.samples.size(), reference.size());
  double diff_power = 0, ref_power = 0;
  for (size_t i = 0; i < d.compared; ++i) {
    double e = double(ours.samples[i]) - reference[i];
    d.max_abs = std::max(d.max_abs, std::fabs(e));
    diff_power += e * e;
    ref_power += reference[i] * reference[i];
  }
  if (d.compared) {
    d.rms = std::sqrt(diff_power / double(d.compared));
    // Equal runs have no difference power to divide by, so they report a fixed 200 dB. An error of
    // 1 against samples of 1000 gives 60 dB.
    d.snr_db = diff_power > 0 ? 10 * std::log10(ref_power / diff_power) : 200.0;
  }
  return d;
}

difference compare(const pcm_stream& ours, const pcm_stream& reference) {
  return compare(ours, std::vector<double>(reference.samples.begin(), reference.samples.end()));
}

std::vector<double> ffmpeg_decode(const std::vector<unsigned char>& file) {
  const std::string in = zarvtest::write_temp_file("ffmpeg_in.mp3", file);
  const std::string out = zarvtest::temp_path("ffmpeg_out.f32");
  if (!zarvtest::run_quiet("ffmpeg -v quiet -y -i " + in + " -f f32le -c:a pcm_f32le " + out)) return {};
  const auto raw = zarvtest::read_file(out);
  std::vector<double> samples(raw.size() / 4);
  for (size_t i = 0; i < samples.size(); ++i) {
    float v;
    // Copying the bytes avoids reading a float through a pointer that may not be aligned for it.
    std::memcpy(&v, &raw[4 * i], 4);
    // ffmpeg's full scale is 1.0, so 0.5 becomes 16384. The values stay unrounded.
    samples[i] = double(v) * 32768.0;
  }
  return samples;
}

}  // namespace mpa_test
