/*
 * Checks the fixed byte layout in which project records are stored, one store and load pair per
 * record type. The first tests fill records by hand and compare literal offsets in the stored
 * bytes. The later ones compare whole records with bytes built separately by stored_records, then
 * load those bytes and lay them out again. Each test makes its own buffers and records, so no
 * order between tests is needed.
 */
#include "project/record_layout.h"

#include "stored_record_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Reads four bytes as a little-endian signed integer, so FF FF FF FF gives -1. The top byte is
// widened to unsigned first, because shifting a promoted int by 24 could run into its sign bit.
// Nothing checks bounds: at + 3 must lie inside b.
std::int32_t i32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24));
}

// A unit whose times agree with its frames: at 25 frames a second a frame lasts 40 ms, so frames
// 10 and 90 stand at 400 and 3600 ms. Both paths hold a non-ASCII character, so storing them has
// to convert text.
unit_rec sample_unit() {
  unit_rec u{};
  u.width = 320;
  u.height = 240;
  u.frame_rate = 25.0;
  std::strcpy(u.source_path, "/media/片段.flv");
  u.reserved_528 = -1;
  u.slot = 3;
  u.file_index = 1;
  u.sound_file_index = 2;
  u.video_start = 10;
  u.video_end = 90;
  u.key_start = 0;
  u.video_start_ms = 400;
  u.video_end_ms = 3600;
  u.veffect_count = 2;
  u.veffects = reinterpret_cast<veffect_rec*>(0x12345678);  // never stored
  u.unit_valid = 1;
  u.sound_kind = AUDIOSRC_MP3;
  std::strcpy(u.mp3_path, "/media/歌.mp3");
  u.sound_rate = 44100;
  u.sound_channels = 2;
  u.audio_start = 5;
  u.audio_end = 120;
  u.audio_start_ms = 130;
  u.audio_end_ms = 3135;
  u.aeffect_count = 1;
  return u;
}

}  // namespace

TEST(RecordLayout, UnitFieldsStandAtTheirOffsets) {
  // The filler is non-zero so that a byte the store skips stays 0xEE here but 0 in the zero-filled
  // buffer of the second store, and the final comparison fails.
  std::vector<std::uint8_t> b(UNIT_REC_SIZE, 0xEE);
  unit_rec_store(sample_unit(), b.data());
  EXPECT_EQ(i32_at(b, 0), 320);
  // Paths are GBK in the file.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[16])), "/media/\xC6\xAC\xB6\xCE.flv");
  EXPECT_EQ(i32_at(b, 528), -1);
  EXPECT_EQ(i32_at(b, 532), 3);
  EXPECT_EQ(i32_at(b, 548), 90);
  EXPECT_EQ(i32_at(b, 564), 2);
  EXPECT_EQ(i32_at(b, 568), 0) << "pointers are stored as zero";
  EXPECT_EQ(b[576], AUDIOSRC_MP3);
  // The path starts right after the one-byte sound kind at 576, so it is not aligned.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[577])), "/media/\xB8\xE8.mp3");
  EXPECT_EQ(i32_at(b, 1092), 44100);
  EXPECT_EQ(b[1096], 2);
  EXPECT_EQ(i32_at(b, 1104), 120);
  EXPECT_EQ(i32_at(b, 1116), 1);
  EXPECT_EQ(i32_at(b, 1120), 0);
  double rate;
  // Copied in the host's byte order, so this holds where that order matches the file's.
  std::memcpy(&rate, &b[8], 8);
  EXPECT_EQ(rate, 25.0);

  unit_rec back{};
  ASSERT_TRUE(unit_rec_load(b.data(), back));
  EXPECT_EQ(back.veffects, nullptr) << "a pointer is never read from a file";
  std::vector<std::uint8_t> again(UNIT_REC_SIZE);
  unit_rec_store(back, again.data());
  EXPECT_EQ(again, b);
}

TEST(RecordLayout, EffectFieldsStandAtTheirOffsets) {
  veffect_rec v{};
  v.kind = VEFFECT_TEXT;
  v.reserved_4[0] = 0xAB;
  v.motion = 7;
  v.text_align = 2;
  v.param4 = 0x00FF00;
  v.x = 11;
  v.h = 44;
  v.pv_w = 66;
  v.start_frame = 5;
  v.end_frame = 50;
  std::strcpy(v.second_video_path, "/v/二.flv");
  v.pic_w = 100;
  v.extra_len = 300;
  std::vector<std::uint8_t> b(VEFFECT_REC_SIZE);
  veffect_rec_store(v, b.data());
  EXPECT_EQ(i32_at(b, 0), VEFFECT_TEXT);
  EXPECT_EQ(b[4], 0xAB);
  // Single-byte checks suffice to place these fields because the values are below 256; they say
  // nothing about higher bytes of a wider field.
  EXPECT_EQ(b[36], 7);
  EXPECT_EQ(b[40], 2);
  EXPECT_EQ(i32_at(b, 56), 0x00FF00);
  EXPECT_EQ(b[60], 11);
  EXPECT_EQ(b[66], 44);
  EXPECT_EQ(b[72], 66);
  EXPECT_EQ(i32_at(b, 84), 5);
  EXPECT_EQ(i32_at(b, 88), 50);
  // The bytes expected here are those of the literal itself, not a GBK form as for the unit's
  // paths.
  EXPECT_EQ(std::strcmp(reinterpret_cast<const char*>(&b[100]), "/v/二.flv"), 0);
  EXPECT_EQ(i32_at(b, 612), 100);
  EXPECT_EQ(i32_at(b, 624), 300);

  aeffect_rec a{};
  a.kind = AEFFECT_SOUND_FX;
  a.p3 = 9;
  a.end_byte = 88200;
  a.end_entry = 77;
  a.started = 1;
  a.extra_len = 528;
  std::vector<std::uint8_t> ab(AEFFECT_REC_SIZE);
  aeffect_rec_store(a, ab.data());
  EXPECT_EQ(i32_at(ab, 0), AEFFECT_SOUND_FX);
  EXPECT_EQ(i32_at(ab, 12), 9);
  EXPECT_EQ(i32_at(ab, 24), 88200);
  EXPECT_EQ(i32_at(ab, 32), 77);
  EXPECT_EQ(ab[36], 1);
  EXPECT_EQ(i32_at(ab, 44), 528);
}

TEST(RecordLayout, FileRecordKeepsItsKindTwice) {
  infile_rec f{};
  std::strcpy(f.path, "/m/a.flv");
  std::strcpy(f.video_index_path, "/dat/flv.dat");
  f.media_kind = mediakind_flv(FLVCODEC_H264, 10);
  std::strcpy(f.format_name, "FLV");
  f.width = 640;
  f.frame_rate = 29.97;
  f.listed = 1;
  std::vector<std::uint8_t> b(INFILE_REC_SIZE);
  infile_rec_store(f, b.data());
  // The literal pins the number mediakind_flv yields, so a change to its formula fails here even
  // if store and load still agree.
  EXPECT_EQ(i32_at(b, 1580), 5803);
  EXPECT_EQ(i32_at(b, 1812), 5803);
  EXPECT_EQ(std::strcmp(reinterpret_cast<const char*>(&b[516]), "/dat/flv.dat"), 0);
  EXPECT_EQ(std::strcmp(reinterpret_cast<const char*>(&b[1744]), "FLV"), 0);
  EXPECT_EQ(i32_at(b, 1776), 640);
  EXPECT_EQ(b[1816], 1);
  infile_rec back{};
  ASSERT_TRUE(infile_rec_load(b.data(), back));
  // Exact equality is right for a double that is only copied, not computed with.
  EXPECT_EQ(back.frame_rate, 29.97);
  EXPECT_EQ(back.media_kind, 5803);
}

TEST(RecordLayout, TextWithoutItsTerminatingZeroIsRefused) {
  std::vector<std::uint8_t> b(UNIT_REC_SIZE);
  unit_rec_store(sample_unit(), b.data());
  // Fills the whole path field, leaving no zero inside it; the load must report failure rather
  // than read on into the next field.
  std::memset(&b[16], 'a', ZARV_TEXT_LEN);
  unit_rec u{};
  EXPECT_FALSE(unit_rec_load(b.data(), u));
}

namespace {

// One stored record: its store and load, and the bytes its published
// layout gives for a record (built apart from the code under test).
template <class Rec>
struct layout_case {
  Rec full;
  std::size_t size;
  void (*store)(const Rec&, std::uint8_t*);
  bool (*load)(const std::uint8_t*, Rec&);
  stored_records::bytes (*expected)(const Rec&);
};

// Store gives the published bytes; load of those bytes gives a record that
// the layout turns into the same bytes again, so every field came back into
// its own member.
template <class Rec>
void check_layout(const layout_case<Rec>& c) {
  const stored_records::bytes expected = c.expected(c.full);
  // Checked before the load, which would otherwise read past the end of a short buffer. A failed
  // ASSERT leaves only this helper, so the caller goes on to its next record.
  ASSERT_EQ(expected.size(), c.size);
  std::vector<std::uint8_t> stored(c.size, 0xEE);
  c.store(c.full, stored.data());
  EXPECT_EQ(stored, expected);
  Rec back{};
  ASSERT_TRUE(c.load(expected.data(), back));
  EXPECT_EQ(c.expected(back), expected);
}

// Gives aeffect_rec_load the bool signature that layout_case::load needs. It always reports
// success, so for this record only the byte comparison can fail.
bool load_aeffect(const std::uint8_t* in, aeffect_rec& e) {
  aeffect_rec_load(in, e);
  return true;
}

}  // namespace

TEST(RecordLayout, EveryFieldStandsAtItsPublishedOffset) {
  using namespace stored_records;
  unit_rec unit = full_unit(100);
  unit.veffect_count = 7;
  unit.aeffect_count = 9;
  unit.veffects = reinterpret_cast<veffect_rec*>(0x1234);  // never stored
  check_layout<unit_rec>({unit, UNIT_REC_SIZE, unit_rec_store, unit_rec_load, unit_bytes});
  veffect_rec video = full_veffect(3);
  video.extra = &video;
  check_layout<veffect_rec>({video, VEFFECT_REC_SIZE, veffect_rec_store, veffect_rec_load, veffect_bytes});
  check_layout<aeffect_rec>({full_aeffect(-40), AEFFECT_REC_SIZE, aeffect_rec_store, load_aeffect, aeffect_bytes});
  check_layout<infile_rec>({full_infile(7), INFILE_REC_SIZE, infile_rec_store, infile_rec_load, infile_bytes});
}

TEST(RecordLayout, ProjectHeaderStandsAtItsPublishedOffsets) {
  // The count has four different bytes, so any mix-up of their order changes the value; 0x01010101
  // would hide it.
  const proj_header_rec header{{'z', 'c', 'p'}, 1, 0x01020304};
  std::vector<std::uint8_t> stored(PROJ_HEADER_SIZE);
  proj_header_rec_store(header, stored.data());
  EXPECT_EQ(stored, stored_records::proj_header_bytes(0x01020304));
  proj_header_rec back{};
  proj_header_rec_load(stored.data(), back);
  // The magic is three characters with no terminating zero, so it is compared by length and not as
  // a string.
  EXPECT_EQ(std::memcmp(back.magic, "zcp", 3), 0);
  EXPECT_EQ(back.version, 1);
  EXPECT_EQ(back.unit_count, 0x01020304);
}
