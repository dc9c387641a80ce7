// Settings of the output to write, shared by the dialogs, the job start-up,
// the audio sink and the render threads. The job start-up and the output
// parameter pages fill them before an output opens; the output's writer
// takes a copy of them then (output_settings.h).
#pragma once

#include "project/project_tables.h"

#include <cstdint>

extern OUTMODE g_output_mode;  // the output type; its row is picked when a job opens its output
extern int g_out_width;        // output picture size; 0 x 0 = the source size
extern int g_out_height;
extern int g_out_rate;  // output sound; rate x channels <= 0 = no sound
extern int g_out_channels;
extern int g_video_codec;       // VCODEC of the AVI and MP4 outputs
extern int g_swf_mode;          // 0 H.263 video stream; 1 JPEG pictures (SWF) / screen video (FLV)
extern int g_size_choice;       // the size row chosen on the parameter page
extern int g_mpeg_custom_size;  // MPEG-1/2 outputs: 1 the MPEG width setting, 0 the source size
extern int g_fit_mode;          // how a picture fits the output size: 0 stretch, 1 keep proportions, 2 centre

// True when the output carries sound.
inline bool output_has_sound() { return g_out_rate * g_out_channels > 0; }
