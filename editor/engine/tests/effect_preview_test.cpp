// The effect previews as the main dialog starts them: the current unit
// played with only its current audio effect, or only its current video
// effect, from an ffmpeg-made FLV with MP3 sound and with an MP3 file as
// its sound.
#include "playback_fixture.h"

#include "engine/audio_sink.h"
#include "engine/preview_popup.h"
#include "engine/unit_playback.h"
#include "engine/wave_out.h"
#include "project/window_globals.h"

#include "platform/mmsystem.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace playback_test;

namespace {

// The job points at the fixture's own flags and status window, so a test fills in only the unit,
// the effect and the file before a run.
class EffectPreview : public playback_environment {
protected:
  void SetUp() override {
    playback_environment::SetUp();
    if (!zarvtest::have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    ASSERT_TRUE(make_flv("effects.flv", "-c:v flv -c:a libmp3lame -ar 22050 -ac 2", 160, 120, 25, 2.0, clip));
    job.busy = &busy;
    job.paused = &paused;
    job.status_label = status.hwnd();
  }
  // The range is half-open: an effect from 20 to 30 covers packets 20 to 29. A percent of 0 is
  // silence, which makes an effect applied by mistake easy to detect.
  static aeffect_rec volume(std::uint32_t first, std::uint32_t end, int percent) {
    aeffect_rec e{};
    e.kind = AEFFECT_VOLUME;
    e.p1 = percent;
    e.start_entry = first;
    e.end_entry = end;
    return e;
  }
  source_file clip;
  std::atomic<std::uint8_t> busy{0}, paused{0};
  position_window status;
  preview_job job;
};

// Loudest 16-bit little-endian sample between two byte offsets, the second exclusive. The offsets
// must be even to stay on sample borders, and a range without a whole sample gives 0. The absolute
// value is taken as an int, so -32768 counts as 32768.
int peak(const std::string& pcm, std::size_t from, std::size_t to) {
  int p = 0;
  for (std::size_t i = from; i + 1 < to && i + 1 < pcm.size(); i += 2) {
    const int s = static_cast<std::int16_t>(static_cast<unsigned char>(pcm[i]) | (pcm[i + 1] << 8));
    p = std::max(p, std::abs(s));
  }
  return p;
}

}  // namespace

TEST_F(EffectPreview, AnAudioEffectChangesOnlyThePacketsOfItsRange) {
  const int u = add_unit(clip, 0, 0, 40);
  unit_rec& unit = g_unit_table[u];
  // The sound inverted over packets 20 to 30 of the unit's sound; a second
  // effect, not the one previewed, would silence everything.
  unit.aeffects = static_cast<aeffect_rec*>(std::calloc(2, sizeof(aeffect_rec)));
  unit.aeffects[0] = volume(0, 1000, 0);
  unit.aeffects[1] = volume(20, 30, 0);
  // The helper is used for its range only; the kind it set is replaced here.
  unit.aeffects[1].kind = AEFFECT_INVERT;
  unit.aeffect_count = 2;
  job.unit = u;
  job.aeffect = 1;
  job.file = clip.file;
  ASSERT_TRUE(run_beside_ui([&] { EXPECT_EQ(preview_aeffect_run(job), 0); }));
  const slot_views v = views_of(u, clip);
  const int end = sound_end(unit, v.video, v.audio, 40);
  const std::string plain = expected_pcm(unit, clip, v.audio, unit.audio_start, end);
  const std::string heard = waveout_test::played();
  ASSERT_EQ(heard.size(), plain.size());
  // Where packets 20 and 30 begin in the sound.
  const std::size_t at20 = expected_pcm(unit, clip, v.audio, unit.audio_start, 20).size();
  // The length of the sound decoded up to packet 30 is also the byte offset at which that packet
  // begins, because the sound played starts at the same audio_start.
  const std::size_t at30 = expected_pcm(unit, clip, v.audio, unit.audio_start, 30).size();
  ASSERT_LT(at20, at30);
  EXPECT_TRUE(heard.substr(0, at20) == plain.substr(0, at20)) << "untouched before the range";
  std::string inverted = plain.substr(at20, at30 - at20);
  for (std::size_t i = 0; i + 1 < inverted.size(); i += 2) {
    auto s = static_cast<std::int16_t>(static_cast<unsigned char>(inverted[i]) | (inverted[i + 1] << 8));
    // -32768 has no positive counterpart in 16 bits and is expected to stay as it is. Any other
    // sample changes sign: 1000 (E8 03) becomes -1000 (18 FC).
    if (s != -32768) s = static_cast<std::int16_t>(-s);
    inverted[i] = static_cast<char>(s & 0xFF);
    inverted[i + 1] = static_cast<char>((s >> 8) & 0xFF);
  }
  EXPECT_TRUE(heard.substr(at20, at30 - at20) == inverted) << "inverted inside it";
  // Inverted silence is still silence, so the comparison above proves something only if the source
  // is loud within the range.
  EXPECT_GT(peak(plain, at20, at30), 1000);
  EXPECT_TRUE(heard.substr(at30) == plain.substr(at30)) << "untouched after it";
  EXPECT_EQ(platform_window_text(status.hwnd()), "播放结束");
  EXPECT_EQ(pvw_frames_presented(), 40);
}

TEST_F(EffectPreview, AVideoEffectShowsOverItsFramesWithTheUnitsOtherEffectsOff) {
  const int u = add_unit(clip, 0, 0, 30);
  unit_rec& unit = g_unit_table[u];
  // calloc leaves the fields not set below at zero, started among them, so finding it at 1 after
  // the run shows that the preview reached this effect.
  unit.veffects = static_cast<veffect_rec*>(std::calloc(1, sizeof(veffect_rec)));
  unit.veffects[0].kind = VEFFECT_INVERT;
  unit.veffects[0].start_frame = 0;
  unit.veffects[0].end_frame = 30;
  unit.veffects[0].w = 160;
  unit.veffects[0].h = 120;
  unit.veffect_count = 1;
  // A volume effect that the video effect's preview must not apply.
  unit.aeffects = static_cast<aeffect_rec*>(std::calloc(1, sizeof(aeffect_rec)));
  unit.aeffects[0] = volume(0, 1000, 0);
  unit.aeffect_count = 1;
  job.unit = u;
  job.veffect = 0;
  job.file = clip.file;
  ASSERT_TRUE(run_beside_ui([&] { EXPECT_EQ(preview_veffect_run(job), 0); }));
  // Had the volume effect been applied, its 0 percent over packets 0 to 999 would have brought the
  // peak down to 0.
  EXPECT_GT(peak(waveout_test::played(), 0, waveout_test::played().size()), 1000) << "the sound plays unchanged";
  EXPECT_EQ(pvw_frames_presented(), 30);
  EXPECT_EQ(unit.veffects[0].started, 1);
}

TEST_F(EffectPreview, AUnitWithAnMp3FileAsItsSoundPlaysTheFile) {
  source_file song;
  ASSERT_TRUE(make_mp3("sound.mp3", 44100, 2, 2.0, song));
  const int u = add_unit(clip, 0, 0, 40, AUDIOSRC_MP3, &song);
  unit_rec& unit = g_unit_table[u];
  unit.aeffects = static_cast<aeffect_rec*>(std::calloc(1, sizeof(aeffect_rec)));
  // The preview needs a valid effect index, yet the sound must stay comparable with the plain
  // decoding. Two seconds at 44100 Hz make about 77 MP3 frames of 1152 samples, far short of
  // packet 1000.
  unit.aeffects[0] = volume(1000, 1001, 0);  // outside the sound
  unit.aeffect_count = 1;
  // The effect preview reads the views of the unit's slot.
  static const source_file* s_clip;
  static const source_file* s_song;
  s_clip = &clip;
  s_song = &song;
  // The lambda captures nothing and reaches the two files through the static pointers, which
  // therefore have to be set before the preview runs. It answers with the views of unit 0 whatever
  // slot is asked for.
  g_slot_views = [](int, slot_views& v) {
    v = views_of(0, *s_clip, s_song);
    return true;
  };
  job.unit = u;
  job.aeffect = 0;
  job.file = clip.file;
  ASSERT_TRUE(run_beside_ui([&] { preview_aeffect_run(job); }));
  // The usual function goes back in before the test ends, since the static pointers lead to clip
  // and song, which are destroyed with the test.
  g_slot_views = slot_views_from_data;
  const slot_views v = views_of(u, clip, &song);
  const int end = sound_end(unit, v.video, v.audio, 40);
  const std::string want = expected_pcm(unit, song, v.audio, 0, end);
  EXPECT_EQ(waveout_test::played().size(), want.size());
  EXPECT_TRUE(waveout_test::played() == want);
  // Guards against two equal but nearly empty sounds. Forty frames at 25 per second last 1.6 s,
  // which in 16-bit stereo at 44100 Hz is 282,240 bytes.
  EXPECT_GT(waveout_test::played().size(), 100000u);
}

TEST_F(EffectPreview, AnEffectOutsideTheUnitIsRefused) {
  const int u = add_unit(clip, 0, 0, 10);
  job.unit = u;
  job.aeffect = 0;  // the unit has no audio effect
  EXPECT_EQ(preview_aeffect_run(job), -1);
  // The unit has no video effects either, so index 3 is out of range; below, unit 7 is refused
  // because only one unit was added.
  job.veffect = 3;
  EXPECT_EQ(preview_veffect_run(job), -1);
  job.unit = 7;
  EXPECT_EQ(preview_aeffect_run(job), -1);
  // A refusal must leave no trace of playback, or the next preview would find the player still
  // marked as busy.
  EXPECT_EQ(g_playing, 0);
  EXPECT_EQ(busy, 0);
}
