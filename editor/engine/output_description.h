// The description of the output settings that the main window shows on its
// output button and in its description line: the output type and codec,
// the picture size and the sound. Choosing the size and the sound also sets
// the output globals a job renders with (g_out_width, g_out_height,
// g_out_rate, g_out_channels, and the MP3 settings of the MPEG types).
#pragma once

#include <string>

// The picture size of the output type g_output_mode into g_out_width x
// g_out_height (0 x 0 = the source size); the size text. H.263 in AVI, MP4
// and 3GP knows only its four standard sizes: another choice leaves the
// size as it was and gives an empty text.
std::string output_choose_size();
// The sound of g_output_mode into g_out_rate and g_out_channels (MPEG types:
// MPEG-1 Layer III stereo CBR at a valid rate first); the sound text, empty
// for GIF.
std::string output_choose_sound();
// "输出FLV文件 H263编码" and the like.
std::string output_mode_text();
// "%s %s\n%s": mode, size and sound, choosing size and sound as above.
std::string output_describe();
