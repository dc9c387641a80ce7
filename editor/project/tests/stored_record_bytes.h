// The stored records built byte by byte from their published layout, by
// offset and apart from the code under test, and records whose every field
// holds a value of its own, so that two fields trading places show.
#pragma once

#include "project/project_tables.h"
#include "zarvtest/bytes.h"

#include "platform/gbk.h"

#include <gtest/gtest.h>

#include <cstring>

namespace stored_records {

using zarvtest::bytes;

// Appends fields and checks that each starts at the offset the layout gives.
class layout_builder {
public:
  // Checks the position but never pads, so gaps must be written out with zeros or raw. The check
  // does not stop the build: one missing field makes each later offset fail too, and the first
  // report is the one to read.
  layout_builder& at(std::size_t offset) {
    EXPECT_EQ(b_.size(), offset) << "field offset";
    return *this;
  }
  layout_builder& i32(std::int32_t v) {
    zarvtest::append_le32(b_, static_cast<std::uint32_t>(v));
    return *this;
  }
  layout_builder& u16(std::uint16_t v) {
    zarvtest::append_le16(b_, v);
    return *this;
  }
  layout_builder& u8(std::uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  // The bits are taken out by memcpy and shifted, low byte first, so the result does not depend on
  // the byte order of the machine. 0.5 becomes six zero bytes, then E0 and 3F.
  layout_builder& f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) b_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return *this;
  }
  layout_builder& raw(const void* p, std::size_t n) {
    const auto* s = static_cast<const std::uint8_t*>(p);
    b_.insert(b_.end(), s, s + n);
    return *this;
  }
  // A text: its bytes up to the terminating zero, then zeros to the size.
  layout_builder& text(const char* s, std::size_t size) {
    // At most size - 1 bytes are kept, so at least one zero always follows the text; size must not
    // be 0. "F5" in a field of 32 gives 2 bytes and 30 zeros.
    const std::size_t len = strnlen(s, size - 1);
    raw(s, len);
    return zeros(size - len);
  }
  // A path: UTF-8 in memory, GBK in the file.
  layout_builder& path(const char* s, std::size_t size) {
    // The conversion comes before the padding, because the length in GBK decides how many zeros
    // follow. "/m/片5.flv" has 11 bytes in UTF-8 but 10 in GBK, so a field of 512 ends with 502
    // zeros.
    const std::string stored = gbk::from_utf8(std::string_view(s, strnlen(s, size - 1))).value();
    return text(stored.c_str(), size);
  }
  layout_builder& zeros(std::size_t n) {
    b_.insert(b_.end(), n, 0);
    return *this;
  }
  // A pointer of the writer's memory: stored as a zero word.
  layout_builder& pointer() { return i32(0); }
  // Catches what at() cannot see, a field missing or too long at the very end. The reference is to
  // the builder's own buffer; the functions below return by value, so the bytes are copied before
  // the local builder goes.
  const bytes& done(std::size_t size) {
    EXPECT_EQ(b_.size(), size) << "record size";
    return b_;
  }

private:
  bytes b_;
};

// Builds the fixed record only: the effect counts are written, but the pointer words are zero
// whatever the unit holds, and the effects have functions of their own.
inline bytes unit_bytes(const unit_rec& u) {
  layout_builder b;
  b.at(0).i32(u.width).at(4).i32(u.height).at(8).f64(u.frame_rate);
  b.at(16).path(u.source_path, 512).at(528).i32(u.reserved_528);
  b.at(532).i32(u.slot).at(536).i32(u.file_index).at(540).i32(u.sound_file_index);
  b.at(544).i32(u.video_start).at(548).i32(u.video_end).at(552).i32(u.key_start);
  b.at(556).i32(u.video_start_ms).at(560).i32(u.video_end_ms);
  b.at(564).i32(u.veffect_count).at(568).pointer().at(572).i32(u.unit_valid);
  // The path ends at 577 + 512 = 1089, so three zero bytes bring the next 32-bit field to 1092, a
  // multiple of four. The single byte at 1096 is padded to 1100 in the same way.
  b.at(576).u8(u.sound_kind).at(577).path(u.mp3_path, 512).at(1089).zeros(3);
  b.at(1092).i32(u.sound_rate).at(1096).u8(u.sound_channels).at(1097).zeros(3);
  b.at(1100).i32(u.audio_start).at(1104).i32(u.audio_end);
  b.at(1108).i32(u.audio_start_ms).at(1112).i32(u.audio_end_ms);
  b.at(1116).i32(u.aeffect_count).at(1120).pointer().at(1124).i32(u.reserved_1124);
  return b.done(1128);
}

inline bytes veffect_bytes(const veffect_rec& e) {
  layout_builder b;
  b.at(0).i32(e.kind).at(4).raw(e.reserved_4, 32);
  b.at(36).u8(e.motion).at(37).u8(e.motion_repeat).at(38).u8(e.motion_period).at(39).u8(e.reserved_39);
  b.at(40).u8(e.text_align).at(41).u8(e.text_scroll).at(42).raw(e.reserved_42, 2);
  b.at(44).i32(e.param1).at(48).i32(e.param2).at(52).i32(e.param3).at(56).i32(e.param4);
  b.at(60).u16(e.x).at(62).u16(e.y).at(64).u16(e.w).at(66).u16(e.h);
  // The four 16-bit fields from 68 on are not checked one by one; at(76) proves only that together
  // they take 8 bytes, so their order rests on this line.
  b.at(68).u16(e.pv_x).u16(e.pv_y).u16(e.pv_w).u16(e.pv_h).at(76).raw(e.reserved_76, 8);
  b.at(84).i32(e.start_frame).at(88).i32(e.end_frame);
  b.at(92).u8(e.started).at(93).raw(e.reserved_93, 3).at(96).i32(e.reserved_96);
  // The path of a picture, GIF or second video; any other kind's text as it stands.
  if (e.kind >= VEFFECT_PICTURE && e.kind <= VEFFECT_GIF)
    b.at(100).path(e.second_video_path, 512);
  else
    b.at(100).text(e.second_video_path, 512);
  // Both branches above add exactly 512 bytes, so this offset holds for each kind. They differ
  // only in the encoding: a name outside ASCII is stored in GBK for the picture to GIF kinds and
  // in UTF-8 for the others.
  b.at(612).i32(e.pic_w).at(616).i32(e.pic_h).at(620).i32(e.reserved_620);
  b.at(624).i32(e.extra_len).at(628).pointer();
  return b.done(632);
}

inline bytes aeffect_bytes(const aeffect_rec& e) {
  layout_builder b;
  b.at(0).i32(e.kind).at(4).i32(e.p1).at(8).i32(e.p2).at(12).i32(e.p3).at(16).i32(e.fx_index);
  b.at(20).i32(e.start_byte).at(24).i32(e.end_byte);
  // The entry numbers are unsigned in memory. The cast keeps their 32 bits, so a value with the
  // top bit set, as full_aeffect makes, is written unchanged.
  b.at(28).i32(static_cast<std::int32_t>(e.start_entry)).at(32).i32(static_cast<std::int32_t>(e.end_entry));
  b.at(36).u8(e.started).at(37).raw(e.reserved_37, 3);
  b.at(40).i32(e.position).at(44).i32(e.extra_len).at(48).pointer();
  return b.done(52);
}

inline bytes infile_bytes(const infile_rec& f) {
  layout_builder b;
  b.at(0).i32(f.file_no).at(4).path(f.path, 512);
  b.at(516).path(f.video_index_path, 512).at(1028).path(f.audio_index_path, 512);
  // The four zeros at 1548 put the double at 1552, a multiple of eight; those at 1788 do the same
  // for the frame rate at 1792.
  b.at(1540).i32(f.audio_bits).at(1544).i32(f.bit_rate).at(1548).zeros(4);
  b.at(1552).f64(f.sample_rate).at(1560).i32(f.audio_format).at(1564).i32(f.frame_count);
  b.at(1568).i32(f.file_size).at(1572).i32(f.duration_s).at(1576).i32(f.data_offset);
  b.at(1580).i32(f.media_kind).at(1584).i32(f.channels).at(1588).i32(f.reserved_1588);
  b.at(1592).raw(f.reserved_1592, 152).at(1744).text(f.format_name, 32);
  b.at(1776).i32(f.width).at(1780).i32(f.height).at(1784).i32(f.reserved_1784).at(1788).zeros(4);
  b.at(1792).f64(f.frame_rate).at(1800).raw(f.reserved_1800, 12);
  // The media kind is stored twice, here and at 1580, both from the one field in memory.
  b.at(1812).i32(f.media_kind).at(1816).u8(f.listed).at(1817).raw(f.reserved_1817, 7);
  return b.done(1824);
}

inline bytes proj_header_bytes(std::int32_t unit_count) {
  layout_builder b;
  // The three letters are written without a terminating zero; the byte 1 follows them directly.
  b.at(0).raw("zcp", 3).at(3).u8(1).at(4).i32(unit_count);
  return b.done(8);
}

// Distinct values: field n of a record holds base + n (bytes of an area
// count on from there).
inline unit_rec full_unit(std::int32_t base) {
  // With base 100 the width is 100, the height 101, the frame rate 102.5, the path holds 103 and
  // reserved_528 is -104. A new field must take its number in turn, or two fields may end up
  // equal.
  unit_rec u{};
  std::int32_t n = base;
  u.width = n++;
  u.height = n++;
  u.frame_rate = 0.5 + n++;
  std::snprintf(u.source_path, sizeof u.source_path, "/clips/片段%d.flv", n++);
  u.reserved_528 = -n++;
  u.slot = n++;
  u.file_index = n++;
  u.sound_file_index = n++;
  u.video_start = n++;
  u.video_end = n++;
  u.key_start = n++;
  u.video_start_ms = n++;
  u.video_end_ms = n++;
  u.unit_valid = n++;
  // A byte field keeps only the low eight bits of its number: with base 300 this is 314 - 256 =
  // 58.
  u.sound_kind = static_cast<std::uint8_t>(n++);
  std::snprintf(u.mp3_path, sizeof u.mp3_path, "/clips/歌%d.mp3", n++);
  u.sound_rate = n++;
  u.sound_channels = static_cast<std::uint8_t>(n++);
  u.audio_start = n++;
  u.audio_end = n++;
  u.audio_start_ms = n++;
  u.audio_end_ms = n++;
  u.reserved_1124 = n++;
  return u;  // the counts and arrays are the caller's
}

// The size is deduced from the array, so the whole area is filled. The counter is taken by
// reference, so the field after a 32-byte area carries on 32 higher.
template <std::size_t N>
void count_on(std::uint8_t (&area)[N], std::int32_t& n) {
  for (auto& b : area) b = static_cast<std::uint8_t>(n++);
}

inline veffect_rec full_veffect(std::int32_t base) {
  veffect_rec e{};
  std::int32_t n = base;
  // The kind is simply the base, so the caller's choice of base also decides whether veffect_bytes
  // expects the path in GBK or as it stands.
  e.kind = n++;
  count_on(e.reserved_4, n);
  e.motion = static_cast<std::uint8_t>(n++);
  e.motion_repeat = static_cast<std::uint8_t>(n++);
  e.motion_period = static_cast<std::uint8_t>(n++);
  e.reserved_39 = static_cast<std::uint8_t>(n++);
  e.text_align = static_cast<std::uint8_t>(n++);
  e.text_scroll = static_cast<std::uint8_t>(n++);
  count_on(e.reserved_42, n);
  e.param1 = n++;
  e.param2 = n++;
  e.param3 = n++;
  e.param4 = n++;
  // Adding 1000 makes the high byte non-zero for any base from 0 up that stays within 16 bits, so
  // a field cut to one byte or written in the wrong byte order shows.
  for (std::uint16_t* v : {&e.x, &e.y, &e.w, &e.h, &e.pv_x, &e.pv_y, &e.pv_w, &e.pv_h})
    *v = static_cast<std::uint16_t>(1000 + n++);
  count_on(e.reserved_76, n);
  e.start_frame = n++;
  e.end_frame = n++;
  e.started = static_cast<std::uint8_t>(n++);
  count_on(e.reserved_93, n);
  e.reserved_96 = n++;
  std::snprintf(e.second_video_path, sizeof e.second_video_path, "/v/二%d.flv", n++);
  e.pic_w = n++;
  e.pic_h = n++;
  e.reserved_620 = n++;
  // The length gets a number although extra stays null, so it describes no block until the caller
  // attaches one.
  e.extra_len = n++;
  return e;
}

inline aeffect_rec full_aeffect(std::int32_t base) {
  aeffect_rec e{};
  std::int32_t n = base;
  e.kind = n++;
  e.p1 = n++;
  e.p2 = n++;
  e.p3 = n++;
  e.fx_index = n++;
  e.start_byte = n++;
  e.end_byte = n++;
  e.start_entry = static_cast<std::uint32_t>(n++);
  // The top bit is set so that code treating the entry as a signed number shows. With base 0 the
  // value is 0x80000008.
  e.end_entry = 0x80000000u + static_cast<std::uint32_t>(n++);
  e.started = static_cast<std::uint8_t>(n++);
  count_on(e.reserved_37, n);
  e.position = n++;
  e.extra_len = n++;
  return e;
}

inline infile_rec full_infile(std::int32_t base) {
  infile_rec f{};
  std::int32_t n = base;
  f.file_no = n++;
  std::snprintf(f.path, sizeof f.path, "/m/片%d.flv", n++);
  std::snprintf(f.video_index_path, sizeof f.video_index_path, "/dat/v%d.dat", n++);
  std::snprintf(f.audio_index_path, sizeof f.audio_index_path, "/dat/a%d.dat", n++);
  f.audio_bits = n++;
  f.bit_rate = n++;
  // Quarters and halves are exact in binary, so the bytes can be compared, and the fraction is
  // lost if the value ever passes through an integer.
  f.sample_rate = 0.25 + n++;
  f.audio_format = n++;
  f.frame_count = n++;
  f.file_size = n++;
  f.duration_s = n++;
  f.data_offset = n++;
  // One number for both places in which infile_bytes writes the media kind.
  f.media_kind = n++;
  f.channels = n++;
  f.reserved_1588 = n++;
  count_on(f.reserved_1592, n);
  std::snprintf(f.format_name, sizeof f.format_name, "F%d", n++);
  f.width = n++;
  f.height = n++;
  f.reserved_1784 = n++;
  f.frame_rate = 0.75 + n++;
  count_on(f.reserved_1800, n);
  f.listed = static_cast<std::uint8_t>(n++);
  count_on(f.reserved_1817, n);
  return f;
}

}  // namespace stored_records
