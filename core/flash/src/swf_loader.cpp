/*
 * Loads an SWF file whole into the shared image g_swf_file and parses it in one go. The old image
 * goes first, then the file is read, a body marked by a leading 'C' is inflated, and the result is
 * handed to the parser. The image must be in place before the parser runs, because index entries
 * point into it. The helpers may leave a partial image behind on failure; swf_load_image frees it.
 */
#include "flash/swf_loader.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The file's length (at most INT_MAX), or -1.
long file_length(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long len = std::ftell(f);
  std::rewind(f);
  return len < 0 || len > INT_MAX ? -1 : len;
}

bool read_whole_file(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  const long len = file_length(f);
  bool ok = len >= 10;
  if (ok) {
    g_swf_file = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(len)));
    g_swf_file_len = static_cast<int>(len);
    ok = g_swf_file != nullptr && std::fread(g_swf_file, 1, static_cast<std::size_t>(len), f) == std::size_t(len);
  }
  std::fclose(f);
  return ok;
}

// Replaces the compressed image by its first 8 bytes and the inflated body.
int inflate_body(swf_uncompress_fn uncompress) {
  if (uncompress == nullptr) return -3;
  // The inflated body may take up to three times the file's length: a 1000-byte file gets room for
  // 3000 bytes, plus 8 for the header.
  const long long capacity = 3LL * g_swf_file_len;
  if (capacity > INT_MAX - 8) return -3;
  auto* out = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(capacity) + 8));
  if (out == nullptr) return -3;
  unsigned long out_len = static_cast<unsigned long>(capacity);
  const int r = uncompress(out + 8, &out_len, g_swf_file + 8, static_cast<unsigned long>(g_swf_file_len - 8));
  if (r != 0 || out_len < 10) {
    std::free(out);
    return -3;
  }
  // The header is copied unchanged, so the parser still sees the 'C' and sets its compressed flag.
  std::memcpy(out, g_swf_file, 8);
  std::free(g_swf_file);
  g_swf_file = out;
  g_swf_file_len = static_cast<int>(out_len) + 8;
  return 0;
}

}  // namespace

void swf_free_image() {
  std::free(g_swf_file);
  g_swf_file = nullptr;
  g_swf_file_len = 0;
}

int swf_load_image(swfparse_rec* parser, const char* path, swf_uncompress_fn uncompress) {
  swf_free_image();
  if (!read_whole_file(path)) {
    swf_free_image();
    return -2;
  }
  if (g_swf_file[0] == 'C' && inflate_body(uncompress) != 0) {
    swf_free_image();
    return -3;
  }
  swf_parser_append(parser, g_swf_file, g_swf_file_len);
  swf_parser_run(parser);
  return 0;
}
