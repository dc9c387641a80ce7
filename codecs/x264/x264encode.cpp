// zarvx264encode: H.264 encoder over libx264. One picture in, its coded
// picture out at once (no B pictures, no look-ahead), so the callers can
// give every sample its own duration. The MP4 form carries 4-byte NAL
// lengths and leaves the parameter sets to the track header; the AVI form
// is a start-code stream with the parameter sets before each key picture.
#include "codecs/codec_api.h"
#include "picture_convert.h"
#include "platform/wintypes.h"
#include "yuv/yuv_convert.h"

#include <cstring>
#include <type_traits>
#include <vector>

extern "C" {
#include <x264.h>
}

namespace {

struct encoder_state {
  x264_t* x264 = nullptr;
  x264_picture_t picture{};
  bool picture_allocated = false;
  int width = 0;
  int height = 0;
  std::int64_t next_pts = 0;
  std::vector<int> samples;       // a picture's Y, U and V as the conversion gives them
  std::vector<std::uint8_t> sps;  // bare NAL units, no start code
  std::vector<std::uint8_t> pps;
  ~encoder_state() {  // a library unloaded before its close call leaves nothing behind
    if (x264) x264_encoder_close(x264);
    if (picture_allocated) x264_picture_clean(&picture);
  }
};
encoder_state g_enc;

// Start code length at the front of a NAL unit of x264's start-code output.
int start_code_length(const std::uint8_t* p, int n) {
  if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1) return 4;
  if (n >= 3 && p[0] == 0 && p[1] == 0 && p[2] == 1) return 3;
  return 0;
}

void close_encoder() {
  if (g_enc.x264) x264_encoder_close(g_enc.x264);
  g_enc.x264 = nullptr;
  if (g_enc.picture_allocated) x264_picture_clean(&g_enc.picture);
  g_enc.picture_allocated = false;
  g_enc.samples = {};
  g_enc.sps.clear();
  g_enc.pps.clear();
}

void keep_parameter_sets() {
  x264_nal_t* nals = nullptr;
  int count = 0;
  if (x264_encoder_headers(g_enc.x264, &nals, &count) < 0) return;
  for (int i = 0; i < count; ++i) {
    const int skip = start_code_length(nals[i].p_payload, nals[i].i_payload);
    std::vector<std::uint8_t> bare(nals[i].p_payload + skip, nals[i].p_payload + nals[i].i_payload);
    if (nals[i].i_type == NAL_SPS) g_enc.sps = std::move(bare);
    if (nals[i].i_type == NAL_PPS) g_enc.pps = std::move(bare);
  }
}

int encode(const unsigned char* picture, int picture_bytes, unsigned char* out, int* key, bool mp4_form) {
  if (key) *key = 0;
  if (!g_enc.x264 || !picture || !out) return -1;
  const int stride = (3 * g_enc.width + 3) & ~3;
  if (picture_bytes < stride * g_enc.height) return -1;
  // BGR rows into the encoder's I420 planes, converted as the editor's
  // other encoders take their pictures (studio range, rounded, each 2 x 2
  // block's chroma averaged): the inverse of the decoders' conversion, so
  // that a decoded picture is coded as it was decoded.
  const int w = g_enc.width, h = g_enc.height;
  if (rgb24_to_yuv420_int(w, h, picture, g_enc.samples.data(), 0, stride) != 1) return -1;
  const int* plane = g_enc.samples.data();
  for (int i = 0; i < 3; ++i) {
    const int pw = i == 0 ? w : w / 2, ph = i == 0 ? h : h / 2;
    for (int y = 0; y < ph; ++y, plane += pw)
      codecs::pack_int_samples(plane,
                               g_enc.picture.img.plane[i] + static_cast<long long>(y) * g_enc.picture.img.i_stride[i],
                               static_cast<std::size_t>(pw));
  }
  g_enc.picture.i_pts = g_enc.next_pts++;
  g_enc.picture.i_type = X264_TYPE_AUTO;

  x264_nal_t* nals = nullptr;
  int count = 0;
  x264_picture_t coded;
  if (x264_encoder_encode(g_enc.x264, &nals, &count, &g_enc.picture, &coded) < 0) return -1;
  const long long capacity = picture_bytes / 2;
  long long written = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* p = nals[i].p_payload;
    const int n = nals[i].i_payload;
    if (mp4_form) {
      if (nals[i].i_type == NAL_SPS || nals[i].i_type == NAL_PPS) continue;
      const int skip = start_code_length(p, n);
      const int body = n - skip;
      if (written + 4 + body > capacity) return 0;  // would overrun: drop rather than overrun
      out[written] = static_cast<std::uint8_t>(body >> 24);
      out[written + 1] = static_cast<std::uint8_t>(body >> 16);
      out[written + 2] = static_cast<std::uint8_t>(body >> 8);
      out[written + 3] = static_cast<std::uint8_t>(body);
      std::memcpy(out + written + 4, p + skip, static_cast<std::size_t>(body));
      written += 4 + body;
    } else {
      if (written + n > capacity) return 0;
      std::memcpy(out + written, p, static_cast<std::size_t>(n));
      written += n;
    }
  }
  if (key && written > 0) *key = coded.b_keyframe ? 1 : 0;
  return static_cast<int>(written);
}

}  // namespace

ZARV_EXPORT int zarv264encode_init(int width, int height, int quality, int frame_rate) {
  close_encoder();
  if (width <= 0 || height <= 0 || (width & 1) || (height & 1)) return -1;
  x264_param_t param;
  if (x264_param_default_preset(&param, "veryfast", "zerolatency") < 0) return -1;
  param.i_threads = 1;
  param.i_width = width;
  param.i_height = height;
  param.i_csp = X264_CSP_I420;
  param.i_fps_num = frame_rate > 0 ? frame_rate : 25;
  param.i_fps_den = 1;
  param.i_keyint_max = param.i_fps_num * 10;
  param.rc.i_rc_method = X264_RC_CRF;
  param.rc.f_rf_constant = quality > 0 && quality <= 51 ? quality : 23;
  param.b_annexb = 1;
  param.b_repeat_headers = 1;
  param.i_log_level = X264_LOG_ERROR;
  x264_param_apply_profile(&param, "high");
  g_enc.x264 = x264_encoder_open(&param);
  if (!g_enc.x264) return -1;
  if (x264_picture_alloc(&g_enc.picture, X264_CSP_I420, width, height) < 0) {
    close_encoder();
    return -1;
  }
  g_enc.picture_allocated = true;
  g_enc.samples.assign(static_cast<std::size_t>(width) * height * 3 / 2, 0);
  g_enc.width = width;
  g_enc.height = height;
  g_enc.next_pts = 0;
  keep_parameter_sets();
  return 0;
}

ZARV_EXPORT int zarv264encode_close() {
  close_encoder();
  return 0;
}

ZARV_EXPORT int zarv264encode_encode(const unsigned char* picture, int picture_bytes, unsigned char* out, int* key) {
  return encode(picture, picture_bytes, out, key, true);
}

ZARV_EXPORT int zarv264encode_encodeavi(const unsigned char* picture, int picture_bytes, unsigned char* out, int* key) {
  return encode(picture, picture_bytes, out, key, false);
}

namespace {
int copy_set(const std::vector<std::uint8_t>& set, unsigned char* out) {
  if (!out || set.empty() || set.size() > 1024) return -1;
  std::memcpy(out, set.data(), set.size());
  return static_cast<int>(set.size());
}
}  // namespace

ZARV_EXPORT int zarv264encode_getsps(unsigned char* out) { return copy_set(g_enc.sps, out); }
ZARV_EXPORT int zarv264encode_getpps(unsigned char* out) { return copy_set(g_enc.pps, out); }

ZARV_EXPORT int zarv264encode_getx264(int* profile, int* compatibility, int* level) {
  if (!profile || !compatibility || !level || g_enc.sps.size() < 4) return -1;
  *profile = g_enc.sps[1];
  *compatibility = g_enc.sps[2];
  *level = g_enc.sps[3];
  return 0;
}

static_assert(std::is_same_v<decltype(&zarv264encode_init), zarv264encode_init_fn>);
static_assert(std::is_same_v<decltype(&zarv264encode_close), zarv264encode_close_fn>);
static_assert(std::is_same_v<decltype(&zarv264encode_encode), zarv264encode_encode_fn>);
static_assert(std::is_same_v<decltype(&zarv264encode_encodeavi), zarv264encode_encodeavi_fn>);
static_assert(std::is_same_v<decltype(&zarv264encode_getsps), zarv264encode_getsps_fn>);
static_assert(std::is_same_v<decltype(&zarv264encode_getpps), zarv264encode_getpps_fn>);
static_assert(std::is_same_v<decltype(&zarv264encode_getx264), zarv264encode_getx264_fn>);
