// The SWF branch of the probe on movies made by ffmpeg, laid out by hand,
// compressed through zirezo, and broken.
#include <gtest/gtest.h>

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

TEST_F(SwfProbe, HandBuiltMoviesAndRefusals) {
  infile_rec f{};
  ASSERT_EQ(probe(swf_builder().video_stream(30, 176, 144, 2).end().b, f), 0);
  EXPECT_EQ(f.media_kind, MEDIAKIND_SWF);  // no sound stream head: an SWF still, not the MTV kind
  EXPECT_EQ(f.audio_format, -1);
  EXPECT_EQ(f.duration_s, 2);  // 30 frames at 12 per second

  swf_builder zero_rate(rect(0, 6400, 0, 4800), 0, 0);
  ASSERT_EQ(probe(zero_rate.video_stream(30, 176, 144, 2).end().b, f), 0);
  EXPECT_EQ(f.duration_s, 0);

  // A body that inflates to more than three times the file's length.
  swf_builder big;
  big.video_stream(30, 176, 144, 2).tag(2, bytes(200000, 0));
  const bytes squeezed = compress_movie(big.end().b);

  struct row {
    const char* what;
    bytes data;
    const char* text;
  } rows[] = {
      {"VP6 video", swf_builder().video_stream(30, 176, 144, 4).end().b, "不支持该文件"},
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
    EXPECT_EQ(g_swf_file, nullptr) << r.what;
  }
}
