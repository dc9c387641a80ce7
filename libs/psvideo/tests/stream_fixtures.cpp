/*
 * Makes test streams with ffmpeg, decodes reference pictures with libmpeg2 and pushes streams into
 * the library in chunks. The ffmpeg runs share one temporary folder, made on first use and removed
 * at exit. Commands run inside that folder, so their output names can be relative, while read_file
 * needs the folder in its path. A session must be opened before a stream is fed, and the caller
 * closes it.
 */
#include "stream_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

#include "display_driver.h"
#include "memory_driver.h"
#include "platform/kernel.h"
#include "zarvpsvideo.h"

bool have_ffmpeg() { return std::system("ffmpeg -version > /dev/null 2>&1") == 0; }

namespace {
std::string g_fixture_dir;
void remove_fixture_dir() {
  // The error_code overload does not throw on a failed removal; an exception leaving an exit
  // handler would terminate the program.
  std::error_code ignored;
  std::filesystem::remove_all(g_fixture_dir, ignored);
}
}  // namespace

std::string fixture_dir() {
  if (g_fixture_dir.empty()) {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/psvideo_tests_XXXXXX";
    if (const char* d = mkdtemp(tmpl)) {
      g_fixture_dir = d;
      std::atexit(remove_fixture_dir);
    }
  }
  return g_fixture_dir;
}

bool ffmpeg(const std::string& args) {
  const std::string cmd = "cd " + fixture_dir() + " && ffmpeg -nostdin -hide_banner -loglevel error -y " + args;
  return std::system(cmd.c_str()) == 0;
}

bytes read_file(const std::string& path) {
  // A file that cannot be opened gives an empty vector, not an error.
  std::ifstream in(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<yuv_picture> libmpeg2_decode(const bytes& es) {
  std::vector<yuv_picture> out;
  mpeg2dec_t* dec = mpeg2_init();
  const mpeg2_info_t* info = mpeg2_info(dec);
  // mpeg2_buffer takes non-const pointers, hence the copy, which must outlive the parsing.
  bytes copy = es;
  mpeg2_buffer(dec, copy.data(), copy.data() + copy.size());
  for (;;) {
    const mpeg2_state_t state = mpeg2_parse(dec);
    // All input was handed over at once, so a request for more means the end.
    if (state == STATE_BUFFER) break;
    if ((state == STATE_SLICE || state == STATE_END || state == STATE_INVALID_END) && info->display_fbuf) {
      yuv_picture p;
      p.width = static_cast<int>(info->sequence->width);
      p.height = static_cast<int>(info->sequence->height);
      // The planes are 4:2:0: a 176x144 picture has 25344 luma bytes and 6336 in each chroma
      // plane.
      const size_t luma = static_cast<size_t>(p.width) * p.height;
      p.planes[0].assign(info->display_fbuf->buf[0], info->display_fbuf->buf[0] + luma);
      p.planes[1].assign(info->display_fbuf->buf[1], info->display_fbuf->buf[1] + luma / 4);
      p.planes[2].assign(info->display_fbuf->buf[2], info->display_fbuf->buf[2] + luma / 4);
      p.coding_type = static_cast<int>(info->display_picture->flags & 3);
      out.push_back(std::move(p));
    }
  }
  mpeg2_close(dec);
  return out;
}

int open_session(int capture, int rgb_bits) {
  display_driver_choose("memory");
  memory_driver_set_rgb_bits(rgb_bits);
  return mpeg_init(0, capture);
}

int feed(const bytes& stream, int chunk) {
  for (size_t at = 0; at < stream.size(); at += static_cast<size_t>(chunk)) {
    // The last chunk may be short: 10000 bytes in chunks of 4096 go as 4096, 4096 and 1808.
    const int n = static_cast<int>(std::min(stream.size() - at, static_cast<size_t>(chunk)));
    if (const int r = mpeg_readdata(stream.data() + at, n); r != 0) return r;
  }
  return 0;
}
