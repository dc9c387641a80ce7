/*
 * Builds small FLV byte streams, reads FLV bytes back into tags and AMF0 values, and compares an
 * injected target with what its source calls for. The comparison reads both files, keeps their
 * audio and video tags, and requires those to match byte for byte. It then decodes the first tag
 * of the target, builds the expected metadata as a second value tree and walks the two trees
 * together. The key picture positions have to be collected from the target before that expected
 * tree is built. The onLastSecond check comes last.
 */
#include "flv_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace flvtest {

namespace {

// Appends the low `bytes` bytes of v, highest first, and drops the bits above them: 0x1234 in 3
// bytes gives 00 12 34.
void put_be(std::vector<unsigned char>& d, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) d.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The caller must have checked that `bytes` bytes are readable at p. More than 4 would push the
// first ones out of the 32-bit result.
std::uint32_t get_be(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

// Only the low byte of data_offset is written, so it must lie between 9 and 255. An offset of 13
// adds four zero bytes to the header, and the first tag then starts at 17, behind the 4-byte
// PreviousTagSize0.
flv_builder::flv_builder(int flags, std::uint32_t data_offset) {
  d = {'F', 'L', 'V', 1, static_cast<unsigned char>(flags), 0, 0, 0, static_cast<unsigned char>(data_offset)};
  d.resize(data_offset, 0);
  d.insert(d.end(), 4, 0);
}

// The time is stored as its low 24 bits followed by bits 24 to 31 in a byte of their own. The
// closing size counts header and data but not itself: 5 data bytes make a 20-byte tag that ends
// with the number 16.
void flv_builder::tag(int type, int ms, std::vector<unsigned char> data) {
  const auto n = static_cast<std::uint32_t>(data.size());
  d.push_back(static_cast<unsigned char>(type));
  put_be(d, n, 3);
  put_be(d, static_cast<std::uint32_t>(ms) & 0xFFFFFF, 3);
  d.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(ms) >> 24));
  put_be(d, 0, 3);
  d.insert(d.end(), data.begin(), data.end());
  put_be(d, n + 11, 4);
}

void flv_builder::video(int ms, bool key, int size_code) {
  std::vector<unsigned char> p = {static_cast<unsigned char>(key ? 0x12 : 0x22), 0, 0, 0x84, 0, 0, 0, 0, 0, 0, 0};
  // The 3-bit size code crosses a byte border: its upper two bits end one byte and its lowest bit
  // leads the next. Code 5 (binary 101) gives 0x02 and 0x80.
  p[4] = static_cast<unsigned char>(size_code >> 1);
  p[5] = static_cast<unsigned char>((size_code & 1) << 7);  // size code in payload bytes 3 and 4
  tag(9, ms, p);
}

// Input too short for the header, or for the offset it declares, returns early with no tags and
// `end` at 0. A wrong signature is recorded but does not stop the reading.
flv_file read_flv(const std::vector<unsigned char>& b) {
  flv_file f;
  if (b.size() < 9) return f;
  f.signature = std::memcmp(b.data(), "FLV", 3) == 0;
  f.version = b[3];
  f.flags = b[4];
  f.data_offset = get_be(&b[5], 4);
  // Widened before the addition, so that with a 64-bit size_t an offset near 2^32 cannot wrap
  // round to a small position.
  const std::size_t first = std::size_t{f.data_offset} + 4;
  if (first > b.size()) return f;
  f.previous_tag_size0 = get_be(&b[first - 4], 4);
  f.end = first;
  for (std::size_t pos = first; pos + 11 <= b.size();) {
    tag t;
    t.pos = pos;
    t.type = b[pos];
    t.data_size = get_be(&b[pos + 1], 3);
    // The fourth time byte holds the top 8 bits, so the combined value is read as signed.
    t.ms = static_cast<std::int32_t>((std::uint32_t{b[pos + 7]} << 24) | get_be(&b[pos + 4], 3));
    t.stream_id = get_be(&b[pos + 8], 3);
    // The loop condition covers just the 11 header bytes; this covers the data and trailing size,
    // and must come before the read below. A tag with 6 data bytes needs 21 bytes, so with 16 left
    // it is dropped and `end` stays behind the tag before it.
    if (pos + t.total() > b.size()) break;
    t.trailing_size = get_be(&b[pos + 11 + t.data_size], 4);
    f.tags.push_back(t);
    pos += t.total();
    f.end = pos;
  }
  return f;
}

// Looks through the direct members only and returns the first match, or null. The pointer leads
// into `members` and is valid only while that vector is unchanged.
const amf_value* amf_value::find(const std::string& key) const {
  for (const auto& [k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

namespace {

// A cursor over bytes it does not own, which must outlive it. at_ never passes n_, so the unsigned
// n_ - at_ cannot wrap. After a failure the cursor is not set back and the value may be half
// filled, so the result must be dropped.
class amf_reader {
public:
  amf_reader(const unsigned char* data, std::size_t size) : p_(data), n_(size) {}
  std::size_t at() const { return at_; }

  bool text(std::string& out) {
    std::uint32_t len = 0;
    // be() has to run first: it moves at_ past the length, and the remainder is then measured from
    // the text itself.
    if (!be(2, len) || n_ - at_ < len) return false;
    out.assign(reinterpret_cast<const char*>(p_ + at_), len);
    at_ += len;
    return true;
  }

  bool value(amf_value& v, int depth = 0) {
    // The depth limit bounds the recursion on malformed input. The expected metadata needs depth
    // 3: the array is at 0, keyframes at 1, times at 2 and its numbers at 3.
    if (depth > 8 || at_ >= n_) return false;
    const unsigned marker = p_[at_++];
    std::uint32_t count = 0;
    switch (marker) {
      case 0x00: {
        if (n_ - at_ < 8) return false;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | p_[at_++];
        v.type = amf_value::kind::number;
        // The eight bytes, gathered highest first, are the bit pattern of an IEEE double: 40 59
        // followed by six zero bytes is 100.
        v.number = std::bit_cast<double>(bits);
        return true;
      }
      case 0x01:
        if (at_ >= n_) return false;
        v.type = amf_value::kind::boolean;
        v.boolean = p_[at_++] != 0;
        return true;
      case 0x02: v.type = amf_value::kind::string; return text(v.text);
      case 0x03: v.type = amf_value::kind::object; return members(v, depth);
      case 0x05: v.type = amf_value::kind::null; return true;
      // The declared count is kept for the checks but does not steer the reading, which runs to
      // the end marker.
      case 0x08: v.type = amf_value::kind::ecma_array; return be(4, v.declared_count) && members(v, depth);
      case 0x0A:
        v.type = amf_value::kind::strict_array;
        if (!be(4, count)) return false;
        v.declared_count = count;
        // A strict array has no end marker, so the count decides. A count too large for the data
        // fails once the bytes run out, because an element takes at least its marker byte and
        // nothing is reserved beforehand.
        for (std::uint32_t i = 0; i < count; ++i) {
          amf_value e;
          if (!value(e, depth + 1)) return false;
          v.elements.push_back(std::move(e));
        }
        return true;
      // The length of a value with another marker is unknown here, so nothing after it could be
      // read either.
      default: return false;
    }
  }

private:
  bool be(int bytes, std::uint32_t& out) {
    if (n_ - at_ < static_cast<std::size_t>(bytes)) return false;
    out = get_be(p_ + at_, bytes);
    at_ += static_cast<std::size_t>(bytes);
    return true;
  }
  // Keyed members up to the object end (an empty key and 0x09).
  bool members(amf_value& v, int depth) {
    for (;;) {
      std::string key;
      if (!text(key)) return false;
      // An empty key not followed by 0x09 is taken as an ordinary member. Data that ends without
      // the marker fails at the next key.
      if (key.empty() && at_ < n_ && p_[at_] == 0x09) {
        ++at_;
        return true;
      }
      amf_value member;
      if (!value(member, depth + 1)) return false;
      v.members.emplace_back(std::move(key), std::move(member));
    }
  }

  const unsigned char* p_;
  std::size_t n_;
  std::size_t at_ = 0;
};

}  // namespace

// Bytes left over after the value are no error here; callers compare `consumed` with the tag's
// data size to find them.
std::optional<script_data> parse_script(const unsigned char* data, std::size_t size) {
  amf_reader r(data, size);
  amf_value name;
  script_data s;
  if (!r.value(name) || name.type != amf_value::kind::string || !r.value(s.value)) return std::nullopt;
  s.name = name.text;
  s.consumed = r.at();
  return s;
}

// ---- what the onMetaData of a target must say --------------------------------------

namespace {

amf_value number(double v) {
  amf_value a;
  a.type = amf_value::kind::number;
  a.number = v;
  return a;
}

amf_value boolean(bool v) {
  amf_value a;
  a.type = amf_value::kind::boolean;
  a.boolean = v;
  return a;
}

amf_value numbers(const std::vector<double>& values) {
  amf_value a;
  a.type = amf_value::kind::strict_array;
  // Set because expect_same compares the declared count of strict arrays as well as their
  // elements.
  a.declared_count = static_cast<std::uint32_t>(values.size());
  for (double v : values) a.elements.push_back(number(v));
  return a;
}

// Walks both trees in step, with `where` growing into a path such as
// onMetaData.keyframes.times[2]. A failed ASSERT leaves just the current call, so the siblings of
// a wrong entry are still compared.
void expect_same(const amf_value& got, const amf_value& want, const std::string& where) {
  ASSERT_EQ(static_cast<int>(got.type), static_cast<int>(want.type)) << where;
  switch (want.type) {
    case amf_value::kind::number: EXPECT_DOUBLE_EQ(got.number, want.number) << where; break;
    case amf_value::kind::boolean: EXPECT_EQ(got.boolean, want.boolean) << where; break;
    case amf_value::kind::string: EXPECT_EQ(got.text, want.text) << where; break;
    case amf_value::kind::strict_array:
      EXPECT_EQ(got.declared_count, want.declared_count) << where;
      ASSERT_EQ(got.elements.size(), want.elements.size()) << where;
      for (std::size_t i = 0; i < want.elements.size(); ++i)
        expect_same(got.elements[i], want.elements[i], where + "[" + std::to_string(i) + "]");
      break;
    default:
      if (want.type == amf_value::kind::ecma_array) {
        // The count is held against the members actually read, so the expected tree need not
        // declare one.
        EXPECT_EQ(got.declared_count, got.members.size()) << where;
      }
      // Members are compared by index, so their order matters, and the sizes must agree before the
      // loop indexes both.
      ASSERT_EQ(got.members.size(), want.members.size()) << where;
      for (std::size_t i = 0; i < want.members.size(); ++i) {
        EXPECT_EQ(got.members[i].first, want.members[i].first) << where << " entry " << i;
        expect_same(got.members[i].second, want.members[i].second, where + "." + want.members[i].first);
      }
  }
}

struct media_tag {
  tag t;
  unsigned flags;  // the first data byte
};

// `bytes` must be the buffer f was read from. Tags without data are left out, as they have no
// first byte to read.
std::vector<media_tag> media_tags(const std::vector<unsigned char>& bytes, const flv_file& f) {
  std::vector<media_tag> out;
  for (const tag& t : f.tags)
    if ((t.type == 8 || t.type == 9) && t.data_size > 0) out.push_back({t, bytes[t.data_pos()]});
  return out;
}

// The onMetaData the source calls for, with the keyframe positions taken from
// where the key pictures stand in the target.
amf_value expected_metadata(const std::vector<media_tag>& media, double duration, std::size_t file_size,
                            std::vector<double> key_positions, std::vector<double> key_times, int width, int height) {
  // The sums count different parts of a tag: 5 bytes of audio data add 20 to data_size (with the
  // trailing size), 16 to audio_size (with the header) and 5 to audio_bytes.
  double data_size = 0, video_size = 0, audio_size = 0, video_bytes = 0, audio_bytes = 0, video_tags = 0;
  const media_tag *first_audio = nullptr, *first_video = nullptr, *last_video = nullptr;
  for (const media_tag& m : media) {
    data_size += static_cast<double>(m.t.total());
    if (m.t.type == 8) {
      audio_size += m.t.data_size + 11.0;
      audio_bytes += m.t.data_size;
      if (!first_audio) first_audio = &m;
    } else {
      video_size += m.t.data_size + 11.0;
      video_bytes += m.t.data_size;
      video_tags += 1;
      if (!first_video) first_video = &m;
      last_video = &m;
    }
  }
  // Over no time nothing can be measured: the rates stay 0.
  auto rate = [&](double amount) { return duration > 0 ? amount / duration : 0.0; };
  amf_value meta;
  meta.type = amf_value::kind::ecma_array;
  // The order of these calls is the key order the target must have.
  auto add = [&](const char* key, amf_value v) { meta.members.emplace_back(key, std::move(v)); };
  amf_value creator;
  creator.type = amf_value::kind::string;
  // Must stay the first member: expect_injected fills in its text through members[0].
  add("metadatacreator", creator);  // its text is compared apart
  add("hasKeyframes", boolean(!key_positions.empty()));
  add("hasVideo", boolean(first_video != nullptr));
  add("hasAudio", boolean(first_audio != nullptr));
  add("hasMetadata", boolean(true));
  add("canSeekToEnd", boolean(last_video && (last_video->flags >> 4) == 1));
  add("duration", number(duration));
  add("datasize", number(data_size));
  if (first_video) {
    add("videosize", number(video_size));
    add("videocodecid", number(first_video->flags & 0x0F));
    if (width) add("width", number(width));
    if (height) add("height", number(height));
    add("framerate", number(rate(video_tags)));
    // Kilobits of 1024 bits per second, from the data bytes alone: 21 pictures of 11 bytes over
    // 4.1 s give 231 * 8 / 1024 / 4.1, about 0.44.
    add("videodatarate", number(rate(video_bytes * 8 / 1024)));
  }
  if (first_audio) {
    // Indexed by bits 2 and 3 of the first audio byte. 0x2F gives codec 2, 44100, 16 bits and
    // stereo; 0x28 gives codec 2, 22000, 8 bits and mono.
    static constexpr double rates[4] = {5500, 11000, 22000, 44100};
    add("audiosize", number(audio_size));
    add("audiocodecid", number(first_audio->flags >> 4));
    add("audiosamplerate", number(rates[(first_audio->flags >> 2) & 3]));
    add("audiosamplesize", number(first_audio->flags & 2 ? 16 : 8));
    add("stereo", boolean(first_audio->flags & 1));
    add("audiodatarate", number(rate(audio_bytes * 8 / 1024)));
  }
  add("filesize", number(static_cast<double>(file_size)));
  add("lasttimestamp", number(duration));
  // Without key pictures these keys are absent, and back() would have no element to return.
  if (!key_positions.empty()) {
    add("lastkeyframetimestamp", number(key_times.back()));
    add("lastkeyframelocation", number(key_positions.back()));
    amf_value keyframes;
    keyframes.type = amf_value::kind::object;
    keyframes.members.emplace_back("filepositions", numbers(key_positions));
    keyframes.members.emplace_back("times", numbers(key_times));
    add("keyframes", keyframes);
  }
  return meta;
}

std::vector<unsigned char> bytes_of(const std::vector<unsigned char>& b, const tag& t) {
  return {b.begin() + static_cast<long>(t.pos), b.begin() + static_cast<long>(t.pos + t.total())};
}

// onLastSecond: only after the first video tag later than the last video
// time less one second, in a video longer than 2 s that has key pictures.
void expect_last_second(const std::vector<unsigned char>& target, const flv_file& out,
                        const std::vector<media_tag>& media, bool has_keyframes) {
  std::int32_t last_video = 0;
  for (const media_tag& m : media)
    if (m.t.type == 9) last_video = m.t.ms;
  // A last picture at 2000 ms gives 2 - 1 > 1, which is false, so exactly 2 s is still too short.
  const bool wanted = has_keyframes && last_video * 0.001 - 1 > 1;
  // 0 can stand for "not found" because the search starts at 1, behind the metadata tag. With
  // pictures every 200 ms up to 4000, the one at 3000 is not later than 3 s, so the point is the
  // one at 3200.
  std::size_t point = 0;  // index in out.tags of the video tag it must follow
  for (std::size_t i = 1; i < out.tags.size() && wanted && !point; ++i)
    if (out.tags[i].type == 9 && out.tags[i].ms * 0.001 > last_video * 0.001 - 1) point = i;
  int seen = 0;
  for (std::size_t i = 1; i < out.tags.size(); ++i) {
    const tag& t = out.tags[i];
    if (t.type != 18) continue;
    ++seen;
    EXPECT_EQ(i, point + 1) << "onLastSecond stands right after the first video tag of the last second";
    EXPECT_EQ(t.ms, out.tags[i - 1].ms);
    // The name takes 1 + 2 + 12 bytes, the empty array 1 + 4, and the end marker 3.
    EXPECT_EQ(t.data_size, 23u);
    const auto s = parse_script(&target[t.data_pos()], t.data_size);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->name, "onLastSecond");
    EXPECT_EQ(static_cast<int>(s->value.type), static_cast<int>(amf_value::kind::ecma_array));
    EXPECT_EQ(s->value.declared_count, 0u);
    EXPECT_TRUE(s->value.members.empty());
    EXPECT_EQ(s->consumed, t.data_size);
  }
  EXPECT_EQ(seen, wanted ? 1 : 0) << "onLastSecond tags";
}

}  // namespace

void expect_injected(const std::vector<unsigned char>& target, const std::vector<unsigned char>& source, int width,
                     int height) {
  const flv_file in = read_flv(source), out = read_flv(target);
  const std::vector<media_tag> media = media_tags(source, in);
  const bool audio = std::any_of(media.begin(), media.end(), [](const media_tag& m) { return m.t.type == 8; });
  const bool video = std::any_of(media.begin(), media.end(), [](const media_tag& m) { return m.t.type == 9; });

  ASSERT_TRUE(out.signature);
  EXPECT_EQ(out.version, 1);
  // The expected flags come from the tags found in the source, not from its header: 4 for audio, 1
  // for video, 5 for both.
  EXPECT_EQ(out.flags, (audio ? 4 : 0) | (video ? 1 : 0));
  EXPECT_EQ(out.data_offset, 9u);
  EXPECT_EQ(out.previous_tag_size0, 0u);
  // The reader stops at the last complete tag, so stray or cut-off bytes behind it show up here.
  EXPECT_EQ(out.end, target.size()) << "the target ends with its last tag";
  for (const tag& t : out.tags) {
    EXPECT_EQ(t.trailing_size, t.data_size + 11) << "PreviousTagSize of the tag at " << t.pos;
    EXPECT_EQ(t.stream_id, 0u) << t.pos;
  }

  // The source's audio and video tags, copied unchanged and in order; its
  // other tags dropped.
  const std::vector<media_tag> copied = media_tags(target, out);
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(copied.size(), media.size());
  for (std::size_t i = 0; i < media.size(); ++i)
    ASSERT_EQ(bytes_of(target, copied[i].t), bytes_of(source, media[i].t)) << "media tag " << i;

  ASSERT_FALSE(out.tags.empty());
  const tag& meta_tag = out.tags[0];
  // 9 header bytes and the 4 of PreviousTagSize0.
  EXPECT_EQ(meta_tag.pos, 13u);
  EXPECT_EQ(meta_tag.type, 18);
  EXPECT_EQ(meta_tag.ms, 0);
  const auto meta = parse_script(&target[meta_tag.data_pos()], meta_tag.data_size);
  ASSERT_TRUE(meta.has_value()) << "onMetaData does not parse";
  EXPECT_EQ(meta->name, "onMetaData");
  EXPECT_EQ(meta->consumed, meta_tag.data_size) << "onMetaData fills its tag";
  const amf_value* creator = meta->value.find("metadatacreator");
  ASSERT_NE(creator, nullptr);
  EXPECT_FALSE(creator->text.empty());

  std::vector<double> key_positions, key_times;
  for (const media_tag& m : copied)
    if (m.t.type == 9 && (m.flags >> 4) == 1) {
      // Taken from the target because the inserted metadata and a different header length move the
      // tags; a source position would not fit.
      key_positions.push_back(static_cast<double>(m.t.pos));
      key_times.push_back(m.t.ms * 0.001);
    }
  // The duration: the time of the source's last complete tag of any type.
  const double duration = in.tags.empty() ? 0 : in.tags.back().ms * 0.001;
  amf_value want = expected_metadata(media, duration, target.size(), key_positions, key_times, width, height);
  // Any non-empty creator text is accepted, so the one found is copied into the expected tree and
  // the comparison passes over it.
  want.members[0].second.text = creator->text;
  expect_same(meta->value, want, "onMetaData");

  expect_last_second(target, out, media, !key_positions.empty());
}

}  // namespace flvtest
