// Drives the output writers the way the render thread does: settings into
// the globals, the opener of the type, per picture the FLV audio time base,
// the frame writer and the sound of that picture through the audio sink,
// then the end steps. Pictures and sound are generated here.
#pragma once

#include "picture/rgbimage.h"

#include <string>
#include <vector>

struct harness_job {
  int mode = 0;         // OUTMODE
  int video_codec = 0;  // VCODEC
  int swf_mode = 0;
  int width = 320, height = 240;
  double fps = 25.0;
  int frames = 75;
  int out_rate = 44100, out_channels = 2;  // 0 channels: no sound
  int source_rate = 44100, source_channels = 2;
  double tone_hz = 1000.0;
  int keyframe_rate = 25;
  int aac_type = 0;            // MP4 sound: 0 Low Complexity, 1 AAC Main
  int mpeg_aspect = 1;         // MPEG-1/2 height from the width: 0 square, 1 4:3, 2 16:9
  bool through_table = false;  // sound written as the job start-up does: to the row's sound stream
};

// Picture k of the generated clip: colour bars with a white square moving
// across, and a pure red picture at every 25th picture from 10 on.
Crgbimage harness_picture(int width, int height, int k);
bool harness_is_red(int k);
// n interleaved 16-bit frames of the tone, starting at sample `first`.
std::vector<short> harness_tone(int rate, int channels, double hz, long first, int n);

struct harness_result {
  int open_result = 0;
  int finish_result = 0;
  std::string path;  // the final output
};

// Writes the job into folder/name.<ext> (FLV: through a ".dat" work file
// and the metadata injector).
harness_result harness_render(const harness_job& job, const std::string& folder, const std::string& name);
// The same into a given target (for failure tests).
harness_result harness_render_to(const harness_job& job, const std::string& work, const std::string& final_path);

// The settings of a job into the globals, and its opener (MPEG: with the
// two elementary streams next to work). The opener's result.
class Coutputwriter;
int harness_open(Coutputwriter& out, const harness_job& job, const std::string& work);

// Makes the codec stand-ins and xvidcore loadable from the tests.
void harness_bind_libraries();
