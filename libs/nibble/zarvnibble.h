// zarvnibble: ADPCM blocks to 16-bit PCM. zarv_adpcm_init chooses the
// decoder (a WAVE format tag, 99980 for IMA blocks with an 8-byte header,
// 99999 for Flash ADPCM); zarv_adpcm_decode then takes one block per call.
#pragma once

#include "platform/wintypes.h"

ZARV_EXPORT int zarv_adpcm_init(int mode);
ZARV_EXPORT void zarv_adpcm_close();
// Returns the bytes of PCM written to out, 0 when no decoder is chosen, -1
// for a block too short for its headers (or otherwise not decodable).
ZARV_EXPORT int zarv_adpcm_decode(const unsigned char* in, int len, short* out, int, int, int channels);
