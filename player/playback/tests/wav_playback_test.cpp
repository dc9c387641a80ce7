// The WAV engine end to end: what reaches the sound device against
// ffmpeg's decode of the file, for plain PCM and the ADPCM codings; seeks
// on block boundaries, pause and stop; refused and broken files.
#include "engine_harness.h"

#include "shared/playback_state.h"
#include "playback/wav_playback.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using engine_test::bytes;
using engine_test::harness;

// Left and right carry different tones at different levels, so swapped or mixed channels would not
// match the reference. The trailing space lets the tests append their encoder options.
const char* const TONE = "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):s=22050:d=1.3\" ";

struct wav_case {
  const char* name;
  const char* codec;  // ffmpeg's encoder
  int channels;
  int format_tag;
};

// Reads two bytes, low one first, without a bounds check: 0x11 0x00 gives 17. The file must reach
// past at + 1.
std::uint16_t le16(const bytes& b, std::size_t at) { return std::uint16_t(b[at] | (b[at + 1] << 8)); }

class WavPlayback : public ::testing::TestWithParam<wav_case> {
protected:
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
  }
};

TEST_P(WavPlayback, TheDeviceReceivesTheDecodedFileWhole) {
  const wav_case& c = GetParam();
  const std::string path = engine_test::make_media(
      std::string(c.name) + ".wav", std::string(TONE) + "-ac " + std::to_string(c.channels) + " -c:a " + c.codec);
  ASSERT_FALSE(path.empty());
  const bytes file = zarvtest::read_file(path);
  // Offset 20 is 12 bytes of RIFF header plus the 8 bytes that open the first chunk, which is
  // taken to be "fmt ". A mismatch points to the encoder's output, not to the engine.
  ASSERT_EQ(le16(file, 20), c.format_tag) << "ffmpeg wrote another layout";
  // 8-bit PCM reaches the device unchanged as unsigned bytes, while ADPCM comes out as 16-bit
  // samples, so the reference takes the format of the engine's output.
  const bytes reference = engine_test::ffmpeg_pcm(path, "", std::string(c.codec) == "pcm_u8" ? "u8" : "s16le");
  ASSERT_FALSE(reference.empty());
  harness h;
  h.select(path, player_file_rec{});
  const bytes played = h.play(wav_play_thread);
  EXPECT_EQ(played.size(), reference.size());
  EXPECT_TRUE(played == reference) << engine_test::compare_pcm(played, reference).max_abs;
  EXPECT_EQ(g_play_running.load(), 0);
  EXPECT_EQ(h.status(), "文件" + path + "播放结束，请选择其它功能");
  // wav_stream_file leaves the slider at the last position read, so 0 shows that the end of the
  // run set it back.
  EXPECT_EQ(h.slider_pos(), 0);
  EXPECT_TRUE(msgbox_record::shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Codings, WavPlayback,
                         ::testing::Values(wav_case{"pcm16_stereo", "pcm_s16le", 2, 1},
                                           wav_case{"pcm8_mono", "pcm_u8", 1, 1},
                                           wav_case{"ima_stereo", "adpcm_ima_wav", 2, 17},
                                           wav_case{"ms_mono", "adpcm_ms", 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The play time counts the samples, whatever byte rate the header gives
// (ffmpeg writes a round guess into the IMA and Microsoft ADPCM headers).
TEST(WavSeconds, ComeFromTheSamplesOfEveryCoding) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string sweep = "-f lavfi -i \"sine=f=300:r=44100:d=7.4\" ";
  for (const char* codec : {"pcm_s16le", "adpcm_ima_wav", "adpcm_ms"}) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(std::string(codec) + " " + std::to_string(channels));
      const std::string path =
          engine_test::make_media(std::string("seconds_") + codec + std::to_string(channels) + ".wav",
                                  sweep + "-ac " + std::to_string(channels) + " -c:a " + codec);
      ASSERT_FALSE(path.empty());
      wav_layout layout;
      ASSERT_GT(wav_read_header(path.c_str(), nullptr, nullptr, &layout), 0);
      // The sweep lasts 7.4 s and both ways of counting cut to whole seconds. For ADPCM a partly
      // filled last block counts in full, and the 0.6 s up to 8 leaves room for that.
      EXPECT_EQ(wav_seconds(layout), 7);
    }
  }
}

struct WavEngine : ::testing::Test {
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
  }
  std::string tone(const std::string& name, const std::string& codec, int channels = 2) {
    return engine_test::make_media(name, std::string(TONE) + "-ac " + std::to_string(channels) + " -c:a " + codec);
  }
};

TEST_F(WavEngine, ASeekLandsOnABlockOfTheDataChunk) {
  for (const char* codec : {"pcm_s16le", "adpcm_ms"}) {
    SCOPED_TRACE(codec);
    const std::string path = tone(std::string("seek_") + codec + ".wav", codec);
    wav_layout layout;
    ASSERT_GT(wav_read_header(path.c_str(), nullptr, nullptr, &layout), 0);
    const bytes reference = engine_test::ffmpeg_pcm(path);
    harness h(2.0);
    h.select(path, player_file_rec{});
    h.start(wav_play_thread);
    // wav_stream_file zeroes g_seek_request before its loop, so the request is set only once sound
    // has come out; set earlier it could be lost.
    ASSERT_TRUE(h.pump_until([&] { return h.played().size() > 8192; }));
    // An odd byte offset inside the data: playback goes on from the block
    // it lies in.
    const unsigned target = unsigned(layout.data_offset + layout.data_bytes / 2 + 3);
    g_seek_request = target;
    ASSERT_TRUE(h.wait_end());
    const bytes played = h.played();
    const long align = layout.format.nBlockAlign;
    // The same rounding as wav_reader::aligned: with 4-byte blocks, a target 1003 bytes into the
    // data gives block 250, which starts at byte 1000.
    const long block = (long(target) - long(layout.data_offset)) / align;
    // The reference's PCM from that block on ends what was played.
    const long pcm_per_block = long(reference.size()) / (long(layout.data_bytes) / align);
    // This holds for Microsoft ADPCM too, since each block starts with its own predictor state and
    // decodes without the ones before it.
    const bytes tail(reference.begin() + block * pcm_per_block, reference.end());
    // What played before the jump comes first and its length depends on timing, so only the end of
    // the output is compared.
    ASSERT_GE(played.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), played.end() - long(tail.size())));
    EXPECT_EQ(g_seek_request.load(), 0u);
  }
}

TEST_F(WavEngine, PauseHoldsTheSoundAndResumeLosesNothing) {
  const std::string path = tone("pause.wav", "pcm_s16le");
  const bytes reference = engine_test::ffmpeg_pcm(path);
  harness h(2.0);
  h.select(path, player_file_rec{});
  // What the queue held goes on playing, then the sound stands still.
  const harness::paused_run run = h.play_with_pause(wav_play_thread, 20000);
  ASSERT_TRUE(run.reached_pause);
  EXPECT_TRUE(run.stood_still);
  // The pause must come before the whole file was played, or silence afterwards would prove
  // nothing.
  EXPECT_LT(run.held, reference.size());
  EXPECT_TRUE(run.played == reference);
}

TEST_F(WavEngine, StopEndsThePlaybackWithItsEndText) {
  const std::string path = tone("stop.wav", "pcm_s16le");
  harness h(1.0);
  h.select(path, player_file_rec{});
  h.start(wav_play_thread);
  ASSERT_TRUE(h.pump_until([&] { return h.played().size() > 4096; }));
  // The engine's loop looks at this flag before each chunk, so it leaves at the next pass without
  // reading the rest.
  g_play_running = 0;
  ASSERT_TRUE(h.wait_end(5000));
  EXPECT_LT(h.played().size(), engine_test::ffmpeg_pcm(path).size());
  EXPECT_EQ(h.status(), "文件" + path + "播放结束，请选择其它功能");
  EXPECT_FALSE(engine_thread_started());
}

TEST_F(WavEngine, CodingsItCannotPlayAreRefusedWithAMessage) {
  const std::string path = tone("float.wav", "pcm_f32le");
  harness h;
  h.select(path, player_file_rec{});
  EXPECT_TRUE(h.play(wav_play_thread).empty());
  const auto boxes = msgbox_record::shown();
  // The layout check at the start of wav_play_thread shows no box itself, so a refusal gives
  // exactly one.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "不支持该WAVE文件的声音编码");
  EXPECT_EQ(h.status(), "文件" + path + "播放结束，请选择其它功能");
}

TEST_F(WavEngine, DamagedAndTruncatedFiles) {
  const std::string path = tone("whole.wav", "pcm_s16le");
  bytes file = zarvtest::read_file(path);
  const bytes reference = engine_test::ffmpeg_pcm(path);
  harness h;
  // Cut in the middle of the data: what the file holds plays.
  const std::string cut =
      zarvtest::write_temp_file("cut.wav", bytes(file.begin(), file.begin() + long(file.size() / 2)));
  h.select(cut, player_file_rec{});
  const bytes played = h.play(wav_play_thread);
  // parse_wav limits data_bytes to what the file holds. Half the file holds slightly less than
  // half the sound because of the header, so a third is a loose lower bound.
  EXPECT_GT(played.size(), reference.size() / 3);
  EXPECT_TRUE(std::equal(played.begin(), played.end(), reference.begin()));
  // Not a RIFF file, and a header cut before its data chunk: refused.
  bytes broken = file;
  std::memcpy(broken.data(), "RIFX", 4);
  // After the 12-byte RIFF header and the 8-byte chunk header, 30 bytes leave only 10 of the 16
  // that "fmt " needs, so parse_wav returns -3; the changed tag gives -2. Both end in the same
  // message.
  for (const bytes& b : {broken, bytes(file.begin(), file.begin() + 30)}) {
    msgbox_record::clear();
    h.select(zarvtest::write_temp_file("broken.wav", b), player_file_rec{});
    EXPECT_TRUE(h.play(wav_play_thread).empty());
    ASSERT_EQ(msgbox_record::shown().size(), 1u);
    EXPECT_EQ(msgbox_record::shown()[0].text, "WAVE文件分析失败，可能不是WAVE文件");
  }
}

}  // namespace
