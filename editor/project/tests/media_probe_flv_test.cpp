// The FLV branch of the probe: files written by ffmpeg checked entry by
// entry against ffprobe's packets, and hand-built tag streams for VP6, the
// frame-rate rule, the refusals and the corrupt files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <map>
#include <random>

#include "media_probe_support.h"
#include "project/index_files.h"
#include "project/media_probe.h"

using namespace probe_test;
using namespace zarvtest;

namespace {

struct probed {
  int result = 0;
  infile_rec file{};
  vidx_file video;
  aidx_file audio;
};

// Probes path; reads back its index files and removes them.
void probe(const std::string& path, probed& out) {
  msgbox_record::clear();
  out.result = media_analyse_file(path.c_str(), &out.file);
  index_cleanup cleanup{out.file};
  // The first form always closes with its configuration length.
  if (out.file.video_index_path[0]) { EXPECT_EQ(vidx_read(out.file.video_index_path, true, out.video), INDEX_READ_OK); }
  if (out.file.audio_index_path[0]) { EXPECT_EQ(aidx_read(out.file.audio_index_path, out.audio), INDEX_READ_OK); }
}

// ---- ffmpeg-made files -------------------------------------------------------------

struct ffmpeg_row {
  const char* name;
  const char* codecs;  // ffmpeg output options
  int result;
  std::int32_t media_kind;
  int sample_rate, channels;
  const char* refusal;  // message text start when refused
};

const ffmpeg_row FFMPEG_ROWS[] = {
    {"flv1_mp3", "-c:v flv -c:a libmp3lame -ar 22050 -ac 1", 0, 4515, 22050, 1, nullptr},
    {"flv1_adpcm", "-c:v flv -c:a adpcm_swf -ar 22050 -ac 2", 0, 4514, 22050, 2, nullptr},
    {"flv1_pcm", "-c:v flv -c:a pcm_s16be -ar 11025 -ac 1", 0, 4513, 11025, 1, nullptr},
    {"flv1_aac", "-c:v flv -c:a aac -ar 44100 -ac 2", 0, 4523, 44100, 2, nullptr},
    {"h264_aac", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -ar 44100 -ac 2", 0, 5803, 44100, 2,
     nullptr},
    // As encoders write H.264 by default: B-pictures, which the decoder
    // gives only some pictures later.
    {"h264_main_b2", "-c:v libx264 -profile:v main -bf 2 -pix_fmt yuv420p -c:a aac -ar 44100 -ac 2", 0, 5803, 44100, 2,
     nullptr},
    {"h264_high_b3", "-c:v libx264 -profile:v high -bf 3 -pix_fmt yuv420p -c:a aac -ar 44100 -ac 2", 0, 5803, 44100, 2,
     nullptr},
    {"h264_default", "-c:v libx264 -c:a aac -ar 44100 -ac 2", 0, 5803, 44100, 2, nullptr},
    {"flv1_only", "-c:v flv -an", 0, 4512, 0, 0, nullptr},
    {"flv1_pcm_le", "-c:v flv -c:a pcm_s16le -ar 11025", -3, 0, 11025, 2, "暂时不支持文件"},
    {"flv1_pcm_u8", "-c:v flv -c:a pcm_u8 -ar 11025", -3, 0, 11025, 2, "暂时不支持文件"},
};

class FfmpegFlv : public ::testing::TestWithParam<ffmpeg_row> {};

// Every ffprobe packet is an entry with the tag's offset, length, time
// stamp and key flag; the only entries without a packet are the codec
// configuration tags (AVC/AAC packet type 0) and the end-of-sequence tag.
template <typename Entry>
void expect_entries_match(const std::vector<Entry>& entries, const std::vector<packet>& packets, const bytes& file,
                          int length_extra) {
  std::map<long long, const packet*> by_offset;
  for (const packet& p : packets) by_offset[p.pos + 12] = &p;
  std::size_t matched = 0;
  for (const Entry& e : entries) {
    auto it = by_offset.find(e.offset);
    if (it == by_offset.end()) {
      ASSERT_LT(std::size_t(e.offset), file.size());
      EXPECT_NE(file[std::size_t(e.offset)], 1) << "entry at " << e.offset << " has no packet";
      continue;
    }
    const packet& p = *it->second;
    ++matched;
    EXPECT_EQ(e.length, p.size + length_extra) << e.offset;
    EXPECT_EQ(e.time_ms, p.dts) << e.offset;
    if constexpr (std::is_same_v<Entry, vidx_entry_rec>) { EXPECT_EQ(e.frame_type == 1, p.key) << e.offset; }
  }
  EXPECT_EQ(matched, packets.size());
}

TEST_P(FfmpegFlv, IndexMatchesFfprobe) {
  REQUIRE_TOOL("ffmpeg");
  REQUIRE_TOOL("ffprobe");
  const ffmpeg_row& row = GetParam();
  const std::string path =
      ffmpeg_make(std::string(row.name) + ".flv",
                  std::string("-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 "
                              "-t 2 -g 10 ") +
                      row.codecs + " -f flv");
  ASSERT_FALSE(path.empty());
  probed p;
  probe(path, p);
  EXPECT_EQ(p.result, row.result);
  if (row.refusal) {
    expect_one_box(row.refusal, "Quvel多媒体FLV转换器");
    return;
  }
  EXPECT_TRUE(msgbox_record::shown().empty());
  const infile_rec& f = p.file;
  EXPECT_EQ(f.media_kind, row.media_kind);
  EXPECT_STREQ(f.format_name, "FLV");
  EXPECT_EQ(f.width, 64);
  EXPECT_EQ(f.height, 48);
  EXPECT_EQ(f.frame_rate, 25.0);
  EXPECT_EQ(f.sample_rate, row.sample_rate);
  EXPECT_EQ(f.channels, row.channels);
  EXPECT_EQ(f.audio_bits, row.sample_rate ? 16 : 0);
  EXPECT_EQ(f.file_size, int(std::filesystem::file_size(path)));
  EXPECT_EQ(f.listed, 0);

  const std::vector<packet> packets = ffprobe_packets(path);
  std::vector<packet> vp, ap;
  long long last = 0;
  for (const packet& k : packets) {
    (k.type == "video" ? vp : ap).push_back(k);
    last = std::max(last, k.dts);
  }
  // The duration is the last tag's time stamp (here behind the last packet
  // of either stream, or the H.264 end-of-sequence tag).
  const bytes raw = read_file(path);
  std::size_t tag = 13, last_tag = 0;
  while (tag + 11 <= raw.size()) {
    last_tag = tag;
    tag += 11 + (raw[tag + 1] << 16 | raw[tag + 2] << 8 | raw[tag + 3]) + 4;
  }
  const long long last_time = raw[last_tag + 4] << 16 | raw[last_tag + 5] << 8 | raw[last_tag + 6];
  EXPECT_LE(last_time, last);
  EXPECT_EQ(f.duration_s, last_time / 1000);
  EXPECT_EQ(f.frame_count, int(p.audio.entries.size()) + 1);

  const bytes file = read_file(path);
  const bool h264 = row.media_kind == 5803;
  const bool aac = (row.media_kind - MEDIAKIND_FLV) % 256 == 11;
  EXPECT_EQ(p.video.header.width, 64);
  EXPECT_EQ(p.video.header.height, 48);
  EXPECT_EQ(p.video.header.frame_rate, 25.0);
  expect_entries_match(p.video.entries, vp, file, h264 ? 4 : 0);
  const int sound_format = row.sample_rate ? (row.media_kind - MEDIAKIND_FLV) % 256 - 1 : -1;
  EXPECT_EQ(p.audio.header.sound_format, sound_format);
  EXPECT_EQ(p.audio.header.sample_rate, row.sample_rate);
  EXPECT_EQ(p.audio.header.channels, row.channels);
  EXPECT_EQ(p.audio.header.sample_bits, row.sample_rate ? 16 : 0);
  expect_entries_match(p.audio.entries, ap, file, aac ? 1 : 0);
  for (const aidx_entry_rec& e : p.audio.entries) {
    EXPECT_EQ(e.sound_format, sound_format + 1);
    EXPECT_EQ(e.sample_rate, row.sample_rate);
    EXPECT_EQ(e.channels, row.channels);
    EXPECT_EQ(e.sample_bits, 16);
    EXPECT_EQ(e.pcm_start | e.pcm_end | e.data_len | e.level_count, 0);
  }
  for (const vidx_entry_rec& e : p.video.entries) EXPECT_EQ(e.thumb_len, 0);

  if (h264) {
    const bytes& c = p.video.avc_config;
    ASSERT_GT(c.size(), 10u);
    EXPECT_EQ(bytes(c.begin(), c.begin() + 5), (bytes{0, 0, 0, 1, 0x67}));
    const bytes pps_start{0, 0, 0, 1, 0x68};
    EXPECT_NE(std::search(c.begin() + 4, c.end(), pps_start.begin(), pps_start.end()), c.end());
  } else {
    EXPECT_TRUE(p.video.avc_config.empty());
  }
  if (aac) {
    ASSERT_GE(p.audio.aac_config.size(), 2u);
    EXPECT_EQ(p.audio.aac_config[0], 0x12);  // AAC LC, 44100 Hz, stereo
    EXPECT_EQ(p.audio.aac_config[1], 0x10);
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, FfmpegFlv, ::testing::ValuesIn(FFMPEG_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- hand-built tag streams ------------------------------------------------------------

struct flv_builder {
  bytes b;
  flv_builder() {
    b = {'F', 'L', 'V', 1, 5};
    append_be(b, 9, 4);
    append_be(b, 0, 4);
  }
  // Appends a tag and the previous-tag-size that follows it.
  flv_builder& tag(int type, const bytes& body, std::uint32_t time, std::int64_t size_field = -1) {
    const std::size_t start = b.size();
    b.push_back(std::uint8_t(type));
    append_be(b, size_field < 0 ? std::uint32_t(body.size()) : std::uint32_t(size_field), 3);
    append_be(b, time & 0xFFFFFF, 3);
    b.push_back(std::uint8_t(time >> 24));
    append_be(b, 0, 3);
    b.insert(b.end(), body.begin(), body.end());
    append_be(b, std::uint32_t(b.size() - start), 4);
    return *this;
  }
};

// A VP6 key picture of 4 x 3 macroblocks (64 x 48) that the decoder accepts,
// or an inter picture; the coded data are noise.
bytes vp6_body(bool key, int seed) {
  std::mt19937 rng(seed);
  // Header byte, crop byte, then the picture header (a key picture carries
  // its macroblock counts).
  bytes body = key ? bytes{0x14, 0x00, 0x14, 0x46, 3, 4, 3, 4} : bytes{0x24, 0x00, 0x94};
  for (int i = 0; i < 300; ++i) body.push_back(std::uint8_t(rng()));
  return body;
}

flv_builder vp6_stream(const std::vector<std::uint32_t>& times) {
  flv_builder f;
  for (std::size_t i = 0; i < times.size(); ++i) f.tag(9, vp6_body(i == 0, int(i)), times[i]);
  return f;
}

}  // namespace

TEST(HandBuiltFlv, Vp6WithoutSound) {
  flv_builder f = vp6_stream({0, 40, 80, 120, 0x01000010});
  probed p;
  probe(write_temp_file("vp6.flv", f.b), p);
  ASSERT_EQ(p.result, 0) << (msgbox_record::shown().empty() ? "" : msgbox_record::shown()[0].text);
  EXPECT_EQ(p.file.media_kind, 4000 + 4 * 256);
  EXPECT_EQ(p.file.width, 64);
  EXPECT_EQ(p.file.height, 48);
  EXPECT_EQ(p.file.frame_count, 1);
  EXPECT_EQ(p.file.duration_s, 0x01000010 / 1000);  // the extended time stamp is the top byte
  ASSERT_EQ(p.video.entries.size(), 5u);
  EXPECT_EQ(p.video.entries[0].frame_type, 1);
  EXPECT_EQ(p.video.entries[1].frame_type, 2);
  EXPECT_EQ(p.video.entries[4].time_ms, 0x01000010);
  EXPECT_EQ(p.video.entries[0].offset, 13 + 11 + 1);
  EXPECT_EQ(p.video.entries[0].length, int(vp6_body(true, 0).size()) - 1);
  EXPECT_EQ(p.audio.header.sound_format, -1);
  EXPECT_EQ(p.audio.header.sample_rate | p.audio.header.channels | p.audio.header.sample_bits, 0);
  EXPECT_TRUE(p.audio.entries.empty());
  EXPECT_TRUE(p.audio.aac_config.empty());
}

TEST(HandBuiltFlv, FrameRateFromTheSecondAndThirdVideoTags) {
  struct row {
    std::uint32_t step;
    double rate;
  } rows[] = {{40, 25.0}, {33, 30.0}, {0, 0.0}, {1000, 1.0}};
  for (const row& r : rows) {
    probed p;
    probe(write_temp_file("rate.flv", vp6_stream({0, 100, 100 + r.step, 500}).b), p);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.file.frame_rate, r.rate) << r.step;
    EXPECT_EQ(p.video.header.frame_rate, r.rate) << r.step;
  }
}

TEST(HandBuiltFlv, ScreenVideoTagsAreNotIndexed) {
  flv_builder f = vp6_stream({0, 40});
  f.tag(9, {0x13, 1, 2, 3, 4, 5, 6, 7, 8}, 60);
  f.tag(9, vp6_body(false, 9), 80);
  probed p;
  probe(write_temp_file("screen_mid.flv", f.b), p);
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.video.entries.size(), 3u);

  f.tag(9, {0x13, 1, 2, 3, 4, 5, 6, 7, 8}, 120);  // the last video tag decides the codec
  probed last;
  probe(write_temp_file("screen_last.flv", f.b), last);
  EXPECT_EQ(last.result, -3);
  expect_one_box("暂时不支持文件", "Quvel多媒体FLV转换器");
}

TEST(HandBuiltFlv, EntriesBeyondTheCapacityAreNeitherIndexedNorCounted) {
  constexpr int CAPACITY = 180000;
  flv_builder f = vp6_stream({0});
  f.b.reserve(std::size_t(CAPACITY + 10) * 2 * 19);
  for (int i = 1; i <= CAPACITY + 5; ++i) {
    f.tag(9, {0x24, 0x00}, std::uint32_t(i) * 40);
    f.tag(8, {0x2E, 0x00}, std::uint32_t(i) * 40);  // MP3, 44 kHz, 16-bit, mono
  }
  probed p;
  probe(write_temp_file(".F4v", f.b), p);  // F4V is probed as FLV, whatever its case
  EXPECT_EQ(p.result, 0);
  EXPECT_STREQ(p.file.format_name, "FLV");
  EXPECT_EQ(p.video.entries.size(), std::size_t(CAPACITY));
  EXPECT_EQ(p.audio.entries.size(), std::size_t(CAPACITY));
  EXPECT_EQ(p.file.frame_count, CAPACITY + 1);
  EXPECT_EQ(p.file.duration_s, (CAPACITY + 5) * 40 / 1000);  // the last tag read, indexed or not
}

TEST(HandBuiltFlv, EightBitSoundIsRefusedWithoutIndexFiles) {
  flv_builder f = vp6_stream({0, 40, 80});
  f.tag(8, {0x2C, 1, 2, 3}, 0);  // MP3, 44 kHz, 8-bit, mono
  msgbox_record::clear();
  infile_rec file{};
  EXPECT_EQ(media_analyse_file(write_temp_file("u8.flv", f.b).c_str(), &file), -3);
  index_cleanup cleanup{file};
  expect_one_box("暂时不支持文件", "Quvel多媒体FLV转换器");
  EXPECT_NE(msgbox_record::shown()[0].text.find("是8位 的FLV音频编码"), std::string::npos);
  EXPECT_STREQ(file.video_index_path, "");
  EXPECT_STREQ(file.audio_index_path, "");
}

TEST(HandBuiltFlv, TwoProbesOfOneSecondKeepTheirOwnIndexFiles) {
  const std::string path = write_temp_file("twice.flv", vp6_stream({0, 40, 80}).b);
  probed a, b;
  msgbox_record::clear();
  a.result = media_analyse_file(path.c_str(), &a.file);
  b.result = media_analyse_file(path.c_str(), &b.file);
  index_cleanup ca{a.file}, cb{b.file};
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(b.result, 0);
  EXPECT_STRNE(a.file.video_index_path, b.file.video_index_path);
  EXPECT_STRNE(a.file.audio_index_path, b.file.audio_index_path);
  for (const char* name : {a.file.video_index_path, b.file.video_index_path})
    EXPECT_EQ(std::filesystem::file_size(name), VIDX_HEADER_SIZE + 3 * VIDX_ENTRY_SIZE + 4);
}

// Broken files: each is refused or indexed up to the damage, never read
// beyond what the file holds.
TEST(HandBuiltFlv, CorruptFiles) {
  const bytes good = vp6_stream({0, 40, 80}).b;
  struct row {
    const char* what;
    bytes data;
    int result;
    int video_entries;  // of an accepted file; -1: no index expected
  };
  std::vector<row> rows;
  rows.push_back({"empty file", {}, -3, -1});
  rows.push_back({"wrong signature", bytes{'F', 'L', 'V', 2, 5, 0, 0, 0, 9}, -3, -1});
  rows.push_back({"signature only", bytes{'F', 'L', 'V', 1}, -3, 0});
  {
    bytes b = good;
    b[5] = 0x7F;  // data offset far beyond the file
    rows.push_back({"data offset beyond the file", b, -3, 0});
  }
  rows.push_back({"cut inside the last tag", bytes(good.begin(), good.end() - 50), 0, 2});
  {
    flv_builder f = vp6_stream({0, 40});
    f.tag(9, vp6_body(false, 5), 80, 0xFFFFFF);  // size field beyond the end
    rows.push_back({"tag size beyond the file", f.b, 0, 2});
  }
  {
    flv_builder f = vp6_stream({0, 40});
    f.tag(9, {}, 80).tag(8, {}, 80);
    rows.push_back({"tags without data", f.b, 0, 2});
  }
  {
    flv_builder f = vp6_stream({0, 40});
    f.tag(8, {0xAF}, 0);  // AAC without its packet type
    rows.push_back({"AAC tag of one byte", f.b, 0, 2});
  }
  {
    flv_builder f;
    bytes seq{0x17, 0, 0, 0, 0, 1, 0x42, 0, 0x1E, 0xFF, 0xE1, 0x7F, 0xFF, 0x67};  // SPS length beyond the body
    seq.resize(40, 0);
    f.tag(9, seq, 0);
    f.tag(9, {0x17, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xF0, 0x65, 1, 2, 3, 4, 5, 6, 7, 8}, 40);  // NAL length past the end
    f.tag(9, {0x27, 1, 0, 0, 0, 0, 0, 0, 2, 0x41, 0}, 80);
    rows.push_back({"H.264 lengths beyond their tags", f.b, -1, 3});
  }
  {
    flv_builder f;
    bytes seq{0x17, 0, 0, 0, 0, 1, 0x42, 0, 0x1E, 0xFF, 0xE1, 0, 4, 0x67, 0x42, 0xFF, 0xFF, 1, 0, 1, 0x68};
    seq.resize(40, 0);
    f.tag(9, seq, 0);  // an SPS whose fields run out
    f.tag(9, {0x17, 1, 0, 0, 0, 0, 0, 0, 5, 0x67, 0x42, 0xFF, 0xFF, 0xFF}, 40);
    f.tag(9, {0x27, 1, 0, 0, 0, 0, 0, 0, 2, 0x41, 0}, 80);
    rows.push_back({"unreadable SPS", f.b, -1, 3});
  }
  {
    // An in-band SPS of 2^31 x 2^31 macroblocks.
    flv_builder f;
    bytes seq{0x17, 0, 0, 0, 0, 1, 0x42, 0, 0x1E, 0xFF, 0xE0, 0};
    seq.resize(40, 0);
    f.tag(9, seq, 0);
    bytes pic{0x17, 1,    0,    0,    0,    0,    0,    0,    27,   0x67, 0x42, 0x00,
              0x1E, 0xDA, 0x00, 0x00, 0x03, 0x00, 0x00, 0x80, 0x00, 0x00, 0x03, 0x00,
              0x00, 0x03, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x03, 0x00, 0x01, 0xC0};
    f.tag(9, pic, 40).tag(9, {0x27, 1, 0, 0, 0, 0, 0, 0, 2, 0x41, 0}, 80);
    rows.push_back({"SPS of 2^31 x 2^31 macroblocks", f.b, -1, 3});
  }
  {
    // A Sorenson picture header announcing 65535 x 65535 pixels.
    bytes body{0x12, 0x00, 0x00, 0x80, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x80};
    body.resize(40, 0);
    flv_builder f;
    f.tag(9, body, 0).tag(9, {0x22, 0, 0, 0x84, 0}, 40).tag(9, {0x22, 0, 0, 0x84, 0}, 80);
    rows.push_back({"H.263 picture header of 65535 x 65535", f.b, -1, 3});
  }
  for (const row& r : rows) {
    probed p;
    probe(write_temp_file("corrupt.flv", r.data), p);
    EXPECT_EQ(p.result, r.result) << r.what;
    EXPECT_EQ(msgbox_record::shown().size(), r.result < 0 ? 1u : 0u) << r.what;
    // A refused file keeps no index files.
    if (r.result < 0) {
      EXPECT_EQ(p.file.video_index_path[0], 0) << r.what;
      EXPECT_EQ(p.file.audio_index_path[0], 0) << r.what;
    } else if (r.video_entries >= 0) {
      EXPECT_NE(p.file.video_index_path[0], 0) << r.what;
      EXPECT_EQ(int(p.video.entries.size()), r.video_entries) << r.what;
    }
  }
  probed absent;
  probe(temp_path("absent.flv"), absent);
  EXPECT_EQ(absent.result, -3);
  expect_one_box("暂时不支持文件", "Quvel多媒体FLV转换器");
}

// Pictures above the 720 x 720 that the size detection's buffer holds by
// default get a buffer of the size their headers announce.
TEST(FfmpegFlvLarge, PicturesAbove720x720) {
  REQUIRE_TOOL("ffmpeg");
  const struct {
    const char* size;
    const char* codec;
    int width, height;
  } rows[] = {
      {"1024x576", "-c:v flv", 1024, 576},
      {"1024x576", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p", 1024, 576},
      // Not whole macroblocks: the parameter sets' cropping window gives
      // the size when the decoder (B-pictures) has given no picture yet.
      {"100x60", "-c:v libx264 -pix_fmt yuv420p -profile:v baseline", 100, 60},
      {"100x60", "-c:v libx264 -pix_fmt yuv420p -profile:v high", 100, 60},
  };
  for (const auto& row : rows) {
    const std::string path = ffmpeg_make("large.flv", std::string("-f lavfi -i testsrc=size=") + row.size +
                                                          ":rate=25 -t 0.4 " + row.codec + " -an -f flv");
    ASSERT_FALSE(path.empty());
    probed p;
    probe(path, p);
    EXPECT_EQ(p.result, 0) << row.codec;
    EXPECT_EQ(p.file.width, row.width) << row.codec;
    EXPECT_EQ(p.file.height, row.height) << row.codec;
  }
}

// A refused file leaves no index files in the dat folder and names none.
TEST(FfmpegFlvRefused, LeavesNoIndexFiles) {
  REQUIRE_TOOL("ffmpeg");
  const struct {
    const char* name;
    const char* sound;
  } rows[] = {
      {"nellymoser", "-c:a nellymoser -ar 22050 -ac 1"},
      {"pcm_le", "-c:a pcm_s16le -ar 11025"},
      {"pcm_u8", "-c:a pcm_u8 -ar 11025"},
  };
  temp_dir dat;
  ASSERT_FALSE(dat.path().empty());
  const std::string kept = index_dat_folder();
  index_dat_folder_set(dat.path().c_str());
  for (const auto& row : rows) {
    const std::string path = ffmpeg_make(std::string("refused_") + row.name + ".flv",
                                         std::string("-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i "
                                                     "sine=sample_rate=22050 -t 0.5 -c:v flv ") +
                                             row.sound + " -f flv");
    ASSERT_FALSE(path.empty()) << row.name;
    probed p;
    probe(path, p);
    EXPECT_EQ(p.result, -3) << row.name;
    EXPECT_STREQ(p.file.video_index_path, "") << row.name;
    EXPECT_STREQ(p.file.audio_index_path, "") << row.name;
    EXPECT_TRUE(std::filesystem::is_empty(dat.path())) << row.name;
  }
  index_dat_folder_set(kept.c_str());
}

TEST(MediaProbe, UnknownExtensionFillsOnlyPathAndSize) {
  const std::string path = write_temp_file("notes.txt", bytes(1234, 'x'));
  infile_rec file;
  std::memset(&file, 0x5A, sizeof file);
  msgbox_record::clear();
  EXPECT_EQ(media_analyse_file(path.c_str(), &file), 0);
  EXPECT_STREQ(file.path, path.c_str());
  EXPECT_EQ(file.file_size, 1234);
  EXPECT_EQ(file.media_kind, 0);
  EXPECT_EQ(file.video_index_path[0], 0);
  EXPECT_TRUE(msgbox_record::shown().empty());
  EXPECT_EQ(file_length(temp_path("absent").c_str()), 0);
}
