// Benchmark of the output writers: 60 s of 640 x 360 pictures at 25 frames
// per second with 44100 Hz stereo sound, per output type, written by our
// writers (through the same harness as the tests) and by ffmpeg from the
// same pictures and sound to the same codecs; then flv_inject_metadata on
// a 2 GB FLV against yamdi and flvmeta, in time and peak memory.
//
// Usage: bench_output_writers [seconds] [flv-gigabytes]
#include "zarvtest/output_harness.h"

#include "engine/flv_metadata.h"
#include "project/project_tables.h"
#include "zarvtest/files.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct measured {
  double seconds = 0;
  long peak_kib = 0;
  int status = -1;
};

// Runs work in a child process: wall time and the child's peak memory.
measured in_child(const std::function<int()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(work());
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  measured m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peak_kib = usage.ru_maxrss;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

measured run_tool(const std::string& command) {
  return in_child([&] { return std::system(command.c_str()) == 0 ? 0 : 1; });
}

struct bench_type {
  const char* name;
  int mode, codec, width, height;
  const char* ffmpeg_args;  // the same codecs for ffmpeg
  const char* extension;
};

void write_wav(const std::string& path, int seconds) {
  const auto pcm = harness_tone(44100, 2, 1000, 0, 44100 * seconds);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2);
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(2), u32(44100), u32(44100 * 4),
      u16(4), u16(16), out.write("data", 4), u32(bytes);
  out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

// ffmpeg reading the generated pictures from a pipe and the sound from a
// file, its encoders on one thread each like the libraries the editor loads.
int ffmpeg_encode(const bench_type& t, int frames, const std::string& wav, const std::string& out) {
  char command[1024];
  std::snprintf(command, sizeof command,
                "ffmpeg -v error -y -f rawvideo -pix_fmt bgr24 -s %dx%d -r 25 -i - -i '%s' -threads 1 %s '%s'", t.width,
                t.height, wav.c_str(), t.ffmpeg_args, out.c_str());
  std::FILE* pipe = ::popen(command, "w");
  if (!pipe) return 1;
  for (int k = 0; k < frames; ++k) {
    const Crgbimage picture = harness_picture(t.width, t.height, k);
    for (int y = 0; y < t.height; ++y) std::fwrite(picture.row(y), 1, 3 * static_cast<std::size_t>(t.width), pipe);
  }
  return ::pclose(pipe) == 0 ? 0 : 1;
}

// A long FLV made of one rendered FLV's tags repeated with growing times.
bool make_big_flv(const std::string& small, const std::string& big, double gigabytes) {
  const zarvtest::bytes d = zarvtest::read_file(small);
  if (d.size() < 13) return false;
  std::vector<std::pair<std::size_t, std::size_t>> tags;  // offset, bytes, audio and video only
  std::uint32_t span_ms = 0;
  for (std::size_t pos = 13; pos + 15 <= d.size();) {
    const std::size_t size = (d[pos + 1] << 16) | (d[pos + 2] << 8) | d[pos + 3];
    if (pos + size + 15 > d.size()) break;
    if (d[pos] == 8 || d[pos] == 9) tags.emplace_back(pos, size + 15);
    span_ms = std::max<std::uint32_t>(span_ms, (d[pos + 4] << 16) | (d[pos + 5] << 8) | d[pos + 6]);
    pos += size + 15;
  }
  std::ofstream out(big, std::ios::binary);
  out.write(reinterpret_cast<const char*>(d.data()), 13);
  const auto limit = static_cast<unsigned long long>(gigabytes * (1ull << 30));
  std::vector<unsigned char> tag;
  unsigned long long written = 13;
  for (std::uint32_t round = 0; written < limit; ++round) {
    for (const auto& [pos, bytes] : tags) {
      tag.assign(d.begin() + static_cast<std::ptrdiff_t>(pos), d.begin() + static_cast<std::ptrdiff_t>(pos + bytes));
      const std::uint32_t ms = ((tag[4] << 16) | (tag[5] << 8) | tag[6] | (tag[7] << 24)) + round * (span_ms + 40);
      tag[4] = static_cast<unsigned char>(ms >> 16), tag[5] = static_cast<unsigned char>(ms >> 8);
      tag[6] = static_cast<unsigned char>(ms), tag[7] = static_cast<unsigned char>(ms >> 24);
      out.write(reinterpret_cast<const char*>(tag.data()), static_cast<std::streamsize>(tag.size()));
      written += tag.size();
    }
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const double flv_gb = argc > 2 ? std::atof(argv[2]) : 2.0;
  const int frames = seconds * 25;
  const zarvtest::temp_dir dir;
  const std::string folder = dir.path();
  const std::string wav = folder + "/sound.wav";
  write_wav(wav, seconds);

  const bench_type types[] = {
      {"FLV Sorenson H.263 + MP3", OUTMODE_FLV, 0, 640, 360, "-c:v flv -q:v 4 -c:a libmp3lame -b:a 128k", ".flv"},
      {"AVI H.263 + MP3", OUTMODE_AVI, 0, 704, 576, "-c:v h263 -q:v 8 -c:a libmp3lame -b:a 128k", ".avi"},
      {"AVI MPEG-4 + MP3", OUTMODE_AVI, 1, 640, 360, "-c:v libxvid -c:a libmp3lame -b:a 128k", ".avi"},
      {"AVI H.264 + MP3", OUTMODE_AVI, 2, 640, 360,
       "-c:v libx264 -preset veryfast -tune zerolatency -crf 20 -c:a libmp3lame -b:a 128k", ".avi"},
      {"MP4 H.264 + AAC", OUTMODE_MP4, 2, 640, 360,
       "-c:v libx264 -preset veryfast -tune zerolatency -crf 20 -c:a aac -b:a 96k", ".mp4"},
      {"SWF Sorenson H.263 + MP3", OUTMODE_SWF, 0, 640, 360, "-c:v flv -q:v 4 -c:a libmp3lame -b:a 128k -ar 44100",
       ".swf"},
      {"MPEG-2 + MP3", OUTMODE_MPEG2, 0, 640, 360, "-c:v mpeg2video -b:v 2M -c:a libmp3lame -b:a 128k -f vob", ".mpg"},
  };
  std::printf("%-28s %10s %10s %8s\n", "output type", "ours s", "ffmpeg s", "ratio");
  for (const bench_type& t : types) {
    harness_job job;
    job.mode = t.mode;
    job.video_codec = t.codec;
    job.width = t.width;
    job.height = t.height;
    job.frames = frames;
    const measured ours = in_child([&] {
      const harness_result r = harness_render(job, folder, "ours");
      return r.open_result == 0 && r.finish_result == 0 ? 0 : 1;
    });
    const measured theirs = in_child([&] { return ffmpeg_encode(t, frames, wav, folder + "/theirs" + t.extension); });
    std::printf("%-28s %10.2f %10.2f %8.2f%s\n", t.name, ours.seconds, theirs.seconds, ours.seconds / theirs.seconds,
                ours.status || theirs.status ? "  (failed)" : "");
  }

  // The injector on a long FLV.
  harness_job flv;
  flv.mode = OUTMODE_FLV;
  flv.frames = frames;
  flv.width = 640;
  flv.height = 360;
  const harness_result small = harness_render(flv, folder, "small");
  const std::string big = folder + "/big.flv";
  if (small.finish_result != 0 || !make_big_flv(small.path, big, flv_gb)) {
    std::printf("could not make the long FLV\n");
    return 1;
  }
  std::printf("\nFLV metadata on %.2f GB\n%-12s %10s %12s\n", std::filesystem::file_size(big) / 1e9, "injector",
              "seconds", "peak MiB");
  const measured ours = in_child([&] { return flv_inject_metadata(big.c_str(), (folder + "/ours_meta.flv").c_str()); });
  std::filesystem::remove(folder + "/ours_meta.flv");
  const measured yamdi = run_tool("yamdi -i '" + big + "' -o '" + folder + "/yamdi.flv'");
  std::filesystem::remove(folder + "/yamdi.flv");
  const measured flvmeta = run_tool("flvmeta '" + big + "' '" + folder + "/flvmeta.flv' > /dev/null");
  const struct {
    const char* name;
    measured m;
  } rows[] = {{"ours", ours}, {"yamdi", yamdi}, {"flvmeta", flvmeta}};
  for (const auto& r : rows)
    std::printf("%-12s %10.2f %12.1f%s\n", r.name, r.m.seconds, r.m.peak_kib / 1024.0, r.m.status ? "  (failed)" : "");
  return 0;
}
