// Settings of the output being written, shared by the openers, the video
// frame writer, the audio sink and the render threads. The job start-up and
// the output parameter pages fill them before an opener runs; one output is
// written at a time.
#pragma once

#include "project/project_tables.h"

#include <cstdint>

struct avi_writer_rec;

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

// FLV: the size of the tag written last (audio or video), 0 after the header.
extern int g_flv_prev_tag_size;
// FLV audio tag times: a base (ms) and the PCM bytes of the MP3 frames
// written since it. A render sets both to 0 at its start, so the sound runs
// on its own clock from unit to unit.
extern int g_audio_ts_base;
extern long long g_audio_ts_bytes;

extern avi_writer_rec* g_avi_out;  // the open AVI writer, or none
extern int g_gif_last_ms;          // time of the last GIF frame written
extern std::uint8_t g_swf_sound_started;

// True when the output carries sound.
inline bool output_has_sound() { return g_out_rate * g_out_channels > 0; }
