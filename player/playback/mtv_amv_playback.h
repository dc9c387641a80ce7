// The pictures of MTV and AMV files as the overlay converter takes them:
// bottom-up rows of B, G, R pixels padded to 4 bytes (both formats store
// their pictures bottom row first).
#pragma once

// An AMV picture (JPEG) of the file's size into `picture`: 1, 0 when the
// JPEG has another size (the picture keeps what it held), -1 when it does
// not decode.
int amv_decode_picture(const unsigned char* jpeg, int len, int width, int height, unsigned char* picture);
// An MTV picture of 16-bit pixels, first byte high: mode 1 5-5-5, other
// modes 5-6-5.
void mtv_convert_picture(const unsigned char* raw, int width, int height, int mode, unsigned char* picture);
