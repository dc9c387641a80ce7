// The MTV reader on files laid out block by block in the test: one in the
// layout ffmpeg reads (checked against ffprobe's packets), and small ones
// for the frame rules, the limits and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "mtv_reader.h"
#include "pmp/pmp.h"
#include "zarvtest/bytes.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

using namespace zarvtest;

namespace {

constexpr int BLOCK = 512;

struct mtv_spec {
  int width = 96, height = 64, bits = 16;
  bool rgb555 = true;
  int audio_value = 80;  // frame rate = (A / 4) / F
  int per_frame = 2;     // F: sound blocks per frame, each opened by 12 zero bytes
  int frames = 8;
  std::uint32_t segments = 8;
};

// Sound block k: 12 zero bytes and 500 bytes of the MP3 stream, or, with
// mark = false, 512 bytes of it (a block that continues the frame's sound).
void append_sound_block(bytes& f, const bytes& mp3, std::size_t& at, bool mark) {
  const std::size_t n = mark ? 500 : BLOCK;
  if (mark) f.resize(f.size() + 12, 0);
  for (std::size_t i = 0; i < n; ++i) f.push_back(at + i < mp3.size() ? mp3[at + i] : 0x55);
  at += n;
}

void append_picture(bytes& f, const mtv_spec& s, int frame) {
  const std::size_t p = std::size_t(s.width) * s.height * s.bits / 8;
  for (std::size_t i = 0; i < p; ++i) f.push_back(std::uint8_t(1 + (i * 7 + std::size_t(frame) * 13) % 250));
  f.resize((f.size() + BLOCK - 1) / BLOCK * BLOCK, 0x33);
}

bytes mtv_header(const mtv_spec& s) {
  bytes h(BLOCK, 0);
  std::memcpy(h.data(), "AMV", 3);
  put_le32(h, 7, s.segments);
  std::memcpy(h.data() + 43, "MP3", 3);
  h[46] = std::uint8_t(s.audio_value), h[47] = std::uint8_t(s.audio_value >> 8);
  h[48] = h[49] = 5, h[50] = s.rgb555 ? 5 : 6;
  h[51] = std::uint8_t(s.bits);
  h[52] = std::uint8_t(s.width), h[53] = std::uint8_t(s.width >> 8);
  h[54] = std::uint8_t(s.height), h[55] = std::uint8_t(s.height >> 8);
  const std::uint32_t p = std::uint32_t(s.width) * s.height * s.bits / 8;
  h[56] = std::uint8_t(p), h[57] = std::uint8_t(p >> 8);
  h[62] = std::uint8_t(s.per_frame), h[63] = std::uint8_t(s.per_frame >> 8);
  return h;
}

void finish(bytes& f) { put_le32(f, 3, static_cast<std::uint32_t>(f.size())); }

// Frames of F marked sound blocks and a picture: the layout ffmpeg reads.
bytes build_mtv(const mtv_spec& s, const bytes& mp3) {
  bytes f = mtv_header(s);
  std::size_t at = 0;
  for (int k = 0; k < s.frames; ++k) {
    for (int b = 0; b < s.per_frame; ++b) append_sound_block(f, mp3, at, true);
    append_picture(f, s, k);
  }
  finish(f);
  return f;
}

bytes fake_mp3() {
  bytes m = {0xFF, 0xF3, 0x84, 0xC4};  // MPEG-2 Layer III, 24 kHz, single channel
  for (int i = 4; i < 20000; ++i) m.push_back(std::uint8_t(1 + i % 200));
  return m;
}

struct mtv_frame {
  int sound_bytes = 0;
  bytes sound, picture;
};

mtv_frame get_frame(int k, int cap = 15360) {
  mtv_frame f;
  f.sound.resize(std::size_t(cap));
  f.picture.resize(1 << 16, 0xEE);
  int picture_len = -1;
  f.sound_bytes = mtv_getdata(k, f.sound.data(), cap, f.picture.data(), &picture_len);
  f.sound.resize(std::size_t(std::max(0, f.sound_bytes)));
  f.picture.resize(std::size_t(picture_len));
  return f;
}

}  // namespace

TEST(MtvReader, MatchesFfprobePackets) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string mp3_path = ffmpeg_make("s.mp3",
                                           "-f lavfi -i sine=frequency=300:sample_rate=44100 -t 1 -ac 1 -c:a "
                                           "libmp3lame -b:a 64k -write_xing 0 -id3v2_version 0 -f mp3");
  ASSERT_FALSE(mp3_path.empty());
  const bytes mp3 = read_file(mp3_path);
  mtv_spec s;
  const bytes file = build_mtv(s, mp3);
  const std::string path = write_temp_file("a.mtv", file);

  ASSERT_EQ(mtv_init(path.c_str()), 0);  // MPEG-1 sound
  int w, h, rate, sr, ch, value, mode, bits;
  double fps, duration;
  const int count = mtv_getvideo(&w, &h, &fps, &rate, &duration);
  EXPECT_EQ(count, s.frames * s.per_frame);  // every marked sound block starts an index entry
  EXPECT_EQ(w, 96);
  EXPECT_EQ(h, 64);
  EXPECT_EQ(fps, 10.0);
  EXPECT_EQ(rate, 16 * 10 * 64 * 96);
  EXPECT_EQ(duration, double(count / 10));  // spaced entries / frame rate
  EXPECT_EQ(mtv_getaudio(&sr, &ch, &value), 0);
  EXPECT_EQ(sr, 44100);
  EXPECT_EQ(ch, 1);
  EXPECT_EQ(value, 80);
  EXPECT_EQ(mtv_getpicinfo(&mode, &bits), 0);
  EXPECT_EQ(mode, MTV_MODE_555);
  EXPECT_EQ(bits, 16);

  bytes sound, pictures;
  for (int k = 0; k < count; ++k) {
    const mtv_frame f = get_frame(k);
    sound.insert(sound.end(), f.sound.begin(), f.sound.end());
    pictures.insert(pictures.end(), f.picture.begin(), f.picture.end());
  }
  EXPECT_EQ(mtv_close(), 0);

  // The sound is the MP3 stream the file was made of; the pictures are
  // ffprobe's video packets, read from the file by their positions and sizes
  // (its audio packets are the MP3 frames its parser rebuilds).
  const std::size_t sound_total = std::size_t(s.frames) * s.per_frame * 500;
  ASSERT_EQ(sound.size(), sound_total);
  EXPECT_TRUE(std::equal(sound.begin(), sound.end(), mp3.begin()));
  bytes ref_pictures;
  for (const auto& row : ffprobe_rows(path, "-select_streams v -show_entries packet=pos,size")) {
    ASSERT_EQ(row.size(), 2u);
    const auto size = std::stoul(row[0]), pos = std::stoul(row[1]);
    ref_pictures.insert(ref_pictures.end(), file.begin() + long(pos), file.begin() + long(pos + size));
  }
  EXPECT_EQ(ref_pictures.size(), std::size_t(s.frames) * 12288);
  EXPECT_EQ(pictures.size(), ref_pictures.size());
  EXPECT_TRUE(pictures == ref_pictures);
  const auto audio = ffprobe_rows(path, "-select_streams a -show_entries stream=sample_rate,channels");
  ASSERT_FALSE(audio.empty());
  EXPECT_EQ(sr, std::stoi(audio[0][0]));
  EXPECT_EQ(ch, std::stoi(audio[0][1]));
}

TEST(MtvReader, FrameWithUnmarkedSoundBlocks) {
  mtv_spec s;
  bytes f = mtv_header(s);
  const bytes mp3 = fake_mp3();
  std::size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    append_sound_block(f, mp3, at, true);
    append_sound_block(f, mp3, at, false);
    append_sound_block(f, mp3, at, false);
    append_picture(f, s, k);
  }
  finish(f);
  ASSERT_EQ(mtv_init(write_temp_file("b.mtv", f).c_str()), 1);  // MPEG-2 sound
  int sr, ch, value;
  mtv_getaudio(&sr, &ch, &value);
  EXPECT_EQ(sr, 24000);
  EXPECT_EQ(ch, 1);
  EXPECT_EQ(mtv_getvideo(nullptr, nullptr, nullptr, nullptr, nullptr), 3);
  const mtv_frame first = get_frame(0);
  EXPECT_EQ(first.sound_bytes, 500 + 512 + 512);
  EXPECT_TRUE(std::equal(first.sound.begin(), first.sound.end(), mp3.begin()));
  ASSERT_EQ(first.picture.size(), 12288u);
  EXPECT_TRUE(std::equal(first.picture.begin(), first.picture.end(), f.begin() + 512 + 3 * 512));
  // A sound buffer without room for the frame's sound and a block more.
  EXPECT_EQ(get_frame(1, 500 + 512 + 512 + 511).sound_bytes, 0);
  EXPECT_EQ(get_frame(1, 500 + 512 + 512 + 512).sound_bytes, 1524);
  // Frame numbers outside the index read nothing.
  EXPECT_EQ(get_frame(3).sound_bytes, 0);
  EXPECT_EQ(get_frame(-1).picture.size(), 0u);
  mtv_close();
}

TEST(MtvReader, FrameOfExactlyOnePicture) {
  mtv_spec s;
  bytes f = mtv_header(s);
  for (int k = 0; k < 2; ++k) {
    // 24 blocks: the frame mark and an MP3 header, then picture bytes.
    const std::size_t start = f.size();
    append_picture(f, s, k);
    std::memset(f.data() + start, 0, 12);
    f[start + 12] = 0xFF, f[start + 13] = 0xFB, f[start + 14] = 0x90, f[start + 15] = 0x44;
  }
  finish(f);
  ASSERT_EQ(mtv_init(write_temp_file("c.mtv", f).c_str()), 0);
  ASSERT_EQ(mtv_getvideo(nullptr, nullptr, nullptr, nullptr, nullptr), 2);
  const mtv_frame middle = get_frame(0, 1 << 15);
  EXPECT_EQ(middle.sound_bytes, 0);
  EXPECT_EQ(middle.picture.size(), 12288u);
  const mtv_frame last = get_frame(1, 1 << 15);
  EXPECT_EQ(last.sound_bytes, 500 + 23 * 512);
  EXPECT_TRUE(last.picture.empty());
  mtv_close();
}

TEST(MtvReader, IndexStopsAt43200Frames) {
  mtv_spec s;
  s.width = s.height = 16;  // one block of picture
  bytes f = mtv_header(s);
  f.resize(f.size() + std::size_t(43300) * BLOCK, 0);
  finish(f);
  ASSERT_EQ(mtv_init(write_temp_file("many.mtv", f).c_str()), 0);
  EXPECT_EQ(mtv_getvideo(nullptr, nullptr, nullptr, nullptr, nullptr), 43200);
  mtv_close();
  EXPECT_EQ(mtv_getvideo(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(MtvReader, Refusals) {
  EXPECT_EQ(mtv_init(temp_path("none.mtv").c_str()), MTV_ERR_OPEN);
  mtv_spec s;
  bytes ok = build_mtv(s, fake_mp3());
  struct row {
    const char* what;
    std::size_t at;
    std::uint8_t value;
    int result;
  };
  const row rows[] = {
      {"magic", 0, 'X', MTV_ERR_NOT_MTV},           {"codec", 43, 'W', MTV_ERR_NOT_MP3},
      {"no picture block", 54, 1, MTV_ERR_NOT_MTV},  // 96 x 1 pixels
      {"no sound blocks", 62, 0, MTV_ERR_NOT_MTV},  {"no frame rate", 46, 4, MTV_ERR_NOT_MTV},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    bytes bad = ok;
    bad[r.at] = r.value;
    EXPECT_EQ(mtv_init(write_temp_file("bad.mtv", bad).c_str()), r.result);
    EXPECT_EQ(mtv_getvideo(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  }
  EXPECT_EQ(mtv_init(write_temp_file("short.mtv", bytes(ok.begin(), ok.begin() + 300)).c_str()), MTV_ERR_NOT_MTV);
  EXPECT_EQ(mtv_close(), 0);
}

TEST(MtvReader, TruncatedAndLyingFilesReadOnlyWhatIsThere) {
  mtv_spec s;
  const bytes whole = build_mtv(s, fake_mp3());
  for (std::size_t cut = 512; cut < whole.size(); cut += 4000) {
    bytes f(whole.begin(), whole.begin() + long(cut));
    put_le32(f, 3, 0xFFFFFFF0u);  // a data end far past the file
    if (mtv_init(write_temp_file("cut.mtv", f).c_str()) < 0) continue;
    const int count = mtv_getvideo(nullptr, nullptr, nullptr, nullptr, nullptr);
    for (int k = 0; k < count; ++k) {
      const mtv_frame fr = get_frame(k, 1 << 16);
      EXPECT_LE(fr.sound.size() + fr.picture.size(), cut);
    }
    mtv_close();
  }
}
