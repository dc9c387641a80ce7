// psvideo_bench [seconds] [WxH]: makes an MPEG-2 program stream (MP2 sound)
// of that length with ffmpeg, then times, in one run,
//   - zarvpsvideo: the stream in 4096-byte chunks through the demultiplexer,
//     the decode loop (null video driver: decoded, not drawn) and the MPEG
//     audio decoding into the capture buffer;
//   - the same with the sound left out of the measure (video only: play
//     mode 0 on the video elementary stream, mode 2);
//   - libmpeg2 alone decoding the elementary stream ffmpeg extracts;
//   - the display path: the elementary stream decoded, converted to 32-bit
//     pixels and shown at full size in the library's own window ("dxrgb",
//     with its overlay text), against libmpeg2 with its own RGB converter;
//     turns alternate, best of three each.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <mpeg2dec/mpeg2.h>
#include <mpeg2dec/mpeg2convert.h>
}

#include "display_driver.h"
#include "platform/winuser.h"
#include "psvideo_state.h"
#include "zarvpsvideo.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

double run_library(const std::vector<uint8_t>& stream, int mode) {
  display_driver_choose("null");
  if (mpeg_init(0, 1) != 0) {
    std::fprintf(stderr, "mpeg_init failed\n");
    std::exit(1);
  }
  mpeg_setstreammode(mode);
  std::vector<unsigned char> pcm(200000);
  const auto t0 = clock_type::now();
  for (size_t at = 0; at < stream.size(); at += 4096) {
    const int n = static_cast<int>(std::min<size_t>(4096, stream.size() - at));
    mpeg_readdata(stream.data() + at, n);
    mpeg_get_audiodata(pcm.data(), static_cast<int>(pcm.size()));
  }
  const double t = seconds_since(t0);
  mpeg_close();
  return t;
}

// The decode loop into the library's own window at the picture's size.
double run_window(const std::vector<uint8_t>& es, const std::string& size) {
  const int w = std::atoi(size.c_str()), h = std::atoi(size.c_str() + size.find('x') + 1);
  display_driver_choose("dxrgb");
  if (mpeg_init(0, 1) != 0) {
    std::fprintf(stderr, "mpeg_init failed\n");
    std::exit(1);
  }
  mpeg_setdisp(0, 0, w, h);
  mpeg_setdispmode(0);
  mpeg_setdispstr("00:00:00");
  mpeg_setdispstr_time(0);
  mpeg_setstreammode(PSVIDEO_VIDEO_ES);
  const auto t0 = clock_type::now();
  for (size_t at = 0; at < es.size(); at += 4096)
    mpeg_readdata(es.data() + at, static_cast<int>(std::min<size_t>(4096, es.size() - at)));
  const double t = seconds_since(t0);
  RECT client{};
  GetClientRect(psv().driver->get_window(), &client);
  if (client.right != w || client.bottom != h)
    std::fprintf(stderr, "the window's client area is %ldx%ld\n", static_cast<long>(client.right),
                 static_cast<long>(client.bottom));
  mpeg_close();
  return t;
}

double run_libmpeg2(std::vector<uint8_t> es, int* pictures, bool rgb = false) {
  const auto t0 = clock_type::now();
  mpeg2dec_t* dec = mpeg2_init();
  const mpeg2_info_t* info = mpeg2_info(dec);
  *pictures = 0;
  for (size_t at = 0; at < es.size(); at += 4096) {
    const size_t n = std::min<size_t>(4096, es.size() - at);
    mpeg2_buffer(dec, es.data() + at, es.data() + at + n);
    for (mpeg2_state_t s; (s = mpeg2_parse(dec)) != STATE_BUFFER;) {
      if (s == STATE_SEQUENCE && rgb) mpeg2_convert(dec, mpeg2convert_rgb32, nullptr);
      if ((s == STATE_SLICE || s == STATE_END) && info->display_fbuf) ++*pictures;
    }
  }
  mpeg2_close(dec);
  return seconds_since(t0);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
  const std::string size = argc > 2 ? argv[2] : "720x576";
  const std::string dir = "/tmp/psvideo_bench";
  const std::string ps = dir + "/stream.mpg", es = dir + "/stream.m2v";
  const std::string make = "mkdir -p " + dir +
                           " && ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=" + size +
                           ":rate=25:duration=" + std::to_string(seconds) +
                           " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds) +
                           " -c:v mpeg2video -b:v 5M -g 12 -bf 2 -c:a mp2 -b:a 192k -f vob " + ps +
                           " && ffmpeg -nostdin -loglevel error -y -i " + ps + " -map 0:v -c copy -f mpeg2video " + es;
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "ffmpeg could not make the stream\n");
    return 1;
  }
  const auto stream = read_file(ps), video = read_file(es);
  int pictures = 0;
  run_libmpeg2(video, &pictures);  // warms the caches and the file pages for every run after it
  const double peer = run_libmpeg2(video, &pictures);
  const double full = run_library(stream, PSVIDEO_PROGRAM);
  const double video_only = run_library(video, PSVIDEO_VIDEO_ES);
  platform_ui_start(argc, argv);
  double shown = 1e9, peer_rgb = 1e9;
  for (int turn = 0; turn < 3; ++turn) {
    peer_rgb = std::min(peer_rgb, run_libmpeg2(video, &pictures, true));
    shown = std::min(shown, run_window(video, size));
  }
  std::printf("stream: %d s of %s, %zu bytes, %d pictures\n", seconds, size.c_str(), stream.size(), pictures);
  std::printf("libmpeg2 alone (elementary stream):        %.2f s\n", peer);
  std::printf("zarvpsvideo, elementary stream (mode 2):   %.2f s  (%.2fx)\n", video_only, video_only / peer);
  std::printf("zarvpsvideo, program stream with sound:    %.2f s  (%.2fx)\n", full, full / peer);
  std::printf("libmpeg2 with its RGB converter (32-bit):  %.2f s\n", peer_rgb);
  std::printf("zarvpsvideo into its window, full size:    %.2f s  (%.2fx)\n", shown, shown / peer_rgb);
  return 0;
}
