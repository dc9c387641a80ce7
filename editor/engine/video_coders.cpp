/*
 * Codes 24-bit pictures into compressed video through encoder libraries and the H.263 front end.
 * Opening a coder stores the picture size and starts its encoder; encode converts the picture
 * where the encoder wants YUV, makes an output buffer sized from the stored size and returns
 * bytes, length and key flag together; close ends the encoder. In codec_coder the codec number
 * given at construction picks the branch in open, encode and close, so a new codec needs a branch
 * in all three. The libraries must be bound before a coder opens, because the calls go straight
 * through the binding tables.
 */
#include "engine/video_coders.h"

#include "engine/h263_frontend.h"
#include "picture/rgbimage.h"
#include "picture_convert.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"
#include "yuv/yuv_convert.h"

#include <xvid.h>

namespace {

std::vector<int> yuv_planes(int width, int height) {
  // A side of zero or less counts as 0 and gives an empty vector. 320 x 240 gives 76800 x 3 / 2 =
  // 115200 ints: 76800 for Y and 19200 for each chroma plane.
  return std::vector<int>(static_cast<std::size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * 3 / 2, 0);
}

coded_picture output_of(std::size_t capacity) {
  coded_picture c;
  c.capacity = capacity;
  c.bytes = std::make_unique_for_overwrite<unsigned char[]>(capacity);
  return c;
}

}  // namespace

// ---- Sorenson H.263 -------------------------------------------------------------------

void sorenson_coder::open(int width, int height) {
  width_ = width;
  height_ = height;
  yuv_ = yuv_planes(width, height);
  yuv_int_tables_init();
  sh263en_binding.sh263en_init(width, height);
  open_ = true;
}

// The encoder writes at most a padded 24-bit picture's bytes.
coded_picture sorenson_coder::encode(const Crgbimage& picture, bool key) {
  rgb24_to_yuv420_int(width_, height_, picture.data.data(), yuv_.data(), 1, picture.stride);
  coded_picture c = output_of(static_cast<std::size_t>(Crgbimage::stride_for(width_)) * height_);
  c.key = key;
  c.n = sh263en_binding.sh263en_frame(yuv_.data(), key ? 1 : 0, c.bytes.get());
  return c;
}

void sorenson_coder::close() {
  // The destructor calls close again after an explicit close, so the flag keeps the library's exit
  // from running twice or without an open.
  if (!open_) return;
  open_ = false;
  if (sh263en_binding.sh263en_exit) sh263en_binding.sh263en_exit();
}

// ---- H.263, MPEG-4 and H.264 ------------------------------------------------------------

int codec_coder::open(int width, int height, double frame_rate) {
  width_ = width;
  height_ = height;
  if (codec_ == VCODEC_H263) {
    yuv_int_tables_init();
    yuv_ = yuv_planes(width, height);
  }
  // An empty picture counts as success, but open_ stays false, so the later close touches no
  // encoder.
  if (width <= 0 || height <= 0) return 0;
  if (codec_ == VCODEC_H263) {
    if (h263_init(width, height) != 0) return -1;
  } else if (codec_ == VCODEC_MPEG4) {
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    // xvidcore needs its global setup before an encoder instance can be created.
    xvidcore_binding.xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    xvid_enc_create_t create{};
    create.version = XVID_VERSION;
    create.profile = 0xF4;
    create.width = width;
    create.height = height;
    create.max_key_interval = 250;
    create.bquant_ratio = 150;
    create.bquant_offset = 100;
    create.fincr = 0;  // the library's own time base: the container keeps the times
    create.fbase = 0;
    if (xvidcore_binding.xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0) return -1;
    xvid_ = create.handle;
  } else {
    // The encoder is given a whole frame rate: 29.97 is cut to 29.
    zarvx264encode_binding.zarv264encode_init(width, height, 20, static_cast<int>(frame_rate));
  }
  open_ = true;
  return 0;
}

coded_picture codec_coder::encode(const Crgbimage& picture, bool key, bool avi_stream) {
  if (codec_ == VCODEC_H263) {
    // The 0 puts U before V, the reverse of the order sorenson_coder asks for.
    rgb24_to_yuv420_int(width_, height_, picture.data.data(), yuv_.data(), 0, picture.stride);
    return encode_h263(key);
  }
  return codec_ == VCODEC_MPEG4 ? encode_xvid(picture) : encode_h264(picture, avi_stream);
}

coded_picture codec_coder::encode_h263(bool key) {
  const std::size_t luma = static_cast<std::size_t>(width_) * height_;
  // The encoder reads one byte a sample.
  const auto planes = std::make_unique_for_overwrite<unsigned char[]>(luma * 3 / 2);
  codecs::pack_int_samples(yuv_.data(), planes.get(), luma * 3 / 2);
  // Twice the size of the raw planes: 176 x 144 has 25344 luma samples, 38016 plane bytes and room
  // for 76032.
  coded_picture c = output_of(luma * 3);
  c.key = key;
  c.n = h263_encode(planes.get(), key ? 1 : 0, c.bytes.get());
  return c;
}

coded_picture codec_coder::encode_xvid(const Crgbimage& picture) {
  coded_picture c = output_of(static_cast<std::size_t>(picture.stride) * height_ / 2 + 4096);
  xvid_enc_frame_t frame{};
  frame.version = XVID_VERSION;
  frame.vop_flags = 0;
  frame.motion = 0x3C53;
  frame.input.csp = XVID_CSP_BGR;
  frame.input.plane[0] = const_cast<unsigned char*>(picture.data.data());
  frame.input.stride[0] = picture.stride;
  // With the type automatic and the quantizer 0, xvidcore decides both for itself, so the
  // picture's real type is known only from the stats after the call.
  frame.type = XVID_TYPE_AUTO;
  frame.quant = 0;
  frame.bitstream = c.bytes.get();
  frame.length = static_cast<int>(c.capacity);
  xvid_enc_stats_t stats{};
  stats.version = XVID_VERSION;
  c.n = xvidcore_binding.xvid_encore(xvid_, XVID_ENC_ENCODE, &frame, &stats);
  c.key = stats.type == XVID_TYPE_IVOP;
  return c;
}

coded_picture codec_coder::encode_h264(const Crgbimage& picture, bool avi_stream) {
  const int picture_bytes = picture.stride * height_;
  coded_picture c = output_of(static_cast<std::size_t>(picture_bytes) / 2 + 4096);
  int key = 0;
  auto& x = zarvx264encode_binding;
  c.n = avi_stream ? x.zarv264encode_encodeavi(picture.data.data(), picture_bytes, c.bytes.get(), &key)
                   : x.zarv264encode_encode(picture.data.data(), picture_bytes, c.bytes.get(), &key);
  c.key = key > 0;
  return c;
}

void codec_coder::close() {
  if (!open_) return;
  open_ = false;
  if (codec_ == VCODEC_H263) {
    h263_close();
  } else if (codec_ == VCODEC_MPEG4) {
    // The handle belongs to this coder and is released here, then cleared so that it cannot be
    // used again.
    if (xvid_ && xvidcore_binding.xvid_encore) xvidcore_binding.xvid_encore(xvid_, XVID_ENC_DESTROY, nullptr, nullptr);
    xvid_ = nullptr;
  } else if (zarvx264encode_binding.zarv264encode_close) {
    zarvx264encode_binding.zarv264encode_close();
  }
}

int load_video_encoder_libraries(std::string& status_text) {
  constexpr const char* LIBRARY_FAILED = "装载解码动态库失败";
  if (codec_load_xvidcore() < 0) {
    status_text = LIBRARY_FAILED;
    return -2;
  }
  // When this load fails xvidcore stays bound until free_video_encoder_libraries runs.
  if (codec_load_zarvx264encode() < 0) {
    status_text = LIBRARY_FAILED;
    return -1;
  }
  return 0;
}

void free_video_encoder_libraries() {
  codec_free_xvidcore();
  codec_free_zarvx264encode();
}
