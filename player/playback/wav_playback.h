// WAV files: the header reader (RIFF chunks walked to "fmt " and "data")
// and the engine that streams the data chunk to the PCM output queue.
// Plain PCM plays as it is; the ADPCM kinds of zarvnibble are decoded
// block by block first. Other sound codings are refused.
#pragma once

#include "platform/mmsystem.h"

#include <cstdint>

struct wav_layout {
  WAVEFORMATEX format{};  // the file's "fmt " chunk (its first 16 bytes and the extra size)
  WAVEFORMATEX output{};  // what the device receives: 16-bit PCM for ADPCM
  std::int64_t data_offset = 0;
  std::int64_t data_bytes = 0;  // the data chunk as far as the file holds it
  bool adpcm = false;           // blocks go through zarvnibble
  int samples_per_block = 0;    // of a block coding, from the "fmt " chunk's extra bytes
};

// The play time of the data chunk in seconds. A block coding lasts its
// blocks' samples (its header's byte rate is often a round guess); PCM
// and codings without a sample count last by the byte rate.
int wav_seconds(const wav_layout& layout);

// The sample rate, or -1 (cannot be opened), -2 (no RIFF), -3 (no WAVE or
// fmt chunk), -4 (no data chunk), -5 (a coding that is not played), each
// after its message box. channels and fmt receive the file's figures.
int wav_read_header(const char* path, int* channels, WAVEFORMATEX* fmt, wav_layout* layout = nullptr);
// Streams the data chunk of the file: 0, -3 (cannot be opened), -99
// (empty file).
int wav_stream_file(const char* path);
