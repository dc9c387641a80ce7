#include "project/record_layout.h"

#include <cstring>

namespace {

// Sequential little-endian field writer and reader over a record's bytes.
class field_writer {
public:
  explicit field_writer(std::uint8_t* out) : out_(out) {}
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at_++] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void u16(std::uint16_t v) {
    out_[at_++] = static_cast<std::uint8_t>(v);
    out_[at_++] = static_cast<std::uint8_t>(v >> 8);
  }
  void u8(std::uint8_t v) { out_[at_++] = v; }
  void f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) out_[at_++] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  void bytes(const void* p, std::size_t n) {
    std::memcpy(out_ + at_, p, n);
    at_ += n;
  }
  void text(const char* s, std::size_t size) {
    const std::size_t len = strnlen(s, size - 1);
    std::memcpy(out_ + at_, s, len);
    std::memset(out_ + at_ + len, 0, size - len);
    at_ += size;
  }
  void pointer() { u32(0); }
  void zeros(std::size_t n) {
    std::memset(out_ + at_, 0, n);
    at_ += n;
  }
  std::size_t at() const { return at_; }

private:
  std::uint8_t* out_;
  std::size_t at_ = 0;
};

class field_reader {
public:
  explicit field_reader(const std::uint8_t* in) : in_(in) {}
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(in_[at_++]) << (8 * i);
    return v;
  }
  std::uint16_t u16() {
    std::uint16_t v = static_cast<std::uint16_t>(in_[at_] | (in_[at_ + 1] << 8));
    at_ += 2;
    return v;
  }
  std::uint8_t u8() { return in_[at_++]; }
  double f64() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t(in_[at_++]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  void bytes(void* p, std::size_t n) {
    std::memcpy(p, in_ + at_, n);
    at_ += n;
  }
  // False when the stored text fills its field without a terminating zero.
  bool text(char* s, std::size_t size) {
    std::memcpy(s, in_ + at_, size);
    at_ += size;
    return std::memchr(s, 0, size) != nullptr;
  }
  void pointer() { at_ += 4; }
  void skip(std::size_t n) { at_ += n; }

private:
  const std::uint8_t* in_;
  std::size_t at_ = 0;
};

}  // namespace

void unit_rec_store(const unit_rec& u, std::uint8_t* out) {
  field_writer w(out);
  w.i32(u.width);
  w.i32(u.height);
  w.f64(u.frame_rate);
  w.text(u.source_path, ZARV_TEXT_LEN);
  w.i32(u.reserved_528);
  w.i32(u.slot);
  w.i32(u.file_index);
  w.i32(u.sound_file_index);
  w.i32(u.video_start);
  w.i32(u.video_end);
  w.i32(u.key_start);
  w.i32(u.video_start_ms);
  w.i32(u.video_end_ms);
  w.i32(u.veffect_count);
  w.pointer();
  w.i32(u.unit_valid);
  w.u8(u.sound_kind);
  w.text(u.mp3_path, ZARV_TEXT_LEN);
  w.zeros(3);
  w.i32(u.sound_rate);
  w.u8(u.sound_channels);
  w.zeros(3);
  w.i32(u.audio_start);
  w.i32(u.audio_end);
  w.i32(u.audio_start_ms);
  w.i32(u.audio_end_ms);
  w.i32(u.aeffect_count);
  w.pointer();
  w.i32(u.reserved_1124);
}

bool unit_rec_load(const std::uint8_t* in, unit_rec& u) {
  field_reader r(in);
  bool texts_ok = true;
  u.width = r.i32();
  u.height = r.i32();
  u.frame_rate = r.f64();
  texts_ok &= r.text(u.source_path, ZARV_TEXT_LEN);
  u.reserved_528 = r.i32();
  u.slot = r.i32();
  u.file_index = r.i32();
  u.sound_file_index = r.i32();
  u.video_start = r.i32();
  u.video_end = r.i32();
  u.key_start = r.i32();
  u.video_start_ms = r.i32();
  u.video_end_ms = r.i32();
  u.veffect_count = r.i32();
  r.pointer();
  u.veffects = nullptr;
  u.unit_valid = r.i32();
  u.sound_kind = r.u8();
  texts_ok &= r.text(u.mp3_path, ZARV_TEXT_LEN);
  r.skip(3);
  u.sound_rate = r.i32();
  u.sound_channels = r.u8();
  r.skip(3);
  u.audio_start = r.i32();
  u.audio_end = r.i32();
  u.audio_start_ms = r.i32();
  u.audio_end_ms = r.i32();
  u.aeffect_count = r.i32();
  r.pointer();
  u.aeffects = nullptr;
  u.reserved_1124 = r.i32();
  return texts_ok;
}

void veffect_rec_store(const veffect_rec& e, std::uint8_t* out) {
  field_writer w(out);
  w.i32(e.kind);
  w.bytes(e.reserved_4, sizeof e.reserved_4);
  w.u8(e.motion);
  w.u8(e.motion_repeat);
  w.u8(e.motion_period);
  w.u8(e.reserved_39);
  w.u8(e.text_align);
  w.u8(e.text_scroll);
  w.bytes(e.reserved_42, sizeof e.reserved_42);
  w.i32(e.param1);
  w.i32(e.param2);
  w.i32(e.param3);
  w.i32(e.param4);
  for (std::uint16_t v : {e.x, e.y, e.w, e.h, e.pv_x, e.pv_y, e.pv_w, e.pv_h}) w.u16(v);
  w.bytes(e.reserved_76, sizeof e.reserved_76);
  w.i32(e.start_frame);
  w.i32(e.end_frame);
  w.u8(e.started);
  w.bytes(e.reserved_93, sizeof e.reserved_93);
  w.i32(e.reserved_96);
  w.text(e.second_video_path, ZARV_TEXT_LEN);
  w.i32(e.pic_w);
  w.i32(e.pic_h);
  w.i32(e.reserved_620);
  w.i32(e.extra_len);
  w.pointer();
}

bool veffect_rec_load(const std::uint8_t* in, veffect_rec& e) {
  field_reader r(in);
  e.kind = r.i32();
  r.bytes(e.reserved_4, sizeof e.reserved_4);
  e.motion = r.u8();
  e.motion_repeat = r.u8();
  e.motion_period = r.u8();
  e.reserved_39 = r.u8();
  e.text_align = r.u8();
  e.text_scroll = r.u8();
  r.bytes(e.reserved_42, sizeof e.reserved_42);
  e.param1 = r.i32();
  e.param2 = r.i32();
  e.param3 = r.i32();
  e.param4 = r.i32();
  for (std::uint16_t* v : {&e.x, &e.y, &e.w, &e.h, &e.pv_x, &e.pv_y, &e.pv_w, &e.pv_h}) *v = r.u16();
  r.bytes(e.reserved_76, sizeof e.reserved_76);
  e.start_frame = r.i32();
  e.end_frame = r.i32();
  e.started = r.u8();
  r.bytes(e.reserved_93, sizeof e.reserved_93);
  e.reserved_96 = r.i32();
  const bool text_ok = r.text(e.second_video_path, ZARV_TEXT_LEN);
  e.pic_w = r.i32();
  e.pic_h = r.i32();
  e.reserved_620 = r.i32();
  e.extra_len = r.i32();
  r.pointer();
  e.extra = nullptr;
  return text_ok;
}

void aeffect_rec_store(const aeffect_rec& e, std::uint8_t* out) {
  field_writer w(out);
  w.i32(e.kind);
  w.i32(e.p1);
  w.i32(e.p2);
  w.i32(e.p3);
  w.i32(e.fx_index);
  w.i32(e.start_byte);
  w.i32(e.end_byte);
  w.u32(e.start_entry);
  w.u32(e.end_entry);
  w.u8(e.started);
  w.bytes(e.reserved_37, sizeof e.reserved_37);
  w.i32(e.position);
  w.i32(e.extra_len);
  w.pointer();
}

void aeffect_rec_load(const std::uint8_t* in, aeffect_rec& e) {
  field_reader r(in);
  e.kind = r.i32();
  e.p1 = r.i32();
  e.p2 = r.i32();
  e.p3 = r.i32();
  e.fx_index = r.i32();
  e.start_byte = r.i32();
  e.end_byte = r.i32();
  e.start_entry = r.u32();
  e.end_entry = r.u32();
  e.started = r.u8();
  r.bytes(e.reserved_37, sizeof e.reserved_37);
  e.position = r.i32();
  e.extra_len = r.i32();
  r.pointer();
  e.extra = nullptr;
}

void infile_rec_store(const infile_rec& f, std::uint8_t* out) {
  field_writer w(out);
  w.i32(f.file_no);
  w.text(f.path, ZARV_TEXT_LEN);
  w.text(f.video_index_path, ZARV_TEXT_LEN);
  w.text(f.audio_index_path, ZARV_TEXT_LEN);
  w.i32(f.audio_bits);
  w.i32(f.bit_rate);
  w.zeros(4);
  w.f64(f.sample_rate);
  w.i32(f.audio_format);
  w.i32(f.frame_count);
  w.i32(f.file_size);
  w.i32(f.duration_s);
  w.i32(f.data_offset);
  w.i32(f.media_kind);
  w.i32(f.channels);
  w.i32(f.reserved_1588);
  w.bytes(f.reserved_1592, sizeof f.reserved_1592);
  w.text(f.format_name, sizeof f.format_name);
  w.i32(f.width);
  w.i32(f.height);
  w.i32(f.reserved_1784);
  w.zeros(4);
  w.f64(f.frame_rate);
  w.bytes(f.reserved_1800, sizeof f.reserved_1800);
  w.i32(f.media_kind);
  w.u8(f.listed);
  w.bytes(f.reserved_1817, sizeof f.reserved_1817);
}

bool infile_rec_load(const std::uint8_t* in, infile_rec& f) {
  field_reader r(in);
  bool texts_ok = true;
  f.file_no = r.i32();
  texts_ok &= r.text(f.path, ZARV_TEXT_LEN);
  texts_ok &= r.text(f.video_index_path, ZARV_TEXT_LEN);
  texts_ok &= r.text(f.audio_index_path, ZARV_TEXT_LEN);
  f.audio_bits = r.i32();
  f.bit_rate = r.i32();
  r.skip(4);
  f.sample_rate = r.f64();
  f.audio_format = r.i32();
  f.frame_count = r.i32();
  f.file_size = r.i32();
  f.duration_s = r.i32();
  f.data_offset = r.i32();
  f.media_kind = r.i32();
  f.channels = r.i32();
  f.reserved_1588 = r.i32();
  r.bytes(f.reserved_1592, sizeof f.reserved_1592);
  texts_ok &= r.text(f.format_name, sizeof f.format_name);
  f.width = r.i32();
  f.height = r.i32();
  f.reserved_1784 = r.i32();
  r.skip(4);
  f.frame_rate = r.f64();
  r.bytes(f.reserved_1800, sizeof f.reserved_1800);
  r.skip(4);  // the copy of media_kind
  f.listed = r.u8();
  r.bytes(f.reserved_1817, sizeof f.reserved_1817);
  return texts_ok;
}
