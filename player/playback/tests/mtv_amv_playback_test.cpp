// The MTV and AMV engine: AMV files ffmpeg writes (JPEG pictures, IMA
// ADPCM sound), MTV files laid out here block by block (no tool writes
// them) from ffmpeg's pictures and an MP3 stream. Sound against ffmpeg's
// decode, pictures against ffmpeg's frames, seeks and broken files.
#include "engine_harness.h"

#include "playback/mtv_amv_playback.h"
#include "shared/playback_state.h"
#include "video/video_output.h"
#include "zarvtest/bad_input.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using engine_test::bytes;
using engine_test::harness;

constexpr int BLOCK = 512;
// The reader takes a block that opens with 12 zero bytes for sound: the
// pictures have no black in them.
const char* const MTV_SOURCE =
    "-f lavfi -i testsrc=size=96x64:rate=10,lutrgb=r='max(val\\,40)':g='max(val\\,40)':b='max(val\\,40)'";

std::string make_amv(const std::string& name, double seconds) {
  return engine_test::make_media(name,
                                 "-f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i "
                                 "\"aevalsrc=0.5*sin(2*PI*440*t):s=22050\" -t " +
                                     std::to_string(seconds) +
                                     " -c:v amv -pix_fmt yuvj420p -c:a adpcm_ima_amv -ac 1 -block_size 2205 "
                                     "-strict -1 -f amv");
}

// An MTV file: a 512-byte header, then per picture one sound block (12
// zero bytes and 500 bytes of the MP3 stream) and the picture's 5-6-5
// pixels, first byte high, bottom row first, padded to 512 bytes. Without
// sound the sound blocks hold no MP3 stream and the header's audio value is
// 8 (a frame rate of 2; 0 leaves the reader without one).
struct mtv_file {
  std::string path;
  bytes mp3;  // the part of the stream the file holds
  int frames = 0;
};

mtv_file make_mtv(int frames, bool with_sound = true) {
  mtv_file m;
  const int w = 96, h = 64;
  const std::string raw =
      engine_test::make_media("mtv_pictures.raw", std::string(MTV_SOURCE) + " -frames:v " + std::to_string(frames) +
                                                      " -vf vflip -pix_fmt rgb565be -f rawvideo");
  const std::string mp3 =
      engine_test::make_media("mtv_sound.mp3",
                              "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*440*t):s=44100:d=4\" -ac 1 -c:a libmp3lame -b:a 64k "
                              "-write_xing 0 -id3v2_version 0 -f mp3");
  if (raw.empty() || mp3.empty()) return m;
  const bytes pictures = zarvtest::read_file(raw), sound = zarvtest::read_file(mp3);
  bytes f(BLOCK, 0);
  std::memcpy(f.data(), "AMV", 3);
  std::memcpy(f.data() + 43, "MP3", 3);
  const int audio_value = with_sound ? 40 : 8;  // frame rate = (value / 4) / sound blocks per picture = 10
  f[46] = audio_value;
  f[48] = f[49] = 5, f[50] = 6, f[51] = 16;
  f[52] = w, f[54] = h;
  const std::uint32_t p = w * h * 2;
  f[56] = std::uint8_t(p), f[57] = std::uint8_t(p >> 8);
  f[62] = 1;
  for (int k = 0; k < frames; ++k) {
    f.resize(f.size() + 12, 0);
    if (with_sound)
      f.insert(f.end(), sound.begin() + 500 * k, sound.begin() + 500 * (k + 1));
    else
      f.resize(f.size() + 500, 0);
    f.insert(f.end(), pictures.begin() + long(p) * k, pictures.begin() + long(p) * (k + 1));
    f.resize((f.size() + BLOCK - 1) / BLOCK * BLOCK, 0x33);
  }
  const std::uint32_t segments = std::uint32_t(frames), size = std::uint32_t(f.size());
  for (int i = 0; i < 4; ++i) f[7 + i] = std::uint8_t(segments >> (8 * i)), f[3 + i] = std::uint8_t(size >> (8 * i));
  m.path = zarvtest::write_temp_file("movie.mtv", f);
  m.mp3.assign(sound.begin(), sound.begin() + 500 * frames);
  m.frames = frames;
  return m;
}

struct MtvAmv : ::testing::Test {
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
  }
  // Plays, pausing once `pause_at` pictures are shown to look at the window.
  // The engine shows pictures as fast as the sound queue takes their sound,
  // so the file must hold sound well beyond what the queue takes for the
  // pause to land while it plays; an engine that has ended has closed the
  // window, and its picture is no paused frame.
  double played_picture_psnr(harness& h, const std::string& reference, int pause_at, int width, int height,
                             const std::string& shot_name) {
    const long before = video_frames_presented();
    h.start(mtv_amv_play_thread);
    if (!h.pump_until([&] { return video_frames_presented() - before >= pause_at; })) return 0;
    g_play_paused = 1;
    h.settle(video_frames_presented);
    const int shown = int(video_frames_presented() - before);
    if (g_play_running != 1) {
      ADD_FAILURE() << "the engine ended after " << shown << " pictures, before the pause landed";
      return 0;
    }
    const engine_test::captured shot = engine_test::capture_client(h.video_window());
    ui_test::render_to_png(h.video_window(), shot_name);
    g_play_paused = 0;
    return engine_test::psnr(shot, engine_test::ffmpeg_frame(reference, shown - 1, width, height), 0, 2);
  }
};

TEST_F(MtvAmv, AmvPicturesAndSound) {
  const std::string path = make_amv("movie.amv", 1.5);
  ASSERT_FALSE(path.empty());
  harness h(1.0);
  ASSERT_EQ(h.select(path), 0);
  EXPECT_EQ(g_file_table[0].type, PLAYER_TYPE_AMV);
  EXPECT_STREQ(g_file_table[0].type_name, "AMV");
  // The overlay shows full-range colour as video range: a little contrast is
  // lost, the picture stays.
  EXPECT_GT(played_picture_psnr(h, path, 6, 160, 120, "amv.png"), 20.0);
  ASSERT_TRUE(h.wait_end());
  const bytes reference = engine_test::ffmpeg_pcm(path);
  const bytes played = h.played();
  EXPECT_TRUE(played == reference) << engine_test::compare_pcm(played, reference).max_abs << " " << played.size() << " "
                                   << reference.size();
  EXPECT_EQ(h.status(), "文件" + path + "播放结束，请选择其它功能");
  EXPECT_TRUE(msgbox_record::shown().empty());
}

TEST_F(MtvAmv, MtvPicturesAndSound) {
  // 40 pictures: 2.5 s of sound, far more than the sound queue takes at once.
  const mtv_file m = make_mtv(40);
  ASSERT_FALSE(m.path.empty());
  harness h(1.0);
  ASSERT_EQ(h.select(m.path), 0);
  EXPECT_EQ(g_file_table[0].type, PLAYER_TYPE_MTV);
  const std::string source = engine_test::make_media(
      "mtv_source.mkv", std::string(MTV_SOURCE) + " -frames:v " + std::to_string(m.frames) + " -c:v ffv1");
  EXPECT_GT(played_picture_psnr(h, source, 5, 96, 64, "mtv.png"), 20.0);
  ASSERT_TRUE(h.wait_end());
  // The sound of the MP3 bytes the file holds (its last frame may be cut).
  const std::string part = zarvtest::write_temp_file("mtv_part.mp3", m.mp3);
  const bytes reference = engine_test::ffmpeg_pcm(part);
  const bytes played = h.played();
  EXPECT_LE(engine_test::compare_pcm(played, reference).max_abs, 4.0);
  EXPECT_NEAR(double(played.size()), double(reference.size()), 2 * 2304.0);
}

TEST_F(MtvAmv, AnMtvFileWithoutSoundIsRefused) {
  // The same pictures without sound: the probe refuses the file.
  const mtv_file m = make_mtv(10, false);
  ASSERT_FALSE(m.path.empty());
  harness h;
  EXPECT_EQ(h.select(m.path), -2);
  ASSERT_FALSE(msgbox_record::shown().empty());
  EXPECT_EQ(msgbox_record::shown().back().text, "文件" + m.path + ":分析错误");
  // With sound the same layout is taken.
  msgbox_record::clear();
  EXPECT_EQ(h.select(make_mtv(10).path), 0);
  EXPECT_TRUE(msgbox_record::shown().empty());
}

TEST(MtvPixels, FiveFiveFiveAndFiveSixFive) {
  unsigned char out[4] = {};
  const unsigned char red555[2] = {0x7C, 0x00}, red565[2] = {0xF8, 0x00};
  mtv_convert_picture(red555, 1, 1, 1, out);
  EXPECT_EQ(out[2], 0xF8);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[0], 0);
  mtv_convert_picture(red565, 1, 1, 2, out);
  EXPECT_EQ(out[2], 0xF8);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[0], 0);
}

TEST_F(MtvAmv, ASeekGoesToTheIndexOfThatSecond) {
  const std::string path = make_amv("long.amv", 4.0);
  harness h(1.0);
  ASSERT_EQ(h.select(path), 0);
  // Second 2 of 4: index 20 of 40 on.
  EXPECT_EQ(h.pictures_with_seek(mtv_amv_play_thread, 2), 20);
}

TEST_F(MtvAmv, DamagedAndTruncatedFiles) {
  const std::string path = make_amv("whole.amv", 1.5);
  const bytes file = zarvtest::read_file(path);
  harness h(4.0);
  ASSERT_EQ(h.select(path), 0);
  const player_file_rec rec = g_file_table[0];
  h.select(zarvtest::write_temp_file("cut.amv", bytes(file.begin(), file.begin() + long(file.size() / 2))), rec);
  h.play(mtv_amv_play_thread);
  EXPECT_EQ(g_play_running.load(), 0);
  // JPEG data overwritten: the loop ends at the first picture that does not decode.
  bytes damaged = file;
  for (std::size_t i = file.size() / 3; i < file.size() * 2 / 3; ++i) damaged[i] = std::uint8_t(i * 31);
  h.select(zarvtest::write_temp_file("damaged.amv", damaged), rec);
  h.play(mtv_amv_play_thread);
  EXPECT_EQ(g_play_running.load(), 0);
  EXPECT_NE(h.status().find("播放结束"), std::string::npos);
  // Not an AMV at all: the probe refuses it.
  msgbox_record::clear();
  EXPECT_LT(h.select(zarvtest::write_temp_file("noise.amv", bytes(5000, 7))), 0);
  EXPECT_FALSE(msgbox_record::shown().empty());
}

TEST_F(MtvAmv, PictureSizesNoPictureHasAreRefused) {
  // Three frames of a 32 x 32 AMV whose header claims another size: the
  // probe refuses them, and the engine, given their record, plays nothing.
  for (const char* name : {"amv-2147483647x128.amv", "amv-65535x128.amv", "amv-160x65535.amv"}) {
    SCOPED_TRACE(name);
    const std::string path = zarvtest::bad_input_path(name);
    harness h;
    msgbox_record::clear();
    EXPECT_EQ(h.select(path), -2);
    ASSERT_FALSE(msgbox_record::shown().empty());
    EXPECT_EQ(msgbox_record::shown().back().text, "文件" + path + ":分析错误");
    player_file_rec rec{};
    rec.type = PLAYER_TYPE_AMV;
    rec.seconds = 1;
    h.select(path, rec);
    const long before = video_frames_presented();
    EXPECT_TRUE(h.play(mtv_amv_play_thread).empty());
    EXPECT_EQ(video_frames_presented(), before);
    EXPECT_EQ(g_play_running.load(), 0);
  }
}

TEST_F(MtvAmv, APictureThatBreaksOffMidScanEndsItsFileWithNothingLeft) {
  // A fuzzed AMV whose JPEG data breaks off inside a picture's scan: the
  // decoder leaves through its error exit while a row is being read. The
  // file ends its playback; under the leak checker nothing it allocated for
  // that picture is left behind.
  const std::string path = zarvtest::bad_input_path("amv-picture-broken-mid-scan.amv");
  harness h;
  player_file_rec rec{};
  rec.type = PLAYER_TYPE_AMV;
  rec.seconds = 1;
  h.select(path, rec);
  h.play(mtv_amv_play_thread);
  EXPECT_EQ(g_play_running.load(), 0);
  EXPECT_FALSE(engine_thread_started());
}

}  // namespace
