// The SWF branch of the probe on movies made by ffmpeg, laid out by hand,
// compressed through zirezo, and broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "flash/swf_reader.h"
#include "media_probe_support.h"
#include "project/codec_binding.h"
#include "project/media_probe.h"
#include "swf_builder.h"

using namespace probe_test;
using namespace swf_test;
using namespace zarvtest;

// ---- the probe's SWF branch ---------------------------------------------------------

namespace {

// A video stream header announcing `announced` frames, followed by `held`
// VideoFrame tags of the stream.
swf_builder video_movie(int announced, int held, int w = 176, int h = 144, int codec = 2,
                        swf_builder movie = swf_builder()) {
  movie.video_stream(announced, w, h, codec);
  for (int k = 0; k < held; ++k)
    movie.tag(SWFTAG_VIDEO_FRAME, {1, 0, std::uint8_t(k), std::uint8_t(k >> 8), 0, 0, 0x84});
  return movie;
}

}  // namespace

class SwfProbe : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_EQ(codec_load_zirezo(), 0); }
  static void TearDownTestSuite() { codec_free_zirezo(); }

  static std::string ffmpeg_swf() {
    return ffmpeg_make("movie.swf",
                       "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=sample_rate=22050 -t 2 -c:v flv "
                       "-c:a libmp3lame -ar 22050 -ac 1 -f swf");
  }

  // The movie's first 8 bytes ('C' for 'F') and its compressed body.
  static bytes compress_movie(const bytes& fws) {
    bytes out(fws.size() * 2 + 64);
    unsigned long out_len = out.size() - 8;
    EXPECT_EQ(zirezo_binding.compress(out.data() + 8, &out_len, fws.data() + 8, fws.size() - 8), 0);
    std::copy(fws.begin(), fws.begin() + 8, out.begin());
    out[0] = 'C';
    out.resize(8 + out_len);
    return out;
  }

  int probe(const bytes& data, infile_rec& file) {
    msgbox_record::clear();
    return media_analyse_file(write_temp_file("probe.swf", data).c_str(), &file);
  }
};

// A movie without sound is still an SWF (not 3995 - 1, the MTV kind).
TEST_F(SwfProbe, MovieWithoutSoundIsAnSwf) {
  REQUIRE_TOOL("ffmpeg");
  const std::string path = ffmpeg_make("silent.swf", "-f lavfi -i testsrc=size=64x48:rate=10 -t 2 -c:v flv -an -f swf");
  ASSERT_FALSE(path.empty());
  infile_rec f{};
  ASSERT_EQ(probe(read_file(path), f), 0);
  EXPECT_EQ(f.media_kind, MEDIAKIND_SWF);
  EXPECT_NE(f.media_kind, MEDIAKIND_MTV);
  EXPECT_EQ(f.audio_format, -1) << "no sound stream";
  EXPECT_EQ(f.frame_count, 20);
}

TEST_F(SwfProbe, MovieMadeByFfmpeg) {
  REQUIRE_TOOL("ffmpeg");
  REQUIRE_TOOL("ffprobe");
  const std::string path = ffmpeg_swf();
  ASSERT_FALSE(path.empty());
  const bytes movie = read_file(path);
  for (const bytes& data : {movie, compress_movie(movie)}) {
    infile_rec f{};
    ASSERT_EQ(probe(data, f), 0);
    EXPECT_TRUE(msgbox_record::shown().empty());
    EXPECT_EQ(f.media_kind, MEDIAKIND_SWF + 2);  // MP3 stream sound
    EXPECT_STREQ(f.format_name, "SWF");
    EXPECT_EQ(f.width, 64);
    EXPECT_EQ(f.height, 48);
    EXPECT_EQ(f.frame_rate, 10.0);
    EXPECT_EQ(f.frame_count, 20);
    EXPECT_EQ(f.duration_s, 2);
    EXPECT_EQ(f.sample_rate, 22050);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.audio_bits, 16);
    EXPECT_EQ(f.audio_format, 2);
    EXPECT_EQ(f.file_size, int(data.size()));
    EXPECT_EQ(f.video_index_path[0] | f.audio_index_path[0], 0);
    EXPECT_EQ(g_swf_file, nullptr);
  }

  // The index the loader builds: each video packet of ffprobe is a
  // VideoFrame body (stream id and frame number, then the picture).
  g_swf_tag_count = 0;
  g_swf_parser = swf_parser_new();
  ASSERT_EQ(swf_load_file(path.c_str()), 0);
  std::vector<const swftag_rec*> frames;
  for (int i = 0; i < g_swf_tag_count; ++i) {
    const swftag_rec& t = g_swf_tag_index[i];
    EXPECT_EQ(t.body, g_swf_file + t.offset);
    if (t.code == SWFTAG_VIDEO_FRAME) frames.push_back(&t);
  }
  std::vector<packet> video;
  for (const packet& p : ffprobe_packets(path))
    if (p.type == "video") video.push_back(p);
  ASSERT_EQ(frames.size(), video.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const long long header = (movie[std::size_t(video[i].pos)] & 63) == 63 ? 6 : 2;
    EXPECT_EQ(frames[i]->offset, video[i].pos + header) << i;
    EXPECT_EQ(frames[i]->length, std::uint32_t(video[i].size + 4)) << i;
  }
  swf_parser_free(g_swf_parser);
  g_swf_parser = nullptr;
  std::free(g_swf_file);
  g_swf_file = nullptr;
}

// ffmpeg's movie with its stream header's figures replaced: a frame count
// the file does not hold gives way to the frames it holds; a picture size
// no decoder takes is refused.
TEST_F(SwfProbe, FfmpegMovieWithImpossibleStreamHeader) {
  REQUIRE_TOOL("ffmpeg");
  const std::string path = ffmpeg_swf();
  ASSERT_FALSE(path.empty());
  const bytes movie = read_file(path);
  const bytes stream_tag{0x0A, 0x0F};  // DefineVideoStream, 10 bytes
  const auto at = std::search(movie.begin(), movie.end(), stream_tag.begin(), stream_tag.end()) - movie.begin() + 2;
  ASSERT_LT(std::size_t(at) + 10, movie.size());
  const auto patched = [&](int field, std::uint16_t a, std::uint16_t b) {
    bytes m = movie;
    m[std::size_t(at + field)] = std::uint8_t(a), m[std::size_t(at + field + 1)] = std::uint8_t(a >> 8);
    m[std::size_t(at + field + 2)] = std::uint8_t(b), m[std::size_t(at + field + 3)] = std::uint8_t(b >> 8);
    return m;
  };
  infile_rec f{};
  ASSERT_EQ(probe(patched(2, 65535, 64), f), 0);  // 65535 frames announced in a 2-second movie
  EXPECT_EQ(f.frame_count, 20);
  EXPECT_EQ(f.duration_s, 2);
  for (std::uint16_t side : {0, 65535}) {
    EXPECT_EQ(probe(patched(4, side, side), f), -1) << side;
    expect_one_box("不支持该文件", "Quvel多媒体播放器");
  }
}

TEST_F(SwfProbe, HandBuiltMoviesAndRefusals) {
  infile_rec f{};
  ASSERT_EQ(probe(video_movie(30, 30).end().b, f), 0);
  EXPECT_EQ(f.media_kind, MEDIAKIND_SWF);  // no sound stream head: an SWF still, not the MTV kind
  EXPECT_EQ(f.audio_format, -1);
  EXPECT_EQ(f.frame_count, 30);
  EXPECT_EQ(f.duration_s, 2);  // 30 frames at 12 per second

  ASSERT_EQ(probe(video_movie(30, 30, 176, 144, 2, swf_builder(rect(0, 6400, 0, 4800), 0, 0)).end().b, f), 0);
  EXPECT_EQ(f.duration_s, 0);

  // The stream header's count against the frames the file holds: 36 frames
  // at 12 a second are 3 seconds, whatever the header says.
  for (int announced : {65535, 1, 0}) {
    ASSERT_EQ(probe(video_movie(announced, 36).end().b, f), 0) << announced;
    EXPECT_EQ(f.frame_count, 36) << announced;
    EXPECT_EQ(f.duration_s, 3) << announced;
  }

  // A body that inflates to more than three times the file's length.
  swf_builder big;
  big.video_stream(30, 176, 144, 2).tag(2, bytes(200000, 0));
  const bytes squeezed = compress_movie(big.end().b);

  struct row {
    const char* what;
    bytes data;
    const char* text;
  } rows[] = {
      {"VP6 video", video_movie(30, 30, 176, 144, 4).end().b, "不支持该文件"},
      {"picture of 65535 x 65535", video_movie(30, 30, 65535, 65535).end().b, "不支持该文件"},
      {"picture of 0 x 0", video_movie(30, 30, 0, 0).end().b, "不支持该文件"},
      {"picture of 176 x 0", video_movie(30, 30, 176, 0).end().b, "不支持该文件"},
      {"stream header without its frames", video_movie(65535, 0).end().b, "文件"},
      {"no video stream", swf_builder().tag(19, {1, 2}).end().b, "文件"},
      {"body inflating beyond three times the file", squeezed, "文件"},
      {"compressed body that is no zlib stream", bytes{'C', 'W', 'S', 6, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7}, "文件"},
      {"fewer than 10 bytes", bytes{'F', 'W', 'S', 6, 1}, "文件"},
      {"not a movie", bytes(100, 'x'), "文件"},
      {"cut inside the video stream tag",
       [] {
         bytes b = swf_builder().video_stream(30, 176, 144, 2).b;
         b.resize(b.size() - 3);
         return b;
       }(),
       "文件"},
  };
  for (const row& r : rows) {
    infile_rec g{};
    EXPECT_EQ(probe(r.data, g), -1) << r.what;
    expect_one_box(r.text, "Quvel多媒体播放器");
    if (std::strstr(r.what, "without its frames")) {
      EXPECT_NE(msgbox_record::shown()[0].text.find("没有发现视频编码信息"), std::string::npos);
    }
    EXPECT_EQ(g_swf_file, nullptr) << r.what;
  }
}
