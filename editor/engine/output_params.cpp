#include "engine/output_params.h"

#include "engine/output_description.h"
#include "engine/output_globals.h"
#include "project/project_tables.h"
#include "project/settings_file.h"

#include <algorithm>
#include <cstdio>

const char* const OUTPUT_TYPE_TEXTS[OUTPUT_TYPE_ROWS] = {
    "编辑输出FLV文件", "编辑输出AVI文件", "编辑输出MP4文件", "编辑输出GIF文件", "编辑输出SWF文件", "编辑输出3GP文件",
    "输出VCD多媒体",   "输出SVCD多媒体",  "输出DVD多媒体",   "输出MPEG1多媒体", "输出MPEG2多媒体",
};

int type_row_of_mode(int mode) {
  return mode >= OUTMODE_VCD ? std::min(mode - 4, OUTPUT_TYPE_ROWS - 1) : std::max(mode, 0);
}
int mode_of_type_row(int row) { return outmode_of_row(row); }

output_params output_params::from_settings() {
  output_params p;
  p.type_row = type_row_of_mode(g_output_mode);
  p.video_codec = g_video_codec;
  p.swf_mode = g_swf_mode;
  p.size_choice = g_size_choice;
  p.custom_width = g_custom_width;
  p.custom_height = g_custom_height;
  p.fit_mode = g_fit_mode;
  p.keyframe_rate = g_keyframe_rate;
  p.folder = g_output_folder;
  p.mp3_version = g_mp3_audio_mode;
  p.mp3_type = g_mp3_encode_type;
  p.mp3_cbr = g_mp3_cbr_rate;
  p.mp3_vbr_quality = g_mp3_vbr_quality;
  p.mp3_vbr_min = g_mp3_vbr_min;
  p.mp3_vbr_max = g_mp3_vbr_max;
  p.mp3_abr = g_mp3_abr_rate;
  p.mp3_channels = g_audio_channels;
  p.aac_type = g_aac_type;
  p.aac_quality = g_aac_quality;
  p.aac_rate = g_aac_rate;
  p.aac_sample_rate = g_aac_sample_rate;
  p.aac_channels = g_aac_channels;
  p.amr_mode = g_amr_mode;
  p.mpeg_vbv = g_mpeg_vbv;
  p.mpeg_bitrate = g_mpeg_bitrate;
  p.mpeg_pframes = g_mpeg_pframes;
  p.mpeg_width = g_mpeg_width;
  p.mpeg_aspect = g_mpeg_aspect;
  p.mpeg_size_mode = g_mpeg_custom_size;
  p.mpeg_mux = g_mpeg_mux_method;
  p.mpeg_video_delay = g_mpeg_video_delay;
  p.mpeg_audio_delay = g_mpeg_audio_delay;
  p.mpeg_vbr = g_mpeg_vbr != 0;
  p.mpeg_vcd_fill = g_mpeg_vcd_audio_pad != 0;
  p.mpeg_ps_end = g_mpeg_ps_end_fill != 0;
  return p;
}

std::string output_params::refusal() const {
  // VBR settings are kept even while another encoding is chosen, so they
  // must make sense whatever the type.
  if (mp3_vbr_min > mp3_vbr_max) return TEXT_VBR_RANGE;
  return "";
}

std::string output_params::commit(bool write_file) const {
  g_output_mode = static_cast<OUTMODE>(mode_of_type_row(type_row));
  // video page
  g_keyframe_rate = keyframe_rate;
  g_custom_width = custom_width;
  g_custom_height = custom_height;
  std::snprintf(g_output_folder, sizeof g_output_folder, "%s", folder.c_str());
  g_size_choice = size_choice;
  g_fit_mode = fit_mode;
  g_swf_mode = swf_mode;
  g_video_codec = video_codec;
  if (write_file) settings_write_output_size();
  // AAC and AMR page
  g_aac_type = aac_type;
  g_aac_quality = aac_quality;
  g_aac_rate = aac_rate;
  g_aac_sample_rate = aac_sample_rate;
  g_aac_channels = aac_channels;
  g_amr_mode = amr_mode;
  if (write_file) settings_write_aac_amr();
  // MP3 page
  g_mp3_audio_mode = mp3_version;
  g_mp3_vbr_quality = mp3_vbr_quality;
  g_mp3_abr_rate = mp3_abr;
  g_mp3_encode_type = mp3_type;
  g_mp3_cbr_rate = mp3_cbr;
  g_mp3_vbr_min = mp3_vbr_min;
  g_mp3_vbr_max = mp3_vbr_max;
  g_audio_sample_rate = mp3_sample_rate(mp3_version);
  g_audio_channels = mp3_channels;
  if (write_file) settings_write_mp3();
  // MPEG page
  g_mpeg_aspect = mpeg_aspect;
  g_mpeg_vbv = mpeg_vbv;
  g_mpeg_bitrate = mpeg_bitrate;
  g_mpeg_width = mpeg_width;
  g_mpeg_pframes = mpeg_pframes;
  g_mpeg_custom_size = mpeg_size_mode;
  g_mpeg_mux_method = mpeg_mux;
  g_mpeg_video_delay = mpeg_video_delay;
  g_mpeg_audio_delay = mpeg_audio_delay;
  g_mpeg_vbr = mpeg_vbr ? 1 : 0;
  g_mpeg_vcd_audio_pad = mpeg_vcd_fill ? 1 : 0;
  g_mpeg_ps_end_fill = mpeg_ps_end ? 1 : 0;
  if (write_file) settings_write_mpeg();
  return output_describe();
}

// ---- lists ----------------------------------------------------------------------------------

codec_list codec_list_of(int row) {
  const int mode = mode_of_type_row(row);
  if (mode == OUTMODE_GIF) return {{"无视频编码"}, false};
  if (mode == OUTMODE_AVI || mode == OUTMODE_MP4) return {{"H263编码", "MPEG4编码", "H264编码"}, true};
  return {{"H263编码"}, mode == OUTMODE_SWF};
}

bool only_h263_sizes(int row, int video_codec) {
  const int mode = mode_of_type_row(row);
  return (mode == OUTMODE_AVI || mode == OUTMODE_MP4 || mode == OUTMODE_3GP) && video_codec == VCODEC_H263;
}

std::vector<const char*> size_list(bool h263) {
  if (h263) return {"宽176 高144", "宽352 高288", "宽704 高576", "宽128 高96"};
  return {"原始尺寸大小", "宽176 高144", "宽352 高288", "宽704 高576",
          "宽128 高96",   "宽320 高240", "宽160 高120", "指定尺寸大小"};
}

void choose_type_row(output_params& p, int row) {
  p.type_row = std::clamp(row, 0, OUTPUT_TYPE_ROWS - 1);
  const int mode = mode_of_type_row(p.type_row);
  if (mode == OUTMODE_FLV || mode == OUTMODE_SWF || mode == OUTMODE_3GP) p.swf_mode = 0;
  if (mode == OUTMODE_3GP) p.video_codec = VCODEC_H263;
  if (mode == OUTMODE_GIF) p.video_codec = 0;
  if (only_h263_sizes(p.type_row, p.video_codec) && p.size_choice > 3) p.size_choice = 0;
}

void choose_video_codec(output_params& p, int codec) {
  p.video_codec = std::clamp(codec, 0, 2);
  if (only_h263_sizes(p.type_row, p.video_codec)) p.size_choice = 0;
}

const std::array<int, 14>& mp3_rates(int version) {
  static constexpr std::array<int, 14> MPEG1{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static constexpr std::array<int, 14> MPEG2{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  return version == 0 ? MPEG1 : MPEG2;
}

int mp3_sample_rate(int version) { return version == 0 ? 44100 : version == 1 ? 22050 : 11025; }

void choose_mp3_version(output_params& p, int version) {
  p.mp3_version = std::clamp(version, 0, 2);
  const auto& rates = mp3_rates(p.mp3_version);
  auto keep = [&](int& value, int fallback) {
    if (std::find(rates.begin(), rates.end(), value) == rates.end()) value = fallback;
  };
  keep(p.mp3_cbr, 128);
  keep(p.mp3_vbr_min, 32);
  keep(p.mp3_vbr_max, 128);
}

std::string mpeg_size_text(int size_mode, int width, int aspect) {
  if (size_mode == 0) return "原始尺寸大小";
  const int blocks = width / 16;
  const int height = aspect == 0 ? blocks * 16 : aspect == 1 ? blocks * 12 : blocks * 9;
  char text[64];
  std::snprintf(text, sizeof text, "宽%d 高%d", blocks * 16, height);
  return text;
}

std::string mpeg_type_size_text(int row, const output_params& p) {
  switch (mode_of_type_row(row)) {
    case OUTMODE_VCD: return "VCD视频大小";
    case OUTMODE_SVCD: return "SVCD视频大小";
    case OUTMODE_DVD: return "DVD视频大小";
    default: return mpeg_size_text(p.mpeg_size_mode, p.mpeg_width, p.mpeg_aspect);
  }
}
