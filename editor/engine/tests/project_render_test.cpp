// The project render as the output control bar starts it: units of
// ffmpeg-made FLV files and an MP3 file, with effects, written to every
// output type and read back by ffprobe and ffmpeg; the failures that must
// leave no output pretending to be complete; the stop; the player offer.
#include "playback_fixture.h"
#include "flv_reading.h"
#include "probe_helpers.h"
#include "zarvtest/output_harness.h"

#include "shared/command_codes.h"
#include "engine/audio_sink.h"
#include "engine/convert_render.h"
#include "engine/fine_extract.h"
#include "project/codec_binding.h"
#include "engine/output_globals.h"
#include "engine/output_writer.h"
#include "engine/project_render.h"
#include "project/project_tables.h"
#include "project/settings_file.h"
#include "project/window_globals.h"

#include "platform/msgbox.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <tuple>

using namespace playback_test;

// ---- the end card and the whole-frame clock ----------------------------------------------------

TEST(EndCard, CaptionsSitCentredOnTheirLinesAndThoseThatDoNotFitAreLeftOut) {
  endcard_picture cards[3];
  // A 4 x 2 caption: bottom row blue (stored first), top row red.
  cards[0].width = 4;
  cards[0].height = 2;
  cards[0].row_bytes = 12;
  cards[0].pixels = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
  cards[2] = cards[0];
  cards[2].width = 40;  // wider than the output
  cards[2].row_bytes = 120;
  cards[2].pixels.assign(240, 200);
  Crgbimage out(20, 30, 0x00FFFFFF);
  endcard_draw(out, cards, 3);
  // The first caption: x = (20 - 4) / 2 = 8, bottom on row 30 / 3 = 10: rows 8 and 9.
  EXPECT_EQ(out.pixel(8, 8)[2], 255) << "the top row (stored last) comes first";
  EXPECT_EQ(out.pixel(11, 9)[0], 255);
  EXPECT_EQ(out.pixel(7, 8)[0], 0) << "cleared around it";
  EXPECT_EQ(out.pixel(12, 9)[0], 0);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 20; ++x) {
      if (y < 8 || y > 9) { ASSERT_EQ(out.pixel(x, y)[1], 0) << x << "," << y; }
    }
  }
}

TEST(FrameSoundClock, WholeFramesThatAddUpAtAnyRate) {
  for (double fps : {25.0, 29.97, 23.976, 15.0}) {
    frame_sound_clock clock(44100, 2, fps);
    long long total = 0;
    for (int k = 0; k < 300; ++k) {
      const int bytes = clock.bytes_next();
      ASSERT_EQ(bytes % 4, 0) << "stereo frames whole at " << fps;
      total += bytes;
    }
    EXPECT_EQ(total / 4, static_cast<long long>(300 / fps * 44100)) << fps;
  }
}

// ---- renders ---------------------------------------------------------------------------------------

namespace {

struct render_case {
  const char* name;
  int mode, codec, swf_mode;
  const char* extension;
  const char* video_codec;  // ffprobe's name
  const char* audio_codec;  // none: ""
  int width, height;
  const char* target = "";  // the disc types: ffmpeg's -target whose streams they match
};

const render_case CASES[] = {
    {"FLV", OUTMODE_FLV, 0, 0, ".flv", "flv1", "mp3", 320, 240},
    {"FLVScreen", OUTMODE_FLV, 0, 1, ".flv", "flashsv", "mp3", 320, 240},
    {"SWF", OUTMODE_SWF, 0, 0, ".swf", "flv1", "mp3", 320, 240},
    {"GIF", OUTMODE_GIF, 0, 0, ".gif", "gif", "", 160, 120},
    {"AVIH263", OUTMODE_AVI, VCODEC_H263, 0, ".avi", "h263", "mp3", 352, 288},
    {"AVIMPEG4", OUTMODE_AVI, VCODEC_MPEG4, 0, ".avi", "mpeg4", "mp3", 320, 240},
    {"AVIH264", OUTMODE_AVI, VCODEC_H264, 0, ".avi", "h264", "mp3", 320, 240},
    {"MP4H264", OUTMODE_MP4, VCODEC_H264, 0, ".mp4", "h264", "aac", 320, 240},
    {"MP4MPEG4", OUTMODE_MP4, VCODEC_MPEG4, 0, ".mp4", "mpeg4", "aac", 320, 240},
    {"3GP", OUTMODE_3GP, VCODEC_H263, 0, ".3gp", "h263", "amr_nb", 176, 144},
    {"MPEG1", OUTMODE_MPEG1, 0, 0, ".mpg", "mpeg1video", "mp3", 352, 288},
    {"MPEG2", OUTMODE_MPEG2, 0, 0, ".mpg", "mpeg2video", "mp3", 352, 288},
    {"VCD", OUTMODE_VCD, 0, 0, ".mpg", "mpeg1video", "mp2", 352, 288, "pal-vcd"},
    {"SVCD", OUTMODE_SVCD, 0, 0, ".mpg", "mpeg2video", "mp2", 480, 576, "pal-svcd"},
    {"DVD", OUTMODE_DVD, 0, 0, ".mpg", "mpeg2video", "mp2", 720, 576, "pal-dvd -c:a mp2 -b:a 224k"},
};

// The slots' windows of the units, as the source clip windows give them
// to the threads: slot s shows unit s.
struct slot_sources {
  const source_file* video = nullptr;
  const source_file* mp3 = nullptr;
};
slot_sources g_sources[SLOT_CAPACITY];

bool views_of_slot(int slot, slot_views& v) {
  if (g_sources[slot].video == nullptr || slot >= g_unit_count) return false;
  v = views_of(slot, *g_sources[slot].video, g_sources[slot].mp3);
  return true;
}

class ProjectRender : public playback_environment {
protected:
  // A unit cut from src into the slot of its own number.
  int unit(const source_file& src, int start, int end, int sound_kind = AUDIOSRC_SOURCE,
           const source_file* mp3 = nullptr) {
    const int slot = g_unit_count;
    g_sources[slot] = {&src, mp3};
    return add_unit(src, slot, start, end, sound_kind, mp3);
  }

  void SetUp() override {
    playback_environment::SetUp();
    ZARVTEST_REQUIRE_FFMPEG();
    harness_bind_libraries();
    ASSERT_TRUE(make_flv("ra.flv", "-c:v flv -c:a libmp3lame -ar 44100 -ac 2", 176, 144, 25, 2.0, a));
    ASSERT_TRUE(make_flv("rb.flv", "-c:v flv -c:a libmp3lame -ar 22050 -ac 1", 160, 120, 25, 2.0, b));
    ASSERT_TRUE(make_mp3("rm.mp3", 44100, 2, 3.0, m));
    job.busy = &busy;
    job.paused = &paused;
    job.status_label = status.hwnd();
    job.output = &output;
    job.player_folder = dir.path();  // no player there unless a test puts one
    msgbox_record::clear();
    for (auto& s : g_sources) s = slot_sources{};
    g_slot_views = views_of_slot;
  }
  void TearDown() override {
    g_slot_views = nullptr;
    g_playing = 0;
    playback_environment::TearDown();
  }

  // The settings of a case and its output opened as the job start-up opens it.
  bool open(const render_case& c, const std::string& name) {
    harness_job h;
    h.mode = c.mode;
    h.video_codec = c.codec;
    h.swf_mode = c.swf_mode;
    h.width = c.width;
    h.height = c.height;
    h.fps = 25.0;
    h.out_rate = 44100;
    h.out_channels = c.audio_codec[0] ? 2 : 0;
    if (c.mode == OUTMODE_3GP) h.out_rate = 8000, h.out_channels = 1;
    h.through_table = true;
    final_path = dir.file(name + c.extension);
    const std::string work = c.mode == OUTMODE_FLV ? dir.file(name + ".dat") : final_path;
    job.out_name = final_path;
    output.out_frame_rate = 25.0;
    const int opened = harness_open(output, h, work);
    g_fit_mode = 0;
    return opened >= 0;
  }
  // The unit's one video effect: its colours inverted over its first frames.
  static void invert_first_frames(unit_rec& u, int frames) {
    u.veffects = static_cast<veffect_rec*>(std::calloc(1, sizeof(veffect_rec)));
    u.veffects[0].kind = VEFFECT_INVERT;
    u.veffects[0].start_frame = 0;
    u.veffects[0].end_frame = frames;
    u.veffects[0].w = static_cast<std::uint16_t>(u.width);
    u.veffects[0].h = static_cast<std::uint16_t>(u.height);
    u.veffect_count = 1;
  }
  // Three units: a with its own sound and a video effect (colours
  // inverted over its first ten frames), b with its own (other-format)
  // sound, a with the MP3 file's sound silenced by a volume effect over
  // its first twenty packets.
  void three_units() {
    unit(a, 0, 25);
    unit(b, 5, 30);
    unit(a, 10, 35, AUDIOSRC_MP3, &m);
    invert_first_frames(g_unit_table[0], 10);
    unit_rec& third = g_unit_table[2];
    third.aeffects = static_cast<aeffect_rec*>(std::calloc(1, sizeof(aeffect_rec)));
    third.aeffects[0].kind = AEFFECT_VOLUME;
    third.aeffects[0].p1 = 0;
    third.aeffects[0].start_entry = 0;
    third.aeffects[0].end_entry = 20;
    third.aeffect_count = 1;
  }
  int run() {
    int result = -2;
    EXPECT_TRUE(run_beside_ui([&] { result = render_project_run(job); }));
    return result;
  }

  source_file a, b, m;
  zarvtest::temp_dir dir;
  std::atomic<std::uint8_t> busy{0}, paused{0};
  position_window status;
  Coutputwriter output;
  render_job job;
  std::string final_path;
};

double frames_of(const std::string& path) {
  // The pictures ffmpeg decodes, one line of checksums each.
  const std::string sums = zarvtest::capture("ffmpeg -v quiet -i '" + path + "' -map 0:v:0 -f framemd5 - 2>/dev/null");
  int n = 0;
  for (std::size_t at = 0; at < sums.size();) {
    const std::size_t end = sums.find('\n', at);
    if (sums[at] != '#') ++n;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return n;
}

// What ffmpeg says while it decodes the whole file: nothing, for a sound file.
std::string ffmpeg_errors(const std::string& path) {
  return zarvtest::capture("ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1");
}

// The length of the Layer III frame at p (MPEG-1 or MPEG-2), -1 for no frame header.
int codecs_frame_length(const unsigned char* p, std::size_t available) {
  static constexpr int KBPS[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
  static constexpr int RATES[2][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}};
  if (available < 4 || p[0] != 0xFF || (p[1] & 0xF6) != 0xF2 || (p[2] >> 2 & 3) == 3) return -1;
  const int mpeg2 = (p[1] & 0x08) ? 0 : 1;
  const int kbps = KBPS[mpeg2][p[2] >> 4], rate = RATES[mpeg2][p[2] >> 2 & 3];
  return (mpeg2 ? 72 : 144) * kbps * 1000 / rate + (p[2] >> 1 & 1);
}

// The tags of an FLV render: each stream's times strictly increasing, each
// sound tag one whole MP3 frame, and the sound as long as the pictures.
void expect_flv_clock(const std::string& path, double fps) {
  const flvtest::flv_file f = flvtest::read_flv(zarvtest::read_file(path));
  std::int32_t last[2] = {-1, -1};
  std::int32_t sound_end = 0, pictures_end = 0;
  int sound_tags = 0;
  for (const flvtest::tag& t : f.tags) {
    if (t.type != 8 && t.type != 9) continue;
    std::int32_t& before = last[t.type - 8];
    EXPECT_GT(t.ms, before) << (t.type == 8 ? "sound" : "picture") << " tag at " << t.pos;
    before = t.ms;
    if (t.type == 9) {
      pictures_end = t.ms + static_cast<std::int32_t>(1000 / fps);
      continue;
    }
    ++sound_tags;
    const std::vector<unsigned char> bytes = zarvtest::read_file(path);
    const unsigned char* frame = bytes.data() + t.data_pos() + 1;
    const int length = codecs_frame_length(frame, t.data_size - 1);
    EXPECT_EQ(length, static_cast<int>(t.data_size) - 1) << "one MP3 frame in the sound tag at " << t.pos;
    const int samples = (frame[1] & 0x08) ? 1152 : 576;
    sound_end = t.ms + samples * 1000 / 44100;
  }
  EXPECT_GT(sound_tags, 100);
  EXPECT_NEAR(sound_end, pictures_end, 100) << "the sound ends with the pictures";
}

// The streams of a program stream as ffprobe gives them: codec, size,
// picture rate, sound rate, channels and the video's stated bit rate (the
// sound's stated rate too); the DVD's navigation stream is left out.
std::string disc_streams(const std::string& path) {
  const std::string all = zarvtest::capture(
      "ffprobe -v error -show_entries format=format_name:stream=codec_type,codec_name,width,height,r_frame_rate,"
      "sample_rate,channels,bit_rate -of compact '" +
      path + "' 2>/dev/null");
  std::string kept;
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = std::min(all.find('\n', at), all.size());
    const std::string line = all.substr(at, end - at);
    if (line.find("dvd_nav") == std::string::npos && line.find("codec_type=data") == std::string::npos)
      kept += line + "\n";
    at = end + 1;
  }
  return kept;
}

// The same streams from ffmpeg's own render of a tone and a test picture
// for the disc type.
std::string reference_disc_streams(const std::string& folder, const char* target) {
  const std::string path = folder + "/reference.mpg";
  zarvtest::run_quiet(std::string("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi ") +
                      "-i sine=f=440:r=44100 -t 2 -ac 2 -target " + target + " '" + path + "'");
  return disc_streams(path);
}

// An uncompressed SWF's header frame count against its ShowFrame tags, and
// its video stream's frame count against its VideoFrame tags.
void expect_swf_counts(const std::string& path) {
  const std::vector<unsigned char> d = zarvtest::read_file(path);
  ASSERT_GT(d.size(), 30u);
  ASSERT_EQ(d[0], 'F') << "uncompressed";
  const std::size_t rect = (5 + 4 * (d[8] >> 3) + 7) / 8;
  std::size_t p = 8 + rect;
  const int header_frames = d[p + 2] | d[p + 3] << 8;
  p += 4;
  int shows = 0, video_frames = 0, declared_video = -1;
  while (p + 2 <= d.size()) {
    const int head = d[p] | d[p + 1] << 8, code = head >> 6;
    std::size_t length = head & 63;
    p += 2;
    if (length == 63 && p + 4 <= d.size()) {
      length = d[p] | d[p + 1] << 8 | d[p + 2] << 16 | static_cast<std::size_t>(d[p + 3]) << 24;
      p += 4;
    }
    if (code == 1) ++shows;
    if (code == 61) ++video_frames;
    if (code == 60 && p + 4 <= d.size()) declared_video = d[p + 2] | d[p + 3] << 8;  // DefineVideoStream
    if (code == 0 || p + length > d.size()) break;
    p += length;
  }
  EXPECT_EQ(header_frames, shows) << "the header counts the frames in the file";
  EXPECT_EQ(declared_video, video_frames) << "the video stream counts its pictures";
}

class RenderEveryType : public ProjectRender, public testing::WithParamInterface<render_case> {
protected:
  // Renders the project of three one-second units that `units` makes to
  // the case's type and reads it back whole.
  void render_and_read_back(const std::function<void()>& units);
};

}  // namespace

TEST_P(RenderEveryType, TheUnitsAndTheEndCardReadBackWhole) {
  render_and_read_back([&] { three_units(); });
}

// A project as users bring it: an H.264 FLV in the High profile with B-pictures
// (as ffmpeg writes it by default) among the sources, with its own sound and
// with the MP3 file's, beside a unit of the FLV variant of H.263.
TEST_P(RenderEveryType, AProjectWithAnH264SourceWithBPicturesReadsBackWhole) {
  source_file h264;
  ASSERT_TRUE(make_flv("rh.flv", h264_codecs(H264_PROFILES[6]), 320, 240, 25, 2.0, h264, "testsrc2"));
  render_and_read_back([&] {
    unit(h264, 10, 35);
    unit(b, 5, 30);
    unit(h264, 20, 45, AUDIOSRC_MP3, &m);
  });
}

void RenderEveryType::render_and_read_back(const std::function<void()>& units) {
  const render_case& c = GetParam();
  ASSERT_TRUE(open(c, std::string("out_") + c.name));
  units();
  ASSERT_EQ(run(), 0) << platform_window_text(status.hwnd());
  ASSERT_TRUE(std::filesystem::exists(final_path));
  EXPECT_FALSE(std::filesystem::exists(dir.file(std::string("out_") + c.name + ".dat")));
  EXPECT_EQ(busy, 0);
  EXPECT_EQ(g_playing, 0);
  EXPECT_EQ(output.out_file, nullptr) << "the writer's state is reset";
  EXPECT_FALSE(output.holds_file()) << "no AVI writer is left open";
  const probe_stream v = probe(final_path, "v");
  ASSERT_TRUE(v.found);
  EXPECT_EQ(v.codec, c.video_codec);
  EXPECT_EQ(v.width, output.enc_width);
  // 25 + 25 + 25 pictures of the units and 50 of the end card.
  const double pictures = frames_of(final_path);
  if (c.mode == OUTMODE_GIF) {
    // A GIF keeps one picture in g_keyframe_rate, shown for as long as the ones it stands for.
    EXPECT_NEAR(pictures, 125.0 / g_keyframe_rate, 1);
    // Each picture shows for its own time, the first and the last too: the
    // whole five seconds.
    EXPECT_NEAR(probe(final_path, "v").duration, 5.0, 0.3);
    if (zarvtest::have_tool("gifsicle")) {
      int code = -1;
      const std::string info = zarvtest::capture("gifsicle --info '" + final_path + "' 2>&1", code);
      EXPECT_EQ(code, 0) << info;
      EXPECT_NE(info.find("5 images"), std::string::npos) << info;
      // gifsicle names no delay for a picture that has none.
      std::size_t delays = 0;
      for (std::size_t at = info.find("delay "); at != std::string::npos; at = info.find("delay ", at + 1)) ++delays;
      EXPECT_EQ(delays, 5u) << info;
      EXPECT_EQ(info.find("delay 0s"), std::string::npos) << info;
    }
  } else if (c.mode >= OUTMODE_VCD) {
    // The MPEG streams lose the encoder's last few pictures in the
    // multiplex (about a third of a second); nothing more may go.
    EXPECT_GE(pictures, 125 - 10);
    EXPECT_LE(pictures, 125 + 2);
  } else {
    EXPECT_NEAR(pictures, 125, 2);
  }
  if (c.mode == OUTMODE_VCD || c.mode == OUTMODE_SVCD || c.mode == OUTMODE_DVD) {
    // The PAL sizes these discs require come at 25 pictures a second.
    const std::string rate =
        zarvtest::capture("ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 '" +
                          final_path + "' 2>/dev/null");
    EXPECT_EQ(rate.rfind("25/1", 0), 0u) << rate;
  }
  if (c.audio_codec[0]) {
    const probe_stream s = probe(final_path, "a");
    ASSERT_TRUE(s.found) << c.name;
    EXPECT_EQ(s.codec, c.audio_codec);
    const std::vector<short> pcm = decode_sound(final_path);
    const double seconds = pcm.size() / static_cast<double>(s.sample_rate);
    EXPECT_NEAR(seconds, 5.0, 0.25) << "3 x 1 s of the units and the 2 s end card";
  }
  EXPECT_EQ(ffmpeg_errors(final_path), "") << c.name;
  if (c.target[0]) {
    // A disc player takes what ffmpeg writes for the disc: the same codecs,
    // sizes, rates and stated bit rates.
    EXPECT_EQ(disc_streams(final_path), reference_disc_streams(dir.path(), c.target)) << c.name;
  }
  if (c.mode == OUTMODE_FLV) {
    expect_flv_clock(final_path, 25.0);
    if (zarvtest::have_tool("flvmeta")) {
      int code = -1;
      const std::string report = zarvtest::capture("flvmeta --check '" + final_path + "' 2>&1", code);
      EXPECT_EQ(code, 0) << report;
      EXPECT_NE(("\n" + report).find("\n0 error(s)"), std::string::npos) << report;
      EXPECT_EQ(report.find(": error "), std::string::npos) << report;
    }
  }
  if (c.mode == OUTMODE_SWF) expect_swf_counts(final_path);
  const std::string text = platform_window_text(status.hwnd());
  EXPECT_NE(text.find("文件保存在"), std::string::npos) << text;
  // The notice names the type written: ".swf" gives "SWF转换完成".
  std::string type = c.mode >= OUTMODE_VCD ? "编辑" : std::string(c.extension + 1) + "转换";
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char ch) { return std::toupper(ch); });
  ASSERT_FALSE(msgbox_record::shown().empty());
  EXPECT_EQ(msgbox_record::shown().back().text.rfind(type + "完成,输出文件保存在" + final_path, 0), 0u)
      << msgbox_record::shown().back().text;
}

INSTANTIATE_TEST_SUITE_P(Types, RenderEveryType, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<render_case>& i) { return std::string(i.param.name); });

TEST_F(ProjectRender, AnFlvCarriesItsMetadataAndThePicturesInOrderWithTheEffect) {
  ASSERT_TRUE(open(CASES[0], "meta"));
  three_units();
  ASSERT_EQ(run(), 0);
  const std::string meta =
      zarvtest::capture("ffprobe -v error -show_entries format_tags -of default=nw=1 '" + final_path + "' 2>/dev/null");
  EXPECT_NE(meta.find("hasMetadata=true"), std::string::npos) << meta;
  if (zarvtest::have_tool("flvmeta")) {
    EXPECT_TRUE(zarvtest::run_quiet("flvmeta --check '" + final_path + "'")) << "flvmeta --check";
  }
  // The sources' sine is kept across the units.
  const std::vector<short> pcm = decode_sound(final_path);
  ASSERT_GT(pcm.size(), 44100u * 3);
  std::vector<short> first_unit(pcm.begin() + 4410, pcm.begin() + 39690);
  EXPECT_NEAR(tone_frequency(first_unit, 44100), 440, 15);
  // The unit's first ten pictures are inverted, the next ones not: the
  // same place of the test pattern's frame 9 and frame 11 is far apart in
  // colour, while frames 11 and 12 are close.
  const auto pictures = decode_pictures(final_path, output.enc_width, output.enc_height);
  ASSERT_GT(pictures.size(), 30u);
  // Mean difference of two pictures, and of one to the other's negative.
  auto apart = [](const std::vector<unsigned char>& p, const std::vector<unsigned char>& q, bool negative) {
    long long sum = 0;
    for (std::size_t i = 0; i < p.size(); ++i) sum += std::abs(int(p[i]) - (negative ? 255 - q[i] : q[i]));
    return sum / double(p.size());
  };
  EXPECT_LT(apart(pictures[9], pictures[11], true), 30) << "frame 9 is the negative of its neighbours";
  EXPECT_GT(apart(pictures[9], pictures[11], false), 60);
  EXPECT_LT(apart(pictures[11], pictures[12], false), 30) << "frame 11 is past the effect";
  // The volume effect silences the start of the third unit's sound (2 s in).
  const std::vector<short> silenced(pcm.begin() + 2 * 44100 + 4410, pcm.begin() + 2 * 44100 + 13230);
  int loudest = 0;
  for (short v : silenced) loudest = std::max(loudest, std::abs(int(v)));
  EXPECT_LT(loudest, 300);
  const std::vector<short> heard(pcm.begin() + 2 * 44100 + 26460, pcm.begin() + 2 * 44100 + 39690);
  loudest = 0;
  for (short v : heard) loudest = std::max(loudest, std::abs(int(v)));
  EXPECT_GT(loudest, 2000);
}

// The luma PSNR of the first `frames` pictures of a rendered file against
// the source's, inverted over the first `inverted` as the invert effect
// does it (each of red, green and blue v to 255 - v: studio-range Y to
// 251 - Y, which lutyuv's negval gives), picture by picture.
double luma_psnr(const std::string& file, const std::string& source, int inverted, int frames) {
  const std::string cut = "trim=end_frame=" + std::to_string(frames) + ",setpts=N/(25*TB)";
  const std::string out =
      zarvtest::capture("ffmpeg -hide_banner -nostdin -i '" + file + "' -i '" + source + "' -lavfi \"[0:v]" + cut +
                        "[ours];[1:v]" + cut + ",lutyuv=y=negval:u=negval:v=negval:enable='lt(n," +
                        std::to_string(inverted) + ")'[ref];[ours][ref]psnr\" -f null - 2>&1");
  const std::size_t at = out.rfind("PSNR y:");
  return at == std::string::npos ? 0.0 : std::atof(out.c_str() + at + 7);
}

// The bytes of a file's first `frames` video packets, as ffprobe reads them.
long long video_bytes(const std::string& path, int frames) {
  long long total = 0;
  const auto rows = zarvtest::ffprobe_rows(path, "-select_streams v:0 -show_entries packet=size");
  for (std::size_t i = 0; i < rows.size() && i < std::size_t(frames); ++i)
    if (!rows[i].empty()) total += std::atoll(rows[i][0].c_str());
  return total;
}

// The same cut of the source through ffmpeg's own FLV encoder at our
// encoder's quantiser (4) and key spacing, inverted over the first
// `inverted` pictures in YUV: its path to the pictures has no 24-bit round
// trip. The luma PSNR of its pictures against the source, and their bytes.
struct peer_figures {
  double psnr = 0;
  long long bytes = 0;
};
peer_figures ffmpeg_peer(const std::string& source, int inverted, int frames, const std::string& folder) {
  const std::string peer = folder + "/peer.flv";
  peer_figures p;
  if (!zarvtest::run_ffmpeg("-i '" + source + "' -frames:v " + std::to_string(frames) +
                            " -vf \"lutyuv=y=negval:u=negval:v=negval:enable='lt(n," + std::to_string(inverted) +
                            ")'\" -an -c:v flv -q:v 4 -g 25 -f flv '" + peer + "'"))
    return p;
  p.psnr = luma_psnr(peer, source, inverted, frames);
  p.bytes = video_bytes(peer, frames);
  return p;
}

// At the source's size the pictures go from the decoder through the
// effect to the encoder at its fixed quantiser: against ffmpeg coding the
// same cut at the same quantiser, what they may lose is the 24-bit round
// trip's clipping of colours outside 0 .. 255, which testsrc's saturated
// bars under the source's chroma noise have in plenty and lavfi's
// gradients have not. A decoder conversion that rounds coarsely or
// interpolates chroma (blurred again by the encoder's averaging) loses
// 15 dB on the gradients; an encoder that codes at a finer quantiser than
// it was given makes files twice as large. An invert that turned the YUV
// codes (Y to 255 - Y) would be 4 levels off over the first ten pictures.
class ProjectRenderQuality : public ProjectRender {
protected:
  // Renders a second of lavfi's `picture` (made by ffmpeg at quantiser 2)
  // at its size, inverted over its first ten pictures, and holds it to
  // ffmpeg's coding of the same: no more than most_lost dB below its luma
  // PSNR, no more than a tenth larger.
  void expect_as_ffmpeg(const char* picture, double most_lost) {
    source_file clean;
    ASSERT_TRUE(make_flv(std::string("rq_") + picture + ".flv", "-c:v flv -q:v 2 -c:a libmp3lame -ar 44100 -ac 2", 176,
                         144, 25, 1.0, clean, picture));
    const render_case same_size{"FLV", OUTMODE_FLV, 0, 0, ".flv", "flv1", "mp3", 176, 144};
    ASSERT_TRUE(open(same_size, "psnr"));
    unit(clean, 0, 20);
    invert_first_frames(g_unit_table[0], 10);
    ASSERT_EQ(run(), 0);
    const double ours = luma_psnr(final_path, clean.path, 10, 20);
    const long long our_bytes = video_bytes(final_path, 20);
    const peer_figures peer = ffmpeg_peer(clean.path, 10, 20, dir.path());
    ASSERT_GT(peer.psnr, 30.0);
    EXPECT_GT(ours, peer.psnr - most_lost) << "luma PSNR against the source";
    EXPECT_LT(double(our_bytes), 1.1 * double(peer.bytes)) << ours << " dB, ffmpeg " << peer.psnr << " dB";
  }
};

// At the source's size the pictures go from the decoder through the
// effect to the encoder at its fixed quantiser: against ffmpeg coding the
// same cut at the same quantiser, what they may lose is the 24-bit round
// trip's clipping of colours outside 0 .. 255. lavfi's gradients have none:
// a decoder conversion that rounds coarsely or interpolates chroma (blurred
// again by the encoder's averaging) loses 15 dB on them; an encoder that
// codes at a finer quantiser than it was given makes files twice as large.
// An invert that turned the YUV codes (Y to 255 - Y) would be 4 levels off
// over the first ten pictures.
TEST_F(ProjectRenderQuality, AnFlvOfColoursInsideTheRangeIsCodedAsFfmpegCodesIt) { expect_as_ffmpeg("gradients", 0.3); }

// testsrc's saturated bars under the source's chroma noise put half its
// colours outside 0 .. 255, which the 24-bit pictures clip: the source
// through the decoder's and the encoders' conversions alone is 45.2 dB,
// and ffmpeg coding that at the same quantiser 42.2 dB, 3.6 below its own.
TEST_F(ProjectRenderQuality, AnFlvOfSaturatedColoursLosesOnlyTheClipping) { expect_as_ffmpeg("testsrc", 4.0); }

namespace {

// An H.264 FLV with B-pictures (which the decoder gives some packets late),
// ffmpeg's pictures of it and the place of each entry among them.
struct b_picture_source {
  std::string what;
  source_file src;
  std::vector<std::vector<unsigned char>> reference;
  std::vector<int> places;
  void make(const h264_profile& p) {
    what = h264_profile_name(p);
    ASSERT_TRUE(make_flv(std::string("rbp_") + p.profile + std::to_string(p.b_frames) + ".flv", h264_codecs(p), 320,
                         240, 25, 4.0, src, "testsrc2"))
        << what;
    reference = reference_pictures(src.path, 320, 240);
    ASSERT_EQ(reference.size(), 100u) << what;
    places = picture_places(src);
  }
  // The rendered file holds the pictures of frames [start, end), each its
  // own frame's, then the 2 s end card's.
  void expect_own_pictures(const std::string& path, int start, int end, const std::string& out) const {
    const auto pictures = decode_pictures(path, 320, 240);
    EXPECT_NEAR(static_cast<double>(pictures.size()), end - start + 50, 1) << out;
    ASSERT_GE(pictures.size(), static_cast<std::size_t>(end - start)) << out;
    int failures = 0;
    for (int f = start; f < end && failures < 3; ++f) {
      const std::vector<unsigned char>& want = reference[std::size_t(places[std::size_t(f)])];
      const double own = psnr(pictures[std::size_t(f - start)].data(), want.data(), want.size());
      EXPECT_GT(own, 30.0) << out << ": frame " << f;
      failures += own <= 30.0;
    }
  }
};

// Baseline, and Main and High with 3 B-pictures.
const h264_profile B_PICTURE_ROWS[] = {H264_PROFILES[0], H264_PROFILES[3], H264_PROFILES[6]};
// From the middle of a group of pictures (key frames every 25) to the middle of another.
constexpr int B_START = 30, B_END = 90;

}  // namespace

// A unit of an H.264 FLV with B-pictures rendered to FLV and to MP4: every
// picture of the output is that of its own frame of the range, ffmpeg's
// picture of the source frame of the same place, and the unit gives as many
// pictures as its range holds.
TEST_F(ProjectRender, AUnitOfAnH264SourceWithBPicturesKeepsEachFramesOwnPicture) {
  const render_case* flv = &CASES[0];
  const render_case* mp4 = &*std::find_if(std::begin(CASES), std::end(CASES),
                                          [](const render_case& c) { return std::string(c.name) == "MP4H264"; });
  for (const h264_profile& p : B_PICTURE_ROWS) {
    b_picture_source s;
    ASSERT_NO_FATAL_FAILURE(s.make(p));
    for (const render_case* c : {flv, mp4}) {
      const std::string out = s.what + " to " + c->name;
      ASSERT_TRUE(open(*c, std::string("bpic_") + c->name + p.profile + std::to_string(p.b_frames))) << out;
      unit(s.src, B_START, B_END);
      ASSERT_EQ(run(), 0) << out << ": " << platform_window_text(status.hwnd());
      s.expect_own_pictures(final_path, B_START, B_END, out);
      for (int u = 0; u < g_unit_count; ++u) unit_release_effects(g_unit_table[u]);
      g_unit_count = 0;
    }
  }
}

// The conversion of such a file's range walks its tags: the same pictures.
TEST_F(ProjectRender, AConversionOfAnH264SourceWithBPicturesKeepsEachFramesOwnPicture) {
  for (const h264_profile& p : B_PICTURE_ROWS) {
    b_picture_source s;
    ASSERT_NO_FATAL_FAILURE(s.make(p));
    ASSERT_TRUE(open(CASES[0], std::string("bconv_") + p.profile + std::to_string(p.b_frames)));
    const auto& e = s.src.video.entries;
    std::optional<convert_range> range =
        convert_range_of(s.src.file, e.data(), static_cast<int>(e.size()), B_START, B_END);
    ASSERT_TRUE(range.has_value());
    range->avc_config = s.src.video.avc_config;
    int result = -2;
    ASSERT_TRUE(run_beside_ui([&] { result = render_convert_run(job, *range); }));
    ASSERT_EQ(result, 0) << s.what << ": " << platform_window_text(status.hwnd());
    s.expect_own_pictures(final_path, B_START, B_END, s.what + " converted");
  }
}

TEST_F(ProjectRender, AtTheSourceSizeEachRenderTakesItsOwnFirstUnitsSize) {
  // "原始尺寸大小" (0 x 0): a project of 176 x 144 pictures, then one of 160 x 120.
  render_case c = CASES[0];
  c.width = c.height = 0;
  for (const auto& [src, width, height] : {std::tuple{&a, 176, 144}, std::tuple{&b, 160, 120}}) {
    unit(*src, 0, 10);
    ASSERT_TRUE(open(c, "size" + std::to_string(width)));
    EXPECT_EQ(output.enc_width, width);
    EXPECT_EQ(output.enc_height, height);
    ASSERT_EQ(run(), 0);
    const probe_stream v = probe(final_path, "v");
    EXPECT_EQ(v.width, width);
    EXPECT_EQ(v.height, height);
    EXPECT_EQ(g_out_width, 0) << "the setting stays the source size";
    EXPECT_EQ(g_out_height, 0);
    for (int u = 0; u < g_unit_count; ++u) unit_release_effects(g_unit_table[u]);
    g_unit_count = 0;
  }
}

TEST_F(ProjectRender, AMissingSourceFailsLeavingNoOutputAndTheNextRenderWorks) {
  ASSERT_TRUE(open(CASES[0], "missing"));
  three_units();
  // The third unit's MP3 file is gone.
  const std::string moved = m.path + ".away";
  std::filesystem::rename(m.path, moved);
  EXPECT_EQ(run(), -1);
  std::filesystem::rename(moved, m.path);
  EXPECT_FALSE(std::filesystem::exists(final_path));
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.dat")));
  const std::string text = platform_window_text(status.hwnd());
  EXPECT_NE(text.find("输出失败"), std::string::npos) << text;
  EXPECT_NE(text.find("rm.mp3"), std::string::npos) << text;
  ASSERT_FALSE(msgbox_record::shown().empty());
  EXPECT_EQ(msgbox_record::shown().back().text, text);
  EXPECT_EQ(output.out_file, nullptr);
  EXPECT_EQ(busy, 0);
  EXPECT_EQ(g_playing, 0);
  // Every writer state was reset: the same output opens and renders again.
  for (const render_case* c : {&CASES[0], &CASES[4]}) {
    ASSERT_TRUE(open(*c, "again"));
    EXPECT_EQ(run(), 0) << c->name << ": " << platform_window_text(status.hwnd());
    EXPECT_TRUE(std::filesystem::exists(final_path));
  }
}

TEST_F(ProjectRender, AnEmptyProjectIsRefused) {
  ASSERT_TRUE(open(CASES[0], "empty"));
  EXPECT_EQ(run(), -1);
  EXPECT_FALSE(std::filesystem::exists(final_path));
  EXPECT_FALSE(std::filesystem::exists(dir.file("empty.dat")));
  EXPECT_EQ(output.out_file, nullptr);
  EXPECT_EQ(platform_window_text(status.hwnd()), TEXT_RENDER_EMPTY);
}

TEST_F(ProjectRender, AFailedMetadataInjectionKeepsTheWorkFileAndSaysSo) {
  ASSERT_TRUE(open(CASES[0], "inject"));
  unit(a, 0, 10);
  job.out_name = dir.file("no_such_folder/inject.flv");  // the injector cannot write there
  EXPECT_EQ(run(), -1);
  EXPECT_TRUE(std::filesystem::exists(dir.file("inject.dat"))) << "the work file is the output now";
  EXPECT_NEAR(frames_of(dir.file("inject.dat")), 10 + 50, 1) << "whole and readable";
  const std::string text = platform_window_text(status.hwnd());
  EXPECT_NE(text.find("inject.dat"), std::string::npos) << text;
  EXPECT_EQ(busy, 0);
}

TEST_F(ProjectRender, AStopDuringTheSecondUnitKeepsAClosedFileWithTheEndCard) {
  ASSERT_TRUE(open(CASES[0], "stop"));
  unit(a, 0, 40);
  unit(b, 0, 40);
  unit(a, 0, 40);
  // The user presses stop when the timeline shows the tenth picture of the
  // second unit: the render waits while the timeline takes its position.
  static int seen;
  seen = 0;
  WNDCLASSA wc{};
  wc.lpszClassName = "render_stop_timeline";
  wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_EDITCMD && w == TIMELINE_CMD_UNIT_POSITION + 1 && ++seen == 10) g_playing = 0;
    return DefWindowProcA(h, msg, w, l);
  };
  RegisterClassA(&wc);
  HWND timeline =
      CreateWindowExA(0, "render_stop_timeline", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(timeline, nullptr);
  g_timeline_hwnd = timeline;
  int result = -2;
  ASSERT_TRUE(run_beside_ui([&] { result = render_project_run(job); }));
  DestroyWindow(timeline);
  g_timeline_hwnd = nullptr;
  EXPECT_EQ(result, 1) << platform_window_text(status.hwnd());
  ASSERT_TRUE(std::filesystem::exists(final_path));
  const double pictures = frames_of(final_path);
  EXPECT_GT(pictures, 40 + 10 + 50 - 1);
  EXPECT_LT(pictures, 40 + 40 + 50);
  EXPECT_NE(platform_window_text(status.hwnd()).find("输出已停止"), std::string::npos);
}

TEST_F(ProjectRender, ThePlayerIsOfferedAndStartedWithTheFileAsItsOneArgument) {
  // A stand-in player that writes down the arguments it was given. It
  // starts on its own and may be slow to: the record appears whole (written
  // aside, then renamed), so that the test never reads it half written.
  const std::string player = dir.file("zarvviewer"), record = dir.file("args.txt");
  {
    std::ofstream script(player);
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record << ".part' && mv '" << record
           << ".part' '" << record << "'\n";
  }
  std::filesystem::permissions(player, std::filesystem::perms::owner_all);
  const render_case c = CASES[0];
  ASSERT_TRUE(open(c, "it's; $(touch x) & me"));
  unit(a, 0, 10);
  msgbox_record::queue_answer(IDYES);
  ASSERT_EQ(run(), 0);
  const auto boxes = msgbox_record::shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "FLV转换完成,输出文件保存在" + final_path + " 是否检查播放编辑效果(Y/N)");
  EXPECT_EQ(boxes[0].caption, "QuvelFLV编辑器");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) Sleep(10);
  const auto got = zarvtest::read_file(record);
  EXPECT_EQ(std::string(got.begin(), got.end()), final_path + "\n") << "one argument, read by no shell";
  EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
  // Without the player: a plain notice.
  std::filesystem::remove(player);
  ASSERT_TRUE(open(c, "plain"));
  unit(a, 0, 10);
  msgbox_record::clear();
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "FLV转换完成,输出文件保存在" + final_path);
}

// ---- the conversion -------------------------------------------------------------------------------

namespace {

convert_range range_of(const source_file& f, int key, int first, int end) {
  auto r = convert_range_of(f.file, f.video.entries.data(), static_cast<int>(f.video.entries.size()), first, end);
  EXPECT_TRUE(r.has_value());
  EXPECT_EQ(r->key_pos, f.video.entries[key].offset - 16) << "from the key frame at or before the start";
  return *r;
}

}  // namespace

TEST_F(ProjectRender, AConversionWritesTheRangeFromItsKeyFrameOnWithTheEndCard) {
  ASSERT_TRUE(open(CASES[0], "convert"));
  // Frames 10 to 35: 10 is a key frame, so its picture is the first decoded
  // and is written; 13 to 35 start from key frame 10 and leave 10 to 12 out.
  int result = -2;
  ASSERT_TRUE(run_beside_ui([&] { result = render_convert_run(job, range_of(a, 10, 10, 35)); }));
  ASSERT_EQ(result, 0) << platform_window_text(status.hwnd());
  EXPECT_NEAR(frames_of(final_path), 25 + 50, 0.5);
  const std::vector<short> pcm = decode_sound(final_path);
  EXPECT_NEAR(pcm.size() / 44100.0, 3.0, 0.2);
  ASSERT_TRUE(open(CASES[4], "convert_avi"));
  ASSERT_TRUE(run_beside_ui([&] { result = render_convert_run(job, range_of(a, 10, 13, 35)); }));
  ASSERT_EQ(result, 0);
  EXPECT_NEAR(frames_of(final_path), 22 + 50, 0.5);
}

TEST_F(ProjectRender, AConversionRangeNeedsSevenFrames) {
  const auto& e = a.video.entries;
  EXPECT_FALSE(convert_range_of(a.file, e.data(), static_cast<int>(e.size()), 10, 15).has_value());
  EXPECT_TRUE(convert_range_of(a.file, e.data(), static_cast<int>(e.size()), 10, 16).has_value());
  EXPECT_FALSE(convert_range_of(a.file, e.data(), static_cast<int>(e.size()), 10, static_cast<int>(e.size())));
}

TEST_F(ProjectRender, AConversionRefusesAFileThatIsNoFlvAndOneThatIsGone) {
  ASSERT_TRUE(open(CASES[0], "refused"));
  convert_range r = range_of(a, 0, 0, 20);
  r.file = m.file;  // the MP3 file
  int result = -2;
  ASSERT_TRUE(run_beside_ui([&] { result = render_convert_run(job, r); }));
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(std::filesystem::exists(final_path));
  EXPECT_FALSE(std::filesystem::exists(dir.file("refused.dat")));
  EXPECT_NE(platform_window_text(status.hwnd()).find("不是FLV文件"), std::string::npos);
  // The source removed: a clear refusal, no output left.
  ASSERT_TRUE(open(CASES[0], "gone"));
  const std::string moved = a.path + ".away";
  std::filesystem::rename(a.path, moved);
  ASSERT_TRUE(run_beside_ui([&] { result = render_convert_run(job, range_of(a, 0, 0, 20)); }));
  std::filesystem::rename(moved, a.path);
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(std::filesystem::exists(final_path));
  EXPECT_FALSE(std::filesystem::exists(dir.file("gone.dat")));
  EXPECT_NE(platform_window_text(status.hwnd()).find("无法打开文件"), std::string::npos);
  EXPECT_EQ(output.out_file, nullptr);
  EXPECT_EQ(busy, 0);
}

// ---- the fine extraction ------------------------------------------------------------------------

TEST_F(ProjectRender, TheFineExtractionKeepsAThumbnailEvery320MsAndRewritesTheIndex) {
  fine_extract_job job;
  job.flv_path = a.path;
  job.index_path = a.record().video_index_path;
  job.codec = media_video_codec(a.record().media_kind);
  int calls = 0;
  job.progress = [&](int done, int total) {
    ++calls;
    EXPECT_LE(done, total);
  };
  vidx_file out;
  ASSERT_EQ(fine_extract_run(job, out), 0);
  EXPECT_GT(calls, 40);
  std::vector<int> kept;
  for (std::size_t i = 0; i < out.entries.size(); ++i)
    if (out.entries[i].thumb_len > 0) kept.push_back(static_cast<int>(i));
  // 25 frames a second: every 8th frame, the first 320 ms after the start.
  ASSERT_GE(kept.size(), 5u);
  for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k], static_cast<int>(8 * (k + 1))) << k;
  // The index file holds them now, and they uncompress to 192 x 128 pictures.
  vidx_file again;
  ASSERT_EQ(vidx_read(job.index_path.c_str(), false, again), INDEX_READ_OK);
  ASSERT_EQ(again.entries.size(), out.entries.size());
  EXPECT_GT(again.entries[8].thumb_len, 0);
  EXPECT_EQ(again.entries[9].thumb_len, 0);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(Crgbimage::stride_for(192)) * 128);
  unsigned long length = static_cast<unsigned long>(pixels.size());
  ASSERT_EQ(zirezo_binding.uncompress(pixels.data(), &length, again.entries[8].thumb,
                                      static_cast<unsigned long>(again.entries[8].thumb_len)),
            0);
  EXPECT_EQ(length, pixels.size());
  // A second run keeps what is there and adds nothing.
  vidx_file third;
  ASSERT_EQ(fine_extract_run(job, third), 0);
  EXPECT_EQ(third.entries[8].thumb_len, again.entries[8].thumb_len);
}

TEST_F(ProjectRender, ASoundEncoderThatCannotStartFailsTheRenderAndFreesTheFlags) {
  ASSERT_TRUE(open(CASES[0], "no_encoder"));
  unit(a, 0, 10);
  g_out_channels = 5;  // no MP3 encoder takes five channels
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(busy, 0);
  EXPECT_EQ(g_playing, 0);
  EXPECT_EQ(output.out_file, nullptr);
  EXPECT_FALSE(std::filesystem::exists(final_path));
  EXPECT_FALSE(std::filesystem::exists(dir.file("no_encoder.dat")));
  EXPECT_EQ(platform_window_text(status.hwnd()), TEXT_RENDER_ENCODER_FAILED);
}
