/*
 * Joins folder, local time and extension into the file names; a type without a work extension gets
 * the same name in both fields.
 */
#include "app/output_naming.h"

#include "engine/output_types.h"

#include <cstdio>

namespace {

std::string stamped(const char* folder, const SYSTEMTIME& t, const char* extension) {
  char name[600];
  // March 5 at 14:07:09 gives "0305140709" after the year, so names differ by whole seconds.
  std::snprintf(name, sizeof name, "%s%04d年%02d%02d%02d%02d%02d.%s", folder, t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, extension);
  return name;
}

}  // namespace

std::optional<output_names> output_names_for(int mode, const char* folder, const SYSTEMTIME& clock) {
  const output_type* type = output_type_of(mode);
  if (type == nullptr) return std::nullopt;
  const std::string out_name = stamped(folder, clock, type->extension);
  return output_names{out_name, type->work_extension ? stamped(folder, clock, type->work_extension) : out_name};
}
