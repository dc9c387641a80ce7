// The file-list cache reader under the mutation driver: any bytes are
// refused or read into records that pass the same checks again.
#include "app/file_list.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const cache_contents c = parse_file_cache(data, size);
  if (c.status != cache_status::read && !c.records.empty()) std::abort();
  for (const player_file_rec& r : c.records) {
    // What was taken is terminated text and figures within their ranges.
    if (std::memchr(r.path, '\0', sizeof r.path) == nullptr) std::abort();
    if (std::memchr(r.type_name, '\0', sizeof r.type_name) == nullptr) std::abort();
    std::uint8_t again[PLAYER_RECORD_BYTES];
    encode_player_record(r, again);
    player_file_rec back{};
    if (!decode_player_record(again, &back)) std::abort();
  }
  return 0;
}
