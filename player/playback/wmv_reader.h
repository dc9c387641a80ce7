// The probe's count of the video samples of an ASF/WMV/WMA file: every
// compressed sample of the video stream is read (none decoded) and counted.
// Cfilestream is the read-only stream over the file that the reader is fed
// from; the reader prints its diagnostics to the standard output.
#pragma once

#include "platform/wintypes.h"

#include <atomic>
#include <string>

#ifndef E_INVALIDARG
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)
#endif
inline constexpr HRESULT WMV_E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT WMV_E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT NS_E_NO_MORE_SAMPLES = static_cast<HRESULT>(0xC00D0BCFu);
inline constexpr HRESULT hresult_from_errno(int error) {
  return error == 0 ? 0 : static_cast<HRESULT>(0x80070000u | (unsigned(error) & 0xFFFFu));
}

// The part of a stream's statistics record the reader asks for.
struct file_stream_stat {
  DWORD type;  // 2: a stream
  ULONGLONG size;
};

class Cfilestream {
public:
  Cfilestream() = default;
  HRESULT open(const char* name);
  HRESULT read(void* buffer, ULONG bytes, ULONG* read);
  // origin 0, 1, 2: from the start, the position, the end; the low 32 bits
  // of the move are used.
  HRESULT seek(LONGLONG move, DWORD origin, ULONGLONG* position);
  // Only the flag value 1 (no name) is accepted.
  HRESULT stat(file_stream_stat* out, DWORD flags);
  HRESULT write(const void*, ULONG, ULONG*) { return WMV_E_NOTIMPL; }
  ULONG add_ref() { return ULONG(++references_); }
  // At 0 the file is closed and the object deleted (0); otherwise 0xBAD.
  ULONG release();

private:
  ~Cfilestream();
  int handle_ = -1;
  std::atomic<long> references_{1};
};

class Cwmvreader {
public:
  Cwmvreader() = default;
  ~Cwmvreader();
  Cwmvreader(const Cwmvreader&) = delete;
  Cwmvreader& operator=(const Cwmvreader&) = delete;

  HRESULT set_range(unsigned start, unsigned end, BOOL compressed, BOOL audio_on, BOOL video_on, BOOL by_frame);
  HRESULT open(const char* path);
  // The count is left in `result`.
  HRESULT count_samples();
  HRESULT close();

  int result = 0;

private:
  std::string path_;
  unsigned range_start_ = 0;
  unsigned range_end_ = 0;
  BOOL compressed_ = FALSE;
  BOOL audio_selected_ = TRUE;
  BOOL video_selected_ = TRUE;
  BOOL range_by_frame_ = FALSE;
  Cfilestream* file_stream_ = nullptr;
};
