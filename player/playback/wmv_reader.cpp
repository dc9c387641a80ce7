/*
 * Counts the video samples of a local file and reports errors as HRESULTs, printing progress to
 * the standard output. Cwmvreader holds one reference on a Cfilestream while a file is open;
 * count_samples only checks that the stream exists and has media_count_samples go through the file
 * by its path. open must therefore come before count_samples, and so must set_range if its choices
 * are to apply.
 */
#include "playback/wmv_reader.h"

#include "platform/media_graph.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- the file stream ------------------------------------------------------------------------------

HRESULT Cfilestream::open(const char* name) {
  handle_ = ::open(name, O_RDONLY | O_CLOEXEC);
  if (handle_ < 0) return hresult_from_errno(errno);
  struct stat info;
  // The open call also succeeds on a directory, and a pipe cannot seek, so only regular files are
  // kept.
  if (fstat(handle_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(handle_);
    handle_ = -1;
    return E_FAIL;
  }
  return S_OK;
}

Cfilestream::~Cfilestream() {
  if (handle_ >= 0) ::close(handle_);
}

// The count starts at 1 for the creator. After a return of 0 the object is gone and the pointer
// must not be used.
ULONG Cfilestream::release() {
  if (--references_ == 0) {
    delete this;
    return 0;
  }
  return 0xBAD;
}

HRESULT Cfilestream::read(void* buffer, ULONG bytes, ULONG* read) {
  const ssize_t got = ::read(handle_, buffer, bytes);
  if (got < 0) return hresult_from_errno(errno);
  // Fewer bytes than asked, or 0 at the end of the file, is still S_OK; the caller must look at
  // the count.
  if (read != nullptr) *read = ULONG(got);
  return S_OK;
}

HRESULT Cfilestream::seek(LONGLONG move, DWORD origin, ULONGLONG* position) {
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin > 2) return E_INVALIDARG;
  // The low 32 bits, signed, as the file-pointer call takes them.
  const off_t at = lseek(handle_, off_t(std::int32_t(std::uint32_t(move))), whence[origin]);
  if (at < 0) return hresult_from_errno(errno);
  if (position != nullptr) *position = ULONGLONG(std::uint32_t(at));
  return S_OK;
}

HRESULT Cfilestream::stat(file_stream_stat* out, DWORD flags) {
  if (flags != 1 || out == nullptr) return E_INVALIDARG;
  struct stat info;
  if (fstat(handle_, &info) != 0) return hresult_from_errno(errno);
  *out = file_stream_stat{2, ULONGLONG(info.st_size)};
  return S_OK;
}

// ---- the reader -----------------------------------------------------------------------------------

Cwmvreader::~Cwmvreader() {
  if (file_stream_ != nullptr) file_stream_->release();
}

HRESULT Cwmvreader::set_range(unsigned start, unsigned end, BOOL compressed, BOOL audio_on, BOOL video_on,
                              BOOL by_frame) {
  // An end of 0 means no end, so any start passes with it; a refused range leaves the earlier
  // settings as they were.
  if (end != 0 && start >= end) return E_INVALIDARG;
  range_start_ = start;
  range_end_ = end;
  compressed_ = compressed;
  audio_selected_ = audio_on;
  video_selected_ = video_on;
  range_by_frame_ = by_frame;
  return S_OK;
}

HRESULT Cwmvreader::open(const char* path) {
  if (path == nullptr || *path == '\0') return E_INVALIDARG;
  if (strncasecmp(path, "http", 4) == 0) {
    std::printf("Wrong input file - streams are not supported : (hr=0x%08x).\n", 0u);
    return E_INVALIDARG;
  }
  if (file_stream_ != nullptr) file_stream_->release();
  file_stream_ = new Cfilestream;
  const HRESULT opened = file_stream_->open(path);
  if (opened != S_OK) {
    std::printf("Could not open file (hr=0x%08x).\n", unsigned(opened));
    file_stream_->release();
    // Without this the destructor would release the deleted stream a second time, and
    // count_samples would take the file as open.
    file_stream_ = nullptr;
    return opened;
  }
  path_ = path;
  return S_OK;
}

HRESULT Cwmvreader::count_samples() {
  result = 0;
  if (file_stream_ == nullptr) return E_FAIL;
  std::printf("\nGetting samples ...\n");
  // Only the video samples count; a range by frame skips the first ones,
  // and a range end, when given, stops the count there.
  const long first = range_by_frame_ ? long(range_start_) : 0;
  const long counted = video_selected_ ? media_count_samples(path_.c_str(), MEDIA_GRAPH_PICTURE, first) : 0;
  if (counted == MEDIA_GRAPH_NO_SOURCE) {
    std::printf("GetNextSample() failed : (hr=0x%08x).\n", unsigned(E_FAIL));
    return E_FAIL;
  }
  long videos = counted < 0 ? 0 : counted;
  // A frame range of 10 to 30 caps the count at 20; set_range has made sure the end lies above the
  // start.
  if (range_by_frame_ && range_end_ != 0) videos = std::min<long>(videos, long(range_end_ - range_start_));
  std::printf("\nLast sample reached.\n");
  result = int(videos);
  return S_OK;
}

HRESULT Cwmvreader::close() {
  if (file_stream_ != nullptr) file_stream_->release();
  file_stream_ = nullptr;
  path_.clear();
  return S_OK;
}
