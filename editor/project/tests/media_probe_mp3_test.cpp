// The MP3 branch: frame sync, the frame figures, VBR headers and ID3v2 tags,
// on files made by lame and on laid-out frame sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "media_probe_support.h"
#include "project/media_probe.h"

using namespace probe_test;
using namespace zarvtest;

namespace {

// count frames of frame_len bytes with the header h, zero payload.
bytes cbr_frames(std::size_t total, std::size_t frame_len, const bytes& h = {0xFF, 0xFB, 0x90, 0x64}) {
  bytes b(total, 0);
  for (std::size_t at = 0; at + 4 <= total; at += frame_len) std::copy(h.begin(), h.end(), b.begin() + long(at));
  return b;
}

bytes id3_tag(std::uint32_t body) {
  bytes t{'I', 'D', '3', 4, 0, 0};
  for (int shift : {21, 14, 7, 0}) t.push_back(std::uint8_t((body >> shift) & 0x7F));
  t.resize(10 + body, 0);
  return t;
}

bytes operator+(bytes a, const bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct probed_mp3 {
  int result;
  infile_rec file{};
};

probed_mp3 probe_mp3_file(const std::string& path) {
  msgbox_record::clear();
  probed_mp3 p{};
  p.result = media_analyse_file(path.c_str(), &p.file);
  index_cleanup cleanup{p.file};
  return p;
}

std::string make_wav(const std::string& name, int channels) {
  return ffmpeg_make(name, "-f lavfi -i sine=frequency=500:sample_rate=44100 -t 3 -ac " + std::to_string(channels) +
                               " -c:a pcm_s16le -f wav");
}

}  // namespace

TEST(Mp3Probe, LameVbrWithId3v2AndXing) {
  REQUIRE_TOOL("lame");
  REQUIRE_TOOL("ffmpeg");
  const std::string wav = make_wav("vbr.wav", 2);
  ASSERT_FALSE(wav.empty());
  const std::string mp3 = temp_path("vbr.mp3");
  ASSERT_EQ(std::system(("lame --quiet -V 4 --add-id3v2 --tt probe '" + wav + "' '" + mp3 + "'").c_str()), 0);
  const bytes raw = read_file(mp3);
  ASSERT_EQ(bytes(raw.begin(), raw.begin() + 3), (bytes{'I', 'D', '3'}));
  const int tag = 10 + (raw[6] << 21 | raw[7] << 14 | raw[8] << 7 | raw[9]);

  const probed_mp3 p = probe_mp3_file(mp3);
  ASSERT_EQ(p.result, 0);
  const infile_rec& f = p.file;
  EXPECT_EQ(f.media_kind, MEDIAKIND_MP3);
  EXPECT_STREQ(f.format_name, "MP3");
  // The first frame confirmed by two more at its own spacing: at or behind
  // the tag, on one of the frames ffprobe reads.
  const std::vector<packet> packets = ffprobe_packets(mp3);
  EXPECT_GE(f.data_offset, tag);
  EXPECT_TRUE(std::any_of(packets.begin(), packets.end(), [&](const packet& k) { return k.pos == f.data_offset; }))
      << f.data_offset;
  EXPECT_EQ(f.audio_format, 2);  // "Xing"
  EXPECT_EQ(f.sample_rate, 44100);
  EXPECT_EQ(f.channels, 2);
  EXPECT_GT(f.audio_bits, 0);
  EXPECT_EQ(f.file_size, int(raw.size()));
  // The Xing frame count is the number of audio frames ffprobe reads.
  EXPECT_EQ(f.frame_count, int(packets.size()));
  EXPECT_EQ(f.duration_s, 1152 * int(packets.size()) / 44100);
  EXPECT_EQ(f.video_index_path[0], 0);
  // A count the encoder got wrong: the frames from the first one taken on
  // are counted (the Xing frame, no packet to ffprobe, among them when the
  // first one taken is not behind it).
  const std::size_t count_at =
      std::search(raw.begin(), raw.end(), std::begin("Xing"), std::end("Xing") - 1) - raw.begin() + 8;
  ASSERT_LT(count_at + 4, raw.size());
  const int xing_frame = int(count_at) - 8 - 36;
  const int frames_held =
      int(std::count_if(packets.begin(), packets.end(), [&](const packet& k) { return k.pos >= f.data_offset; })) +
      (f.data_offset <= xing_frame ? 1 : 0);
  EXPECT_GT(frames_held, 100);
  for (std::uint32_t wrong : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    bytes patched = raw;
    for (int i = 0; i < 4; ++i) patched[count_at + i] = std::uint8_t(wrong >> (24 - 8 * i));
    const probed_mp3 q = probe_mp3_file(write_temp_file("vbr_wrong_count.mp3", patched));
    ASSERT_EQ(q.result, 0) << wrong;
    EXPECT_EQ(q.file.frame_count, frames_held) << wrong;
    EXPECT_EQ(q.file.duration_s, 1152 * frames_held / 44100) << wrong;
  }
  const std::string audio_index = f.audio_index_path;
  EXPECT_NE(audio_index.find("/dat/fau"), std::string::npos);
  EXPECT_EQ(audio_index.substr(audio_index.size() - 4), ".dat");
}

TEST(Mp3Probe, LameCbrFiguresFromTheSecondHeader) {
  REQUIRE_TOOL("lame");
  REQUIRE_TOOL("ffmpeg");
  const std::string wav = make_wav("cbr.wav", 1);
  const std::string mp3 = temp_path("cbr.mp3");
  ASSERT_EQ(std::system(("lame --quiet -b 64 -t '" + wav + "' '" + mp3 + "'").c_str()), 0);
  int bit_rate, frame_len, rate, channels, len, vbr, spf, vbr_frames = -7;
  const int first = mp3_file_info(mp3.c_str(), &bit_rate, &frame_len, &rate, &channels, &len, &vbr, &spf, &vbr_frames);
  const std::vector<packet> packets = ffprobe_packets(mp3);
  EXPECT_TRUE(std::any_of(packets.begin(), packets.end(), [&](const packet& k) { return k.pos == first; })) << first;
  EXPECT_EQ(bit_rate, 64);
  EXPECT_TRUE(frame_len == 208 || frame_len == 209) << frame_len;  // 209 with padding
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(vbr, 0);
  EXPECT_EQ(spf, 1152);
  EXPECT_EQ(vbr_frames, -7);  // untouched without a VBR header
  const probed_mp3 p = probe_mp3_file(mp3);
  EXPECT_EQ(p.file.frame_count, len / frame_len);
  EXPECT_EQ(p.file.duration_s, int(len * 8LL / 64000));
}

TEST(Mp3Probe, FrameSequencesAndTags) {
  struct row {
    const char* what;
    bytes data;
    int offset;
    int frame_count;
    int duration_s;
    int vbr;
  };
  // 48 frames (the last one cut) with a VBR header whose count is given:
  // taken when that many frames fit in the bytes, else the frames counted.
  const auto xing = [](std::uint32_t count) {
    bytes b = cbr_frames(20000, 417);
    std::memcpy(&b[36], "Xing\0\0\0\x0f", 8);
    for (int i = 0; i < 4; ++i) b[44 + i] = std::uint8_t(count >> (24 - 8 * i));
    return b;
  };
  const auto vbri = [](std::uint32_t count) {
    bytes b = cbr_frames(20000, 417);
    std::memcpy(&b[36], "VBRI", 4);
    for (int i = 0; i < 4; ++i) b[50 + i] = std::uint8_t(count >> (24 - 8 * i));
    return b;
  };
  const row rows[] = {
      {"1,000,000 bytes of 417-byte frames at 128 kbit/s", cbr_frames(1000000, 417), 0, 2398, 62, 0},
      {"Xing header of 40 frames", xing(40), 0, 40, 1, 2},
      {"VBRI header of 45 frames", vbri(45), 0, 45, 1, 1},
      {"Xing count 0", xing(0), 0, 48, 1, 2},
      {"Xing count 1", xing(1), 0, 48, 1, 2},
      {"Xing count 0x7FFFFFFF", xing(0x7FFFFFFF), 0, 48, 1, 2},
      {"Xing count 0xFFFFFFFF", xing(0xFFFFFFFF), 0, 48, 1, 2},
      {"Xing count of more frames than fit", xing(1000), 0, 48, 1, 2},
      {"VBRI count 0", vbri(0), 0, 48, 1, 1},
      {"VBRI count 1", vbri(1), 0, 48, 1, 1},
      {"VBRI count 0x7FFFFFFF", vbri(0x7FFFFFFF), 0, 48, 1, 1},
      {"VBRI count 0xFFFFFFFF", vbri(0xFFFFFFFF), 0, 48, 1, 1},
      {"short ID3v2 tag", id3_tag(300) + cbr_frames(20000, 417), 310, (310 + 20000) / 417, (310 + 20000) * 8 / 128000,
       0},
      {"ID3v2 tag longer than the first read", id3_tag(20000) + cbr_frames(20000, 417), 20010, 40010 / 417,
       40010 * 8 / 128000, 0},
      {"noise before the first frame", bytes(777, 0x11) + cbr_frames(20000, 417), 777, 20777 / 417, 20777 * 8 / 128000,
       0},
  };
  for (const row& r : rows) {
    const probed_mp3 p = probe_mp3_file(write_temp_file("seq.mp3", r.data));
    ASSERT_EQ(p.result, 0) << r.what;
    EXPECT_EQ(p.file.data_offset, r.offset) << r.what;
    EXPECT_EQ(p.file.frame_count, r.frame_count) << r.what;
    EXPECT_EQ(p.file.duration_s, r.duration_s) << r.what;
    EXPECT_EQ(p.file.audio_format, r.vbr) << r.what;
    EXPECT_EQ(p.file.audio_bits, 128) << r.what;
    EXPECT_EQ(p.file.sample_rate, 44100) << r.what;
    EXPECT_EQ(p.file.channels, 2) << r.what;  // joint stereo: mode bits 01 in 0x64
  }
}

TEST(Mp3Probe, RefusedFiles) {
  bytes huge_tag = id3_tag(0);
  huge_tag[6] = huge_tag[7] = huge_tag[8] = huge_tag[9] = 0x7F;  // 256 MB announced
  huge_tag = huge_tag + bytes(5000, 0) + cbr_frames(4000, 417);
  bytes reserved = cbr_frames(20000, 417, {0xFF, 0xEB, 0xFC, 0x64});  // reserved version and rate index
  struct row {
    const char* what;
    bytes data;
    int info_result;
  } rows[] = {
      {"fewer than 500 bytes", cbr_frames(499, 100), -1},
      {"no frame sync", bytes(9000, 0x42), -2},
      {"huge ID3v2 size", huge_tag, -2},
      {"ID3v2 tag that ends at the end", id3_tag(700), -2},
  };
  for (const row& r : rows) {
    const std::string path = write_temp_file("bad.mp3", r.data);
    int v[8] = {};
    EXPECT_EQ(mp3_file_info(path.c_str(), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]), r.info_result)
        << r.what;
    const probed_mp3 p = probe_mp3_file(path);
    EXPECT_EQ(p.result, -3) << r.what;
    expect_one_box("文件", "QuvelFLV编辑器");
    EXPECT_NE(msgbox_record::shown()[0].text.find("不是MP3 的编码文件"), std::string::npos);
  }
  // Reserved header values give zero figures, not a table overrun.
  const probed_mp3 p = probe_mp3_file(write_temp_file("reserved.mp3", reserved));
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.file.sample_rate, 0);
  EXPECT_EQ(p.file.audio_bits, 0);
  EXPECT_EQ(p.file.duration_s, 0);
  probed_mp3 absent = probe_mp3_file(temp_path("absent.mp3"));
  EXPECT_EQ(absent.result, -3);
}

TEST(Mp3Probe, FindSyncNeedsTwoMoreHeadersAtTheSameSpacing) {
  bytes b = cbr_frames(3000, 300);
  b[0] = 0xFF, b[1] = 0xFF;  // 0xFF 0xFF is no candidate
  b[600] = 0;                // the header at 2 x 300 is broken: the first confirmed one is at 300
  EXPECT_EQ(mp3_find_sync(b.data(), int(b.size())), 300);
  EXPECT_EQ(mp3_find_sync(b.data(), 200), -1);
  const bytes lone{0xFF, 0xFB, 0x90, 0x64};
  EXPECT_EQ(mp3_find_sync((lone + bytes(1000, 0)).data(), 1004), -1);
  const unsigned char be[4] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(read_be32(be), 0x12345678u);
}
