// The SWF reader on laid-out movies (headers, tag forms, incremental
// appends, the index capacity) and the SWF branch of the probe on movies
// made by ffmpeg, compressed through zirezo, and broken.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/swf_reader.h"
#include "media_probe_support.h"
#include "project/codec_binding.h"
#include "project/media_probe.h"

using namespace probe_test;
using namespace zarvtest;

namespace {

// Bits written most significant first.
struct bit_writer {
  bytes out;
  int used = 8;
  void put(std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used == 8) out.push_back(0), used = 0;
      if ((v >> i) & 1) out.back() |= std::uint8_t(0x80 >> used);
      ++used;
    }
  }
};

bytes rect(int xmin, int xmax, int ymin, int ymax, int nbits = 15) {
  bit_writer w;
  w.put(std::uint32_t(nbits), 5);
  for (int v : {xmin, xmax, ymin, ymax}) w.put(std::uint32_t(v), nbits);
  return w.out;
}

struct swf_builder {
  bytes b;
  explicit swf_builder(const bytes& frame = rect(0, 6400, 0, 4800), std::uint8_t rate_lo = 0, std::uint8_t rate_hi = 12,
                       const char* sig = "FWS", std::uint32_t file_length = 1000) {
    b.assign(sig, sig + 3);
    b.push_back(6);
    append_le(b, file_length, 4);
    b.insert(b.end(), frame.begin(), frame.end());
    b.push_back(rate_lo);
    b.push_back(rate_hi);
    append_le(b, 20, 2);
  }
  swf_builder& tag(int code, const bytes& body, bool long_form = false) {
    if (long_form || body.size() >= 63) {
      append_le(b, std::uint32_t(code) << 6 | 63, 2);
      append_le(b, std::uint32_t(body.size()), 4);
    } else {
      append_le(b, std::uint32_t(code) << 6 | std::uint32_t(body.size()), 2);
    }
    b.insert(b.end(), body.begin(), body.end());
    return *this;
  }
  swf_builder& video_stream(int frames, int w, int h, int codec) {
    return tag(60, {1, 0, std::uint8_t(frames), std::uint8_t(frames >> 8), std::uint8_t(w), std::uint8_t(w >> 8),
                    std::uint8_t(h), std::uint8_t(h >> 8), 0, std::uint8_t(codec)});
  }
  // The reader waits for 32 bytes behind the file header: a filler tag
  // makes every movie long enough.
  swf_builder& end() { return tag(9, bytes(30, 0)).tag(0, {}); }
};

struct parser_deleter {
  void operator()(swfparse_rec* c) const { swf_parser_free(c); }
};
using parser_ptr = std::unique_ptr<swfparse_rec, parser_deleter>;

parser_ptr parse(const bytes& data, int* result) {
  g_swf_tag_count = 0;
  parser_ptr c(swf_parser_new());
  swf_parser_append(c.get(), data.data(), int(data.size()));
  *result = swf_parser_run(c.get());
  return c;
}

}  // namespace

TEST(SwfReader, FileAndMovieHeaders) {
  int r;
  auto c = parse(swf_builder().end().b, &r);
  EXPECT_EQ(r, SWF_END);
  EXPECT_EQ(c->compressed, 0);
  EXPECT_EQ(c->version, 6u);
  EXPECT_EQ(c->header_file_length, 1000u);
  EXPECT_EQ(c->width, 320);
  EXPECT_EQ(c->height, 240);
  EXPECT_EQ(c->frame_rate, 12.0);
  EXPECT_EQ(c->frame_count, 20u);
  EXPECT_EQ(swf_parser_run(c.get()), SWF_END);  // also on every later call

  c = parse(swf_builder(rect(300, 6419, -20, 4800), 0x80, 0x18, "CWS").end().b, &r);
  EXPECT_EQ(c->compressed, 1);
  EXPECT_EQ(c->width, 320);  // truncated; Xmin does not reduce it
  EXPECT_EQ(c->frame_rate, 24.5);
  c = parse(swf_builder(rect(0, 0, 0, 0, 0)).end().b, &r);
  EXPECT_EQ(c->width, 0);
  c = parse(swf_builder(rect(0, 1, 0, 1, 1)).end().b, &r);  // Nbits 1: a set bit is -1
  EXPECT_EQ(r, SWF_END);
  EXPECT_EQ(c->width, 0);

  for (const char* sig : {"GWS", "FWX"}) {
    c = parse(swf_builder(rect(0, 6400, 0, 4800), 0, 12, sig).end().b, &r);
    EXPECT_EQ(r, SWF_NOT_SWF) << sig;
    EXPECT_EQ(c->state, SWF_STATE_FILE_HEADER);
    EXPECT_EQ(c->version, 0u);
    EXPECT_EQ(swf_parser_run(c.get()), SWF_NOT_SWF);
  }
  c = parse(bytes{'F', 'W', 'S', 6, 0, 0, 0}, &r);
  EXPECT_EQ(r, SWF_NEED_DATA);
  // A complete movie header with fewer than 32 bytes behind the file header.
  const bytes short_movie = swf_builder().b;
  c = parse(short_movie, &r);
  EXPECT_EQ(r, SWF_NEED_DATA);
  EXPECT_EQ(c->state, SWF_STATE_MOVIE_HEADER);
  parser_ptr empty(swf_parser_new());
  EXPECT_EQ(swf_parser_run(empty.get()), SWF_NEED_DATA);
}

TEST(SwfReader, TagsStreamsAndIndex) {
  swf_builder m;
  m.tag(19, bytes(62, 1));        // short form, 62 bytes
  m.tag(61, bytes(10, 2), true);  // long form
  m.tag(18, {0x00, 0x20});        // SoundStreamHead, bit 1 clear: still 16 bits
  m.video_stream(5, 64, 48, 4).video_stream(7, 176, 144, 2);
  m.tag(45, {0x0D, 0x20}).tag(9, {1, 2, 3});  // SoundStreamHead2 with bit 1 clear: 8 bits
  int r;
  auto c = parse(m.end().b, &r);
  EXPECT_EQ(r, SWF_END);
  EXPECT_EQ(c->video_frames, 7);  // the second DefineVideoStream
  EXPECT_EQ(c->video_width, 176);
  EXPECT_EQ(c->video_height, 144);
  EXPECT_EQ(c->video_codec, 2);
  EXPECT_EQ(c->sound_rate, 44100);
  EXPECT_EQ(c->sound_channels, 2);
  EXPECT_EQ(c->sound_bits, 8);
  EXPECT_EQ(c->sound_format, 2);
  ASSERT_EQ(g_swf_tag_count, 2);
  EXPECT_EQ(g_swf_tag_index[0].code, 19);
  EXPECT_EQ(g_swf_tag_index[0].length, 62u);
  EXPECT_EQ(g_swf_tag_index[0].char_id, -1);
  EXPECT_EQ(c->data[g_swf_tag_index[0].offset], 1);
  EXPECT_EQ(c->data[g_swf_tag_index[0].offset - 2] & 63, 62);  // a 2-byte record header
  EXPECT_EQ(g_swf_tag_index[1].code, 61);
  EXPECT_EQ(g_swf_tag_index[1].length, 10u);
  EXPECT_EQ(g_swf_tag_index[1].offset, g_swf_tag_index[0].offset + 62 + 6);
  EXPECT_EQ(g_swf_tag_index[1].body, nullptr);  // no file image loaded

  // Bodies too short for their fields change nothing.
  swf_builder s;
  s.video_stream(3, 32, 32, 2).tag(60, {1, 0, 9, 0, 9, 0, 9, 0, 0}).tag(18, {0x0F});
  c = parse(s.end().b, &r);
  EXPECT_EQ(c->video_frames, 3);
  EXPECT_EQ(c->sound_rate, 0);
}

TEST(SwfReader, CutDataAndIncrementalAppends) {
  swf_builder m;
  for (int i = 0; i < 4; ++i) m.tag(61, bytes(40, std::uint8_t(i)));
  const bytes all = m.b;  // no End tag
  int r;
  auto c = parse(all, &r);
  EXPECT_EQ(r, SWF_NEED_DATA);
  EXPECT_EQ(g_swf_tag_count, 4);

  m.end();
  for (std::size_t cut : {std::size_t(3), std::size_t(20), all.size() - 20, all.size() - 1}) {
    g_swf_tag_count = 0;
    parser_ptr p(swf_parser_new());
    swf_parser_append(p.get(), m.b.data(), int(cut));
    EXPECT_EQ(swf_parser_run(p.get()), SWF_NEED_DATA) << cut;
    swf_parser_append(p.get(), m.b.data() + cut, int(m.b.size() - cut));
    EXPECT_EQ(swf_parser_run(p.get()), SWF_END) << cut;
    EXPECT_EQ(g_swf_tag_count, 4) << cut;
    EXPECT_EQ(p->width, 320) << cut;
  }
}

TEST(SwfReader, IndexHoldsOneEntryFewerThanItsCapacity) {
  swf_builder m;
  for (int i = 0; i < SWF_TAG_INDEX_CAPACITY + 1; ++i) m.tag(i % 2 ? 19 : 61, {});
  m.video_stream(1, 8, 8, 2);
  int r;
  auto c = parse(m.end().b, &r);
  EXPECT_EQ(r, SWF_END);
  EXPECT_EQ(g_swf_tag_count, SWF_TAG_INDEX_CAPACITY - 1);
  EXPECT_EQ(c->video_frames, 1);  // the parse went on past the full index
}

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
  EXPECT_EQ(f.media_kind, 3994);  // no sound stream head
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
