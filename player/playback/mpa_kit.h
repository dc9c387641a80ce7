// The MPEG audio decoder kit: a push-pull decoder object over the MPEG
// audio decoder core, one object per playback. Bytes of any cut are pushed
// in; whole frames come out as 16-bit interleaved PCM. Frames that carry a
// Xing, Info or VBRI tag are skipped (they hold no sound).
#pragma once

#include "layer3/mpa_decoder.h"

struct mpa_kit;

// The four settings are the kit's own and have no effect. 0, -1 when no
// object can be made.
int mpa_kit_create(mpa_kit** kit, int, int, int, int);
void mpa_kit_destroy(mpa_kit* kit);
// The size of the frame a parsed header starts, 0 for free format.
int mpa_header_frame_bytes(const mpa_frame_facts& header);
// Whether a whole frame carries a Xing, Info or VBRI tag (in the bytes
// behind its side information) instead of sound.
bool mpa_is_tag_frame(const unsigned char* frame, int len);
// Takes what fits of the bytes (the kit holds up to 16 KB not yet
// decoded): *consumed. 0, -1 for a null kit.
int mpa_kit_push(mpa_kit* kit, const unsigned char* data, int len, int* consumed);
// Decodes whole frames while their PCM fits into cap bytes: *produced.
// 0, -1 for a null kit.
int mpa_kit_pull(mpa_kit* kit, unsigned char* out, int cap, int* produced);
