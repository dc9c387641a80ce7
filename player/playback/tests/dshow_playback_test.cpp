// The filter-graph engine on files ffmpeg makes (RealMedia, QuickTime,
// ASF/WMV, WMA, WAVE): the probe's figures and type codes, the sound that
// reaches the device against ffmpeg's decode, the pictures in the video
// window against ffmpeg's, and the video sample count against ffprobe's.
#include "engine_harness.h"

#include "playback/dshow_playback.h"
#include "shared/playback_state.h"
#include "shared/player_file.h"
#include "playback/wmv_reader.h"
#include "video/video_output.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using engine_test::bytes;
using engine_test::harness;

// A still picture (colour bars) so that every shown frame is the same, and
// a tone.
const char* const BARS = "-f lavfi -i smptebars=size=176x144:rate=10:duration=2 ";
const char* const TONE = "-f lavfi -i sine=frequency=600:sample_rate=%d:duration=2 ";

std::string tone(int rate) {
  char text[128];
  std::snprintf(text, sizeof text, TONE, rate);
  return text;
}

struct graph_case {
  const char* name;
  std::string args;
  int type;  // the probe's type code
  int rate;
  int channels;
};

std::vector<graph_case> cases() {
  return {
      {"real.rm", std::string(BARS) + tone(8000) + "-c:v rv10 -c:a real_144 -ac 1", PLAYER_TYPE_RM + 3, 8000, 1},
      {"movie.mov", std::string(BARS) + tone(22050) + "-c:v mpeg4 -q:v 3 -c:a pcm_s16le -ac 2", PLAYER_TYPE_MOV + 3,
       22050, 2},
      {"clip.wmv", std::string(BARS) + tone(22050) + "-c:v wmv2 -q:v 3 -c:a wmav2 -ac 2", PLAYER_TYPE_ASF + 3, 22050,
       2},
      {"song.wma", tone(44100) + "-c:a wmav2 -ac 2", PLAYER_TYPE_ASF + 1, 44100, 2},
  };
}

// Mean absolute difference per sample of the common start of two PCM runs.
double pcm_difference(const bytes& a, const bytes& b, std::size_t samples) {
  double sum = 0;
  for (std::size_t i = 0; i < samples; ++i) {
    std::int16_t x, y;
    std::memcpy(&x, a.data() + 2 * i, 2);
    std::memcpy(&y, b.data() + 2 * i, 2);
    sum += std::abs(int(x) - int(y));
  }
  return sum / double(samples);
}

double psnr(const bytes& a, const bytes& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += double(a[i] - b[i]) * (a[i] - b[i]);
  if (sum == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 / (sum / double(a.size())));
}

struct FilterGraph : ::testing::Test {
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
  }
};

TEST_F(FilterGraph, ProbeGivesEachKindItsTypeCodeAndFigures) {
  harness h;
  for (const graph_case& c : cases()) {
    const std::string path = engine_test::make_media(c.name, c.args);
    ASSERT_FALSE(path.empty()) << c.name;
    player_file_rec rec{};
    ASSERT_EQ(probe_media_file(path.c_str(), &rec), 0) << c.name;
    EXPECT_EQ(rec.type, c.type) << c.name;
    EXPECT_EQ(rec.type_copy, c.type) << c.name;
    EXPECT_EQ(rec.sample_rate, double(c.rate)) << c.name;
    EXPECT_EQ(rec.channels, c.channels) << c.name;
    EXPECT_NEAR(rec.seconds, 2, 1) << c.name;
    if ((c.type & 2) != 0) {
      EXPECT_EQ(rec.width, 176) << c.name;
      EXPECT_EQ(rec.height, 144) << c.name;
      EXPECT_NEAR(rec.frame_rate, 10.0, 1.0) << c.name;
      EXPECT_NEAR(rec.video_frames, 20, 2) << c.name;
    } else {
      EXPECT_EQ(rec.width, 0) << c.name;
    }
    EXPECT_TRUE(msgbox_record::shown().empty()) << c.name;
  }
}

TEST_F(FilterGraph, SoundReachesTheDeviceAsFfmpegDecodesIt) {
  harness h;
  for (const graph_case& c : cases()) {
    const std::string path = engine_test::make_media(c.name, c.args);
    ASSERT_FALSE(path.empty()) << c.name;
    ASSERT_EQ(h.select(path), 0) << c.name;
    const bytes played = h.play(dshow_play_thread);
    const bytes reference = engine_test::ffmpeg_pcm(path);
    ASSERT_GT(reference.size(), 1000u) << c.name;
    // At least the first second is played, sample for sample.
    const std::size_t second = std::size_t(c.rate) * c.channels;
    ASSERT_GT(played.size() / 2, second) << c.name;
    EXPECT_LT(pcm_difference(played, reference, second), 2.0) << c.name;
    EXPECT_EQ(g_play_running, 0);
    EXPECT_EQ(g_video_hwnd.load(), nullptr);
  }
}

// Pictures go to the video window; a grab made meanwhile holds the sample
// as the graph gave it (YUY2), the picture ffmpeg decodes.
TEST_F(FilterGraph, PicturesAreShownAndGrabbedAsFfmpegDecodesThem) {
  harness h;
  for (const graph_case& c : cases()) {
    if ((c.type & 2) == 0) continue;
    const std::string path = engine_test::make_media(c.name, c.args);
    ASSERT_FALSE(path.empty()) << c.name;
    ASSERT_EQ(h.select(path), 0) << c.name;
    const long shown = video_frames_presented();
    bytes grab(176 * 144 * 2, 0);
    g_grab_buf = grab.data();
    g_grab_cap = int(grab.size());
    h.start(dshow_play_thread);
    ASSERT_TRUE(h.pump_until([&] { return video_frames_presented() > shown + 3; })) << c.name;
    EXPECT_EQ(g_grab_kind, 2) << c.name;
    g_grab_request = 1;
    ASSERT_TRUE(h.pump_until([] { return g_grab_request == 0; })) << c.name;
    ASSERT_TRUE(h.wait_end()) << c.name;
    g_grab_buf = nullptr;
    g_grab_cap = 0;
    EXPECT_GT(video_frames_presented(), shown + 10) << c.name;
    const std::string raw = zarvtest::temp_path(std::string(c.name) + ".yuyv");
    ASSERT_TRUE(zarvtest::run_ffmpeg("-i '" + path + "' -frames:v 1 -f rawvideo -pix_fmt yuyv422 '" + raw + "'"));
    const bytes reference = zarvtest::read_file(raw);
    ASSERT_EQ(reference.size(), grab.size()) << c.name;
    EXPECT_GT(psnr(grab, reference), 30.0) << c.name;
    EXPECT_EQ(g_video_hwnd.load(), nullptr) << c.name;
  }
}

// A WAVE file handed to the filter graphs (a code of the "other" kind with
// the sound mark) plays its samples unchanged.
TEST_F(FilterGraph, AWaveFilePlaysThroughTheSoundGraph) {
  harness h;
  const std::string path = engine_test::make_media("pcm.wav", tone(32000) + "-ac 2");
  ASSERT_FALSE(path.empty());
  player_file_rec rec{};
  rec.type = PLAYER_TYPE_OTHER + 1;
  rec.sample_rate = 32000;
  rec.channels = 2;
  rec.seconds = 2;
  h.select(path, rec);
  const bytes played = h.play(dshow_play_thread);
  const bytes reference = engine_test::ffmpeg_pcm(path);
  ASSERT_GT(played.size(), 32000u * 4);
  EXPECT_EQ(pcm_difference(played, reference, 32000 * 2), 0.0);
}

TEST_F(FilterGraph, DamagedAndSoundlessFilesAreRefusedByTheProbe) {
  harness h;
  // A WMV cut to its first part still probes; one whose header is broken does not.
  const std::string path = engine_test::make_media("whole.wmv", cases()[2].args);
  ASSERT_FALSE(path.empty());
  bytes data = zarvtest::read_file(path);
  bytes broken = data;
  std::memset(broken.data(), 0x5A, 64);
  const std::string broken_path = zarvtest::write_temp_file("broken.wmv", broken);
  player_file_rec rec{};
  EXPECT_EQ(probe_media_file(broken_path.c_str(), &rec), -2);
  // Played anyway (a stale list entry), the engine ends without harm.
  rec.type = PLAYER_TYPE_ASF + 3;
  h.select(broken_path, rec);
  h.play(dshow_play_thread);
  EXPECT_EQ(g_play_running, 0);
  EXPECT_EQ(g_video_hwnd.load(), nullptr);
  // Registering an outside filter is not needed: it succeeds.
  EXPECT_EQ(register_filter("RealMediaSplitter.ax"), 1);
}

// The file plays to its end: the sound's last half second reaches the
// device, and the time display reaches the file's last second.
TEST_F(FilterGraph, TheLastSoundIsPlayedAndTheTimeReachesTheEnd) {
  harness h;
  for (const graph_case& c : cases()) {
    const std::string path = engine_test::make_media(c.name, c.args);
    ASSERT_FALSE(path.empty()) << c.name;
    ASSERT_EQ(h.select(path), 0) << c.name;
    h.clear_played();
    const bytes played = h.play(dshow_play_thread);
    const bytes reference = engine_test::ffmpeg_pcm(path);
    const long frame = 2L * c.channels, tenth = long(c.rate) * frame / 10;
    EXPECT_GE(long(played.size()), long(reference.size()) - tenth) << c.name;
    // Its end is the reference's end.
    const std::size_t tail = std::size_t(tenth) * 3;
    ASSERT_GE(played.size(), tail) << c.name;
    const bytes played_tail(played.end() - long(tail), played.end());
    const engine_test::alignment a =
        engine_test::align_pcm(played_tail, bytes(reference.end() - long(tail), reference.end()), c.channels, tenth);
    EXPECT_LT(a.difference.max_abs, 3.0) << c.name << " shift " << a.shift;
    if ((c.type & 2) != 0) {
      ASSERT_FALSE(h.positions().empty()) << c.name;
      EXPECT_GE(h.positions().back(), 1) << c.name;
    }
  }
}

// ---- the ASF sample reader ------------------------------------------------------------------------

long ffprobe_video_packets(const std::string& path) {
  const auto rows =
      zarvtest::ffprobe_rows(path, "-count_packets -select_streams v:0 -show_entries stream=nb_read_packets");
  return rows.empty() || rows[0].empty() ? -1 : std::atol(rows[0][0].c_str());
}

TEST_F(FilterGraph, TheAsfReaderCountsTheVideoSamplesFfprobeCounts) {
  const std::string a = engine_test::make_media("a.wmv", cases()[2].args);
  const std::string b =
      engine_test::make_media("b.asf", "-f lavfi -i testsrc=size=96x64:rate=15:duration=3 -c:v wmv2 -an");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  // Two files one after the other each give their own count.
  for (const std::string& path : {a, b, a}) {
    Cwmvreader reader;
    ASSERT_EQ(reader.set_range(0, 0, 1, 0, 1, 1), S_OK);
    ASSERT_EQ(reader.open(path.c_str()), S_OK);
    ASSERT_EQ(reader.count_samples(), S_OK);
    EXPECT_EQ(reader.result, ffprobe_video_packets(path)) << path;
    EXPECT_EQ(reader.close(), S_OK);
  }
  // From frame 5 to the end.
  Cwmvreader reader;
  ASSERT_EQ(reader.set_range(5, 0, 1, 0, 1, 1), S_OK);
  ASSERT_EQ(reader.open(b.c_str()), S_OK);
  ASSERT_EQ(reader.count_samples(), S_OK);
  EXPECT_EQ(reader.result, ffprobe_video_packets(b) - 5);
  // Sound only: no video samples.
  const std::string wma = engine_test::make_media("only.wma", cases()[3].args);
  ASSERT_EQ(reader.open(wma.c_str()), S_OK);
  ASSERT_EQ(reader.count_samples(), S_OK);
  EXPECT_EQ(reader.result, 0);
}

TEST(AsfReader, RefusesNetworkPathsEmptyRangesAndMissingFiles) {
  Cwmvreader reader;
  EXPECT_EQ(reader.set_range(5, 5, 1, 0, 1, 1), E_INVALIDARG);
  EXPECT_EQ(reader.set_range(5, 0, 1, 0, 1, 1), S_OK);
  for (const char* path : {"HTTP://host/a.wmv", "http://host/a.wmv", "HtTp://x", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(reader.open(path), E_INVALIDARG) << (path ? path : "null");
  EXPECT_NE(reader.open("/nonexistent/a.wmv"), S_OK);
  EXPECT_EQ(reader.open(zarvtest::temp_dir().path().c_str()), E_FAIL);  // no disk file
}

TEST(AsfReader, FileStreamReadsSeeksAndCountsItsReferences) {
  const std::string path = zarvtest::write_temp_file("stream.bin", bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  auto* stream = new Cfilestream;
  ASSERT_EQ(stream->open(path.c_str()), S_OK);
  file_stream_stat stat{};
  EXPECT_EQ(stream->stat(&stat, 0), E_INVALIDARG);
  ASSERT_EQ(stream->stat(&stat, 1), S_OK);
  EXPECT_EQ(stat.type, 2u);
  EXPECT_EQ(stat.size, 10u);
  ULONGLONG at = 0;
  EXPECT_EQ(stream->seek(-3, 2, &at), S_OK);
  EXPECT_EQ(at, 7u);
  std::uint8_t got[8] = {};
  ULONG read = 0;
  EXPECT_EQ(stream->read(got, 8, &read), S_OK);
  EXPECT_EQ(read, 3u);
  EXPECT_EQ(got[0], 8);
  EXPECT_EQ(stream->seek(0, 3, &at), E_INVALIDARG);
  EXPECT_EQ(stream->add_ref(), 2u);
  EXPECT_EQ(stream->release(), 0xBADu);  // still referenced: alive
  EXPECT_EQ(stream->seek(1, 0, &at), S_OK);
  EXPECT_EQ(stream->release(), 0u);
}

}  // namespace
