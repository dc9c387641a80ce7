// AMR-NB storage-format frames (one header byte, then the speech bits).
#pragma once

namespace codecs {

// Bytes of a frame, header included, by the mode in bits 6-3 of its first
// byte; 0 for the modes that do not exist.
inline int amr_frame_bytes(unsigned char header) {
  static const int BYTES[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 0, 0, 0, 0, 0, 0, 1};
  return BYTES[(header >> 3) & 0x0F];
}

}  // namespace codecs
