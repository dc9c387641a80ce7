// Benchmark of the output writers: 60 s of 640 x 360 pictures at 25 frames
// per second with 44100 Hz stereo sound, per output type, written by our
// writers (through the same harness as the tests) and by ffmpeg from the
// same pictures and sound to the same codecs with the same settings, one
// thread each like the libraries the editor loads. Each pair runs in turns
// (ours first, then ffmpeg first, ...); the medians of the processor time
// (user + system, the process and everything it waited for) and of the wall
// time are printed with the median of the per-turn ratios. Then
// flv_inject_metadata on a 2 GB FLV against yamdi and flvmeta, in time and
// peak memory.
//
// Usage: bench_output_writers [seconds] [flv-gigabytes] [turns] [type filter]
// (flv-gigabytes 0 skips the injector; the filter keeps the output types
// whose name contains it).
#include "zarvtest/output_harness.h"

#include "engine/flv_metadata.h"
#include "project/project_tables.h"
#include "zarvtest/files.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
  double seconds = 0;      // wall time
  double cpu_seconds = 0;  // user + system time of the child and what it waited for
  long peak_kib = 0;
  int status = -1;
};

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// Runs work in a child process: wall and processor time, peak memory.
measured in_child(const std::function<int()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(work());
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  measured m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  m.peak_kib = usage.ru_maxrss;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

measured run_tool(const std::string& command) {
  return in_child([&] { return std::system(command.c_str()) == 0 ? 0 : 1; });
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Ours and the peer in turns, the order swapped every turn so that neither
// always runs on a warmer or a busier machine.
struct pair_timing {
  double ours_cpu = 0, peer_cpu = 0, cpu_ratio = 0;
  double ours_wall = 0, peer_wall = 0, wall_ratio = 0;
  bool failed = false;
};

pair_timing time_in_turns(int turns, const std::function<measured()>& ours, const std::function<measured()>& peer) {
  std::vector<double> oc, pc, cr, ow, pw, wr;
  pair_timing t;
  for (int turn = 0; turn < turns; ++turn) {
    measured a, b;
    if (turn % 2 == 0) {
      a = ours();
      b = peer();
    } else {
      b = peer();
      a = ours();
    }
    t.failed |= a.status != 0 || b.status != 0;
    oc.push_back(a.cpu_seconds), pc.push_back(b.cpu_seconds), cr.push_back(a.cpu_seconds / b.cpu_seconds);
    ow.push_back(a.seconds), pw.push_back(b.seconds), wr.push_back(a.seconds / b.seconds);
  }
  t.ours_cpu = median(oc), t.peer_cpu = median(pc), t.cpu_ratio = median(cr);
  t.ours_wall = median(ow), t.peer_wall = median(pw), t.wall_ratio = median(wr);
  return t;
}

struct bench_type {
  const char* name;
  int mode, codec, width, height;
  int mpeg_aspect;          // MPEG: the picture height from the width (2: 16:9)
  const char* ffmpeg_args;  // the same codecs and settings for ffmpeg
  const char* rate;         // pictures a second of the coded stream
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
// file, its encoders and filters on one thread each like the libraries the
// editor loads.
int ffmpeg_encode(const bench_type& t, int frames, const std::string& wav, const std::string& out) {
  char command[1024];
  std::snprintf(command, sizeof command,
                "ffmpeg -v error -y -filter_threads 1 -f rawvideo -pix_fmt bgr24 -s %dx%d -r %s -i - -i '%s' "
                "-threads 1 %s '%s'",
                t.width, t.height, t.rate, wav.c_str(), t.ffmpeg_args, out.c_str());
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

std::uintmax_t size_of(const std::string& path) {
  std::error_code error;
  const std::uintmax_t n = std::filesystem::file_size(path, error);
  return error ? 0 : n;
}

void bench_injector(int frames, double gigabytes, const std::string& folder) {
  harness_job flv;
  flv.mode = OUTMODE_FLV;
  flv.frames = frames;
  flv.width = 640;
  flv.height = 360;
  const harness_result small = harness_render(flv, folder, "small");
  const std::string big = folder + "/big.flv";
  if (small.finish_result != 0 || !make_big_flv(small.path, big, gigabytes)) {
    std::printf("could not make the long FLV\n");
    return;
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
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const double flv_gb = argc > 2 ? std::atof(argv[2]) : 2.0;
  const int turns = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);
  const std::string filter = argc > 4 ? argv[4] : "";
  const int frames = seconds * 25;
  const zarvtest::temp_dir dir;
  const std::string folder = dir.path();
  const std::string wav = folder + "/sound.wav";
  write_wav(wav, seconds);

  // The editor's settings for each type, written out for ffmpeg: Sorenson
  // and H.263 at a fixed quantiser (4 and 8), xvidcore at quantiser 2 (what
  // it takes without a rate control plugin) with the editor's
  // motion search (ffmpeg's me_quality 6 sets the same flags; it always adds
  // half-pel motion, which the editor leaves off), x264 veryfast/zerolatency
  // at CRF 20, MPEG-2 at 2 Mbit/s in groups of 12 without B pictures at
  // 23.976 pictures a second (every picture coded, as the render codes the
  // generated pictures that carry no source rate).
  const bench_type types[] = {
      {"FLV Sorenson H.263 + MP3", OUTMODE_FLV, 0, 640, 360, 1, "-c:v flv -q:v 4 -c:a libmp3lame -b:a 128k", "25",
       ".flv"},
      {"AVI H.263 + MP3", OUTMODE_AVI, 0, 704, 576, 1, "-c:v h263 -q:v 8 -c:a libmp3lame -b:a 128k", "25", ".avi"},
      {"AVI MPEG-4 + MP3", OUTMODE_AVI, 1, 640, 360, 1, "-c:v libxvid -me_quality 6 -q:v 2 -c:a libmp3lame -b:a 128k",
       "25", ".avi"},
      {"AVI H.264 + MP3", OUTMODE_AVI, 2, 640, 360, 1,
       "-c:v libx264 -preset veryfast -tune zerolatency -crf 20 -c:a libmp3lame -b:a 128k", "25", ".avi"},
      {"MP4 H.264 + AAC", OUTMODE_MP4, 2, 640, 360, 1,
       "-c:v libx264 -preset veryfast -tune zerolatency -crf 20 -c:a aac -b:a 96k", "25", ".mp4"},
      {"SWF Sorenson H.263 + MP3", OUTMODE_SWF, 0, 640, 360, 1, "-c:v flv -q:v 4 -c:a libmp3lame -b:a 128k -ar 44100",
       "25", ".swf"},
      {"MPEG-2 + MP3", OUTMODE_MPEG2, 0, 640, 360, 2,
       "-c:v mpeg2video -b:v 2M -maxrate 4M -bufsize 1835008 -g 12 -bf 0 -c:a libmp3lame -b:a 128k -f vob",
       "24000/1001", ".mpg"},
  };
  std::printf("%d s of %d frames, %d turns each; processor and wall seconds are medians, ratios ours / ffmpeg\n",
              seconds, frames, turns);
  std::printf("%-26s %8s %8s %7s   %8s %8s %7s   %10s %10s\n", "output type", "ours cpu", "ffm cpu", "ratio", "ours s",
              "ffm s", "ratio", "ours MB", "ffm MB");
  for (const bench_type& t : types) {
    if (!filter.empty() && std::string(t.name).find(filter) == std::string::npos) continue;
    harness_job job;
    job.mode = t.mode;
    job.video_codec = t.codec;
    job.width = t.width;
    job.height = t.height;
    job.mpeg_aspect = t.mpeg_aspect;
    job.frames = frames;
    std::string ours_path;
    const std::string theirs_path = folder + "/theirs" + t.extension;
    const pair_timing p = time_in_turns(
        turns,
        [&] {
          return in_child([&] {
            const harness_result r = harness_render(job, folder, "ours");
            return r.open_result == 0 && r.finish_result == 0 ? 0 : 1;
          });
        },
        [&] { return in_child([&] { return ffmpeg_encode(t, frames, wav, theirs_path); }); });
    ours_path = folder + "/ours" + t.extension;
    std::printf("%-26s %8.2f %8.2f %7.2f   %8.2f %8.2f %7.2f   %10.2f %10.2f%s\n", t.name, p.ours_cpu, p.peer_cpu,
                p.cpu_ratio, p.ours_wall, p.peer_wall, p.wall_ratio, size_of(ours_path) / 1e6,
                size_of(theirs_path) / 1e6, p.failed ? "  (failed)" : "");
    std::fflush(stdout);
  }

  if (flv_gb > 0) bench_injector(frames, flv_gb, folder);
  return 0;
}
