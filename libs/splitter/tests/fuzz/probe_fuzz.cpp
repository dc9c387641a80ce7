// Fuzz target of the stream probe: any head goes through probe_head, whose
// walks must stay inside the bytes given.
#include <cstdint>
#include <vector>

#include "probe_head.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static splitter::probe_state state;  // persists like the module state
  state.reset();
  std::vector<std::uint8_t> exact(data, data + size);
  splitter::probe_head(state, exact.data(), static_cast<int>(exact.size()));
  return 0;
}
