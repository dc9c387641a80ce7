// The SWF reader on laid-out movies: headers, tag forms, incremental
// appends and the index capacity.
#include <gtest/gtest.h>

#include <memory>

#include "flash/swf_reader.h"
#include "swf_builder.h"

using namespace swf_test;

namespace {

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
