// Whole streams made by ffmpeg, pushed in chunks: every picture against
// libmpeg2 decoding the elementary stream ffmpeg extracts, every audio
// frame against ffmpeg's copy of the audio stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <unistd.h>

#include "display_driver.h"

#include "audio_split.h"
#include "layer3/mpa_decoder.h"
#include "platform/mmsystem.h"
#include "memory_driver.h"
#include "psvideo_state.h"
#include "stream_fixtures.h"
#include "zarvpsvideo.h"

namespace {

struct stream_case {
  const char* name;
  const char* video_codec;
  const char* audio_args;    // encoder arguments; empty for video only
  const char* container;     // ffmpeg muxer
  const char* audio_format;  // muxer of the audio copy
  int mode;
  int chunk;
};

const stream_case CASES[] = {
    {"mpeg1_ps_mp2", "mpeg1video", "-c:a mp2 -b:a 128k", "mpeg", "mp2", PSVIDEO_PROGRAM, 4096},
    {"mpeg2_ps_mp3", "mpeg2video", "-c:a libmp3lame -b:a 128k", "mpeg", "mp3", PSVIDEO_PROGRAM, 4096},
    {"mpeg2_vob_ac3", "mpeg2video", "-c:a ac3 -b:a 448k -ar 48000", "vob", "ac3", PSVIDEO_PROGRAM_AC3, 4096},
    {"mpeg2_ts_mp2", "mpeg2video", "-c:a mp2 -b:a 192k", "mpegts", "mp2", PSVIDEO_TS_FIND_PAT, 21 * 188},
    {"mpeg1_ts_mp3", "mpeg1video", "-c:a libmp3lame -b:a 128k", "mpegts", "mp3", PSVIDEO_TS_FIND_PAT, 21 * 188},
    {"mpeg2_es", "mpeg2video", "", "mpeg2video", "", PSVIDEO_VIDEO_ES, 4096},
    // Small odd chunks cut headers and payloads everywhere.
    {"mpeg2_ps_mp2_small_chunks", "mpeg2video", "-c:a mp2 -b:a 128k", "mpeg", "mp2", PSVIDEO_PROGRAM, 37},
};

struct made_stream {
  bytes stream, video_es, audio;
};

// Each stream is made once per test program.
const made_stream& make(const stream_case& c) {
  static std::map<std::string, made_stream> made;
  auto it = made.find(c.name);
  if (it != made.end()) return it->second;
  made_stream m;
  const std::string base = c.name, file = base + ".stream";
  std::string inputs = "-f lavfi -i testsrc=size=176x144:rate=25:duration=1.2 ";
  std::string audio = c.audio_args;
  if (!audio.empty()) inputs += "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1.2 ";
  const std::string cmd = inputs + "-c:v " + c.video_codec + " -b:v 600k -g 12 -bf 2 " + audio +
                          (audio.empty() ? " -an" : "") + " -f " + c.container + " " + file;
  if (ffmpeg(cmd) && ffmpeg("-i " + file + " -map 0:v -c copy -f mpeg2video " + base + ".m2v")) {
    m.stream = read_file(fixture_dir() + "/" + file);
    m.video_es = read_file(fixture_dir() + "/" + base + ".m2v");
    if (!audio.empty() && ffmpeg("-i " + file + " -map 0:a -c copy -write_xing 0 -id3v2_version 0 -f " +
                                 c.audio_format + " " + base + ".audio"))
      m.audio = read_file(fixture_dir() + "/" + base + ".audio");
  }
  return made.emplace(c.name, std::move(m)).first->second;
}

bytes g_frames;
void collect(const uint8_t* frame, int len) { g_frames.insert(g_frames.end(), frame, frame + len); }

class Streams : public ::testing::TestWithParam<stream_case> {
protected:
  void SetUp() override {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    g_frames.clear();
    audio_split_set_tap(collect);
  }
  void TearDown() override {
    audio_split_set_tap(nullptr);
    mpeg_close();
  }
};

TEST_P(Streams, PicturesAndAudioFramesMatchTheReferences) {
  const stream_case& c = GetParam();
  const made_stream& m = make(c);
  ASSERT_FALSE(m.stream.empty());
  ASSERT_EQ(open_session(1), 0);
  mpeg_setstreammode(c.mode);

  // The chunk whose PMT names the video PID ends there: the host's first
  // chunk holds just the tables that start ffmpeg's streams (SDT, PAT, PMT).
  size_t first = c.mode == PSVIDEO_TS_FIND_PAT ? 3 * 188 : 0;
  ASSERT_EQ(mpeg_readdata(m.stream.data(), static_cast<int>(first)), 0);
  ASSERT_EQ(feed(bytes(m.stream.begin() + static_cast<long>(first), m.stream.end()), c.chunk), 0);

  const auto reference = libmpeg2_decode(m.video_es);
  const auto& shown = memory_driver_pictures();
  ASSERT_GE(reference.size(), 25u);
  ASSERT_EQ(shown.size(), reference.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    ASSERT_EQ(shown[i].width, reference[i].width);
    ASSERT_EQ(shown[i].height, reference[i].height);
    for (int p = 0; p < 3; ++p) {
      const auto diff =
          std::mismatch(shown[i].planes[p].begin(), shown[i].planes[p].end(), reference[i].planes[p].begin());
      ASSERT_TRUE(diff.first == shown[i].planes[p].end())
          << "picture " << i << " plane " << p << " byte " << (diff.first - shown[i].planes[p].begin());
    }
  }

  if (m.audio.empty()) return;
  // Every frame passed on is ffmpeg's, in order; only the frames still
  // waiting at the end of the stream (the last audio PES of a transport
  // stream, the frame after the last boundary) are missing.
  ASSERT_FALSE(g_frames.empty());
  ASSERT_LE(g_frames.size(), m.audio.size());
  EXPECT_TRUE(std::equal(g_frames.begin(), g_frames.end(), m.audio.begin()));
  const size_t missing = m.audio.size() - g_frames.size();
  EXPECT_LT(missing, c.mode == PSVIDEO_TS_FIND_PAT ? 4000u : 1800u);
  // Captured sound: the MPEG audio through the library's decoder, AC-3
  // through zarva52.
  std::vector<unsigned char> pcm(200000);
  EXPECT_GT(mpeg_get_audiodata(pcm.data(), static_cast<int>(pcm.size())), 0);
}

INSTANTIATE_TEST_SUITE_P(Made, Streams, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreamsPlayMode, OnlyIPicturesAreShownButAGrabIsServedByAnyPicture) {
  if (!have_ffmpeg()) GTEST_SKIP();
  const made_stream& m = make(CASES[0]);
  ASSERT_EQ(open_session(0, 32), 0);
  mpeg_setstreammode(PSVIDEO_PROGRAM);
  mpeg_setplaymode(1);
  std::atomic<int> grab{0};
  std::vector<unsigned char> picture(176 * 144 * 4);
  std::thread grabber([&] { grab = mpeg_getpicdata(picture.data(), static_cast<unsigned>(picture.size())); });
  // Chunks keep flowing while the grabber waits.
  while (psv().grab_request == 0) std::this_thread::yield();
  ASSERT_EQ(feed(m.stream, 4096), 0);
  grabber.join();
  const auto reference = libmpeg2_decode(m.video_es);
  const auto i_count = std::count_if(reference.begin(), reference.end(), [](auto& p) { return p.coding_type == 1; });
  EXPECT_EQ(static_cast<long>(memory_driver_pictures().size()), i_count);
  EXPECT_EQ(grab.load(), 4);  // the screen is 32 bits deep
  EXPECT_NE(std::count(picture.begin(), picture.end(), 0), static_cast<long>(picture.size()));
  mpeg_close();
}

TEST(StreamsPlayMode, NoVideoKeepsTheDemultiplexerInStep) {
  if (!have_ffmpeg()) GTEST_SKIP();
  const made_stream& m = make(CASES[0]);
  g_frames.clear();
  audio_split_set_tap(collect);
  ASSERT_EQ(open_session(1), 0);
  mpeg_setstreammode(PSVIDEO_PROGRAM);
  mpeg_setplaymode(PSVIDEO_PLAY_NO_VIDEO);
  ASSERT_EQ(feed(m.stream, 4096), 0);
  audio_split_set_tap(nullptr);
  EXPECT_TRUE(memory_driver_pictures().empty());
  ASSERT_FALSE(g_frames.empty());
  EXPECT_TRUE(std::equal(g_frames.begin(), g_frames.end(), m.audio.begin()));
  mpeg_close();
}

// Whole RGB pictures against the BT.601 formula on the reference planes.
TEST(StreamsRgb, DecodedIntoRgbFrameBuffersFollowsTheFormula) {
  if (!have_ffmpeg()) GTEST_SKIP();
  const made_stream& m = make(CASES[5]);
  ASSERT_EQ(open_session(0, 32), 0);
  mpeg_setstreammode(PSVIDEO_VIDEO_ES);
  ASSERT_EQ(feed(m.stream, 4096), 0);
  const auto reference = libmpeg2_decode(m.video_es);
  const auto& shown = memory_driver_pictures();
  ASSERT_EQ(shown.size(), reference.size());
  const yuv_picture& ref = reference[3];
  const auto& rgb = shown[3].planes[0];
  const int w = ref.width;
  int worst = 0;
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < w; ++x) {
      const double Y = ref.planes[0][y * w + x], U = ref.planes[1][(y / 2) * (w / 2) + x / 2] - 128.0,
                   V = ref.planes[2][(y / 2) * (w / 2) + x / 2] - 128.0;
      const double k = 1.164383 * (Y - 16);
      const double want[3] = {k + 1.596027 * V, k - 0.391762 * U - 0.812968 * V, k + 2.017232 * U};
      const uint32_t px = rgb[(y * w + x) * 4] | (rgb[(y * w + x) * 4 + 1] << 8) | (rgb[(y * w + x) * 4 + 2] << 16) |
                          (static_cast<uint32_t>(rgb[(y * w + x) * 4 + 3]) << 24);
      const int got[3] = {static_cast<int>(px >> 16 & 255), static_cast<int>(px >> 8 & 255),
                          static_cast<int>(px & 255)};
      for (int ch = 0; ch < 3; ++ch)
        worst = std::max(worst, std::abs(got[ch] - static_cast<int>(std::lround(std::clamp(want[ch], 0.0, 255.0)))));
      ASSERT_EQ(px >> 24, 0u);
    }
  EXPECT_LE(worst, 2);
  mpeg_close();
}

// Without capture, MPEG audio plays through waveOut in 8192-byte buffers:
// what the device played is the decoded PCM of the frames passed on, up to
// the last whole buffer.
TEST(StreamsSound, MpegAudioPlaysThroughTheWaveOutRing) {
  if (!have_ffmpeg()) GTEST_SKIP();
  const made_stream& m = make(CASES[0]);
  waveout_test::use_recording_sink(true);
  g_frames.clear();
  audio_split_set_tap(collect);
  ASSERT_EQ(open_session(0), 0);
  mpeg_setstreammode(PSVIDEO_PROGRAM);
  ASSERT_EQ(feed(m.stream, 4096), 0);
  mpeg_close();
  audio_split_set_tap(nullptr);
  const std::string played = waveout_test::played();
  waveout_test::use_recording_sink(false);

  // The same frames through a decoder of their own.
  std::string pcm;
  mpa_decoder* dec = mpa_decoder_create();
  std::vector<int16_t> out(MPA_MAX_PCM_BYTES / 2);
  bool first = true;
  for (size_t at = 0; at + 4 <= g_frames.size();) {
    mpa_frame_facts f{};
    ASSERT_EQ(mpa_frame_info(*dec, g_frames.data() + at, static_cast<int>(g_frames.size() - at), &f, 1), 1);
    if (first) mpa_decode_init(*dec, g_frames.data() + at, static_cast<int>(g_frames.size() - at));
    first = false;
    const int size = mpa_frame_bytes(f);
    mpa_decode_request r{};
    r.header = f;
    r.bit_rate = f.bit_rate;
    r.frame = g_frames.data() + at;
    r.available = size;
    r.frame_size = size;
    r.pcm = out.data();
    r.pcm_bytes = f.pcm_bytes;
    ASSERT_GT(mpa_decode_frame(*dec, &r), 0);

    pcm.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(r.pcm_bytes));
    at += static_cast<size_t>(size);
  }
  mpa_decoder_destroy(dec);
  ASSERT_GE(pcm.size(), 8192u * 4);
  {
    FILE* f = fopen("/tmp/dbg_played", "wb");
    fwrite(played.data(), 1, played.size(), f);
    fclose(f);
    f = fopen("/tmp/dbg_pcm", "wb");
    fwrite(pcm.data(), 1, pcm.size(), f);
    fclose(f);
  }
  EXPECT_EQ(played.size(), pcm.size() / 8192 * 8192);
  const auto diff = std::mismatch(played.begin(), played.end(), pcm.begin());
  EXPECT_TRUE(diff.first == played.end()) << "first difference at byte " << (diff.first - played.begin());
}

// The "pgm" driver writes each picture as one grey picture: the Y plane,
// then each chroma row pair U, V.
TEST(StreamsFiles, PgmDriverWritesEveryPictureAsOneGreyPicture) {
  if (!have_ffmpeg()) GTEST_SKIP();
  const made_stream& m = make(CASES[5]);
  const std::string dir = fixture_dir() + "/pgm";
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  display_driver_choose("pgm");
  ASSERT_EQ(mpeg_init(0, 0), 0);
  mpeg_setstreammode(PSVIDEO_VIDEO_ES);
  ASSERT_EQ(feed(m.stream, 4096), 0);
  mpeg_close();
  ASSERT_EQ(chdir(old), 0);
  free(old);
  const auto reference = libmpeg2_decode(m.video_es);
  for (size_t i : {size_t(0), reference.size() - 1}) {
    const yuv_picture& p = reference[i];
    bytes want;
    const std::string header = "P5\n176 216\n255\n";
    want.insert(want.end(), header.begin(), header.end());
    want.insert(want.end(), p.planes[0].begin(), p.planes[0].end());
    for (int row = 0; row < p.height / 2; ++row)
      for (int c = 1; c <= 2; ++c)
        want.insert(want.end(), p.planes[c].begin() + row * p.width / 2, p.planes[c].begin() + (row + 1) * p.width / 2);
    EXPECT_EQ(read_file(dir + "/" + std::to_string(i) + ".pgm"), want) << i;
  }
}

// Truncated and corrupted copies of every stream: refused or decoded as far
// as they go, never a fault.
TEST(StreamsDamaged, TruncatedAndCorruptedStreamsAreSurvived) {
  if (!have_ffmpeg()) GTEST_SKIP();
  for (const stream_case& c : CASES) {
    const made_stream& m = make(c);
    bytes damaged = m.stream;
    damaged.resize(damaged.size() * 2 / 3 + 17);
    uint32_t seed = 12345;
    for (size_t i = 0; i < damaged.size() / 300; ++i) {
      seed = seed * 1103515245u + 12345u;
      damaged[(seed >> 8) % damaged.size()] = static_cast<uint8_t>(seed >> 24);
    }
    ASSERT_EQ(open_session(1), 0);
    mpeg_setstreammode(c.mode);
    for (size_t at = 0; at < damaged.size(); at += static_cast<size_t>(c.chunk)) {
      const int n = static_cast<int>(std::min(damaged.size() - at, static_cast<size_t>(c.chunk)));
      const int r = mpeg_readdata(damaged.data() + at, n);
      EXPECT_TRUE(r == 0 || r == -1 || r == -2) << c.name;
      std::vector<unsigned char> pcm(10000);
      mpeg_get_audiodata(pcm.data(), static_cast<int>(pcm.size()));
    }
    mpeg_close();
  }
}

}  // namespace

// ffmpeg's default MP2 (384 kbit/s, stereo) of a sound mostly silent,
// beside a black picture with white flashes: silent frames hold sync words
// among their samples, which must not be taken for headers. Every frame is
// decoded, and each captured byte has the time its frame's PES gave.
TEST(StreamsSound, SilentFramesPassAndTheCapturedSoundKeepsItsTime) {
  if (!have_ffmpeg()) GTEST_SKIP();
  const std::string file = fixture_dir() + "/silent.mpg", audio = fixture_dir() + "/silent.mp2";
  ASSERT_TRUE(
      ffmpeg("-f lavfi -i color=c=black:s=176x144:r=25:d=10 -f lavfi -i sine=f=1000:r=48000:d=10 "
             "-filter_complex \"[0:v]drawbox=c=white:t=fill:enable='eq(n,75)+eq(n,150)'[v];"
             "[1:a]volume=0:enable='not(between(t,3,3.1)+between(t,6,6.1))',"
             "aformat=channel_layouts=stereo[a]\" -map \"[v]\" -map \"[a]\" -c:v mpeg1video -c:a mp2 -f mpeg " +
             file));
  ASSERT_TRUE(ffmpeg("-i " + file + " -map 0:a -c copy -f mp2 " + audio));
  const bytes stream = read_file(file), reference = read_file(audio);
  constexpr int BYTES_PER_SECOND = 48000 * 4;
  g_frames.clear();
  audio_split_set_tap(collect);
  ASSERT_EQ(open_session(1), 0);
  mpeg_setstreammode(PSVIDEO_PES);
  size_t pcm = 0;
  std::vector<long> origins;  // each timed call's time less the sound before it
  for (size_t at = 0; at < stream.size(); at += 4090) {
    const int n = static_cast<int>(std::min<size_t>(stream.size() - at, 4090));
    ASSERT_EQ(mpeg_readdata(stream.data() + at, n), 0);
    const int ms = mpeg_get_audiotime();
    unsigned char out[40000];
    const int got = mpeg_get_audiodata(out, sizeof out);
    if (got > 0 && ms >= 0) origins.push_back(ms - static_cast<long>(pcm * 1000 / BYTES_PER_SECOND));
    pcm += static_cast<size_t>(std::max(got, 0));
  }
  audio_split_set_tap(nullptr);
  mpeg_close();
  EXPECT_TRUE(std::equal(g_frames.begin(), g_frames.end(), reference.begin()));
  EXPECT_GE(pcm + 2 * 4608, static_cast<size_t>(reference.size() / 1152 * 4608)) << "every frame decoded";
  ASSERT_GT(origins.size(), 50u);
  // ffmpeg's program streams start their time stamps half a second in.
  EXPECT_NEAR(origins.front(), 530, 100);
  const long first = origins.front();
  EXPECT_EQ(std::count_if(origins.begin(), origins.end(), [first](long o) { return std::abs(o - first) > 2; }), 0)
      << "the sound's time follows its bytes";
}
