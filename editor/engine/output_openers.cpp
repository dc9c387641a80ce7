// The output file openers: bind the encoders a type needs, create the file,
// settle the encoded picture size and start the encoders.
#include "bytes/byte_order.h"
#include "engine/audio_sink.h"
#include "engine/avi_writer.h"
#include "engine/h263_frontend.h"
#include "engine/output_globals.h"
#include "engine/output_types.h"
#include "engine/output_writer.h"
#include "yuv/yuv_convert.h"
#include "effects/gif_writer.h"
#include "platform/gbk.h"
#include "platform/msgbox.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"
#include "project/settings_file.h"

#include <xvid.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* LIBRARY_FAILED = "装载解码动态库失败";

// The opener's text, then the file and why it could not be made.
void open_failure_box(const char* text, const char* path) {
  const std::string message = std::string(text) + " " + (path ? path : "") + ": " + std::strerror(errno);
  MessageBoxA(nullptr, message.c_str(), EDITOR_CAPTION, MB_OK);
}

int round8(int v) { return (v + 7) / 8 * 8; }

}  // namespace

Coutputwriter::~Coutputwriter() { release_encoders(); }

// The row of the job and its picture path, from the settings as they stand
// when the output is opened; the writers go by them until the job ends.
void Coutputwriter::choose_output_type() {
  type_ = output_type_of(g_output_mode);
  pictures_ = type_ ? &output_pictures(*type_, g_swf_mode, g_video_codec) : nullptr;
}

int Coutputwriter::open_output(const char* path, int source) {
  const output_type* type = output_type_of(g_output_mode);
  if (!type) return -3;
  return (this->*type->open)(path, source);
}

// The 3GP opener takes no source: its picture size is the output size.
int Coutputwriter::open_3gp_job(const char* path, int) { return open_3gp_output(path); }

bool Coutputwriter::source_size(int source, int& width, int& height) const {
  if (source >= 0 && source < INFILE_CAPACITY) {
    width = g_infile_table[source].width;
    height = g_infile_table[source].height;
  } else {
    width = g_unit_table[0].width;
    height = g_unit_table[0].height;
  }
  return true;
}

// The size chosen in the settings, or for 0 x 0 ("原始尺寸大小") the source's
// own. The setting is left as chosen: the next job sizes itself from its
// own source.
void Coutputwriter::output_size(int source, int& width, int& height) const {
  width = g_out_width;
  height = g_out_height;
  if (width == 0 && height == 0) source_size(source, width, height);
}

void Coutputwriter::block_sizes() {
  sv_block_width = 32;
  while (sv_block_width > 0 && enc_width / sv_block_width >= 16) sv_block_width *= 2;
  sv_block_height = 32;
  while (sv_block_height > 0 && enc_height / sv_block_height >= 16) sv_block_height *= 2;
}

// The steps every file opener starts with: the file, its name, no frames
// yet, and the output picture size for the source.
bool Coutputwriter::open_work_file(const char* path, int source, const char* failure_text) {
  out_file = std::fopen(path, "w+b");
  if (!out_file) {
    open_failure_box(failure_text, path);
    return false;
  }
  work_name = path;
  frames_out = 0;
  output_size(source, enc_width, enc_height);
  return true;
}

int Coutputwriter::open_flv_output(const char* path, int source) {
  choose_output_type();
  if (codec_load_sh263en() < 0) return -2;
  if (!open_work_file(path, source, "打开生成FLASH视频文件出错")) return -1;
  enc_width = round8(enc_width);
  enc_height = round8(enc_height);
  block_sizes();
  const unsigned char header[9] = {'F', 'L', 'V', 1, static_cast<unsigned char>(output_has_sound() ? 5 : 1),
                                   0,   0,   0,   9};
  put(header, sizeof header);
  g_flv_prev_tag_size = 0;
  if (g_swf_mode == 0 && enc_width > 0 && enc_height > 0) {
    yuv_frame.assign(static_cast<std::size_t>(enc_width) * enc_height * 3 / 2, 0);
    yuv_int_tables_init();
    sh263en_binding.sh263en_init(enc_width, enc_height);
    video_encoders_open = true;
  }
  return 0;
}

int Coutputwriter::open_swf_output(const char* path, int source) {
  choose_output_type();
  if (codec_load_sh263en() < 0) return -2;
  if (!open_work_file(path, source, "打开生成FLASH SWF视频文件出错")) return -1;
  enc_width = round8(enc_width);
  enc_height = round8(enc_height);
  block_sizes();
  const unsigned char signature[8] = {'F', 'W', 'S', static_cast<unsigned char>(g_swf_mode == 1 ? 3 : 8), 0, 0, 0, 0};
  put(signature, sizeof signature);
  swf_length = 0;
  swf_char_id = 1;
  swf_depth = 1;
  if (g_swf_mode == 1) {
    if (enc_width > 1 && enc_height > 1) write_swf_header(enc_width, enc_height);
  } else if (enc_width > 0 && enc_height > 0) {
    yuv_frame.assign(static_cast<std::size_t>(enc_width) * enc_height * 3 / 2, 0);
    yuv_int_tables_init();
    sh263en_binding.sh263en_init(enc_width, enc_height);
    video_encoders_open = true;
    write_swf_header(enc_width, enc_height);
  }
  return 0;
}

int Coutputwriter::open_gif_output(const char* path, int source) {
  choose_output_type();
  if (!open_work_file(path, source, "打开生成GIF视频文件出错")) return -1;
  block_sizes();
  if (enc_width > 0 && enc_height > 0) gif_open(enc_width, enc_height);
  gif_write_header(out_file);
  g_gif_last_ms = 0;
  gif_pending = false;
  gif_last_delay = 0;
  swf_length = 0;
  return 0;
}

// Loads the MPEG-4 and the H.264 encoder libraries: 0, else the opener's
// result (-2 for the first, -1 for the second) with the status text set.
int Coutputwriter::load_video_encoder_libraries() {
  if (codec_load_xvidcore() < 0) {
    status_text = LIBRARY_FAILED;
    return -2;
  }
  if (codec_load_zarvx264encode() < 0) {
    status_text = LIBRARY_FAILED;
    return -1;
  }
  return 0;
}

int Coutputwriter::open_avi_output(const char* path, int source) {
  choose_output_type();
  if (const int r = load_video_encoder_libraries(); r < 0) return r;
  g_avi_out = AVI_create_output(path);
  if (!g_avi_out) {
    open_failure_box("打开生成AVI视频文件出错", path);
    return -1;
  }
  work_name = path;
  const double rate =
      source >= 0 && source < INFILE_CAPACITY ? g_infile_table[source].frame_rate : g_unit_table[0].frame_rate;
  out_frame_rate = rate > 0.0 ? rate : 15.0;
  output_size(source, enc_width, enc_height);
  frames_out = 0;
  h264_sps_done = h264_pps_done = 0;
  h264_sps_len = h264_pps_len = 0;
  if (g_video_codec == VCODEC_H263) {
    yuv_int_tables_init();
    yuv_frame.assign(static_cast<std::size_t>(enc_width) * enc_height * 3 / 2, 0);
  }
  block_sizes();
  if (enc_width > 0 && enc_height > 0) {
    static constexpr const char* compressors[3] = {"h263", "xvid", "h264"};
    AVI_describe_video(g_avi_out, enc_width, enc_height, out_frame_rate,
                       compressors[g_video_codec >= 0 && g_video_codec <= 2 ? g_video_codec : 0]);
    if (output_has_sound()) AVI_describe_audio(g_avi_out, g_out_channels, g_out_rate, 16, 0x55, g_mp3_cbr_rate);
    if (g_video_codec == VCODEC_H263) {
      if (h263_init(enc_width, enc_height) != 0) return -1;
    } else if (g_video_codec == VCODEC_MPEG4) {
      if (start_xvid() != 0) return -1;
    } else {
      zarvx264encode_binding.zarv264encode_init(enc_width, enc_height, 20, static_cast<int>(out_frame_rate));
    }
    video_encoders_open = true;
  }
  swf_length = 0;
  return 0;
}

int Coutputwriter::start_xvid() {
  xvid_gbl_init_t init{};
  init.version = XVID_VERSION;
  xvidcore_binding.xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  xvid_enc_create_t create{};
  create.version = XVID_VERSION;
  create.profile = 0xF4;
  create.width = enc_width;
  create.height = enc_height;
  create.max_key_interval = 250;
  create.bquant_ratio = 150;
  create.bquant_offset = 100;
  create.fincr = 0;  // the library's own time base: the container keeps the times
  create.fbase = 0;
  if (xvidcore_binding.xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0) return -1;
  xvid_handle = create.handle;
  return 0;
}

// Starts the MP4 library's file (kind 1 MP4, 2 3GP) with no pictures and
// no H.264 parameter sets written yet; false after telling the user.
bool Coutputwriter::start_mp4_file(const char* path, int kind, const char* failure_text) {
  if (zarvmp4encode_binding.mp4en_init(path, kind) < 0) {
    open_failure_box(failure_text, path);
    return false;
  }
  work_name = path;
  h264_sps_done = h264_pps_done = 0;
  h264_sps_len = h264_pps_len = 0;
  frames_out = 0;
  return true;
}

int Coutputwriter::open_mp4_output(const char* path, int source) {
  choose_output_type();
  if (codec_load_zarvmp4encode() < 0) return -1;
  if (const int r = load_video_encoder_libraries(); r < 0) return r;
  if (!start_mp4_file(path, 1, "创建MP4文件错误")) return -1;
  output_size(source, enc_width, enc_height);
  if (g_video_codec == VCODEC_H263) {
    yuv_int_tables_init();
    yuv_frame.assign(static_cast<std::size_t>(enc_width) * enc_height * 3 / 2, 0);
  }
  if (enc_width > 0 && enc_height > 0) {
    if (g_video_codec == VCODEC_H263) {
      zarvmp4encode_binding.mp4en_addvideo(1, enc_width, enc_height, 12800);
      if (h263_init(enc_width, enc_height) != 0) return -1;
    } else if (g_video_codec == VCODEC_MPEG4) {
      zarvmp4encode_binding.mp4en_addvideo(2, enc_width, enc_height, 12800);
      if (start_xvid() != 0) return -1;
    } else {
      zarvx264encode_binding.zarv264encode_init(enc_width, enc_height, 20, static_cast<int>(out_frame_rate));
    }
    video_encoders_open = true;
  }
  return 0;
}

int Coutputwriter::open_3gp_output(const char* path) {
  choose_output_type();
  if (codec_load_zarvmp4encode() < 0) return -1;
  if (!start_mp4_file(path, 2, "创建3GP文件错误")) return -1;
  yuv_int_tables_init();
  enc_width = g_out_width;
  enc_height = g_out_height;
  yuv_frame.assign(static_cast<std::size_t>(enc_width > 0 ? enc_width : 0) * (enc_height > 0 ? enc_height : 0) * 3 / 2,
                   0);
  if (enc_width > 0 && enc_height > 0) {
    zarvmp4encode_binding.mp4en_addvideo(1, enc_width, enc_height, 12800);
    if (h263_init(enc_width, enc_height) != 0) return -1;
    video_encoders_open = true;
  }
  return 0;
}

// The encoder size and rates of the job's MPEG type: fixed for VCD, SVCD
// and DVD, from the MPEG settings for MPEG-1 and MPEG-2.
void Coutputwriter::setup_mpeg_params() {
  const mpeg_profile* profile = type_ ? type_->mpeg : nullptr;
  if (!profile) return;
  if (profile->width > 0) {
    enc_width = profile->width;
    enc_height = profile->height;
    mpeg_vbv = profile->vbv;
    mpeg_bitrate = profile->bitrate;
    mpeg_aspect_code = profile->aspect;
  } else {
    enc_width = g_mpeg_width / 16 * 16;
    enc_height = g_mpeg_aspect == 0 ? enc_width : g_mpeg_aspect == 1 ? enc_width / 16 * 12 : enc_width / 16 * 9;
    mpeg_vbv = g_mpeg_vbv;
    mpeg_bitrate = g_mpeg_bitrate;
    mpeg_aspect_code = g_mpeg_aspect;
  }
  mpeg_pframes = g_mpeg_pframes;
  // A disc's sound is its own: stereo Layer II at the disc's rate.
  if (profile->sound_kbps > 0 && output_has_sound()) {
    g_out_rate = profile->sound_rate;
    g_out_channels = 2;
  }
}

// The 312-byte parameter block of the MPEG encoder.
int mpeg_encoder_start(int width, int height, int pframes, int vbv, int bitrate, int mpeg1, int aspect, int rate_code) {
  unsigned char params[312] = {};
  const std::uint32_t fields[14] = {12,
                                    static_cast<std::uint32_t>(pframes),
                                    static_cast<std::uint32_t>(mpeg1),
                                    static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height),
                                    static_cast<std::uint32_t>(aspect + 1),
                                    static_cast<std::uint32_t>(rate_code),
                                    static_cast<std::uint32_t>(bitrate),
                                    static_cast<std::uint32_t>(vbv),
                                    4,
                                    8,
                                    1,
                                    1};
  for (int i = 0; i < 13; ++i) write_le32(params + 4 * i, fields[i]);
  const std::string name = gbk::from_utf8("TarnoQuvel多媒体").value_or("TarnoQuvel");
  std::memcpy(params + 52, name.data(), std::min<std::size_t>(name.size(), 255));
  write_le32(params + 308, 1);
  return mpeg12_encode_binding.mpeg_eninit(params) < 0 ? -1 : 0;
}

int Coutputwriter::open_mpeg_output(const char*, int source) {
  choose_output_type();
  if (codec_load_mpeg12_encode() < 0) return -2;
  setup_mpeg_params();
  // A size the encoder cannot work from is refused rather than started.
  if (enc_width <= 0 || enc_height <= 0) return -2;
  // VCD, SVCD and DVD pictures of 288 and 576 lines are PAL: 25 a second
  // (a player refuses them at another rate); other sizes run at 23.976,
  // unless the source runs at 25 (at 23.976 one picture in 25 would go).
  const double source_rate =
      source >= 0 && source < INFILE_CAPACITY ? g_infile_table[source].frame_rate : g_unit_table[0].frame_rate;
  const bool pal = enc_height == 288 || enc_height == 576 || std::abs(source_rate - 25.0) < 0.01;
  out_frame_rate = pal ? 25.0 : 23.98;
  const bool mpeg1 = type_ && type_->mpeg && type_->mpeg->mpeg1;
  if (mpeg_encoder_start(enc_width, enc_height, mpeg_pframes, mpeg_vbv, mpeg_bitrate, mpeg1 ? 1 : 0, mpeg_aspect_code,
                         pal ? MPEG_RATE_25 : MPEG_RATE_23_976) < 0)
    return -2;
  video_encoders_open = true;
  const int size = ((3 * enc_width + 3) & ~3) * enc_height;
  if (size > 0) {
    mpeg_yuv.assign(size, 0);
    yuv_float_tables_init();
  }
  mpeg_yuv_size = size;
  return 0;
}
