// Writes seed files of the preset file fuzzer with the presets' own writer:
// one file of one preset, one of three of different band counts.
#include "eq_presets.h"

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  std::int32_t gains[audiofx::EQ_MAX_BANDS] = {};
  for (int b = 0; b < audiofx::EQ_MAX_BANDS; ++b) gains[b] = b % 41 - 20;
  audiofx::eq_preset_table one;
  std::filesystem::remove(dir / "one.eq");
  one.load((dir / "one.eq").string());
  if (one.add("我的模式", 10, gains) != audiofx::preset_change::done) return 1;
  audiofx::eq_preset_table three;
  std::filesystem::remove(dir / "three.eq");
  three.load((dir / "three.eq").string());
  for (int bands : {15, 25, 31})
    if (three.add("preset " + std::to_string(bands), bands, gains) != audiofx::preset_change::done) return 1;
  return 0;
}
