// The probe's parsing steps on hand-made byte strings: header fields, the
// time-stamp table, and lengths that point past the bytes present.
#include <gtest/gtest.h>

#include <vector>

#include "mp3_frame_sync.h"
#include "mpeg_headers.h"
#include "pes_scan.h"
#include "probe_head.h"

using namespace splitter;
using bytes = std::vector<std::uint8_t>;

TEST(ProbeHeaders, SequenceHeaderRates) {
  struct row {
    std::uint8_t b8, b9, b10;
    int bit_rate;
  };
  const row rows[] = {
      {0x02, 0xCE, 0x20, 1113600}, {0xFF, 0xFF, 0xF0, 9999999}, {0xFF, 0xFF, 0xE0, 0xFF * 392000 + 0xFF * 1600}};
  for (const row& r : rows) {
    probe_state s;
    const bytes seq = {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x23, r.b8, r.b9, r.b10, 0x00};
    ASSERT_EQ(es_header_parse(s, seq.data(), int(seq.size()), es_kind::video), 0);
    EXPECT_EQ(s.video_bit_rate, r.bit_rate);
    EXPECT_EQ(s.video.width, 720);
    EXPECT_EQ(s.video.height, 576);
    EXPECT_DOUBLE_EQ(s.video.aspect, 0.6735);
    EXPECT_DOUBLE_EQ(s.video.frame_rate, 25.0);
  }
  // A header cut before its buffer-size byte is not taken.
  probe_state s;
  const bytes cut = {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x23, 0x02, 0xCE, 0x20};
  EXPECT_EQ(es_header_parse(s, cut.data(), int(cut.size()), es_kind::video), 1);
}

TEST(ProbeHeaders, MpegAudioVersionsAndReservedValues) {
  struct row {
    bytes header;
    int found, layer, kbit;
    double rate;
    int channels;
  };
  const row rows[] = {
      {{0xFF, 0xFB, 0x90, 0x44}, 0, 2, 128, 44100, 2},  // MPEG-1 Layer III
      {{0xFF, 0xF3, 0x84, 0xC4}, 0, 2, 64, 24000, 1},   // MPEG-2 Layer III
      {{0xFF, 0xE3, 0x48, 0x44}, 0, 2, 32, 8000, 2},    // MPEG-2.5 Layer III
      {{0xFF, 0xFF, 0x90, 0x44}, 1, 0, 0, 0, 0},        // not a sync
      {{0xFF, 0xEB, 0x90, 0x44}, 1, 0, 0, 0, 0},        // reserved version
      {{0xFF, 0xF9, 0x90, 0x44}, 1, 0, 0, 0, 0},        // reserved layer
  };
  for (const row& r : rows) {
    probe_state s;
    EXPECT_EQ(es_header_parse(s, r.header.data(), 4, es_kind::mpeg_audio), r.found);
    if (r.found != 0) continue;
    EXPECT_EQ(s.audio.layer, r.layer);
    EXPECT_EQ(s.audio_kbit, r.kbit);
    EXPECT_EQ(s.audio.sample_rate, r.rate);
    EXPECT_EQ(s.audio.channels, r.channels);
  }
  EXPECT_EQ(ac3_kbit(37), 640);
  EXPECT_EQ(ac3_kbit(38), 0);
}

TEST(ProbeHeaders, TimeStampTableKeepsItsFirst150) {
  bytes pes;
  for (int k = 0; k < 200; ++k) {
    const std::uint64_t pts = std::uint64_t(100 + k) * 90000;
    pes.insert(pes.end(),
               {0, 0, 1, 0xE0, 0, 8, 0x81, 0x80, 5, std::uint8_t(0x21 | ((pts >> 29) & 0x0E)), std::uint8_t(pts >> 22),
                std::uint8_t((pts >> 14) | 1), std::uint8_t(pts >> 7), std::uint8_t((pts << 1) | 1)});
  }
  probe_state s;
  pes_scan(s, pes.data(), int(pes.size()));
  ASSERT_EQ(s.pts_count, 150);  // 13 packets make the video done, but audio never comes
  EXPECT_DOUBLE_EQ(s.pts[0].seconds, 100.0);
  EXPECT_DOUBLE_EQ(s.pts[149].seconds, 249.0);
}

TEST(ProbeHeaders, LengthsPastTheBufferEndTheParse) {
  // A video PES claiming 0xFFFF bytes, a private stream whose header length
  // byte points past the end, a PES header cut in its time stamp.
  const bytes cases[] = {
      {0, 0, 1, 0xE0, 0xFF, 0xFF, 0x81, 0x80, 5, 0x21, 0, 1, 0, 0, 1, 0xB3, 0x2D},
      {0, 0, 1, 0xBD, 0x00, 0x20, 0x81, 0x80, 0xF0, 0x80},
      {0, 0, 1, 0xC0, 0x00, 0x20, 0x21, 0x00},
      {0, 0, 1, 0xE0, 0x00, 0x00, 0xFF, 0xFF, 0xFF},
  };
  for (const bytes& c : cases) {
    // Copied to a buffer of exactly its size so that the sanitizer sees any
    // read past it.
    std::vector<std::uint8_t> exact(c);
    probe_state s;
    pes_scan(s, exact.data(), int(exact.size()));
    EXPECT_EQ(s.video_bit_rate, 0);
    probe_state h;
    EXPECT_EQ(probe_head(h, exact.data(), int(exact.size())), HEAD_MPEG);
  }
}

TEST(ProbeHeaders, FrameSyncNeedsTwoRepeats) {
  bytes b(3000, 0);
  for (int at : {10, 427, 844, 1261, 1678}) b[at] = 0xFF, b[at + 1] = 0xFB, b[at + 2] = 0x90, b[at + 3] = 0x44;
  b[5] = 0xFF, b[6] = 0xFB;  // a lone sync before the frames
  EXPECT_EQ(mp3_frame_sync(b.data(), int(b.size())), 10);
  // Repeats within 200 bytes of the end do not count.
  EXPECT_EQ(mp3_frame_sync(b.data(), 844 + 200 + 3), -1);
  // Frames further apart than 800 bytes are not confirmed.
  bytes wide(5000, 0);
  for (int at : {0, 900, 1800}) wide[at] = 0xFF, wide[at + 1] = 0xFB;
  EXPECT_EQ(mp3_frame_sync(wide.data(), int(wide.size())), -1);
}
