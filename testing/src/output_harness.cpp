/*
 * Renders a synthetic clip through the real output writer and encoders, without the user
 * interface. A job is first copied into the global settings, then the writer is opened, fed one
 * picture and the matching stretch of tone per frame, and finished into the final file. The
 * settings, the sound block and the audio switches are process-wide, so renders must run one after
 * another.
 */
#include "zarvtest/output_harness.h"

#include "engine/audio_sink.h"
#include "engine/output_globals.h"
#include "engine/output_writer.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"
#include "project/settings_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Modes not named here get the MPEG extension.
const char* extension_of(int mode) {
  switch (mode) {
    case OUTMODE_FLV: return ".flv";
    case OUTMODE_AVI: return ".avi";
    case OUTMODE_MP4: return ".mp4";
    case OUTMODE_GIF: return ".gif";
    case OUTMODE_SWF: return ".swf";
    case OUTMODE_3GP: return ".3gp";
    default: return ".mpg";
  }
}

// Must run before the writer is opened. What a job can't choose, such as the MP3 and MPEG rates,
// is fixed here so that runs are comparable.
void apply_settings(const harness_job& job) {
  g_output_mode = static_cast<OUTMODE>(job.mode);
  g_video_codec = job.video_codec;
  g_swf_mode = job.swf_mode;
  g_out_width = job.width;
  g_out_height = job.height;
  // A job without sound has an output rate of 0 here, whatever out_rate says.
  g_out_rate = job.out_channels > 0 ? job.out_rate : 0;
  g_out_channels = job.out_channels;
  g_keyframe_rate = job.keyframe_rate;
  g_mp3_encode_type = 0;
  g_mp3_cbr_rate = 128;
  g_audio_sample_rate = job.out_rate;
  g_audio_channels = job.out_channels;
  g_aac_rate = 96000;
  g_aac_type = job.aac_type;
  g_amr_mode = 7;
  g_mpeg_width = job.width;
  g_mpeg_aspect = job.mpeg_aspect;
  g_mpeg_bitrate = 2000000;
  g_mpeg_vbv = 112;
  g_mpeg_pframes = 3;
  g_mpeg_mux_method = 2;
  // A job at the source size (0 x 0) takes the first unit's own.
  if (job.width > 0 || job.height > 0) {
    g_unit_table[0].width = job.width;
    g_unit_table[0].height = job.height;
  }
  // The frame rate is set for a job at the source size too.
  g_unit_table[0].frame_rate = job.fps;
}

// The job start-up opens the two elementary streams of an MPEG output first.
void open_mpeg_streams(Coutputwriter& out, const std::string& work) {
  out.tmp_video_name = work + ".tmp_v";
  out.tmp_audio_name = work + ".tmp_a";
  // For MPEG, out_file is thus the temporary video stream, not the finished file.
  out.out_file = std::fopen(out.tmp_video_name.c_str(), "wb");
  out.tmp_audio_file = std::fopen(out.tmp_audio_name.c_str(), "wb");
}

int open_output(Coutputwriter& out, const harness_job& job, const std::string& work) {
  out.out_frame_rate = job.fps;
  // The comparison relies on the enum's order: every mode from OUTMODE_VCD up is treated as MPEG.
  if (job.mode >= OUTMODE_VCD) open_mpeg_streams(out, work);
  return out.open_output(work.c_str(), -1);
}

}  // namespace

int harness_open(Coutputwriter& out, const harness_job& job, const std::string& work) {
  harness_bind_libraries();
  apply_settings(job);
  return open_output(out, job, work);
}

// Frames 10, 35, 60 and so on are plain red, one a second at 25 frames a second, so a test can
// find them in the decoded result.
bool harness_is_red(int k) { return k % 25 == 10; }

// Eight colour bars with a light square moving 4 pixels per frame, or plain red for a marked
// frame. Bytes are in blue, green, red order.
Crgbimage harness_picture(int width, int height, int k) {
  Crgbimage picture(width, height);
  static constexpr unsigned char bars[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                               {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
  // One row of the picture, copied down, then the square drawn over it.
  std::vector<unsigned char> row(3 * static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    // At width 320, x = 100 gives 800 / 320 = 2, the third bar.
    const unsigned char* c = harness_is_red(k) ? bars[5] : bars[x * 8 / width];  // bars[5]: pure red
    std::memcpy(&row[3 * static_cast<std::size_t>(x)], c, 3);
  }
  for (int y = 0; y < height; ++y) std::memcpy(picture.row(y), row.data(), row.size());
  if (harness_is_red(k)) return picture;
  const int side = height / 4;
  // At 320 x 240 the square is 60 wide and starts over after 260 pixels, at k = 65. A picture no
  // wider than the square uses a divisor of 1, which keeps sx at 0.
  const int sx = (k * 4) % (width > side ? width - side : 1), sy = height / 3;
  for (int y = sy; y < sy + side && y < height; ++y)
    std::memset(picture.row(y) + 3 * sx, 235, 3 * static_cast<std::size_t>(std::min(side, width - sx)));
  return picture;
}

// `first` is the position of the first sample in the whole tone, so consecutive blocks join
// without a jump in phase. All channels carry the same sample.
std::vector<short> harness_tone(int rate, int channels, double hz, long first, int n) {
  std::vector<short> pcm(static_cast<std::size_t>(n) * channels);
  for (int i = 0; i < n; ++i) {
    const double v = 12000.0 * std::sin(2 * M_PI * hz * static_cast<double>(first + i) / rate);
    for (int c = 0; c < channels; ++c) pcm[static_cast<std::size_t>(i) * channels + c] = static_cast<short>(v);
  }
  return pcm;
}

void harness_bind_libraries() {
  static bool done = false;
  if (done) return;
  done = true;
  codec_load_zirezo();  // the main dialog binds it for the whole run
  // A path that doesn't exist is skipped, leaving the binding as it was.
  for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/libxvidcore.so.4", "/usr/lib/libxvidcore.so.4"})
    if (std::filesystem::exists(candidate)) codec_binding_redirect("xvidcore.dll", candidate);
}

// FLV is written to a .dat work file and finished into the .flv; the other modes work at the final
// path itself.
harness_result harness_render(const harness_job& job, const std::string& folder, const std::string& name) {
  const std::string final_path = folder + "/" + name + extension_of(job.mode);
  const std::string work = job.mode == OUTMODE_FLV ? folder + "/" + name + ".dat" : final_path;
  return harness_render_to(job, work, final_path);
}

// A negative open_result ends the render before any frame is written, so finish_result is then not
// set here.
harness_result harness_render_to(const harness_job& job, const std::string& work, const std::string& final_path) {
  harness_result result;
  result.path = final_path;
  Coutputwriter out;
  result.open_result = harness_open(out, job, work);
  if (result.open_result < 0) return result;

  const bool sound = job.out_channels > 0 && job.mode != OUTMODE_GIF;
  g_audio_to_encoder = sound ? 1 : 0;
  g_audio_to_waveout = 0;
  if (sound) {
    audio_sink_set_source(job.source_rate, job.source_channels);
    audio_encoder_open();
  }
  // The sound of one frame must fit into this block: 48 kHz stereo at 25 frames a second takes
  // 1920 * 2 * 2 = 7680 bytes.
  std::vector<unsigned char> block(184320);
  g_pcm_block = block.data();
  long samples_done = 0;
  const double frame_ms = 1000.0 / job.fps;
  // Sound goes where the writer itself says, or, without through_table, into the output file for
  // FLV and into the temporary audio file otherwise.
  std::FILE* sound_stream = job.through_table         ? out.sound_stream()
                            : job.mode == OUTMODE_FLV ? out.out_file
                                                      : out.tmp_audio_file;
  for (int k = 0; k < job.frames; ++k) {
    const int ts = static_cast<int>(k * frame_ms);
    int time = ts;  // FLV: the timestamp
    // MP4 and 3GP take a duration. Subtracting truncated timestamps keeps rounding from adding up:
    // at 30 frames a second the durations run 33, 33, 34.
    if (job.mode == OUTMODE_MP4 || job.mode == OUTMODE_3GP) time = static_cast<int>((k + 1) * frame_ms) - ts;
    // For GIF the time covers keyframe_rate frames.
    if (job.mode == OUTMODE_GIF) time = static_cast<int>(frame_ms * job.keyframe_rate);
    const Crgbimage picture = harness_picture(out.enc_width, out.enc_height, k);
    out.write_video_frame(picture, time, 0, out.out_file, 0.0);
    if (sound) {
      // The end is computed from the start of the clip, so sound doesn't drift from the picture:
      // 22050 Hz at 12 frames a second gives blocks of 1838 and 1837 samples in turn.
      const long until = std::lround((k + 1) * static_cast<double>(job.source_rate) / job.fps);
      const auto pcm = harness_tone(job.source_rate, job.source_channels, job.tone_hz, samples_done,
                                    static_cast<int>(until - samples_done));
      samples_done = until;
      // The length is in bytes, not samples.
      g_pcm_block_len = static_cast<int>(pcm.size() * sizeof(short));
      std::memcpy(block.data(), pcm.data(), g_pcm_block_len);
      audio_sink_write(sound_stream, 1.0);
    }
  }
  result.finish_result = out.finish_output(final_path.c_str());
  audio_sink_set_source(0, 0);
  g_audio_to_encoder = 0;
  // The block is freed on return, so the global pointer to it must not remain.
  g_pcm_block = nullptr;
  g_pcm_block_len = 0;
  return result;
}
