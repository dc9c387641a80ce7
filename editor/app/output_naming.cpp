#include "app/output_naming.h"

#include "project/project_tables.h"

#include <cstdio>

namespace {

const char* extension_of(int mode) {
  switch (mode) {
    case OUTMODE_FLV: return "flv";
    case OUTMODE_SWF: return "swf";
    case OUTMODE_AVI: return "avi";
    case OUTMODE_MP4: return "mp4";
    case OUTMODE_GIF: return "gif";
    case OUTMODE_3GP: return "3gp";
    default: return mode >= OUTMODE_VCD && mode <= OUTMODE_MPEG2 ? "mpg" : nullptr;
  }
}

std::string stamped(const char* folder, const SYSTEMTIME& t, const char* extension) {
  char name[600];
  std::snprintf(name, sizeof name, "%s%04d年%02d%02d%02d%02d%02d.%s", folder, t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, extension);
  return name;
}

}  // namespace

std::optional<output_names> output_names_for(int mode, const char* folder, const SYSTEMTIME& clock) {
  const char* extension = extension_of(mode);
  if (extension == nullptr) return std::nullopt;
  output_names names{stamped(folder, clock, extension), stamped(folder, clock, extension)};
  if (mode == OUTMODE_FLV) names.work_name = stamped(folder, clock, "dat");
  return names;
}
