// The exported entry points of zarvpmp: one open MTV file and one open AMV
// file, kept in module state between the calls.
#include <cstdio>
#include <memory>

#include "amv_reader.h"
#include "mtv_reader.h"
#include "pmp/pmp.h"

using namespace pmp;

namespace {

mtv_file g_mtv;
std::FILE* g_mtv_file = nullptr;
std::unique_ptr<amv_file> g_amv;

// Closes the file before dropping the record that holds its handle. With no AMV file open it does
// nothing, so amv_init and amv_close call it without a check.
void free_amv() {
  if (g_amv && g_amv->file != nullptr) std::fclose(g_amv->file);
  g_amv.reset();
}

// A null pointer means the caller does not want that value. T is deduced from both arguments, so
// their types must agree: g_mtv.fps is an int and needs its cast to double in mtv_getvideo.
template <typename T>
void put(T* to, T value) {
  if (to != nullptr) *to = value;
}

}  // namespace

ZARV_EXPORT int mtv_init(const char* path) {
  if (g_mtv_file != nullptr) std::fclose(g_mtv_file);  // a second init replaces the open file
  g_mtv_file = nullptr;
  g_mtv = mtv_file{};
  std::FILE* f = path != nullptr ? std::fopen(path, "rb") : nullptr;
  if (f == nullptr) return MTV_ERR_OPEN;
  const int version = mtv_scan(f, g_mtv);
  std::fclose(f);
  if (version < 0) {
    // The scan may have filled some fields before it refused the file; the reset leaves no frames,
    // so mtv_getvideo returns 0.
    g_mtv = mtv_file{};
    return version;
  }
  g_mtv_file = std::fopen(path, "rb");
  return g_mtv_file != nullptr ? version : MTV_ERR_REOPEN;
}

// Empties the index but keeps the picture size and the sound and pixel formats, which the getters
// go on reporting until the next mtv_init. Returns what fclose returns, or 0 when nothing is open,
// as on a second call.
ZARV_EXPORT int mtv_close() {
  const int result = g_mtv_file != nullptr ? std::fclose(g_mtv_file) : 0;
  g_mtv_file = nullptr;
  g_mtv.frames.clear();
  g_mtv.duration = 0;
  g_mtv.data_end = 0;
  return result;
}

ZARV_EXPORT int mtv_getvideo(int* width, int* height, double* fps, int* rate, double* duration) {
  put(width, g_mtv.width);
  put(height, g_mtv.height);
  put(fps, double(g_mtv.fps));
  // Raw picture bits per second, multiplied in 64 bits: 16 bits x 10 fps x 64 x 96 gives 983040.
  put(rate, static_cast<int>(std::int64_t(g_mtv.bits) * g_mtv.fps * g_mtv.height * g_mtv.width));
  put(duration, double(g_mtv.duration));
  return static_cast<int>(g_mtv.frames.size());
}

ZARV_EXPORT int mtv_getaudio(int* sample_rate, int* channels, int* value) {
  put(sample_rate, g_mtv.sample_rate);
  put(channels, g_mtv.channels);
  put(value, g_mtv.audio_value);
  return 0;
}

ZARV_EXPORT int mtv_getpicinfo(int* mode, int* bits) {
  put(mode, g_mtv.mode);
  put(bits, g_mtv.bits);
  return 0;
}

ZARV_EXPORT int mtv_getdata(int frame, unsigned char* sound, int sound_cap, unsigned char* picture, int* picture_len) {
  if (g_mtv_file == nullptr) {
    put(picture_len, 0);
    return 0;
  }
  return mtv_read_frame(g_mtv_file, g_mtv, frame, sound, sound_cap, picture, picture_len);
}

ZARV_EXPORT int amv_init(const char* path) {
  free_amv();
  auto a = std::unique_ptr<amv_file>(new (std::nothrow) amv_file);
  if (!a || path == nullptr) return -1;
  // Only read: a file on read-only media opens too.
  a->file = std::fopen(path, "rb");
  if (a->file == nullptr) return -1;
  if (!amv_scan(*a)) {
    // The record is not in g_amv yet, so free_amv would not reach this handle.
    std::fclose(a->file);
    return -1;
  }
  g_amv = std::move(a);
  return 0;
}

ZARV_EXPORT int amv_close() {
  free_amv();
  return 0;
}

ZARV_EXPORT int amv_getvideo(int* width, int* height, double* fps, int* value, double* duration) {
  if (!g_amv) return -1;
  put(width, g_amv->width);
  put(height, g_amv->height);
  put(fps, g_amv->fps);
  put(value, 1);
  // 20 pictures at 10 fps give 2.0 seconds; a rate of 0 gives 0.0 instead of a division by zero.
  put(duration, g_amv->fps > 0 ? g_amv->video_chunks / g_amv->fps : 0.0);
  return g_amv->video_chunks;
}

ZARV_EXPORT int amv_getaudio(int* sample_rate, int* channels, int* value) {
  if (!g_amv) return -1;
  put(sample_rate, g_amv->sample_rate);
  put(channels, g_amv->channels);
  put(value, 0);
  return g_amv->sound_chunks;
}

ZARV_EXPORT int amv_getdata(int index, unsigned char* sound, int sound_cap, unsigned char* picture, int* picture_len) {
  if (!g_amv) return -1;
  return amv_read_chunk(*g_amv, index, sound, sound_cap, picture, picture_len);
}
