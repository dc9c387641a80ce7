/*
 * Probes a media file, chosen by its extension, and fills an infile_rec with its picture, sound
 * and timing figures. MTV and AMV share one routine that reaches the codec binding through a small
 * table of calls, while SWF is loaded by a parser and judged by the tags it indexed. The SWF path
 * keeps its parser and tag index in globals, so two such probes must not run at once. Figures from
 * a file are checked against limits before they enter the record, and a refusal is shown to the
 * user in a message box.
 */
#include "project/media_probe.h"

#include "flash/swf_loader.h"
#include "platform/msgbox.h"
#include "project/codec_binding.h"
#include "project/media_probe_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Set by probe_swf for the length of one probe and null again afterwards; swf_load_file passes it
// to the loader.
swfparse_rec* g_swf_parser = nullptr;

// format must hold exactly one %s. The buffer is large enough because the path replaces those two
// characters.
void probe_message(const char* format, const char* path, const char* caption) {
  std::vector<char> text(std::strlen(format) + std::strlen(path) + 1);
  std::snprintf(text.data(), text.size(), format, path);
  MessageBoxA(nullptr, text.data(), caption, MB_OK);
}

// Returns 0 for a file that cannot be opened or is not a regular file, so 0 does not prove that
// the file is empty. Sizes beyond an int are capped: 3 GiB is reported as 2147483647.
int file_length(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!ok) return 0;
  return st.st_size > INT_MAX ? INT_MAX : static_cast<int>(st.st_size);
}

// Clears the record, fills in path and size, then hands over to one probe. An unknown extension
// also returns 0, with nothing but those two fields filled in.
int media_analyse_file(const char* path, infile_rec* file) {
  *file = infile_rec{};
  std::snprintf(file->path, sizeof file->path, "%s", path);
  file->file_size = file_length(path);
  const std::size_t n = std::strlen(path);
  // Takes the last three characters without looking for a dot; a shorter path is used whole.
  std::string ext(path + (n > 3 ? n - 3 : 0));
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes of non-ASCII names can have.
  for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (ext == "MTV") return probe_mtv(path, file);
  if (ext == "AMV") return probe_amv(path, file);
  if (ext == "SWF") return probe_swf(path, file);
  if (ext == "MP3") return probe_mp3(path, file);
  if (ext == "FLV" || ext == "F4V") return probe_flv(path, file);
  return 0;
}

// ---- MTV and AMV ---------------------------------------------------------------

namespace {

// The two containers differ only in their entry points and in the audio
// value that MTV files must carry.
struct pmp_calls {
  int (*init)(const char*);
  int (*getvideo)(int*, int*, double*, int*, double*);
  int (*getaudio)(int*, int*, int*);
  void (*close)();
  bool check_audio_value;
  std::int32_t media_kind;
  const char* format_name;
};

// Figures that no file of a picture stream holds: a header saying so is
// damaged, and its figures would size buffers and clocks.
constexpr int MAX_PICTURE_SIDE = 4096;   // the largest picture the decoders are given room for
// At 1000 frames per second each frame lasts one millisecond; any faster and neighbouring frames
// would share a time.
constexpr double MAX_FRAME_RATE = 1000;  // stream clocks count milliseconds
constexpr int MAX_SOUND_RATE = 192000;
constexpr int MAX_SOUND_CHANNELS = 8;

bool picture_size_possible(long long width, long long height) {
  return width > 0 && height > 0 && width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE;
}

// The test fps > 0 also rejects NaN, since comparisons with it are false. Rate and channels may be
// 0, so a file without sound passes.
bool pmp_figures_possible(int width, int height, double fps, int rate, int channels) {
  return picture_size_possible(width, height) && fps > 0 && fps <= MAX_FRAME_RATE && rate >= 0 &&
         rate <= MAX_SOUND_RATE && channels >= 0 && channels <= MAX_SOUND_CHANNELS;
}

// Runs load, init, queries, close and free in that order, and each exit after a successful load
// closes and frees. Returns -1 when the codec or the file cannot be opened and -2 when the figures
// are refused.
int probe_pmp(const char* path, infile_rec* file, const pmp_calls& calls) {
  if (codec_load_zarvpmp() < 0) return -1;  // the binding showed its message
  if (calls.init(path) < 0) {
    probe_message("文件%s:没有发现音视频编码信息", path, CAPTION_EDITOR);
    calls.close();
    codec_free_zarvpmp();
    return -1;
  }
  // Everything starts at 0, so a figure the codec leaves unset is judged as 0.
  int width = 0, height = 0, video_rate = 0, rate = 0, channels = 0, audio_value = 0;
  double fps = 0, duration = 0;
  const int frames = calls.getvideo(&width, &height, &fps, &video_rate, &duration);
  calls.getaudio(&rate, &channels, &audio_value);
  // The product is made in 64 bits because damaged sizes such as 65536 by 65536 would overflow an
  // int. At least 11 pixels and two frames are required.
  if (static_cast<long long>(width) * height <= 10 || frames <= 1 || (calls.check_audio_value && audio_value <= 10) ||
      !pmp_figures_possible(width, height, fps, rate, channels)) {
    probe_message("文件%s:分析错误", path, CAPTION_EDITOR);
    calls.close();
    codec_free_zarvpmp();
    return -2;
  }
  // The record is filled only after the checks, so a refused file leaves these fields as they
  // were.
  file->media_kind = calls.media_kind;
  std::snprintf(file->format_name, sizeof file->format_name, "%s", calls.format_name);
  file->width = width;
  file->height = height;
  file->frame_rate = fps;
  file->frame_count = frames;
  file->duration_s = static_cast<std::int32_t>(duration);
  file->sample_rate = rate;
  file->channels = channels;
  const std::int64_t bit_rate = std::int64_t(audio_value) + video_rate;  // figures of a damaged file may be huge
  // Two rates of 1500000000 add up to 3000000000, which is stored as 2147483647 instead of
  // wrapping to a negative number.
  file->bit_rate = static_cast<std::int32_t>(std::clamp<std::int64_t>(bit_rate, INT32_MIN, INT32_MAX));
  calls.close();
  codec_free_zarvpmp();
  return 0;
}

void mtv_close_call() { zarvpmp_binding.mtv_close(); }
void amv_close_call() { zarvpmp_binding.amv_close(); }

}  // namespace

int probe_mtv(const char* path, infile_rec* file) {
  // This table is built before probe_pmp loads the codec, so the functions look up zarvpmp_binding
  // when they are called instead of copying its pointers now. The lambdas capture nothing, which
  // lets them convert to plain function pointers.
  const pmp_calls calls{
      [](const char* p) { return zarvpmp_binding.mtv_init(p); },
      [](int* w, int* h, double* f, int* r, double* d) { return zarvpmp_binding.mtv_getvideo(w, h, f, r, d); },
      [](int* s, int* c, int* v) { return zarvpmp_binding.mtv_getaudio(s, c, v); },
      mtv_close_call,
      true,
      MEDIAKIND_MTV,
      "MTV"};
  return probe_pmp(path, file, calls);
}

int probe_amv(const char* path, infile_rec* file) {
  const pmp_calls calls{
      [](const char* p) { return zarvpmp_binding.amv_init(p); },
      [](int* w, int* h, double* f, int* r, double* d) { return zarvpmp_binding.amv_getvideo(w, h, f, r, d); },
      [](int* s, int* c, int* v) { return zarvpmp_binding.amv_getaudio(s, c, v); },
      amv_close_call,
      false,
      MEDIAKIND_AMV,
      "AMV"};
  return probe_pmp(path, file, calls);
}

// ---- SWF -----------------------------------------------------------------------

int swf_load_file(const char* path) { return swf_load_image(g_swf_parser, path, zirezo_binding.uncompress); }

int probe_swf(const char* path, infile_rec* file) {
  // Cleared before the load so that the frame count below cannot include tags of an earlier file.
  g_swf_tag_count = 0;
  g_swf_parser = swf_parser_new();
  if (!g_swf_parser) return -1;
  swfparse_rec& swf = *g_swf_parser;
  // These defaults describe a movie without video or sound. The result of the load is not
  // examined; a file in which no video frame is indexed is refused below.
  swf.video_codec = 0;
  swf.video_frames = 0;
  swf.sound_format = -1;
  swf_load_file(path);
  // The stream header's frame count is the encoder's word; the frames the
  // file holds are what can be shown.
  std::int32_t frames_held = 0;
  // The comparison adds 1 for each video frame tag and 0 for the others.
  for (int i = 0; i < g_swf_tag_count; ++i) frames_held += g_swf_tag_index[i].code == SWFTAG_VIDEO_FRAME;
  swf.video_frames = frames_held;
  int result = 0;
  if (swf.video_codec == FLVCODEC_H263 && swf.video_frames > 0 &&
      picture_size_possible(swf.video_width, swf.video_height)) {
    // 3995 + the sound format; a movie without sound (-1) is 3995 too, not the MTV kind below it.
    file->media_kind = MEDIAKIND_SWF + std::max(swf.sound_format, 0);
    std::snprintf(file->format_name, sizeof file->format_name, "SWF");
    file->width = swf.video_width;
    file->height = swf.video_height;
    file->frame_rate = swf.frame_rate;
    file->frame_count = swf.video_frames;
    // Whole seconds, rounded down: 100 frames at 12 per second give 8. A rate of 0 gives 0 instead
    // of a division by zero.
    file->duration_s = swf.frame_rate > 0 ? static_cast<std::int32_t>(swf.video_frames / swf.frame_rate) : 0;
    file->sample_rate = swf.sound_rate;
    file->channels = swf.sound_channels;
    file->audio_bits = swf.sound_bits;
    file->audio_format = swf.sound_format;
  } else {
    // Without any frame the text says that no video was found; an unsupported codec or an
    // impossible picture size gets the other one.
    probe_message(swf.video_frames < 1 ? "文件%s:没有发现视频编码信息" : "不支持该文件%s:视频编码", path,
                  CAPTION_PLAYER);
    result = -1;
  }
  // Reached on success and refusal alike. swf refers to the parser freed here, so its values must
  // be copied into the record before this point.
  swf_parser_free(g_swf_parser);
  g_swf_parser = nullptr;
  swf_free_image();
  g_swf_tag_count = 0;  // the entries pointed into the freed image
  return result;
}
