// The MIDI player: how it reads songs and lays their events into stream
// buffers (checked on the buffers themselves), and what the synthesised
// sound of a played song holds (the recording sink): the notes' pitches at
// the times the tempo map gives, through pause, resume and stop.
#include "midi_song.h"

#include "playback/midi_length.h"
#include "playback/midi_player.h"

#include "fft/fft.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

using midi_song::bytes;
using midi_song::song;
using midi_song::track;

// ---- the reader, without a stream ------------------------------------------------------------------

struct stream_event {
  unsigned tick;  // absolute, from the deltas
  DWORD word;
};

// Reads a song into stream buffers the way the stream is fed, keeping what
// each buffer holds and the texts of the read failures.
class buffer_reader : public Cmidiplayer {
public:
  explicit buffer_reader(bytes data) : data_(std::move(data)) {}

  bool parse() { return parse_song(data_.data(), int(data_.size())) != FALSE; }

  // Fills buffers until the song is over or a fill fails; the last result.
  int drain() {
    midi_buffer_rec buffer;
    buffer.block.assign(1024, 0);
    unsigned tick = 0;
    for (int n = 0;; ++n) {
      buffer.bytes_filled = 0;
      buffer.span_flag = FALSE;
      const int result = fill_buffer(n == 0, buffer);
      std::vector<stream_event> in_buffer;
      for (unsigned at = 0; at + 12 <= buffer.bytes_filled; at += 12) {
        DWORD fields[3];
        std::memcpy(fields, buffer.block.data() + at, 12);
        tick += fields[0];
        in_buffer.push_back({tick, fields[2]});
      }
      if (!in_buffer.empty()) buffers_filled.push_back(in_buffer);
      if (result != 0 || n > 10000) return result;
    }
  }

  std::vector<stream_event> events() const {
    std::vector<stream_event> all;
    for (const auto& b : buffers_filled) all.insert(all.end(), b.begin(), b.end());
    return all;
  }

  std::vector<std::vector<stream_event>> buffers_filled;
  std::vector<std::string> texts;
  using Cmidiplayer::tempo;

protected:
  void report_error_text(const midi_track_rec*, const char* text) override { texts.emplace_back(text); }

private:
  bytes data_;
};

DWORD note_on(int channel, int key, int velocity) { return DWORD(0x90 | channel | key << 8 | velocity << 16); }
DWORD tempo_word(unsigned tempo) { return DWORD(MEVT_TEMPO) << 24 | tempo; }

// The song's play time from its tempo map: type 0 with a tempo change and
// an ignored tempo of 0, type 1 with the map in its own track, SMPTE time,
// and data that is no song.
TEST(MidiSongLength, ComesFromTheTempoMap) {
  const midi_song::bytes type0 = midi_song::type0_song(), type1 = midi_song::type1_song();
  EXPECT_NEAR(midi_song_seconds(type0.data(), int(type0.size())), 1.0, 1e-9);
  EXPECT_NEAR(midi_song_seconds(type1.data(), int(type1.size())), 1.5, 1e-9);
  // Without a tempo: 120 quarters a minute; 25 frames of 40 ticks a second.
  const midi_song::bytes plain = midi_song::song(0, 96, {midi_song::track().event(0, {0x90, 60, 90}).end(480)});
  EXPECT_NEAR(midi_song_seconds(plain.data(), int(plain.size())), 2.5, 1e-9);
  const midi_song::bytes smpte =
      midi_song::song(0, (231 << 8) | 40, {midi_song::track().event(0, {0x90, 60, 90}).end(3000)});
  EXPECT_NEAR(midi_song_seconds(smpte.data(), int(smpte.size())), 3.0, 1e-9);
  midi_song::bytes cut = type1;
  cut.resize(cut.size() - 5);
  EXPECT_GE(midi_song_seconds(cut.data(), int(cut.size())), 0.0);
  const unsigned char junk[20] = {'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(midi_song_seconds(junk, int(sizeof junk)), 0.0);
  EXPECT_EQ(midi_song_seconds(nullptr, 0), 0.0);
}

TEST(MidiSongRead, RefusesMalformedChunks) {
  const bytes good = song(0, 96, {track().event(0, {0x90, 60, 100}).end(10)});
  struct refused {
    const char* what;
    bytes data;
  };
  bytes header_seven = good;
  header_seven[7] = 7;
  bytes second_not_track = song(1, 96, {track().end(), track().end()});
  std::memcpy(second_not_track.data() + 14 + 8 + 4, "MXrk", 4);
  bytes longer_than_data = good;
  longer_than_data[21] += 1;
  bytes count_beyond_chunks = good;
  count_beyond_chunks[11] = 2;
  const refused cases[] = {
      {"a header length of 7", header_seven},
      {"a second chunk that is no track", second_not_track},
      {"a track longer than the data", longer_than_data},
      {"more tracks counted than there are", count_beyond_chunks},
      {"a header cut short", bytes(good.begin(), good.begin() + 12)},
      {"no header at all", bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
  };
  for (const refused& c : cases) {
    buffer_reader reader(c.data);
    EXPECT_FALSE(reader.parse()) << c.what;
    Cmidiplayer player;
    EXPECT_FALSE(player.open(c.data.data(), int(c.data.size()), nullptr)) << c.what;
  }
  buffer_reader reader(good);
  EXPECT_TRUE(reader.parse());
}

TEST(MidiSongRead, MergesTracksByTimeTheEarlierTrackFirstOnATie) {
  buffer_reader reader(song(1, 96,
                            {track().event(0, {0x90, 60, 100}).event(48, {0x90, 62, 100}).end(),
                             track(),  // an empty chunk: ended from the start
                             track().event(48, {0x91, 70, 100}).event(0, {0x91, 71, 100}).end()}));
  ASSERT_TRUE(reader.parse());
  EXPECT_EQ(reader.drain(), MIDI_FILL_SONG_OVER);
  const auto events = reader.events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].word, note_on(0, 60, 100));
  EXPECT_EQ(events[0].tick, 0u);
  EXPECT_EQ(events[1].word, note_on(0, 62, 100));
  EXPECT_EQ(events[2].word, note_on(1, 70, 100));
  EXPECT_EQ(events[3].word, note_on(1, 71, 100));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(events[i].tick, 48u);
}

TEST(MidiSongRead, StreamWordsForTempoVolumeAndShortMessages) {
  buffer_reader reader(song(0, 96,
                            {track()
                                 .tempo(0, 400000)
                                 .event(0, {0xB2, 7, 64})
                                 .event(0, {0xC2, 5})
                                 .event(10, {0xFF, 0x05, 0x03, 'l', 'a', 'a'})  // a lyric: neither plays nor shifts
                                 .event(10, {0xE2, 0x00, 0x40})
                                 .event(0, {0xD2, 0x33})
                                 .tempo(5, 0)                         // ignored: the tempo stays
                                 .event(0, {0xFF, 0x51, 0x01, 0x07})  // too short to hold a tempo: skipped
                                 .event(5, {0x92, 60, 1})
                                 .end()}));
  ASSERT_TRUE(reader.parse());
  EXPECT_EQ(reader.drain(), MIDI_FILL_SONG_OVER);
  const auto events = reader.events();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].word, tempo_word(400000));
  EXPECT_EQ(events[1].word, DWORD(0xB2 | 7 << 8 | 64 << 16) | MEVT_F_CALLBACK);
  EXPECT_EQ(events[2].word, DWORD(0xC2 | 5 << 8));
  EXPECT_EQ(events[3].word, DWORD(0xE2 | 0x40 << 16));
  EXPECT_EQ(events[3].tick, 20u);
  EXPECT_EQ(events[4].word, DWORD(0xD2 | 0x33 << 8));
  EXPECT_EQ(events[5].word, note_on(2, 60, 1));
  EXPECT_EQ(events[5].tick, 30u);
  EXPECT_EQ(reader.tempo, 400000u);
}

TEST(MidiSongRead, DensePassageContinuesInTheNextBufferWithTheSameTiming) {
  track dense;
  dense.tempo(0, 500000);
  for (int i = 0; i < 300; ++i) dense.event(i % 3 == 0 ? 1 : 0, {0x90, std::uint8_t(i % 128), 90});
  buffer_reader reader(song(0, 96, {dense.end()}));
  ASSERT_TRUE(reader.parse());
  EXPECT_EQ(reader.drain(), MIDI_FILL_SONG_OVER);
  ASSERT_GT(reader.buffers_filled.size(), 3u);
  for (const auto& b : reader.buffers_filled) EXPECT_LE(b.size(), 85u);
  const auto events = reader.events();
  ASSERT_EQ(events.size(), 301u);
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(events[i + 1].word, note_on(0, i % 128, 90)) << i;
    EXPECT_EQ(events[i + 1].tick, unsigned(i / 3 + 1)) << i;
  }
}

// Damaged tracks end the song where they break, with the reason, and never
// read past the track (the sanitizer builds check the last part: each
// song's bytes end where its track does).
TEST(MidiSongRead, DamagedTracksEndTheSongWithTheReason) {
  struct damaged {
    const char* what;
    bytes body;
    const char* text;  // null: a silent failure
  };
  const damaged cases[] = {
      {"running status with none set", {0x00, 60, 100}, "Reference to missing running status."},
      {"a note cut after its key", {0x00, 0x90, 60}, nullptr},
      {"a SysEx length cut short", {0x00, 0xF0, 0x81}, "SysEx event truncated (length)"},
      {"a SysEx longer than the track", {0x00, 0xF0, 0x7F, 1, 2, 3}, "SysEx event truncated"},
      {"a huge SysEx length", {0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 1}, "SysEx event truncated"},
      {"a meta length cut short", {0x00, 0xFF, 0x01, 0x80}, "Meta event truncated (length)"},
      {"a meta longer than the track", {0x00, 0xFF, 0x01, 0x10, 'a'}, "Meta event truncated"},
      {"a track without End of Track", {0x00, 0x90, 60, 100}, nullptr},
      {"a status no file may hold", {0x00, 0xF4}, nullptr},
  };
  for (const damaged& c : cases) {
    bytes data = song(0, 96, {});
    data[11] = 1;
    data.insert(data.end(), {'M', 'T', 'r', 'k'});
    midi_song::put_be(data, std::uint32_t(c.body.size()), 4);
    data.insert(data.end(), c.body.begin(), c.body.end());
    buffer_reader reader(data);
    ASSERT_TRUE(reader.parse()) << c.what;
    EXPECT_EQ(reader.drain(), MIDI_FILL_READ_FAILED) << c.what;
    if (c.text != nullptr) {
      ASSERT_EQ(reader.texts.size(), 1u) << c.what;
      EXPECT_EQ(reader.texts[0], c.text) << c.what;
    } else {
      EXPECT_TRUE(reader.texts.empty()) << c.what;
    }
  }
}

// ---- the played sound ---------------------------------------------------------------------------------

constexpr double RATE = 44100.0;

class recorded_player : public Cmidiplayer {
public:
  ~recorded_player() override { stop(FALSE); }
  std::atomic<int> closes{0};
  std::atomic<MMRESULT> last_error{MMSYSERR_NOERROR};

protected:
  void on_stream_close() override { ++closes; }
  void report_error(MMRESULT code) override { last_error = code; }
};

// The left channel of the recorded 16-bit stereo sound.
std::vector<double> left_channel(const std::string& pcm) {
  std::vector<double> out(pcm.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::int16_t s;
    std::memcpy(&s, pcm.data() + i * 4, 2);
    out[i] = s / 32768.0;
  }
  return out;
}

// The strongest frequency of 4096 samples from `from` seconds on.
double dominant_frequency(const std::vector<double>& sound, double from) {
  constexpr int N = 4096;
  std::vector<fft_complex> bins(N);
  const std::size_t start = std::size_t(from * RATE);
  for (int i = 0; i < N; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * M_PI * i / (N - 1));
    bins[i] = {start + i < sound.size() ? sound[start + i] * window : 0.0, 0.0};
  }
  fft_radix2(bins.data(), N);
  int best = 1;
  for (int k = 1; k < N / 2; ++k)
    if (std::hypot(bins[k].re, bins[k].im) > std::hypot(bins[best].re, bins[best].im)) best = k;
  return best * RATE / N;
}

// The level of one frequency over a stretch of the sound.
double tone_level(const std::vector<double>& sound, double from, double seconds, double frequency) {
  double re = 0, im = 0;
  const std::size_t start = std::size_t(std::max(0.0, from) * RATE);
  const std::size_t count = std::size_t(seconds * RATE);
  for (std::size_t i = 0; i < count && start + i < sound.size(); ++i) {
    const double phase = 2 * M_PI * frequency * double(start + i) / RATE;
    re += sound[start + i] * std::cos(phase);
    im += sound[start + i] * std::sin(phase);
  }
  return std::hypot(re, im) / double(count);
}

double key_frequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

struct note_at {
  int key;
  double seconds;
};

// Each note sounds at its pitch right after its time and not before it.
void expect_notes(const std::string& pcm, std::initializer_list<note_at> notes) {
  const std::vector<double> sound = left_channel(pcm);
  for (const note_at& n : notes) {
    const double f = key_frequency(n.key);
    EXPECT_NEAR(dominant_frequency(sound, n.seconds + 0.03), f, f * 0.03) << "key " << n.key;
    const double after = tone_level(sound, n.seconds + 0.02, 0.08, f);
    EXPECT_GT(after, 0.002) << "key " << n.key;
    if (n.seconds >= 0.07) {
      const double before = tone_level(sound, n.seconds - 0.07, 0.06, f);
      EXPECT_GT(after, before * 6) << "key " << n.key << " sounds before " << n.seconds << " s";
    } else {
      // The first note starts the sound.
      std::size_t first = 0;
      while (first < sound.size() && std::fabs(sound[first]) < 0.01) ++first;
      EXPECT_LT(double(first) / RATE, n.seconds + 0.03) << "key " << n.key;
    }
  }
}

bool wait_until(const std::function<bool()>& done, int milliseconds = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class MidiPlayback : public ::testing::Test {
protected:
  void SetUp() override { waveout_test::use_recording_sink(true, 4.0); }
  void TearDown() override { waveout_test::use_recording_sink(false); }

  // Plays the song to its end by itself.
  std::string play_through(recorded_player& player) {
    const int closes = player.closes;
    EXPECT_TRUE(player.play(FALSE));
    EXPECT_TRUE(wait_until([&] { return player.closes > closes; }));
    return waveout_test::played();
  }
};

TEST_F(MidiPlayback, TypeZeroSongSoundsItsNotesOnTheTempoMap) {
  const bytes data = midi_song::type0_song();
  recorded_player player;
  ASSERT_TRUE(player.open(data.data(), int(data.size()), nullptr));
  const std::string pcm = play_through(player);
  ASSERT_GT(pcm.size(), std::size_t(0.8 * RATE * 4));
  expect_notes(pcm, {{69, 0.0}, {76, 0.5}, {81, 0.75}});
  EXPECT_EQ(player.closes, 1);
  EXPECT_EQ(player.channel_volume(0), 100u);

  // The song was prepared again from its beginning: it plays once more alike.
  waveout_test::use_recording_sink(true, 4.0);
  expect_notes(play_through(player), {{69, 0.0}, {76, 0.5}, {81, 0.75}});
  EXPECT_EQ(player.closes, 2);
}

TEST_F(MidiPlayback, TypeOneSongTakesItsTempoFromTheFirstTrack) {
  const bytes data = midi_song::type1_song();
  recorded_player player;
  ASSERT_TRUE(player.open(data.data(), int(data.size()), nullptr));
  expect_notes(play_through(player), {{60, 0.0}, {64, 0.6}, {67, 1.2}});
}

TEST_F(MidiPlayback, PauseHoldsTheSongAndResumeGoesOnWhereItWas) {
  // At the sound card's own pace, so that a loaded machine still pauses the
  // song while it plays.
  waveout_test::use_recording_sink(true, 1.0);
  const bytes data = midi_song::type1_song();
  recorded_player player;
  ASSERT_TRUE(player.open(data.data(), int(data.size()), nullptr));
  ASSERT_TRUE(player.play(FALSE));
  ASSERT_TRUE(wait_until([] { return waveout_test::played().size() > std::size_t(0.3 * RATE * 4); }));
  player.pause();
  EXPECT_EQ(player.paused, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  const std::size_t held = waveout_test::played().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(waveout_test::played().size(), held);
  // Play while paused resumes; the song neither restarts nor skips.
  EXPECT_TRUE(player.play(FALSE));
  EXPECT_EQ(player.paused, 0);
  ASSERT_TRUE(wait_until([&] { return player.closes > 0; }));
  expect_notes(waveout_test::played(), {{60, 0.0}, {64, 0.6}, {67, 1.2}});
}

TEST_F(MidiPlayback, StopEndsAtOnceAndTheObjectMayOpenAgain) {
  waveout_test::use_recording_sink(true, 1.0);  // stopped while it plays, however loaded the machine
  const bytes data = midi_song::type1_song();
  recorded_player player;
  ASSERT_TRUE(player.open(data.data(), int(data.size()), nullptr));
  ASSERT_TRUE(player.play(FALSE));
  ASSERT_TRUE(wait_until([] { return waveout_test::played().size() > std::size_t(0.2 * RATE * 4); }));
  const auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(player.stop(FALSE));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
  EXPECT_EQ(player.playing, 0);
  EXPECT_EQ(player.elapsed_seconds, 0u);
  EXPECT_EQ(player.closes, 1);
  const std::size_t stopped = waveout_test::played().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(waveout_test::played().size(), stopped);
  // Stopped for good, the object takes a song again; a second open is refused.
  EXPECT_TRUE(player.open(data.data(), int(data.size()), nullptr));
  EXPECT_FALSE(player.open(data.data(), int(data.size()), nullptr));
}

TEST_F(MidiPlayback, SongVolumesAreReportedAndTheVolumeIsSetWhilePlaying) {
  waveout_test::use_recording_sink(true, 1.0);  // five seconds: still playing when the volumes are set
  const bytes data = song(0, 96,
                          {track()
                               .tempo(0, 500000)
                               .event(0, {0xB3, 7, 64})
                               .event(0, {0xB4, 7, 127})
                               .event(0, {0x93, 60, 90})
                               .event(960, {0x83, 60, 0})
                               .end()});
  recorded_player player;
  ASSERT_TRUE(player.open(data.data(), int(data.size()), nullptr));
  player.set_volume(30);  // before play: no effect
  EXPECT_EQ(player.channel_volume(5), 100u);
  ASSERT_TRUE(player.play(FALSE));
  ASSERT_TRUE(wait_until([&] { return player.channel_volume(3) != 100u; }));
  EXPECT_EQ(player.channel_volume(3), 50u);
  EXPECT_EQ(player.channel_volume(4), 100u);
  player.set_volume(150);
  for (unsigned channel = 0; channel < 16; ++channel) EXPECT_EQ(player.channel_volume(channel), 100u);
  player.set_channel_volume(2, 40);
  EXPECT_EQ(player.channel_volume(2), 40u);
  EXPECT_TRUE(player.stop(FALSE));
}

TEST(MidiDevice, WithoutASoundFontOpeningFails) {
  const char* old = std::getenv("ZARV_SOUNDFONT");
  const std::string saved = old ? old : "";
  setenv("ZARV_SOUNDFONT", "/nonexistent/none.sf2", 1);
  const bytes data = midi_song::type0_song();
  recorded_player player;
  EXPECT_FALSE(player.open(data.data(), int(data.size()), nullptr));
  EXPECT_EQ(player.last_error, MMSYSERR_NODRIVER);
  if (old)
    setenv("ZARV_SOUNDFONT", saved.c_str(), 1);
  else
    unsetenv("ZARV_SOUNDFONT");
}

}  // namespace
