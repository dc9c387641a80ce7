// The names of a job's output: the output folder as stored (it carries its
// own trailing separator), the local time stamp and the output type's
// extension. An FLV job writes a ".dat" work file that becomes the ".flv"
// once its metadata is injected; the other types write the output itself.
#pragma once

#include "platform/kernel.h"

#include <optional>
#include <string>

struct output_names {
  std::string out_name;   // the final output
  std::string work_name;  // what the opener writes
};

// None for a mode without an output type (6 to 9 and anything unknown).
std::optional<output_names> output_names_for(int mode, const char* folder, const SYSTEMTIME& clock);
