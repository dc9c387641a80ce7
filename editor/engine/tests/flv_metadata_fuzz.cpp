// Fuzz target: the metadata injector on any source bytes must end with a
// result, never a crash or an overrun.
#include "engine/flv_metadata.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string source = "/tmp/zarv_flvmeta_fuzz_" + std::to_string(::getpid()) + ".flv";
  std::FILE* f = std::fopen(source.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  flv_inject_metadata(source.c_str(), "/dev/null");
  std::remove(source.c_str());
  return 0;
}
