// The tags of the tag-structured outputs, for tests that look inside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// SWF tags as (code, offset of the body, body length), from the first tag
// after the 24-byte header up to the end tag.
struct swf_tag {
  int code;
  std::size_t body;
  std::uint32_t length;
};
std::vector<swf_tag> swf_tags(const std::vector<unsigned char>& d);

// FLV tags as (type, offset of the data, data size), after the file header.
struct flv_tag {
  int type;
  std::size_t data;
  std::uint32_t size;
};
std::vector<flv_tag> flv_tags(const std::vector<unsigned char>& d);
