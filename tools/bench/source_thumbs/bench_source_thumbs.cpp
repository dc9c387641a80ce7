// Thumbnails of a one-hour FLV (Sorenson H.263 at 640 x 360 and 25 frames a
// second, a key frame every 10 s, MP3 sound), made by ffmpeg on the first
// run and kept in the temporary folder. The key frames' thumbnails are made
// as the analysis makes them (decoded, scaled to 192 x 128, compressed into
// the video index, which is then replaced); then every key frame's
// thumbnail is shown from the index (read back and uncompressed into a
// picture): median and worst time. The peer decodes the frame again from
// the stream, as a viewer without thumbnails must (ffmpeg seeking to the
// key frame and decoding one scaled picture), for 20 key frames spread over
// the hour, in the same run.
//
// Run from the programs' folder: bench_source_thumbs [flv path]
#include "engine/index_cache.h"
#include "engine/source_frames.h"
#include "platform/msgbox.h"
#include "project/codec_binding.h"
#include "project/index_files.h"
#include "project/media_probe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

std::string make_fixture(const std::string& path) {
  if (std::filesystem::exists(path)) return path;
  std::printf("making %s (a few minutes)...\n", path.c_str());
  const std::string cmd =
      "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=25 -f lavfi -i sine=sample_rate=44100 "
      "-t 3600 -c:v flv -g 250 -q:v 8 -c:a libmp3lame -ar 44100 -ac 2 -b:a 64k -f flv '" +
      path + ".part' && mv '" + path + ".part' '" + path + "'";
  return std::system(cmd.c_str()) == 0 ? path : std::string();
}

void report(const char* what, std::vector<double> times) {
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  std::printf("%s: %zu frames, median %.3f ms, worst %.3f ms\n", what, times.size(), times[times.size() / 2],
              times.back());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = make_fixture(argc > 1 ? argv[1] : "/tmp/zarv-bench-source-thumbs-1h.flv");
  if (path.empty() || codec_load_zirezo() < 0 || codec_load_sh263dec() < 0) {
    std::fprintf(stderr, "cannot make the fixture or bind the libraries\n");
    return 1;
  }
  infile_rec file{};
  if (media_analyse_file(path.c_str(), &file) < 0) return 1;
  vidx_file index;
  if (vidx_read(file.video_index_path, false, index) != INDEX_READ_OK) return 1;

  // The thumbnails, as the analysis makes them.
  std::ifstream source(path, std::ios::binary);
  source_frame_decoder decoder;
  decoder.open(mediakind_flv_video_codec(file.media_kind), file.width, file.height, nullptr, 0);
  std::vector<int> keys;
  const auto made_at = clock_type::now();
  std::vector<std::uint8_t> data;
  for (std::size_t k = 0; k < index.entries.size(); ++k) {
    vidx_entry_rec& e = index.entries[k];
    if (e.frame_type != 1) continue;
    data.resize(std::size_t(e.length));
    source.seekg(e.offset);
    source.read(reinterpret_cast<char*>(data.data()), e.length);
    if (decoder.decode(data.data(), int(data.size())) && thumb_store(e, decoder.picture())) keys.push_back(int(k));
  }
  const double making = ms_since(made_at);
  vidx_replace(file.video_index_path, index.header, index.entries.data(), int(index.entries.size()), nullptr, 0);
  std::printf("index: %zu frames, %zu thumbnails made in %.0f ms\n", index.entries.size(), keys.size(), making);

  // Shown from the index read back.
  vidx_file back;
  if (vidx_read(file.video_index_path, false, back) != INDEX_READ_OK) return 1;
  std::vector<double> ours;
  for (int k : keys) {
    const auto t = clock_type::now();
    Crgbimage picture(THUMB_WIDTH, THUMB_HEIGHT, 0xFFFFFF);
    if (thumb_load(back.entries[std::size_t(k)], picture)) ours.push_back(ms_since(t));
  }
  report("thumbnail from the index", ours);

  std::vector<double> peer;
  for (int i = 0; i < 20 && !keys.empty(); ++i) {
    const int k = keys[std::size_t(i) * keys.size() / 20];
    const double at = back.entries[std::size_t(k)].time_ms / 1000.0;
    char cmd[1024];
    std::snprintf(cmd, sizeof cmd,
                  "ffmpeg -nostdin -loglevel error -ss %.3f -i '%s' -frames:v 1 -s 192x128 -f rawvideo -pix_fmt bgr24 "
                  "-y /dev/null",
                  at, path.c_str());
    const auto t = clock_type::now();
    if (std::system(cmd) == 0) peer.push_back(ms_since(t));
  }
  report("ffmpeg decoding the frame from the stream", peer);
  std::filesystem::remove(file.video_index_path);
  std::filesystem::remove(file.audio_index_path);
  return 0;
}
