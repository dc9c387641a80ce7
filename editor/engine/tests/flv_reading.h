// FLV files for the injector's tests: hand-made sources, and a reader of the
// tags and of their AMF0 script data written apart from the injector, so that
// the tests check the bytes it wrote rather than what it meant to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace flvtest {

// A source FLV built tag by tag.
struct flv_builder {
  std::vector<unsigned char> d;
  explicit flv_builder(int flags = 5, std::uint32_t data_offset = 9);
  void tag(int type, int ms, std::vector<unsigned char> data);
  // A Sorenson H.263 picture header with a size code.
  void video(int ms, bool key, int size_code);
};

struct tag {
  std::size_t pos = 0;  // of its type byte
  int type = 0;
  std::uint32_t data_size = 0;
  std::int32_t ms = 0;
  std::uint32_t stream_id = 0;
  std::uint32_t trailing_size = 0;  // the PreviousTagSize after its data
  std::size_t total() const { return data_size + 15u; }
  std::size_t data_pos() const { return pos + 11; }
};

struct flv_file {
  bool signature = false;  // begins with "FLV"
  int version = 0, flags = 0;
  std::uint32_t data_offset = 0, previous_tag_size0 = 0;
  std::vector<tag> tags;  // the complete ones, in file order
  std::size_t end = 0;    // where the last complete tag ends
};

// The tags from DataOffset + 4 on, while a whole tag remains.
flv_file read_flv(const std::vector<unsigned char>& bytes);

// One AMF0 value.
struct amf_value {
  enum class kind { number, boolean, string, object, ecma_array, strict_array, null };
  kind type = kind::null;
  double number = 0;
  bool boolean = false;
  std::string text;
  std::vector<std::pair<std::string, amf_value>> members;  // object and ECMA array, in order
  std::vector<amf_value> elements;                         // strict array
  std::uint32_t declared_count = 0;                        // of an ECMA or strict array
  const amf_value* find(const std::string& key) const;
};

// A script tag's data: the name (an AMF0 string) and the value after it;
// `consumed` is the bytes the two took. None when malformed.
struct script_data {
  std::string name;
  amf_value value;
  std::size_t consumed = 0;
};
std::optional<script_data> parse_script(const unsigned char* data, std::size_t size);

// Checks, with gtest expectations, the header, the tags and the onMetaData of
// an injected `target` against the file itself and against the `source` it
// was made from: every field, the key order and count, every keyframe
// position and time, the onLastSecond tag and the copied tags. width and
// height are the picture size expected in the metadata (0: the key absent).
void expect_injected(const std::vector<unsigned char>& target, const std::vector<unsigned char>& source, int width,
                     int height);

}  // namespace flvtest
