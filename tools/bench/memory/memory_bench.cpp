// memory_bench [rounds [name]]: memory under load. Makes one short fixture of each
// format with ffmpeg (and the MTV layout of the MTV/AMV readers' seed
// script), then, format by format, opens, probes and plays it `rounds`
// times (default 300) in this one process through the libraries' entry
// points: the splitter's probe, the MPEG audio, AC-3, ADPCM and MTV/AMV
// decoders, the MPEG-4 engine (MPEG-4 Part 2, motion JPEG and PNG frames,
// its sound thread) and the program-stream library (its memory display
// driver, its sound through waveOut). Sound goes to waveOut's recording
// sink, headless.
//
// For each format it reports the heap in use and the resident memory,
// averaged over the first and over the last hundred rounds: a leak or a
// cache without bound shows as growth between the two. At the end, the
// process's peak resident memory. A name (part of a format's line, e.g.
// "psvideo") measures only the formats it names.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "layer3/mp3_exports.h"
#include "m4v/rkdivx.h"
#include "memory_driver.h"
#include "mp3_frames.h"
#include "platform/mmsystem.h"
#include "pmp/pmp.h"
#include "psvideo_state.h"
#include "splitter/splitter.h"
#include "zarva52.h"
#include "zarvnibble.h"
#include "zarvpsvideo.h"
#include "zarvtest/bytes.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

extern "C" int rksound_init(int mode, WAVEFORMATEX format);
extern "C" int rksound_play(const void* data, unsigned len);
extern "C" int rksound_close();

namespace {

using zarvtest::bytes;

// ---- measures ---------------------------------------------------------------

double heap_mib() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

double resident_mib() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peak_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double mean(const std::vector<double>& v, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += v[i];
  return to > from ? sum / static_cast<double>(to - from) : 0.0;
}

// ---- fixtures ---------------------------------------------------------------

struct fixtures {
  std::string avi, mjpeg_avi, png_avi, ps, ts, vob, mp3, ac3, ima_wav, mtv, amv;
};

bool make_fixtures(fixtures& f) {
  const std::string v = "-f lavfi -i testsrc=size=176x144:rate=25 ";
  const std::string a = "-f lavfi -i sine=frequency=440:sample_rate=44100 ";
  const std::string t = "-t 2 ";
  f.avi = zarvtest::ffmpeg_make("m4v.avi", v + a + t + "-c:v mpeg4 -g 12 -c:a libmp3lame -b:a 128k -f avi");
  f.mjpeg_avi = zarvtest::ffmpeg_make("mjpeg.avi", v + t + "-c:v mjpeg -q:v 4 -f avi");
  f.png_avi = zarvtest::ffmpeg_make("png.avi", v + "-t 0.4 -c:v png -f avi");
  f.ps = zarvtest::ffmpeg_make("ps.mpg", v + a + t + "-c:v mpeg2video -g 12 -bf 2 -c:a mp2 -b:a 128k -f mpeg");
  f.ts = zarvtest::ffmpeg_make("ts.ts", v + a + t + "-c:v mpeg2video -g 12 -c:a mp2 -b:a 128k -f mpegts");
  f.vob = zarvtest::ffmpeg_make("vob.vob", v + a + t + "-c:v mpeg2video -c:a ac3 -b:a 192k -ar 48000 -f vob");
  f.mp3 = zarvtest::ffmpeg_make("a.mp3", a + t + "-c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0 -f mp3");
  // 192 kbit/s at 48 kHz: every AC-3 frame is 768 bytes.
  f.ac3 = zarvtest::ffmpeg_make("a.ac3", a + t + "-c:a ac3 -b:a 192k -ar 48000 -f ac3");
  f.ima_wav = zarvtest::ffmpeg_make("ima.wav", a + t + "-c:a adpcm_ima_wav -ac 2 -f wav");
  f.amv = zarvtest::ffmpeg_make("a.amv",
                                "-f lavfi -i testsrc=size=32x32:rate=10 -f lavfi -i sine=sample_rate=22050 "
                                "-t 1.5 -c:v amv -pix_fmt yuvj420p -c:a adpcm_ima_amv -ac 1 -block_size 2205 "
                                "-strict -1 -f amv");
  const std::string seeds = zarvtest::temp_path("pmp");
  if (zarvtest::run_quiet("sh " ZARV_SOURCE_TREE "/libs/pmp/tests/fuzz/make_seeds.sh " + seeds))
    f.mtv = seeds + "/seed.mtv";
  for (const std::string* p :
       {&f.avi, &f.mjpeg_avi, &f.png_avi, &f.ps, &f.ts, &f.vob, &f.mp3, &f.ac3, &f.ima_wav, &f.amv, &f.mtv})
    if (p->empty()) return false;
  return true;
}

// ---- one round of each format ----------------------------------------------

void probe(const std::string& path) {
  mux_init();
  if (open_stream(path.c_str()) == 0 && mux_get_main_stream() == SPLITTER_AVI) {
    std::vector<avi_index_entry> vindex(static_cast<std::size_t>(get_mpeg4_vindex_num()));
    std::vector<avi_index_entry> aindex(static_cast<std::size_t>(get_mpeg4_aindex_num()));
    get_mpeg4_vindex(vindex.data());
    get_mpeg4_aindex(aindex.data());
  }
  mpeg_video_desc_rec video{};
  mux_get_video_disp(&video);
  mux_play_time();
  mux_init();
}

void probe_all(const fixtures& f) {
  for (const std::string& p : {f.avi, f.ps, f.ts, f.vob, f.mp3, f.ac3, f.ima_wav}) probe(p);
}

void play_mp3(const std::vector<mp3_frame_rec>& frames) {
  std::vector<unsigned char> pcm(16 * 4608);
  mp3_init(0);
  if (!frames.empty() && mp3_open(0, &frames[0]) >= 0)
    for (std::size_t i = 0; i < frames.size(); i += 16)
      mp3_play(0, &frames[i], static_cast<int>(std::min<std::size_t>(16, frames.size() - i)), pcm.data(),
               static_cast<int>(pcm.size()));
  mp3_close(0);
}

void play_ac3(const bytes& file) {
  constexpr std::size_t FRAME = 768;
  std::vector<unsigned char> pcm(65536);
  ac3buf_init(0, 1);
  for (std::size_t at = 0; at + FRAME <= file.size(); at += FRAME) {
    int got = 0;
    ac3buf_readdata(file.data() + at, static_cast<int>(FRAME), pcm.data(), static_cast<int>(pcm.size()), &got);
  }
  ac3buf_close();
}

// The IMA ADPCM blocks of a WAVE file, by its "fmt " block align.
void play_ima(const bytes& file) {
  const std::size_t fmt = zarvtest::find(file, "fmt "), data = zarvtest::find(file, "data");
  if (fmt == std::string::npos || data == std::string::npos) return;
  const int channels = file[fmt + 10], align = file[fmt + 20] | file[fmt + 21] << 8;
  std::vector<short> out(static_cast<std::size_t>(align) * 4);
  zarv_adpcm_init(0x11);
  for (std::size_t at = data + 8; align > 0 && at + static_cast<std::size_t>(align) <= file.size(); at += align)
    zarv_adpcm_decode(file.data() + at, align, out.data(), 0, 0, channels);
  zarv_adpcm_close();
}

void play_pmp(const fixtures& f) {
  std::vector<unsigned char> sound(15360), picture(1 << 20);
  int w = 0, h = 0, rate = 0, value = 0, len = 0;
  double fps = 0, duration = 0;
  if (mtv_init(f.mtv.c_str()) >= 0) {
    const int frames = mtv_getvideo(&w, &h, &fps, &rate, &duration);
    for (int k = 0; k < frames; ++k) mtv_getdata(k, sound.data(), static_cast<int>(sound.size()), picture.data(), &len);
  }
  mtv_close();
  if (amv_init(f.amv.c_str()) == 0) {
    const int chunks = amv_getvideo(&w, &h, &fps, &value, &duration);
    for (int k = 0; k < chunks; ++k) amv_getdata(k, sound.data(), static_cast<int>(sound.size()), picture.data(), &len);
  }
  amv_close();
}

// An AVI file through the splitter's AVI reader into the MPEG-4 engine: each
// video chunk into a 24-bit picture, the MP3 chunks through the engine's
// sound thread.
void play_avi(const std::string& path, const bytes& file) {
  mux_init();
  if (open_stream(path.c_str()) != 0) return;
  video_stream_rec video{};
  get_mpeg4_video(&video);
  std::vector<avi_index_entry> vindex(static_cast<std::size_t>(get_mpeg4_vindex_num()));
  std::vector<avi_index_entry> aindex(static_cast<std::size_t>(get_mpeg4_aindex_num()));
  get_mpeg4_vindex(vindex.data());
  get_mpeg4_aindex(aindex.data());
  mux_init();
  auto inside = [&](const avi_index_entry& e) {
    return e.position >= 0 && e.length > 0 && static_cast<std::size_t>(e.position) + e.length <= file.size();
  };
  if (rkdivx_initrgb(video) == 0) {
    std::vector<unsigned char> out(static_cast<std::size_t>((3 * video.width + 3) & ~3) * video.height);
    for (const avi_index_entry& e : vindex) {
      if (!inside(e)) continue;
      int size = 0, type = 0;
      rkdivx_playbuf(file.data() + e.position, static_cast<unsigned>(e.length), 1, out.data(), &size, video.width,
                     video.height, &type);
    }
  }
  rkdivx_close();
  if (aindex.empty() || rksound_init(1, WAVEFORMATEX{}) != 0) return;
  for (const avi_index_entry& e : aindex)
    if (inside(e)) rksound_play(file.data() + e.position, static_cast<unsigned>(e.length));
  rksound_close();
}

// A stream through the program-stream library in 4096-byte chunks: pictures
// to its memory driver, sound through its own waveOut output.
void play_mpeg(const bytes& stream, int mode, int chunk) {
  display_driver_choose("memory");
  memory_driver_set_rgb_bits(0);
  if (mpeg_init(0, 0) != 0) return;
  mpeg_setstreammode(mode);
  for (std::size_t at = 0; at < stream.size(); at += static_cast<std::size_t>(chunk))
    mpeg_readdata(stream.data() + at, static_cast<int>(std::min<std::size_t>(chunk, stream.size() - at)));
  mpeg_close();
}

struct format_case {
  const char* name;
  std::function<void()> round;
};

void measure(const format_case& c, int rounds) {
  // Made to size first: their own growth would count as the heap's.
  std::vector<double> heap(static_cast<std::size_t>(rounds)), resident(static_cast<std::size_t>(rounds));
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    waveout_test::use_recording_sink(true, 1000.0);  // also forgets what the last round played
    c.round();
    heap[static_cast<std::size_t>(r)] = heap_mib();
    resident[static_cast<std::size_t>(r)] = resident_mib();
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
  const std::size_t n = heap.size(), window = std::min<std::size_t>(100, n / 2);
  const double heap_first = mean(heap, 0, window), heap_last = mean(heap, n - window, n);
  const double rss_first = mean(resident, 0, window), rss_last = mean(resident, n - window, n);
  // The heap in use, unlike the resident memory, goes down again when
  // memory is freed: growth of 64 KiB over a few hundred rounds is a leak
  // of a few hundred bytes a round or a cache that keeps filling.
  const double growth_kib = (heap_last - heap_first) * 1024.0;
  const bool grows = growth_kib > 64.0;
  std::printf("%-28s %6.1f ms  heap %6.2f MiB %+7.1f KiB  resident %5.1f -> %5.1f MiB  %s\n", c.name, ms, heap_first,
              growth_kib, rss_first, rss_last, grows ? "GROWS" : "steady");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 300;
  if (!zarvtest::have_tool("ffmpeg")) {
    std::fprintf(stderr, "ffmpeg is needed to make the fixtures\n");
    return 1;
  }
  fixtures f;
  if (!make_fixtures(f)) {
    std::fprintf(stderr, "a fixture could not be made\n");
    return 1;
  }
  const bytes avi = zarvtest::read_file(f.avi), mjpeg = zarvtest::read_file(f.mjpeg_avi),
              png = zarvtest::read_file(f.png_avi), ps = zarvtest::read_file(f.ps), ts = zarvtest::read_file(f.ts),
              vob = zarvtest::read_file(f.vob), ac3 = zarvtest::read_file(f.ac3), ima = zarvtest::read_file(f.ima_wav);
  const std::vector<mp3_frame_rec> mp3 = mp3_frames(zarvtest::read_file(f.mp3));
  const format_case cases[] = {
      {"splitter probe (7 files)", [&] { probe_all(f); }},
      {"MPEG audio (zarvlayer3)", [&] { play_mp3(mp3); }},
      {"AC-3 (zarva52)", [&] { play_ac3(ac3); }},
      {"IMA ADPCM (zarvnibble)", [&] { play_ima(ima); }},
      {"MTV and AMV (zarvpmp)", [&] { play_pmp(f); }},
      {"AVI MPEG-4 + MP3 (zarvm4v)", [&] { play_avi(f.avi, avi); }},
      {"AVI motion JPEG (zarvm4v)", [&] { play_avi(f.mjpeg_avi, mjpeg); }},
      {"AVI PNG (zarvm4v)", [&] { play_avi(f.png_avi, png); }},
      {"MPEG-2 PS + MP2 (psvideo)", [&] { play_mpeg(ps, PSVIDEO_PROGRAM, 4096); }},
      {"MPEG-2 TS + MP2 (psvideo)", [&] { play_mpeg(ts, PSVIDEO_TS_FIND_PAT, 21 * 188); }},
      {"MPEG-2 VOB + AC-3 (psvideo)", [&] { play_mpeg(vob, PSVIDEO_PROGRAM_AC3, 4096); }},
  };
  std::printf("%d rounds of each format; first and last %d rounds averaged\n", rounds, std::min(100, rounds / 2));
  const char* only = argc > 2 ? argv[2] : "";
  for (const format_case& c : cases)
    if (std::strstr(c.name, only)) measure(c, rounds);
  waveout_test::use_recording_sink(false);
  std::printf("peak resident memory %.1f MiB\n", peak_mib());
  return 0;
}
