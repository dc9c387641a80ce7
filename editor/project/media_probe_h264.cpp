// Reads the picture size an H.264 sequence parameter set announces, so that
// the probe can size the picture buffer before it asks the decoder for the
// first picture (the decoder writes a whole picture, without a capacity),
// and knows the size when a decoder that reorders pictures has given none.
#include "project/media_probe_internal.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Exp-Golomb bit reader over an RBSP (emulation prevention bytes removed).
class rbsp_reader {
public:
  explicit rbsp_reader(std::vector<std::uint8_t> bytes) : b_(std::move(bytes)) {}
  bool failed() const { return failed_; }
  std::uint32_t bit() {
    if (pos_ >= b_.size() * 8) {
      failed_ = true;
      return 0;
    }
    const std::uint32_t v = (b_[pos_ / 8] >> (7 - pos_ % 8)) & 1;
    ++pos_;
    return v;
  }
  std::uint32_t bits(int n) {
    std::uint32_t v = 0;
    while (n-- > 0) v = v << 1 | bit();
    return v;
  }
  std::uint32_t ue() {
    int zeros = 0;
    while (!failed_ && bit() == 0) {
      if (++zeros > 31) {
        failed_ = true;
        return 0;
      }
    }
    return (zeros ? (1u << zeros) - 1 + bits(zeros) : 0);
  }
  std::int32_t se() {
    const std::uint32_t k = ue();
    return (k & 1) ? static_cast<std::int32_t>((k + 1) / 2) : -static_cast<std::int32_t>(k / 2);
  }

private:
  std::vector<std::uint8_t> b_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

std::vector<std::uint8_t> unescape(const std::uint8_t* nal, int len) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(len));
  int zeros = 0;
  for (int i = 0; i < len; ++i) {
    if (zeros >= 2 && nal[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    out.push_back(nal[i]);
  }
  return out;
}

void skip_scaling_list(rbsp_reader& r, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size && !r.failed(); ++j) {
    // delta_scale is -128..127 in a valid stream; a damaged one may hold anything.
    if (next != 0) next = static_cast<int>(((std::int64_t(last) + r.se() + 256) % 256 + 256) % 256);
    last = next == 0 ? last : next;
  }
}

struct sps_size {
  long long coded_width = 0, coded_height = 0;  // whole macroblocks
  long long width = 0, height = 0;              // behind the cropping window
};

// The picture size an SPS announces; false when it cannot be read.
bool read_sps_size(const std::uint8_t* nal, int len, sps_size& out) {
  rbsp_reader r(unescape(nal + 1, len - 1));  // behind the NAL header byte
  const std::uint32_t profile = r.bits(8);
  r.bits(16);  // constraint flags, level
  r.ue();      // seq_parameter_set_id
  static const std::uint32_t high_profiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
  bool high = false;
  std::uint32_t chroma = 1;  // 4:2:0 unless a high profile says otherwise
  for (std::uint32_t p : high_profiles) high |= p == profile;
  if (high) {
    chroma = r.ue();
    if (chroma == 3) r.bit();
    r.ue();
    r.ue();
    r.bit();
    if (r.bit()) {
      for (int i = 0; i < (chroma == 3 ? 12 : 8); ++i)
        if (r.bit()) skip_scaling_list(r, i < 6 ? 16 : 64);
    }
  }
  r.ue();  // log2_max_frame_num_minus4
  const std::uint32_t poc_type = r.ue();
  if (poc_type == 0) {
    r.ue();
  } else if (poc_type == 1) {
    r.bit();
    r.se();
    r.se();
    const std::uint32_t cycle = r.ue();
    if (cycle > 255) return false;
    for (std::uint32_t i = 0; i < cycle; ++i) r.se();
  }
  r.ue();   // max_num_ref_frames
  r.bit();  // gaps_in_frame_num_value_allowed_flag
  const std::uint32_t mb_cols = r.ue() + 1;
  const std::uint32_t map_rows = r.ue() + 1;
  const std::uint32_t frame_mbs_only = r.bit();
  // Sizes beyond 16-bit macroblock counts are no stream a decoder takes.
  if (r.failed() || mb_cols > 0xFFFF || map_rows > 0xFFFF || chroma > 3) return false;
  out.coded_width = 16LL * mb_cols;
  out.coded_height = 16LL * map_rows * (2 - frame_mbs_only);
  if (!frame_mbs_only) r.bit();  // mb_adaptive_frame_field_flag
  r.bit();                       // direct_8x8_inference_flag
  long long crop_x = 0, crop_y = 0;
  if (r.bit()) {
    const long long unit_x = chroma == 1 || chroma == 2 ? 2 : 1;
    const long long unit_y = (chroma == 1 ? 2 : 1) * (2 - frame_mbs_only);
    crop_x = unit_x * (std::int64_t(r.ue()) + r.ue());
    crop_y = unit_y * (std::int64_t(r.ue()) + r.ue());
  }
  out.width = out.coded_width - crop_x;
  out.height = out.coded_height - crop_y;
  // A cropping window that leaves nothing: the coded size is all there is.
  if (r.failed() || out.width <= 0 || out.height <= 0) {
    out.width = out.coded_width;
    out.height = out.coded_height;
  }
  return true;
}

// Calls each(nal, length) for every SPS behind a 00 00 01 start code; stops
// and returns false when each does.
template <typename Each>
bool for_each_sps(const unsigned char* data, int length, Each each) {
  for (int i = 0; i + 3 <= length; ++i) {
    if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
    const int start = i + 3;
    int end = start;
    while (end + 3 <= length && !(data[end] == 0 && data[end + 1] == 0 && (data[end + 2] == 1 || data[end + 2] == 0)))
      ++end;
    if (end + 3 > length) end = length;
    if (start < end && (data[start] & 0x1F) == 7 && !each(data + start, end - start)) return false;
    i = end - 1;
  }
  return true;
}

}  // namespace

long long h264_stream_picture_bytes(const unsigned char* data, int length) {
  long long largest = 0;
  const bool read = for_each_sps(data, length, [&](const std::uint8_t* nal, int len) {
    sps_size size;
    if (!read_sps_size(nal, len, size)) return false;
    largest = std::max(largest, size.coded_width * size.coded_height * 3);
    return true;
  });
  return read ? largest : -1;
}

bool h264_stream_picture_size(const unsigned char* data, int length, int& width, int& height) {
  bool found = false;
  for_each_sps(data, length, [&](const std::uint8_t* nal, int len) {
    sps_size size;
    found = read_sps_size(nal, len, size);
    width = static_cast<int>(size.width);
    height = static_cast<int>(size.height);
    return false;
  });
  return found;
}
