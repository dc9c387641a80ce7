// The MP3 engine end to end, against libmpg123's decode (mpg123 without
// gapless trimming) within the MPEG audio decoder's own tolerances: MPEG-1
// through the decoder copy, MPEG-2 through the kit, Layer II, VBR streams,
// ID3v2 tags, ffmpeg's streams; seeks, stop and broken files.
#include "engine_harness.h"

#include "playback/mp3_playback.h"
#include "shared/playback_state.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include "platform/msgbox.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using engine_test::bytes;
using engine_test::harness;

// Decodes the file with the mpg123 tool to raw 16-bit samples, the reference the engine's output
// is measured against. With --no-gapless the encoder's delay and padding stay in, so the length
// can be compared with a player that plays whole frames. If the tool fails the result is empty, so
// a caller must check the size before trusting a comparison.
bytes mpg123_pcm(const std::string& path) {
  const std::string out = zarvtest::temp_path("mpg123.raw");
  if (!zarvtest::run_quiet("mpg123 -q --no-gapless -e s16 -O \"" + out + "\" \"" + path + "\"")) return {};
  return zarvtest::read_file(out);
}

// A sound with some life in both channels, as a WAV file for the encoders.
std::string source_wav(int rate, int channels, double seconds) {
  // The two channels carry different tones, so swapped or merged channels would show in a
  // comparison. With one channel, -ac 1 mixes them down.
  return engine_test::make_media(
      "mp3src_" + std::to_string(rate) + "_" + std::to_string(channels) + ".wav",
      "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*440*t)+0.1*sin(2*PI*3000*t)|0.4*sin(2*PI*550*t):s=" + std::to_string(rate) +
          ":d=" + std::to_string(seconds) + "\" -ac " + std::to_string(channels));
}

// An ID3v2.3 tag of `size` bytes in all (header and padding).
bytes id3_tag(int size) {
  // Zero fill makes everything after the ten header bytes padding; size must be at least 10.
  bytes tag(std::size_t(size), 0);
  // The tag's size field leaves out its own ten-byte header and holds seven bits a byte, the top
  // bit clear. A tag of 4000 bytes gives 3990, written as 0, 0, 31, 22 (31 * 128 + 22).
  const int body = size - 10;
  const unsigned char head[10] = {'I',
                                  'D',
                                  '3',
                                  3,
                                  0,
                                  0,
                                  std::uint8_t((body >> 21) & 0x7F),
                                  std::uint8_t((body >> 14) & 0x7F),
                                  std::uint8_t((body >> 7) & 0x7F),
                                  std::uint8_t(body & 0x7F)};
  std::copy(head, head + 10, tag.begin());
  return tag;
}

// One stream of the parameterised test: how to make it and what the probe must say of it. An
// id3_bytes of 0 means that no tag is put in front.
struct mp3_case {
  const char* name;
  int rate, channels;
  const char* encoder;  // %i the WAV file, %o the stream
  int version;          // of the probe
  int id3_bytes;
};

class Mp3Playback : public ::testing::TestWithParam<mp3_case> {
protected:
  void SetUp() override {
    if (!zarvtest::have_tool("lame") || !zarvtest::have_tool("twolame") || !zarvtest::have_tool("mpg123"))
      GTEST_SKIP() << "lame, twolame or mpg123 missing";
    ZARVTEST_REQUIRE_FFMPEG();
    // The recorded messages outlive a test, and the test below ends by expecting none.
    msgbox_record::clear();
  }
};

// Makes the case's stream and returns its path, or an empty string when the WAV file or the
// encoder failed. The command must hold both %i and %o, since replacing at a position that was not
// found throws.
std::string encode(const mp3_case& c) {
  const std::string wav = source_wav(c.rate, c.channels, 1.5);
  const std::string out = zarvtest::temp_path(std::string(c.name) + ".mp3");
  std::string command = c.encoder;
  command.replace(command.find("%i"), 2, "\"" + wav + "\"");
  command.replace(command.find("%o"), 2, "\"" + out + "\"");
  // An empty WAV path is caught here, before the command runs.
  if (wav.empty() || !zarvtest::run_quiet(command)) return "";
  if (c.id3_bytes > 0) {
    // The tag goes in front of the finished stream and the file is written anew under the same
    // name, so the sound frames stay as the encoder made them.
    bytes file = id3_tag(c.id3_bytes);
    const bytes stream = zarvtest::read_file(out);
    file.insert(file.end(), stream.begin(), stream.end());
    zarvtest::write_file(out, file);
  }
  return out;
}

TEST_P(Mp3Playback, TheDeviceReceivesTheStreamsSound) {
  const mp3_case& c = GetParam();
  const std::string path = encode(c);
  ASSERT_FALSE(path.empty());
  int first = -1, vbr = -1;
  ASSERT_EQ(mp3_probe_file(path.c_str(), &first, &vbr), c.version);
  // The first frame must be found right behind the tag, at most three bytes late: 4000 to 4003 for
  // a tag of 4000 bytes, 0 to 3 without one.
  EXPECT_GE(first, c.id3_bytes);
  EXPECT_LT(first, c.id3_bytes + 4);
  const bytes reference = mpg123_pcm(path);
  // Guards against an empty or stunted reference. Even the mono streams of 1.5 s should give about
  // three times the rate in bytes.
  ASSERT_GT(reference.size(), std::size_t(c.rate));
  harness h;
  ASSERT_EQ(h.select(path), 0);
  EXPECT_EQ(g_file_table[0].type, PLAYER_TYPE_MPEG_AUDIO_ES);
  EXPECT_STREQ(g_file_table[0].type_name, "MPEG1/2 ES");
  EXPECT_EQ(int(g_file_table[0].sample_rate), c.rate);
  const bytes played = h.play(mp3_play_thread);
  // Every frame plays, the last one too (within one frame's samples).
  const long frame_bytes = (c.rate < 32000 ? 576 : 1152) * c.channels * 2;
  // The tolerance is one frame in bytes: 1152 * 2 * 2 = 4608 for 44100 Hz stereo, 576 * 1 * 2 =
  // 1152 for 22050 Hz mono, as MPEG-2 Layer III frames hold half the samples.
  EXPECT_NEAR(double(played.size()), double(reference.size()), double(frame_bytes));
  const auto d = engine_test::compare_pcm(played, reference);
  EXPECT_LE(d.max_abs, 2.0) << "rms " << d.rms;
  EXPECT_LE(d.rms, 0.75);
  // Keeps a good match over a short overlap from passing. Half the reference's bytes is its number
  // of 16-bit samples.
  EXPECT_GT(d.compared, reference.size() / 2 - std::size_t(frame_bytes));
  EXPECT_EQ(h.status(), "文件" + path + "播放结束，请选择其它功能");
  EXPECT_TRUE(msgbox_record::shown().empty());
}

// The first field names both the temporary file and the test, so it must be unique and hold only
// letters, digits and underscores. Only the 22050 Hz row expects version 1. For the ffmpeg MP3
// rows, -id3v2_version 0 keeps ffmpeg from writing a tag of its own, which would move the first
// frame away from the expected offset.
INSTANTIATE_TEST_SUITE_P(Streams, Mp3Playback,
                         ::testing::Values(mp3_case{"cbr44", 44100, 2, "lame --quiet -b 128 %i %o", 0, 0},
                                           mp3_case{"vbr44", 44100, 2, "lame --quiet -V 4 %i %o", 0, 0},
                                           mp3_case{"low32", 32000, 1, "lame --quiet -b 48 %i %o", 0, 0},
                                           mp3_case{"mpeg2_22", 22050, 1, "lame --quiet -b 32 %i %o", 1, 0},
                                           mp3_case{"layer2_48", 48000, 2, "twolame --quiet -b 192 %i %o", 0, 0},
                                           mp3_case{"id3_4000", 44100, 2, "lame --quiet -b 128 %i %o", 0, 4000},
                                           mp3_case{"id3_12000", 44100, 2, "lame --quiet -b 128 %i %o", 0, 12000},
                                           // ffmpeg's Info frame is plain stereo, its sound frames joint stereo.
                                           mp3_case{"ffmpeg_info", 44100, 2,
                                                    "ffmpeg -nostdin -loglevel error -y -i %i -c:a libmp3lame -b:a "
                                                    "128k -id3v2_version 0 -f mp3 %o",
                                                    0, 0},
                                           // Frames under 156 bytes: 104 (MP3) and 144 (Layer II) bytes.
                                           mp3_case{"ffmpeg_32k", 44100, 2,
                                                    "ffmpeg -nostdin -loglevel error -y -i %i -c:a libmp3lame -b:a "
                                                    "32k -id3v2_version 0 -f mp3 %o",
                                                    0, 0},
                                           mp3_case{"ffmpeg_layer2_48k", 48000, 1,
                                                    "ffmpeg -nostdin -loglevel error -y -i %i -c:a mp2 -b:a 48k -f "
                                                    "mp2 %o",
                                                    0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Shares one recipe among the engine tests: two seconds of 44100 Hz stereo at 128 kbit/s. Decoded,
// a second is 176400 bytes, which gives the byte counts below their meaning in time.
struct Mp3Engine : ::testing::Test {
  void SetUp() override {
    if (!zarvtest::have_tool("lame") || !zarvtest::have_tool("mpg123")) GTEST_SKIP() << "lame or mpg123 missing";
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
    const std::string wav = source_wav(44100, 2, 2.0);
    path = zarvtest::temp_path("engine.mp3");
    // A fatal failure in SetUp keeps the test body from running on a missing stream.
    ASSERT_TRUE(zarvtest::run_quiet("lame --quiet -b 128 \"" + wav + "\" \"" + path + "\""));
  }
  std::string path;
};

TEST_F(Mp3Engine, ASeekResynchronisesOnTheNextFrame) {
  const bytes reference = mpg123_pcm(path);
  harness h(2.0);
  ASSERT_EQ(h.select(path), 0);
  h.start(mp3_play_thread);
  // Waits for about 0.11 s of sound, so that the request meets a running engine.
  ASSERT_TRUE(h.pump_until([&] { return h.played().size() > 20000; }));
  // Into the middle of a frame: the bytes up to the next frame are dropped.
  g_seek_request = unsigned(zarvtest::read_file(path).size() / 2 + 77);
  ASSERT_TRUE(h.wait_end());
  const bytes played = h.played();
  EXPECT_LT(played.size(), reference.size());
  // The end of the file still plays whole: the last samples equal the reference's.
  const std::size_t n = 44100;
  // n counts bytes, a quarter of a second here. The check also keeps the iterators below inside
  // the buffer. The comparison is anchored at the end because the seek changes how much sound
  // comes before.
  ASSERT_GT(played.size(), n);
  const auto d = engine_test::compare_pcm(bytes(played.end() - long(n), played.end()),
                                          bytes(reference.end() - long(n), reference.end()));
  EXPECT_LE(d.max_abs, 2.0);
  // The request is a byte offset into the file, and 0 stands for none: the engine must have
  // cleared it once taken.
  EXPECT_EQ(g_seek_request.load(), 0u);
}

TEST_F(Mp3Engine, PauseAndResumeLoseNothing) {
  const bytes reference = mpg123_pcm(path);
  harness h(2.0);
  ASSERT_EQ(h.select(path), 0);
  const harness::paused_run run = h.play_with_pause(mp3_play_thread, 30000);
  ASSERT_TRUE(run.reached_pause);
  EXPECT_TRUE(run.stood_still);
  // The pause must have come before the end of the song, or standing still would prove nothing.
  EXPECT_LT(run.held, reference.size());
  const bytes& played = run.played;
  // 4608 bytes are one stereo frame of 1152 samples.
  EXPECT_NEAR(double(played.size()), double(reference.size()), 4608.0);
  EXPECT_LE(engine_test::compare_pcm(played, reference).max_abs, 2.0);
}

TEST_F(Mp3Engine, StopEndsAtOnce) {
  harness h(1.0);
  ASSERT_EQ(h.select(path), 0);
  h.start(mp3_play_thread);
  // About 45 ms of the two seconds have been played, so the stop comes in mid-song.
  ASSERT_TRUE(h.pump_until([&] { return h.played().size() > 8000; }));
  // Clearing this flag is the whole stop request; the engine's thread has to notice it and end by
  // itself.
  g_play_running = 0;
  EXPECT_TRUE(h.wait_end(3000));
  EXPECT_FALSE(engine_thread_started());
}

// The player's copy of the decoder: a frame whose header it refuses fails
// the call, and the frames after it are not copied.
TEST_F(Mp3Engine, TheDecoderCopyFailsACallWithARefusedHeader) {
  const bytes file = zarvtest::read_file(path);
  std::vector<mp3_frame_rec> recs;
  // Walks the stream header by header from byte 0, so it relies on a file without a leading tag.
  // The frame size is worked out anew each time because padding makes 128 kbit/s frames at 44100
  // Hz 417 or 418 bytes long.
  for (std::size_t at = 0; at + 4 <= file.size() && recs.size() < 5;) {
    mpa_frame_facts h;
    ASSERT_EQ(mpa_header_parse(file.data() + at, &h), 1) << at;
    const std::size_t size = std::size_t(mpa_header_frame_bytes(h));
    ASSERT_LE(at + size, file.size());
    mp3_frame_rec& rec = recs.emplace_back();
    std::copy(file.begin() + long(at), file.begin() + long(at + size), rec.frame);
    rec.length = int32_t(size);
    at += size;
  }
  ASSERT_EQ(recs.size(), 5u);
  ASSERT_EQ(mp3_init(0), 0);
  // Decoding starts at the second frame, as lame keeps its Info header in the first.
  ASSERT_EQ(mp3_open(0, &recs[1]), 0);
  // Room for five frames while four are decoded; the filler byte shows which parts the decoder
  // wrote.
  bytes pcm(5 * 4608, 0xAB);
  EXPECT_EQ(mp3_play(0, recs.data() + 1, 4, pcm.data(), int(pcm.size())), 4 * 4608);
  // The call gets recs[1] to recs[4], so this is its third frame. The upper half of header byte 2
  // is the bit-rate index, and MPEG audio forbids 15.
  recs[3].frame[2] |= 0xF0;  // bit-rate index 15
  std::fill(pcm.begin(), pcm.end(), 0xAB);
  EXPECT_EQ(mp3_play(0, recs.data() + 1, 4, pcm.data(), int(pcm.size())), -1);
  // The last byte of the second frame, so both frames before the refused one were written. It is
  // the high byte of a right-channel sample, where 0xAB would mean about -21700, well beyond that
  // tone's peak of about 13100.
  EXPECT_NE(pcm[2 * 4608 - 1], 0xAB);
  EXPECT_TRUE(std::all_of(pcm.begin() + 2 * 4608, pcm.end(), [](std::uint8_t b) { return b == 0xAB; }));
  mp3_close(0);
}

TEST_F(Mp3Engine, DamagedAndTruncatedStreams) {
  const bytes file = zarvtest::read_file(path);
  // One harness plays all the files in turn, so a broken stream must also leave the engine fit for
  // the next one.
  harness h(4.0);
  // Cut short: what is there plays.
  const std::string cut =
      zarvtest::write_temp_file("cut.mp3", bytes(file.begin(), file.begin() + long(file.size() / 3)));
  ASSERT_EQ(h.select(cut), 0);
  // A third of the file is about 0.67 s, or 117600 bytes; the bound asks for 0.25 s.
  EXPECT_GT(h.play(mp3_play_thread).size(), 44100u);
  // Garbage through the middle: the frames around it still play.
  bytes damaged = file;
  // The pattern depends on the index alone, so each run damages the same sixth of the file in the
  // same way.
  for (std::size_t i = damaged.size() / 3; i < damaged.size() / 2; ++i) damaged[i] = std::uint8_t(i * 7919 >> 3);
  const std::string bad = zarvtest::write_temp_file("damaged.mp3", damaged);
  ASSERT_EQ(h.select(bad), 0);
  EXPECT_GT(h.play(mp3_play_thread).size(), 88200u);
  // No MPEG audio at all: the probe refuses it.
  msgbox_record::clear();
  // The result of select is not checked; the refusal shows in the silent playback and in the first
  // message recorded after the clear.
  h.select(zarvtest::write_temp_file("noise.mp3", bytes(20000, 0x11)), player_file_rec{});
  EXPECT_TRUE(h.play(mp3_play_thread).empty());
  ASSERT_FALSE(msgbox_record::shown().empty());
  EXPECT_EQ(msgbox_record::shown()[0].text, "不是MP3类型文件");
}

}  // namespace
