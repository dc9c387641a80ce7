// The plain ITU-T H.263 encoder of the AVI, MP4 and 3GP outputs: one
// instance for the program, one picture in, one coded picture out.
#pragma once

// Source format code of a picture size: 0 QCIF, 1 CIF, 2 4CIF, 3 16CIF,
// 4 sub-QCIF, 99 any other size (coded with the custom picture format).
int h263_source_format(int width, int height);

// 0, or -1 when the encoder cannot start for that size.
int h263_init(int width, int height);
// picture: planar YUV 4:2:0 bytes (Y, then Cb, then Cr). Returns the bytes
// of the coded picture copied to out (at most width x height x 3), 0 when
// nothing was coded.
int h263_encode(const unsigned char* picture, int intra, unsigned char* out);
int h263_close();

// The hook through which the coded bytes are collected.
void h263_put_byte(unsigned char byte);
