// The output parameters a job's writer works by: copied from the settings
// globals once, when the output opens, so that a parameter changed while
// the job runs (the parameter dialogs are modeless) reaches the next job
// and never half of this one.
#pragma once

#include "project/project_tables.h"

#include <cstdint>

struct output_settings {
  OUTMODE mode = OUTMODE_FLV;
  int out_width = 0, out_height = 0;   // 0 x 0: the source size
  int out_rate = 0, out_channels = 0;  // rate x channels <= 0: no sound
  int video_codec = 0;                 // VCODEC of the AVI and MP4 outputs
  int swf_mode = 0;                    // 0 H.263 video; 1 JPEG pictures (SWF) / screen video (FLV)
  int keyframe_rate = 1;               // key picture spacing; one GIF frame in this many
  int mp3_cbr_rate = 0, audio_sample_rate = 0, audio_channels = 0;  // the MP3 settings
  int mpeg_width = 0, mpeg_aspect = 0, mpeg_vbv = 0, mpeg_bitrate = 0, mpeg_pframes = 0;
  std::uint8_t mpeg_vbr = 0, mpeg_vcd_audio_pad = 0, mpeg_ps_end_fill = 0;
  int mpeg_video_delay = 0, mpeg_audio_delay = 0, mpeg_mux_method = 0;

  bool has_sound() const { return out_rate * out_channels > 0; }
};

// The settings as they stand now.
output_settings output_settings_now();
