/*
 * Reads the output globals and the MP3 and MPEG page settings into one plain value that the caller
 * owns. The AAC and AMR settings and the MP3 VBR and ABR values are not part of it.
 */
#include "engine/output_settings.h"

#include "engine/output_globals.h"
#include "project/settings_file.h"

output_settings output_settings_now() {
  // A field added to the struct needs its line below, or jobs run with its initial value.
  output_settings s;
  s.mode = g_output_mode;
  s.out_width = g_out_width;
  s.out_height = g_out_height;
  s.out_rate = g_out_rate;
  s.out_channels = g_out_channels;
  s.video_codec = g_video_codec;
  s.swf_mode = g_swf_mode;
  s.keyframe_rate = g_keyframe_rate;
  s.mp3_cbr_rate = g_mp3_cbr_rate;
  s.audio_sample_rate = g_audio_sample_rate;
  s.audio_channels = g_audio_channels;
  s.mpeg_width = g_mpeg_width;
  s.mpeg_aspect = g_mpeg_aspect;
  s.mpeg_vbv = g_mpeg_vbv;
  s.mpeg_bitrate = g_mpeg_bitrate;
  s.mpeg_pframes = g_mpeg_pframes;
  s.mpeg_vbr = g_mpeg_vbr;
  s.mpeg_vcd_audio_pad = g_mpeg_vcd_audio_pad;
  s.mpeg_ps_end_fill = g_mpeg_ps_end_fill;
  s.mpeg_video_delay = g_mpeg_video_delay;
  s.mpeg_audio_delay = g_mpeg_audio_delay;
  s.mpeg_mux_method = g_mpeg_mux_method;
  return s;
}
