// Pieces of the MP4 and 3GP engine: H.264 samples into start-code form,
// and AMR samples cut into their storage-format frames.
#pragma once

// Rewrites every 4-byte big-endian length prefix of the sample into the
// start code 00 00 00 01 (walking the prefixes); a sample that starts with
// a start code (a first value of 0 or 1) stays.
void mp4_length_prefixes_to_start_codes(unsigned char* sample, int bytes);
// The size of an AMR-NB storage frame from its first byte's mode, header
// byte included (1 for the modes without speech).
int amr_frame_bytes(unsigned char first);
// The sample's frames (all of the first frame's size) through the AMR
// decoder, 320 bytes of PCM each, while they fit: the PCM bytes.
int amr_decode_sample(const unsigned char* sample, int bytes, unsigned char* pcm, int capacity);
