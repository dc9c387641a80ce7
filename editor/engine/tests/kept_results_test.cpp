// The writers' files held to those of their first, plain implementation:
// the faster code must give the same results. What our own code writes
// byte for byte (the animated GIF: octree palette, error diffusion, LZW) is
// pinned by a hash of the whole file; a change in the order of the
// arithmetic, a rounding or a packing shows as a different hash. Files
// whose payload comes from outside codecs (libavcodec, xvidcore, LAME) are
// held field by field: the container's figures as ffprobe reads them, the
// pictures decoded against the pictures the writer was given (within the
// quality the first implementation reached) and the sound against the tone.
#include "zarvtest/output_harness.h"

#include "project/project_tables.h"
#include "zarvtest/bytes.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

harness_result render(const zarvtest::temp_dir& dir, const char* name, int mode, int codec, int swf_mode, int width,
                      int height, int frames) {
  harness_job job;
  job.mode = mode;
  job.video_codec = codec;
  job.swf_mode = swf_mode;
  job.width = width;
  job.height = height;
  job.frames = frames;
  job.keyframe_rate = mode == OUTMODE_GIF ? 2 : 25;
  return harness_render(job, dir.path(), name);
}

TEST(KeptResults, OurOwnEncodersGiveTheFirstImplementationsBytes) {
  struct kept {
    const char* name;
    int width, height, frames;
    std::uint64_t hash;
  };
  const kept cases[] = {
      {"gif", 320, 240, 60, 0xda271a5c08dd5196u},
      {"gif_odd", 201, 151, 60, 0x38a30fb9975f487eu},
  };
  const zarvtest::temp_dir dir;
  for (const kept& k : cases) {
    const harness_result r = render(dir, k.name, OUTMODE_GIF, 0, 0, k.width, k.height, k.frames);
    ASSERT_EQ(r.open_result, 0) << k.name;
    ASSERT_EQ(r.finish_result, 0) << k.name;
    const zarvtest::bytes file = zarvtest::read_file(r.path);
    EXPECT_EQ(zarvtest::fnv1a(file.data(), file.size()), k.hash) << k.name << ", " << file.size() << " bytes";
  }
}

// One field of ffprobe's description of the file's first stream of a kind
// ("v" or "a"); "" when there is none.
std::string stream_field(const std::string& path, const char* kind, const char* field) {
  const auto rows = zarvtest::ffprobe_rows(
      path, std::string("-select_streams ") + kind + ":0 -show_entries stream=" + field + " -of csv=p=0");
  return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

// The worst peak signal-to-noise ratio over the decoded pictures against
// the pictures the writer was given (harness_picture at the coded size),
// and how many pictures came out.
struct picture_figures {
  int count = 0;
  double worst_psnr = 0;
};
picture_figures decoded_pictures(const std::string& path, const std::string& folder, int width, int height) {
  picture_figures f;
  const std::string raw = folder + "/pictures.rgb";
  if (!zarvtest::run_ffmpeg("-i " + path + " -an -fps_mode passthrough -f rawvideo -pix_fmt bgr24 " + raw)) return f;
  const zarvtest::bytes all = zarvtest::read_file(raw);
  const std::size_t frame_bytes = std::size_t(width) * height * 3;
  f.count = int(all.size() / frame_bytes);
  f.worst_psnr = 1000;
  for (int k = 0; k < f.count; ++k) {
    const Crgbimage source = harness_picture(width, height, k);
    double squares = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width * 3; ++x) {
        const double d = double(all[k * frame_bytes + std::size_t(y) * width * 3 + x]) - source.row(y)[x];
        squares += d * d;
      }
    const double mse = squares / double(frame_bytes);
    f.worst_psnr = std::min(f.worst_psnr, mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse));
  }
  return f;
}

// The level of the decoded sound against the tone's (12000 peak, so an
// RMS of 12000 / sqrt 2), in dB, and its seconds.
struct sound_figures {
  double seconds = 0, level_db = -100;
};
sound_figures decoded_sound(const std::string& path, const std::string& folder, int rate) {
  sound_figures s;
  const std::string raw = folder + "/sound.pcm";
  if (!zarvtest::run_ffmpeg("-i " + path + " -vn -f s16le -ac 2 -ar " + std::to_string(rate) + " " + raw)) return s;
  const zarvtest::bytes all = zarvtest::read_file(raw);
  const std::size_t samples = all.size() / 2;
  double squares = 0;
  for (std::size_t i = 0; i < samples; ++i) {
    const double v = std::int16_t(all[2 * i] | all[2 * i + 1] << 8);
    squares += v * v;
  }
  s.seconds = double(samples) / 2 / rate;
  if (samples > 0) s.level_db = 20 * std::log10(std::sqrt(squares / double(samples)) / (12000 / std::sqrt(2.0)));
  return s;
}

TEST(KeptResults, CodecPayloadsDecodeAsTheFirstImplementationsDid) {
  ZARVTEST_REQUIRE_FFMPEG();
  struct kept {
    const char* name;
    int mode, codec, swf_mode, width, height, frames;
    const char* video_codec;  // as ffprobe names it
    int coded_width, coded_height;
    double psnr;  // the first implementation's worst picture, less 2 dB for another codec release
    const char* sound_codec;
  };
  const kept cases[] = {
      {"flv", OUTMODE_FLV, 0, 0, 320, 240, 40, "flv1", 320, 240, 38.9, "mp3"},
      {"flv_sv", OUTMODE_FLV, 0, 1, 320, 240, 30, "flashsv", 320, 240, 90.0, "mp3"},
      {"avi263_odd", OUTMODE_AVI, 0, 0, 328, 248, 30, "h263", 328, 248, 25.6, "mp3"},
      {"avi_xvid", OUTMODE_AVI, 1, 0, 320, 240, 30, "mpeg4", 320, 240, 48.3, "mp3"},
      {"mp4_263", OUTMODE_MP4, 0, 0, 176, 144, 30, "h263", 176, 144, 28.8, "aac"},
      {"swf", OUTMODE_SWF, 0, 0, 320, 240, 30, "flv1", 320, 240, 38.9, "mp3"},
      {"swf_jpeg", OUTMODE_SWF, 0, 1, 320, 240, 30, "mjpeg", 320, 240, 41.4, "mp3"},
      // MPEG-1 pictures are coded 16 pixels wide a macroblock; MPEG-2 at 4:3 from the width.
      {"mpeg1", OUTMODE_MPEG1, 0, 0, 330, 240, 30, "mpeg1video", 320, 240, 34.0, "mp3"},
      {"mpeg2", OUTMODE_MPEG2, 0, 0, 640, 360, 30, "mpeg2video", 640, 480, 34.0, "mp3"},
  };
  const zarvtest::temp_dir dir;
  for (const kept& k : cases) {
    SCOPED_TRACE(k.name);
    const harness_result r = render(dir, k.name, k.mode, k.codec, k.swf_mode, k.width, k.height, k.frames);
    ASSERT_EQ(r.open_result, 0);
    ASSERT_EQ(r.finish_result, 0);
    EXPECT_EQ(stream_field(r.path, "v", "codec_name"), k.video_codec);
    const int w = std::atoi(stream_field(r.path, "v", "width").c_str());
    const int h = std::atoi(stream_field(r.path, "v", "height").c_str());
    ASSERT_EQ(w, k.coded_width);
    ASSERT_EQ(h, k.coded_height);
    const picture_figures p = decoded_pictures(r.path, dir.path(), w, h);
    EXPECT_EQ(p.count, k.frames);
    EXPECT_GE(p.worst_psnr, k.psnr);
    // The harness's tone: 44.1 kHz stereo, as long as the pictures (an
    // MP3 frame's padding more at most).
    EXPECT_EQ(stream_field(r.path, "a", "codec_name"), k.sound_codec);
    EXPECT_EQ(stream_field(r.path, "a", "sample_rate"), "44100");
    EXPECT_EQ(stream_field(r.path, "a", "channels"), "2");
    const sound_figures s = decoded_sound(r.path, dir.path(), 44100);
    EXPECT_NEAR(s.seconds, k.frames / 25.0, 0.08);
    EXPECT_NEAR(s.level_db, -0.5, 1.0);
  }
}

}  // namespace
