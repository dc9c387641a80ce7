// Pictures in step with the sound the device plays: files ffmpeg makes with
// a white flash and a 1 kHz beep together at 3, 6 and 9 s. Each picture of
// a flash's time must be shown when the device has played the sound up to
// its beep (within 60 ms), at the start of the file and later on.
#include "engine_harness.h"

#include "playback/engines.h"
#include "playback/pcm_queue.h"
#include "playback/picture_clock.h"
#include "playback/playback_state.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

using engine_test::bytes;
using engine_test::harness;

// Pictures at 25 per second, white at frames 75, 150 and 225; the beep
// sounds from 3, 6 and 9 s for 100 ms.
std::string sync_sources(int rate, int channels, double seconds) {
  const std::string d = std::to_string(seconds);
  return "-f lavfi -i color=c=black:s=176x144:r=25:d=" + d + " -f lavfi -i sine=f=1000:r=" + std::to_string(rate) +
         ":d=" + d +
         " -filter_complex \"[0:v]drawbox=c=white:t=fill:enable='eq(n,75)+eq(n,150)+eq(n,225)'[v];"
         "[1:a]volume=0:enable='not(between(t,3,3.1)+between(t,6,6.1)+between(t,9,9.1))'," +
         (channels == 2 ? "aformat=channel_layouts=stereo" : "aformat=channel_layouts=mono") +
         "[a]\" -map \"[v]\" -map \"[a]\" ";
}

// Where each beep starts in the played sound, in bytes.
std::vector<std::size_t> beep_starts(const bytes& pcm, int channels) {
  std::vector<std::size_t> starts;
  const std::size_t frame = std::size_t(channels) * 2;
  std::size_t quiet = 0;
  for (std::size_t at = 0; at + frame <= pcm.size(); at += frame) {
    const int s = std::int16_t(pcm[at] | pcm[at + 1] << 8);
    if (std::abs(s) > 2000) {
      if (quiet > 4000) starts.push_back(at - at % frame);
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return starts;
}

struct sync_case {
  const char* name;
  const char* extension;
  const char* codecs;
  int rate, channels;
  engine_thread_proc engine;
};

class PictureClock : public ::testing::TestWithParam<sync_case> {
protected:
  void SetUp() override { ZARVTEST_REQUIRE_FFMPEG(); }
  void TearDown() override { picture_clock_test::on_shown(nullptr); }
};

TEST_P(PictureClock, EachFlashIsShownWithItsBeep) {
  const sync_case& c = GetParam();
  const std::string path = engine_test::make_media(std::string("sync_") + c.name + c.extension,
                                                   sync_sources(c.rate, c.channels, 10) + c.codecs);
  ASSERT_FALSE(path.empty());
  // Twice real time: the clock is the device's whatever its pace, as long
  // as the engine (decoding and showing under a sanitizer) keeps up.
  harness h(2.0);
  h.select(path);
  std::mutex mutex;
  std::vector<std::pair<long, std::int64_t>> shown;  // picture time, bytes heard then
  picture_clock_test::on_shown([&](long ms) {
    std::lock_guard lock(mutex);
    shown.emplace_back(ms, pcm_queue_heard());
  });
  const bytes played = h.play(c.engine);
  const int bytes_per_second = c.rate * c.channels * 2;
  const std::vector<std::size_t> beeps = beep_starts(played, c.channels);
  ASSERT_EQ(beeps.size(), 3u) << "three beeps reached the device (" << played.size() << " bytes played)";
  std::lock_guard lock(mutex);
  for (int k = 0; k < 3; ++k) {
    const long flash_ms = 3000 * (k + 1);
    const auto it = std::find_if(shown.begin(), shown.end(), [&](const auto& p) { return p.first >= flash_ms - 1; });
    ASSERT_NE(it, shown.end()) << "the flash at " << flash_ms << " ms was shown";
    const double offset = double(it->second - std::int64_t(beeps[std::size_t(k)])) / bytes_per_second;
    EXPECT_LT(std::abs(offset), 0.060) << "flash " << k + 1 << ": shown " << offset * 1000
                                       << " ms from its beep's played position";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, PictureClock,
    ::testing::Values(
        sync_case{"flv_mp3", ".flv", "-c:v flv -c:a libmp3lame -ar 44100 -f flv", 44100, 2, flv_play_thread},
        sync_case{"flv_adpcm", ".flv", "-c:v flv -c:a adpcm_swf -ar 22050 -f flv", 22050, 1, flv_play_thread},
        sync_case{"avi_mp3", ".avi", "-c:v mpeg4 -c:a libmp3lame -ar 44100", 44100, 2, avi_play_thread},
        sync_case{"avi_pcm", ".avi", "-c:v mpeg4 -c:a pcm_s16le -ar 22050", 22050, 1, avi_play_thread},
        sync_case{"mp4_aac", ".mp4", "-c:v mpeg4 -c:a aac -ar 44100 -f mp4", 44100, 2, mp4_play_thread},
        sync_case{"3gp_aac", ".3gp", "-c:v h263 -c:a aac -ar 22050 -f 3gp", 22050, 1, mp4_play_thread},
        sync_case{"amv", ".amv",
                  "-c:v amv -pix_fmt yuvj420p -c:a adpcm_ima_amv -ar 22050 -block_size 882 -strict -1 -f amv", 22050, 1,
                  mtv_amv_play_thread},
        sync_case{"swf_mp3", ".swf", "-c:v flv -c:a libmp3lame -ar 44100 -f swf", 44100, 2, swf_play_thread}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
