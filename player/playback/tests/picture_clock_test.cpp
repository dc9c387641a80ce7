// Pictures in step with the sound the device plays: files ffmpeg makes with
// a white flash and a 1 kHz beep together at 3, 6 and 9 s. Each picture of
// a flash's time must be shown when the device has played the sound up to
// its beep (within 60 ms), at the start of the file and later on.
#include "engine_harness.h"

#include "playback/engines.h"
#include "playback/pcm_queue.h"
#include "playback/picture_clock.h"
#include "shared/player_bindings.h"
#include "shared/playback_state.h"
#include "shared/status_texts.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

namespace {

using engine_test::bytes;
using engine_test::harness;

// Pictures at 25 per second, white at the whole seconds `flashes`
// (3, 6 and 9 unless given); the beep sounds from each for 100 ms.
// `sound_filter` goes into the sound's chain (",aselect=..." drops some).
std::string sync_sources(int rate, int channels, double seconds, const std::vector<int>& flashes = {3, 6, 9},
                         const std::string& sound_filter = "") {
  const std::string d = std::to_string(seconds);
  std::string frames, times;
  for (int t : flashes) {
    frames += (frames.empty() ? "" : "+") + std::string("eq(n,") + std::to_string(t * 25) + ")";
    times +=
        (times.empty() ? "" : "+") + std::string("between(t,") + std::to_string(t) + "," + std::to_string(t) + ".1)";
  }
  return "-f lavfi -i color=c=black:s=176x144:r=25:d=" + d + " -f lavfi -i sine=f=1000:r=" + std::to_string(rate) +
         ":d=" + d + " -filter_complex \"[0:v]drawbox=c=white:t=fill:enable='" + frames +
         "'[v];"
         "[1:a]volume=0:enable='not(" +
         times + ")'" + sound_filter + "," +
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

// Under ThreadSanitizer or AddressSanitizer the engines decode several times
// slower than real time on a machine busy with the rest of the suite, so a
// picture may come late through no fault of the clock: there the runs look
// for races and bad accesses, and only a picture shown before its sound is a
// fault. The optimised build holds the whole bound.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool DECODING_KEEPS_UP = false;
#else
constexpr bool DECODING_KEEPS_UP = true;
#endif

// The picture of each flash time in `flashes` against the beep with the
// same index in the played sound.
void expect_in_step(const std::vector<std::pair<long, std::int64_t>>& shown, const std::vector<std::size_t>& beeps,
                    const std::vector<long>& flashes, int bytes_per_second) {
  ASSERT_EQ(beeps.size(), flashes.size()) << "each beep reached the device";
  for (std::size_t k = 0; k < flashes.size(); ++k) {
    const auto it = std::find_if(shown.begin(), shown.end(), [&](const auto& p) { return p.first >= flashes[k] - 1; });
    ASSERT_NE(it, shown.end()) << "the flash at " << flashes[k] << " ms was shown";
    const double offset = double(it->second - std::int64_t(beeps[k])) / bytes_per_second;
    if (DECODING_KEEPS_UP)
      EXPECT_LT(std::abs(offset), 0.060) << "flash at " << flashes[k] << " ms: shown " << offset * 1000
                                         << " ms from its beep's played position";
    else
      EXPECT_GT(offset, -0.060) << "flash at " << flashes[k] << " ms: shown " << -offset * 1000
                                << " ms before its beep's played position";
  }
}

// The time display (and the seek bar's thumb with it) turns to each second
// when the device has played up to it: not when the engine reads that far
// ahead of the sound. Within two frames early; late by at most a few
// blocks of the queue (the engine reports as it reads on).
// `seconds[k]` was shown when the device had played `heard[k]` bytes.
void expect_seconds_follow_the_sound(const std::vector<int>& seconds, const std::vector<std::int64_t>& heard,
                                     int bytes_per_second) {
  ASSERT_EQ(seconds.size(), heard.size());
  for (std::size_t k = 0; k < seconds.size(); ++k) {
    if (seconds[k] <= 0) continue;
    const double early = seconds[k] - double(heard[k]) / bytes_per_second;
    EXPECT_LT(early, 0.080) << "second " << seconds[k] << " shown " << early * 1000 << " ms before it was heard";
    if (DECODING_KEEPS_UP) {
      EXPECT_GT(early, -0.250) << "second " << seconds[k] << " shown " << -early * 1000 << " ms after it was heard";
    }
  }
}

void expect_display_follows_the_sound(const harness& h, int bytes_per_second) {
  expect_seconds_follow_the_sound(h.positions(), h.positions_heard(), bytes_per_second);
}

// Plays the selected file to its end: the sound that reached the device,
// and each picture shown with the sound the device had played then.
struct recorded_run {
  bytes played;
  std::vector<std::pair<long, std::int64_t>> shown;
};
recorded_run play_recording_pictures(harness& h, engine_thread_proc engine) {
  recorded_run run;
  std::mutex mutex;
  picture_clock_test::on_shown([&](long ms) {
    std::lock_guard lock(mutex);
    run.shown.emplace_back(ms, pcm_queue_heard());
  });
  run.played = h.play(engine);
  picture_clock_test::on_shown(nullptr);
  return run;
}

// The main window's pause (the device paused too) for a moment, with a seek
// to `seek` asked while paused (0: none), then the resume.
void pause_a_moment(harness& h, unsigned seek) {
  g_play_paused = 1;
  pcm_queue_pause(true);
  h.pump_until([] { return false; }, 300);
  if (seek != 0) g_seek_request = seek;
  pcm_queue_pause(false);
  g_play_paused = 0;
}

// Paused between two flashes (the main window pauses the device too), and
// resumed; or sought from the first flash to 5 s: the flashes after it
// stay with their beeps.
TEST(PictureClockAfter, APauseAndASeek) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string flv = engine_test::make_media(
      "sync_seek.flv", sync_sources(44100, 2, 10) + "-c:v flv -g 25 -c:a libmp3lame -ar 44100 -f flv");
  const std::string avi =
      engine_test::make_media("sync_pause.avi", sync_sources(22050, 1, 10) + "-c:v mpeg4 -c:a pcm_s16le -ar 22050");
  ASSERT_FALSE(flv.empty() || avi.empty());
  struct run {
    const std::string& path;
    engine_thread_proc engine;
    int rate, channels;
    bool seek;
  };
  for (const run& r : {run{avi, avi_play_thread, 22050, 1, false}, run{flv, flv_play_thread, 44100, 2, true},
                       run{flv, flv_play_thread, 44100, 2, false}}) {
    SCOPED_TRACE(r.path + (r.seek ? " with a seek" : " with a pause"));
    harness h(2.0);
    h.select(r.path);
    std::mutex mutex;
    std::vector<std::pair<long, std::int64_t>> shown;
    std::atomic<long> last_shown{-1};
    picture_clock_test::on_shown([&](long ms) {
      std::lock_guard lock(mutex);
      shown.emplace_back(ms, pcm_queue_heard());
      last_shown = ms;
    });
    h.start(r.engine);
    ASSERT_TRUE(h.pump_until([&] { return last_shown.load() >= 4000; }));
    pause_a_moment(h, r.seek ? 5 : 0);
    ASSERT_TRUE(h.wait_end());
    picture_clock_test::on_shown(nullptr);
    EXPECT_EQ(g_seek_request.load(), 0u) << "the seek was served";
    const bytes played = h.played();
    const std::vector<std::size_t> beeps = beep_starts(played, r.channels);
    std::lock_guard lock(mutex);
    expect_in_step(shown, beeps, {3000, 6000, 9000}, r.rate * r.channels * 2);
  }
}

// A second of sound missing before the second flash, its packets' times
// going on after the hole: the clock takes up the times where the sound
// resumes, and the later flashes keep with their beeps (a clock that only
// counts the bytes runs a second early).
TEST(PictureClockAfter, AHoleInTheSound) {
  ZARVTEST_REQUIRE_FFMPEG();
  for (const sync_case& c :
       {sync_case{"hole", ".flv", "-c:v flv -c:a libmp3lame -ar 44100 -f flv", 44100, 2, flv_play_thread},
        sync_case{"hole", ".mp4", "-c:v mpeg4 -c:a aac -ar 44100 -f mp4", 44100, 2, mp4_play_thread}}) {
    SCOPED_TRACE(c.extension);
    const std::string path = engine_test::make_media(
        std::string(c.name) + c.extension,
        sync_sources(c.rate, c.channels, 10, {3, 6, 9}, ",aselect='not(between(t,4,5))'") + c.codecs);
    ASSERT_FALSE(path.empty());
    harness h(2.0);
    h.select(path);
    const recorded_run run = play_recording_pictures(h, c.engine);
    const int bytes_per_second = c.rate * c.channels * 2;
    EXPECT_LT(double(run.played.size()), 9.3 * bytes_per_second) << "a second less sound than the file's";
    expect_in_step(run.shown, beep_starts(run.played, c.channels), {3000, 6000, 9000}, bytes_per_second);
  }
}

// Half a minute on: the pictures have not drifted from the sound.
TEST(PictureClockAfter, HalfAMinute) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string path = engine_test::make_media(
      "sync_long.avi", sync_sources(44100, 2, 35, {3, 33}) + "-c:v mpeg4 -c:a libmp3lame -ar 44100");
  ASSERT_FALSE(path.empty());
  harness h(2.0);
  h.select(path);
  const recorded_run run = play_recording_pictures(h, avi_play_thread);
  expect_in_step(run.shown, beep_starts(run.played, 2), {3000, 33000}, 44100 * 4);
}

// MPEG program streams as ffmpeg writes them by default (the variable
// rate marker, MP2 sound), and a transport stream: zarvpsvideo holds each
// decoded picture until the device has played the sound of its time stamp.
// The times are the stream's own: the flashes count from the video
// stream's start as ffprobe gives it (a transport stream's first pictures,
// before the tables, are not shown).
// A program stream whose sound has a hole, as a damaged stretch leaves:
// its audio packets stamped `from_s` to `to_s` seconds after the first are
// made padding packets, field by field, the packs and pictures left whole.
bytes with_sound_hole(const bytes& ps, double from_s, double to_s) {
  bytes out = ps;
  long long first = -1, last = -1;
  std::size_t at = 0;
  while (at + 6 <= out.size()) {
    if (out[at] != 0 || out[at + 1] != 0 || out[at + 2] != 1) {
      ++at;
      continue;
    }
    const int id = out[at + 3];
    if (id == 0xBA) {  // an MPEG-2 pack header with its stuffing, or MPEG-1's
      at += (out[at + 4] & 0xC0) == 0x40 && at + 14 <= out.size() ? 14 + (out[at + 13] & 7) : 12;
      continue;
    }
    if (id < 0xBB) {
      at += 4;
      continue;
    }
    const std::size_t length = std::size_t(out[at + 4]) << 8 | out[at + 5];
    if ((id == 0xBD || (id >= 0xC0 && id <= 0xDF)) && at + 14 <= out.size()) {
      // The time stamp of an MPEG-2 packet header, or of MPEG-1's after its stuffing.
      std::size_t h = at + 6;
      if ((out[h] & 0xC0) == 0x80) {
        h += 3;
      } else {
        while (h < at + 6 + 16 && out[h] == 0xFF) ++h;
        if ((out[h] & 0xC0) == 0x40) h += 2;
      }
      if ((out[h] & 0xE0) == 0x20 && h + 5 <= out.size()) {
        last = (long long)(out[h] >> 1 & 7) << 30 | out[h + 1] << 22 | (out[h + 2] >> 1) << 15 | out[h + 3] << 7 |
               out[h + 4] >> 1;
        if (first < 0) first = last;
      }
      const double t = double(last - first) / 90000;
      if (first >= 0 && t >= from_s && t < to_s) out[at + 3] = 0xBE;
    }
    at += 6 + length;
  }
  return out;
}

struct mpeg_sync_case {
  const char* name;
  const char* codecs;
};

class MpegPictureClock : public ::testing::TestWithParam<mpeg_sync_case> {
protected:
  void SetUp() override { ZARVTEST_REQUIRE_FFMPEG(); }
  void TearDown() override { picture_clock_test::on_shown(nullptr); }

  // Plays the file; `during` runs once a picture `at_ms` into the stream
  // has been shown. The pictures shown, timed from the video's start.
  std::vector<std::pair<long, std::int64_t>> play(harness& h, long at_ms, const std::function<void()>& during) {
    const auto rows = zarvtest::ffprobe_rows(g_play_path, "-select_streams v:0 -show_entries stream=start_time");
    EXPECT_FALSE(rows.empty() || rows[0].empty());
    const long first = rows.empty() || rows[0].empty() ? 0 : std::lround(std::atof(rows[0][0].c_str()) * 1000);
    std::mutex mutex;
    std::vector<std::pair<long, std::int64_t>> shown;
    std::atomic<long> last{-1};
    picture_clock_test::on_shown([&](long ms) {
      std::lock_guard lock(mutex);
      shown.emplace_back(ms - first, pcm_queue_heard());
      last = ms - first;
    });
    h.start(mpeg_play_thread);
    if (during) {
      EXPECT_TRUE(h.pump_until([&] { return last.load() >= at_ms; }));
      during();
    }
    EXPECT_TRUE(h.wait_end());
    picture_clock_test::on_shown(nullptr);
    std::lock_guard lock(mutex);
    return shown;
  }

  // From the start, paused between two flashes, and (`seek`) sought past
  // the second.
  void flashes_with_their_beeps(const mpeg_sync_case& c, bool seek) {
    const std::string path =
        engine_test::make_media(std::string("sync_") + c.name + ".mpg", sync_sources(48000, 2, 10) + c.codecs);
    ASSERT_FALSE(path.empty());
    constexpr int BYTES_PER_SECOND = 48000 * 4;
    {
      SCOPED_TRACE("from the start");
      harness h(2.0);
      ASSERT_EQ(h.select(path), 0);
      const auto shown = play(h, 0, nullptr);
      expect_in_step(shown, beep_starts(h.played(), 2), {3000, 6000, 9000}, BYTES_PER_SECOND);
    }
    {
      SCOPED_TRACE("paused between two flashes and resumed");
      harness h(2.0);
      ASSERT_EQ(h.select(path), 0);
      const auto shown = play(h, 4000, [&] { pause_a_moment(h, 0); });
      expect_in_step(shown, beep_starts(h.played(), 2), {3000, 6000, 9000}, BYTES_PER_SECOND);
    }
    if (seek) {
      SCOPED_TRACE("sought past the second flash");
      harness h(2.0);
      ASSERT_EQ(h.select(path), 0);
      const auto shown = play(h, 3500, [&] { pause_a_moment(h, g_play_length.load() / 10 * 7); });
      EXPECT_EQ(g_seek_request.load(), 0u) << "the seek was served";
      expect_in_step(shown, beep_starts(h.played(), 2), {3000, 9000}, BYTES_PER_SECOND);
    }
  }

  void flashes_with_their_beeps_over_a_sound_hole(const mpeg_sync_case& c) {
    const std::string path =
        engine_test::make_media(std::string("sync_") + c.name + ".mpg", sync_sources(48000, 2, 10) + c.codecs);
    ASSERT_FALSE(path.empty());
    const std::string holed = zarvtest::write_temp_file(std::string("hole_") + c.name + ".mpg",
                                                        with_sound_hole(zarvtest::read_file(path), 4.0, 5.0));
    harness h(2.0);
    ASSERT_EQ(h.select(holed), 0);
    const auto shown = play(h, 0, nullptr);
    const bytes played = h.played();
    EXPECT_LT(double(played.size()), 9.3 * 48000 * 4) << "a second less sound than the file's";
    expect_in_step(shown, beep_starts(played, 2), {3000, 6000, 9000}, 48000 * 4);
  }

  // The MPEG engine keeps the position in file bytes, and the main window's
  // timer shows its share of the playing time: read as the timer does at
  // each picture shown (on the engine's thread, which alone may ask the
  // queue what it has played), each new second with what the device had
  // played then.
  void display_follows_the_sound(const mpeg_sync_case& c) {
    const std::string path =
        engine_test::make_media(std::string("sync_") + c.name + ".mpg", sync_sources(48000, 2, 10) + c.codecs);
    ASSERT_FALSE(path.empty());
    harness h(2.0);
    ASSERT_EQ(h.select(path), 0);
    std::mutex mutex;
    std::vector<int> seconds;
    std::vector<std::int64_t> heard;
    picture_clock_test::on_shown([&](long) {
      const int second = play_position_seconds(g_play_pos, g_play_length, g_play_seconds);
      std::lock_guard lock(mutex);
      if (seconds.empty() || seconds.back() != second) {
        seconds.push_back(second);
        heard.push_back(pcm_queue_heard());
      }
    });
    h.start(mpeg_play_thread);
    EXPECT_TRUE(h.wait_end());
    picture_clock_test::on_shown(nullptr);
    std::lock_guard lock(mutex);
    ASSERT_FALSE(seconds.empty());
    EXPECT_GE(*std::max_element(seconds.begin(), seconds.end()), 8) << "the display counted on";
    expect_seconds_follow_the_sound(seconds, heard, 48000 * 4);
  }
};

// A second of sound lost before the second flash: the clock takes up the
// sound's time stamps where it resumes, and the later flashes keep with
// their beeps (a clock that only counts the bytes runs a second early).
TEST_P(MpegPictureClock, TheClockTakesUpTheStampsWhereTheSoundResumes) {
  if (std::string(GetParam().codecs).find("mpegts") != std::string::npos) GTEST_SKIP() << "program streams";
  flashes_with_their_beeps_over_a_sound_hole(GetParam());
}

TEST_P(MpegPictureClock, EachFlashIsShownWithItsBeepAfterAPauseAndASeek) { flashes_with_their_beeps(GetParam(), true); }

TEST_P(MpegPictureClock, TheTimeDisplayFollowsTheSound) { display_follows_the_sound(GetParam()); }

// Half a minute on: the pictures have not drifted from the sound.
TEST_P(MpegPictureClock, HalfAMinute) {
  const mpeg_sync_case& c = GetParam();
  const std::string path = engine_test::make_media(std::string("sync_long_") + c.name + ".mpg",
                                                   sync_sources(48000, 1, 35, {3, 33}) + c.codecs);
  ASSERT_FALSE(path.empty());
  harness h(2.0);
  ASSERT_EQ(h.select(path), 0);
  const auto shown = play(h, 0, nullptr);
  expect_in_step(shown, beep_starts(h.played(), 1), {3000, 33000}, 48000 * 2);
}

INSTANTIATE_TEST_SUITE_P(Streams, MpegPictureClock,
                         ::testing::Values(mpeg_sync_case{"mpeg1_ps", "-c:v mpeg1video -c:a mp2 -f mpeg"},
                                           mpeg_sync_case{"mpeg2_ps", "-c:v mpeg2video -c:a mp2 -f vob"},
                                           mpeg_sync_case{"mpeg2_ts", "-c:v mpeg2video -c:a mp2 -f mpegts"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A slide show: a picture every two seconds, its sound going on between
// them. The main window's timer asks for a video reset at each tick that
// showed no picture; a picture held for its sound is no stall and is shown
// at its time all the same, every one of the file's pictures.
TEST(MpegPictureClockGaps, PicturesHeldForTheSoundSurviveTheTimersReset) {
  ZARVTEST_REQUIRE_FFMPEG();
  for (const mpeg_sync_case& c : {mpeg_sync_case{"slides_mpeg2.vob", "-c:v mpeg2video -c:a mp2 -f vob"},
                                  mpeg_sync_case{"slides_mpeg1.mpg", "-c:v mpeg1video -c:a mp2 -f mpeg"},
                                  mpeg_sync_case{"slides.ts", "-c:v mpeg2video -c:a mp2 -f mpegts"}}) {
    SCOPED_TRACE(c.name);
    const std::string path = engine_test::make_media(
        c.name,
        "-f lavfi -i \"testsrc=s=352x288:r=0.5:d=16,settb=1/25\" -f lavfi -i sine=f=1000:r=48000:d=16 "
        "-b:v 2M -fps_mode passthrough -enc_time_base 1/25 " +
            std::string(c.codecs));
    ASSERT_FALSE(path.empty());
    const auto frames = zarvtest::ffprobe_rows(path, "-select_streams v:0 -show_entries packet=pts_time");
    ASSERT_EQ(frames.size(), 8u);
    harness h(2.0);
    ASSERT_EQ(h.select(path), 0);
    std::mutex mutex;
    std::vector<long> shown;
    picture_clock_test::on_shown([&](long ms) {
      std::lock_guard lock(mutex);
      if (shown.empty() || shown.back() != ms) shown.push_back(ms);
    });
    h.start(mpeg_play_thread);
    int requests = 0;
    // The main window's timer, every 500 ms while the file plays.
    while (g_play_running.load() == 1) {
      h.pump_until([] { return g_play_running.load() == 0; }, 500);
      note_picture_count(zarvpsvideo_picture_count());
      requests += g_video_reset_request.load();
    }
    EXPECT_TRUE(h.wait_end());
    picture_clock_test::on_shown(nullptr);
    EXPECT_GT(requests, 0) << "the timer saw the pictures stop";
    // Every picture, the last two too (the decoder gives them out at the
    // sequence end the engine adds).
    std::lock_guard lock(mutex);
    EXPECT_EQ(shown.size(), frames.size()) << testing::PrintToString(shown);
  }
}

// AC-3 sound in a program stream (the decoder's sound is always two
// channels): its frames carry their packets' time stamps as MP2 frames do,
// so the pictures are held for it too, and the time display follows it.
class MpegAc3PictureClock : public MpegPictureClock {};

TEST_P(MpegAc3PictureClock, EachFlashIsShownWithItsBeepAfterAPauseAndASeek) {
  flashes_with_their_beeps(GetParam(), true);
}

TEST_P(MpegAc3PictureClock, TheClockTakesUpTheStampsWhereTheSoundResumes) {
  flashes_with_their_beeps_over_a_sound_hole(GetParam());
}

TEST_P(MpegAc3PictureClock, TheTimeDisplayFollowsTheSound) { display_follows_the_sound(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Streams, MpegAc3PictureClock,
                         ::testing::Values(mpeg_sync_case{"vob_ac3", "-c:v mpeg2video -c:a ac3 -f vob"},
                                           mpeg_sync_case{"vob_ac3_448k", "-c:v mpeg2video -c:a ac3 -b:a 448k -f vob"}),
                         [](const auto& info) { return std::string(info.param.name); });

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
  std::lock_guard lock(mutex);
  expect_in_step(shown, beep_starts(played, c.channels), {3000, 6000, 9000}, c.rate * c.channels * 2);
  expect_display_follows_the_sound(h, c.rate * c.channels * 2);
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
