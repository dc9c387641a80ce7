#include "project/record_layout.h"

#include "platform/gbk.h"

#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

namespace {

// ---- the walkers ---------------------------------------------------------------
//
// A record's fields are listed once, in stored order, by its *_fields
// function below; the writer, the reader and the size count each walk that
// one list, so a field added, moved or resized changes all three alike.
// A walker takes each field by its C++ type: int32, uint32, uint16, uint8
// and double as little-endian numbers, char[N] as a zero-padded text,
// uint8[N] as bytes kept as they stand, and a pointer as a 4-byte word that
// only memory gives a meaning to. path(s) is a text that is UTF-8 in memory
// and GBK in the file (a file's path or name); gap(n) is alignment that no
// field owns; copy_of(v) is a second stored copy of a field that reading
// leaves alone.

// Sequential little-endian field writer over a record's bytes.
class field_writer {
public:
  explicit field_writer(std::uint8_t* out) : out_(out) {}
  void operator()(std::int32_t v) { number(static_cast<std::uint32_t>(v), 4); }
  void operator()(std::uint32_t v) { number(v, 4); }
  void operator()(std::uint16_t v) { number(v, 2); }
  void operator()(std::uint8_t v) { number(v, 1); }
  void operator()(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    number(bits, 8);
  }
  template <std::size_t N>
  void operator()(const char (&s)[N]) {
    const std::size_t len = strnlen(s, N - 1);
    std::memcpy(out_ + at_, s, len);
    std::memset(out_ + at_ + len, 0, N - len);
    at_ += N;
  }
  template <std::size_t N>
  void operator()(const std::uint8_t (&b)[N]) {
    std::memcpy(out_ + at_, b, N);
    at_ += N;
  }
  // A path that GBK cannot spell (a character it lacks) is stored as it
  // stands: its reader takes it back as UTF-8.
  template <std::size_t N>
  void path(const char (&s)[N]) {
    const std::optional<std::string> stored = gbk::from_utf8(std::string_view(s, strnlen(s, N - 1)));
    if (!stored || stored->size() >= N) return (*this)(s);
    std::memcpy(out_ + at_, stored->data(), stored->size());
    std::memset(out_ + at_ + stored->size(), 0, N - stored->size());
    at_ += N;
  }
  // A native pointer does not fit the stored word: it is stored as zero.
  template <class T>
  void operator()(T* const&) {
    gap(4);
  }
  void gap(std::size_t n) {
    std::memset(out_ + at_, 0, n);
    at_ += n;
  }
  void copy_of(std::int32_t v) { (*this)(v); }

private:
  void number(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out_[at_++] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::uint8_t* out_;
  std::size_t at_ = 0;
};

class field_reader {
public:
  explicit field_reader(const std::uint8_t* in) : in_(in) {}
  void operator()(std::int32_t& v) { v = static_cast<std::int32_t>(number(4)); }
  void operator()(std::uint32_t& v) { v = static_cast<std::uint32_t>(number(4)); }
  void operator()(std::uint16_t& v) { v = static_cast<std::uint16_t>(number(2)); }
  void operator()(std::uint8_t& v) { v = static_cast<std::uint8_t>(number(1)); }
  void operator()(double& v) {
    const std::uint64_t bits = number(8);
    std::memcpy(&v, &bits, 8);
  }
  // A stored text that fills its field without a terminating zero is noted.
  template <std::size_t N>
  void operator()(char (&s)[N]) {
    std::memcpy(s, in_ + at_, N);
    at_ += N;
    if (std::memchr(s, 0, N) == nullptr) texts_ok_ = false;
  }
  // A stored path in GBK, or in UTF-8 as earlier writers left it; one that
  // is neither, or whose UTF-8 would not fit the field, stays as stored
  // (the file it names is then not found).
  template <std::size_t N>
  void path(char (&s)[N]) {
    (*this)(s);
    const std::optional<std::string> text = gbk::stored_to_utf8(std::string_view(s, strnlen(s, N)));
    if (!text || text->size() >= N) return;
    std::memcpy(s, text->data(), text->size());
    std::memset(s + text->size(), 0, N - text->size());
  }
  template <std::size_t N>
  void operator()(std::uint8_t (&b)[N]) {
    std::memcpy(b, in_ + at_, N);
    at_ += N;
  }
  // The stored word was a pointer of another run: never used as one.
  template <class T>
  void operator()(T*& p) {
    p = nullptr;
    at_ += 4;
  }
  void gap(std::size_t n) { at_ += n; }
  void copy_of(std::int32_t) { at_ += 4; }
  bool texts_ok() const { return texts_ok_; }

private:
  std::uint64_t number(int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(in_[at_++]) << (8 * i);
    return v;
  }
  const std::uint8_t* in_;
  std::size_t at_ = 0;
  bool texts_ok_ = true;
};

// Counts the stored bytes of a field list, at compile time.
class field_sizer {
public:
  template <class T>
  constexpr void operator()(const T&) {
    if constexpr (std::is_pointer_v<T>)
      at_ += 4;
    else
      at_ += sizeof(T);
  }
  template <std::size_t N>
  constexpr void path(const char (&)[N]) {
    at_ += N;
  }
  constexpr void gap(std::size_t n) { at_ += n; }
  constexpr void copy_of(std::int32_t) { at_ += 4; }
  constexpr std::size_t size() const { return at_; }

private:
  std::size_t at_ = 0;
};

// ---- the field lists ---------------------------------------------------------------

template <class Header, class Walk>
constexpr void proj_header_fields(Header& h, Walk& f) {
  f(h.magic);
  f(h.version);
  f(h.unit_count);
}

template <class Unit, class Walk>
constexpr void unit_fields(Unit& u, Walk& f) {
  f(u.width);
  f(u.height);
  f(u.frame_rate);
  f.path(u.source_path);
  f(u.reserved_528);
  f(u.slot);
  f(u.file_index);
  f(u.sound_file_index);
  f(u.video_start);
  f(u.video_end);
  f(u.key_start);
  f(u.video_start_ms);
  f(u.video_end_ms);
  f(u.veffect_count);
  f(u.veffects);
  f(u.unit_valid);
  f(u.sound_kind);
  f.path(u.mp3_path);
  f.gap(3);
  f(u.sound_rate);
  f(u.sound_channels);
  f.gap(3);
  f(u.audio_start);
  f(u.audio_end);
  f(u.audio_start_ms);
  f(u.audio_end_ms);
  f(u.aeffect_count);
  f(u.aeffects);
  f(u.reserved_1124);
}

template <class Effect, class Walk>
constexpr void veffect_fields(Effect& e, Walk& f) {
  f(e.kind);
  f(e.reserved_4);
  f(e.motion);
  f(e.motion_repeat);
  f(e.motion_period);
  f(e.reserved_39);
  f(e.text_align);
  f(e.text_scroll);
  f(e.reserved_42);
  f(e.param1);
  f(e.param2);
  f(e.param3);
  f(e.param4);
  f(e.x);
  f(e.y);
  f(e.w);
  f(e.h);
  f(e.pv_x);
  f(e.pv_y);
  f(e.pv_w);
  f(e.pv_h);
  f(e.reserved_76);
  f(e.start_frame);
  f(e.end_frame);
  f(e.started);
  f(e.reserved_93);
  f(e.reserved_96);
  // The path of the picture, GIF or second video; the text overlay keeps
  // its GBK text here as it stands.
  if (e.kind >= VEFFECT_PICTURE && e.kind <= VEFFECT_GIF)
    f.path(e.second_video_path);
  else
    f(e.second_video_path);
  f(e.pic_w);
  f(e.pic_h);
  f(e.reserved_620);
  f(e.extra_len);
  f(e.extra);
}

template <class Effect, class Walk>
constexpr void aeffect_fields(Effect& e, Walk& f) {
  f(e.kind);
  f(e.p1);
  f(e.p2);
  f(e.p3);
  f(e.fx_index);
  f(e.start_byte);
  f(e.end_byte);
  f(e.start_entry);
  f(e.end_entry);
  f(e.started);
  f(e.reserved_37);
  f(e.position);
  f(e.extra_len);
  f(e.extra);
}

template <class File, class Walk>
constexpr void infile_fields(File& r, Walk& f) {
  f(r.file_no);
  f.path(r.path);
  f.path(r.video_index_path);
  f.path(r.audio_index_path);
  f(r.audio_bits);
  f(r.bit_rate);
  f.gap(4);
  f(r.sample_rate);
  f(r.audio_format);
  f(r.frame_count);
  f(r.file_size);
  f(r.duration_s);
  f(r.data_offset);
  f(r.media_kind);
  f(r.channels);
  f(r.reserved_1588);
  f(r.reserved_1592);
  f(r.format_name);
  f(r.width);
  f(r.height);
  f(r.reserved_1784);
  f.gap(4);
  f(r.frame_rate);
  f(r.reserved_1800);
  f.copy_of(r.media_kind);
  f(r.listed);
  f(r.reserved_1817);
}

// The stored size of a record by its field list.
template <class Rec, class Fields>
constexpr std::size_t stored_size(Fields fields) {
  const Rec rec{};
  field_sizer sizer;
  fields(rec, sizer);
  return sizer.size();
}

static_assert(stored_size<proj_header_rec>([](auto& h, auto& f) { proj_header_fields(h, f); }) == PROJ_HEADER_SIZE);
static_assert(stored_size<unit_rec>([](auto& u, auto& f) { unit_fields(u, f); }) == UNIT_REC_SIZE);
static_assert(stored_size<veffect_rec>([](auto& e, auto& f) { veffect_fields(e, f); }) == VEFFECT_REC_SIZE);
static_assert(stored_size<aeffect_rec>([](auto& e, auto& f) { aeffect_fields(e, f); }) == AEFFECT_REC_SIZE);
static_assert(stored_size<infile_rec>([](auto& r, auto& f) { infile_fields(r, f); }) == INFILE_REC_SIZE);

}  // namespace

void proj_header_rec_store(const proj_header_rec& header, std::uint8_t* out) {
  field_writer w(out);
  proj_header_fields(header, w);
}

void proj_header_rec_load(const std::uint8_t* in, proj_header_rec& header) {
  field_reader r(in);
  proj_header_fields(header, r);
}

void unit_rec_store(const unit_rec& unit, std::uint8_t* out) {
  field_writer w(out);
  unit_fields(unit, w);
}

bool unit_rec_load(const std::uint8_t* in, unit_rec& unit) {
  field_reader r(in);
  unit_fields(unit, r);
  return r.texts_ok();
}

void veffect_rec_store(const veffect_rec& effect, std::uint8_t* out) {
  field_writer w(out);
  veffect_fields(effect, w);
}

bool veffect_rec_load(const std::uint8_t* in, veffect_rec& effect) {
  field_reader r(in);
  veffect_fields(effect, r);
  return r.texts_ok();
}

void aeffect_rec_store(const aeffect_rec& effect, std::uint8_t* out) {
  field_writer w(out);
  aeffect_fields(effect, w);
}

void aeffect_rec_load(const std::uint8_t* in, aeffect_rec& effect) {
  field_reader r(in);
  aeffect_fields(effect, r);
}

void infile_rec_store(const infile_rec& file, std::uint8_t* out) {
  field_writer w(out);
  infile_fields(file, w);
}

bool infile_rec_load(const std::uint8_t* in, infile_rec& file) {
  field_reader r(in);
  infile_fields(file, r);
  return r.texts_ok();
}
