// Any bytes through the demultiplexer, the decode loop and the audio
// splitters, in the stream mode their first bytes suggest.
#include <cstddef>
#include <cstdint>

#include "display_driver.h"
#include "memory_driver.h"
#include "psvideo_state.h"
#include "zarvpsvideo.h"

namespace {

// Where the leading bytes leave the choice open, the size decides: a start code with an odd size
// gives the AC-3 mode, and other data of 5 bytes takes entry 5 % 4 = 1, PSVIDEO_AC3_ES.
int mode_for(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == 0x47) return PSVIDEO_TS_FIND_PAT;
  if (size > 3 && data[0] == 0 && data[1] == 0 && data[2] == 1) return size % 2 ? PSVIDEO_PROGRAM_AC3 : PSVIDEO_PROGRAM;
  const int others[] = {PSVIDEO_MPA_ES, PSVIDEO_AC3_ES, PSVIDEO_VIDEO_ES, PSVIDEO_PES};
  return others[size % 4];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  display_driver_choose("memory");
  if (mpeg_init(0, 1) != 0) return 0;
  const int mode = mode_for(data, size);
  mpeg_setstreammode(mode);
  // Transport data goes in whole packets: 21 * 188 = 3948 bytes, under the 4096 that mpeg_readdata
  // takes at most.
  const size_t chunk = mode == PSVIDEO_TS_FIND_PAT ? 21 * 188 : 4096;
  unsigned char pcm[8192];
  for (size_t at = 0; at < size; at += chunk) {
    const size_t n = size - at < chunk ? size - at : chunk;
    mpeg_readdata(data + at, static_cast<int>(n));
    // Emptied after each chunk, so captured sound does not pile up over a long input.
    while (mpeg_get_audiodata(pcm, sizeof pcm) > 0) {}
  }
  mpeg_close();
  return 0;
}
