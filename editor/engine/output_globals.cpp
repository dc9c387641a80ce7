/*
 * Initial output settings: FLV, the source's picture size and no sound.
 */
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
