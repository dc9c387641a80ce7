#include "engine/output_globals.h"

OUTMODE g_output_mode = OUTMODE_FLV;
int g_out_width = 0;
int g_out_height = 0;
int g_out_rate = 0;
int g_out_channels = 0;
int g_video_codec = 0;
int g_swf_mode = 0;
int g_size_choice = 0;
int g_mpeg_custom_size = 0;
int g_fit_mode = 0;
int g_flv_prev_tag_size = 0;
int g_audio_ts_base = 0;
long long g_audio_ts_bytes = 0;
avi_writer_rec* g_avi_out = nullptr;
int g_gif_last_ms = 0;
std::uint8_t g_swf_sound_started = 0;
