// GBK <-> UTF-8 through glibc's iconv. No transliteration and no skipping:
// a text that cannot be converted exactly is refused, never mangled.
#include "platform/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace {

std::optional<std::string> convert(const char* to, const char* from, std::string_view text) {
  // A descriptor per call: iconv descriptors keep state and are not shared
  // between threads.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(text.size() * 2 + 4, '\0');  // room for the longer form of either
  char* in_ptr = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  bool ok = true;
  while (in_left > 0) {
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1)) continue;
    if (errno != E2BIG) {  // EILSEQ: no such character; EINVAL: cut in the middle of one
      ok = false;
      break;
    }
    std::size_t used = out.size() - out_left;
    out.resize(out.size() * 2);
    out_ptr = out.data() + used;
    out_left = out.size() - used;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace

namespace gbk {

std::optional<std::string> from_utf8(std::string_view utf8) { return convert("GBK", "UTF-8", utf8); }

std::optional<std::string> to_utf8(std::string_view gbk) { return convert("UTF-8", "GBK", gbk); }

std::optional<std::string> stored_to_utf8(std::string_view stored) {
  const auto byte_at = [&](std::size_t i) { return static_cast<unsigned char>(stored[i]); };
  bool beyond_ascii = false, long_sequence = false;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    beyond_ascii |= byte_at(i) >= 0x80;
    long_sequence |= byte_at(i) >= 0xE0;
  }
  if (!beyond_ascii) return std::string(stored);
  const bool utf8 = convert("UTF-8", "UTF-8", stored).has_value();
  std::optional<std::string> from_gbk = to_utf8(stored);
  if (utf8 && (long_sequence || !from_gbk)) return std::string(stored);
  return from_gbk;
}

}  // namespace gbk
