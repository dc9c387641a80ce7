// Fuzz target: a preset file of any bytes, read as the equaliser page reads
// it, its presets listed and applied, and one removed and one added, which
// rewrites the file; what was written reads back the same.
#include "eq_presets.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
// A folder of the run's own, gone when the run ends.
struct scratch_folder {
  std::string dir;
  scratch_folder() {
    char name[] = "/tmp/zarv_preset_fuzz_XXXXXX";
    const char* made = mkdtemp(name);
    if (made == nullptr) std::abort();
    dir = made;
  }
  ~scratch_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};
const std::string& scratch_path() {
  static const scratch_folder folder;
  static const std::string path = folder.dir + "/zarveqset.eq";
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace audiofx;
  const std::string& path = scratch_path();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  eq_preset_table table;
  table.load(path);
  if (table.count() > EQ_PRESET_CAPACITY || table.count() < EQ_BUILTIN_PRESETS) std::abort();
  for (int i = 0; i < table.count(); ++i) {
    (void)table.name(i);
    for (int b = 0; b < EQ_MAX_BANDS; ++b) {
      const int g = eq_preset_table::gain(table.record(i), b);
      if (g < -20 || g > 20) std::abort();
    }
  }
  for (int bands : {10, 15, 25, 31})
    for (int index : table.of_band_count(bands))
      if (table.record(index).band_count != bands) std::abort();
  const int before = table.count();
  table.remove(before - 1);
  std::int32_t gains[EQ_MAX_BANDS] = {};
  table.add("模糊测试", 31, gains);
  eq_preset_table again;
  again.load(path);
  if (again.count() != table.count()) std::abort();
  for (int i = EQ_BUILTIN_PRESETS; i < again.count(); ++i)
    if (again.name(i) != table.name(i) || again.record(i).band_count != table.record(i).band_count) std::abort();
  return 0;
}
