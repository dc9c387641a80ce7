// The fine extraction of the conversion dialog: every frame of an FLV's
// range decoded from its key frame on, and a 192 x 128 thumbnail (zirezo
// compressed) stored with each entry of the video index that lies at least
// 300 ms after the last one kept; then the index file is rewritten with the
// thumbnails. What the open views show is replaced by the caller.
#pragma once

#include "project/index_files.h"

#include <atomic>
#include <functional>
#include <string>

struct fine_extract_job {
  std::string flv_path, index_path;
  int codec = 2;             // FLV video codec
  int first = 0, last = -1;  // entries; last -1: up to the end
  int largest_ms = 0;        // how far the range reaches from its first entry; 0: no limit
  // Progress: frames done of the total, from the worker thread.
  std::function<void(int done, int total)> progress;
  // The run's steps, from the worker thread, each with its count: the index
  // read (its entries), decoding begun (the frames to decode), decoding
  // ended (0), the index being saved and saved (its entries).
  enum class step { index_read, decoding, decoded, saving, saved };
  std::function<void(step, int count)> stepped;
  const std::atomic<std::uint8_t>* stop = nullptr;  // non-zero: end early, nothing rewritten
};

// 0; -1 when the decoders cannot be bound or the index cannot be read or
// rewritten. `out` holds the entries with their thumbnails afterwards.
int fine_extract_run(const fine_extract_job& job, vidx_file& out);

// The thumbnail spacing.
constexpr int FINE_EXTRACT_SPACING_MS = 300;
