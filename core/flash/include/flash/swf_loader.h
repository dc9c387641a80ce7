// Loading a whole Flash movie for the SWF reader: the file into g_swf_file
// (a compressed movie's body inflated through the caller's uncompress, of
// zlib's contract, into at most three times the file's length, behind the
// file's first 8 bytes), then the parser run over it.
#pragma once

#include "flash/swf_reader.h"

using swf_uncompress_fn = int (*)(unsigned char* out, unsigned long* out_len, const unsigned char* in,
                                  unsigned long in_len);

// 0; -2 when the file cannot be read or holds fewer than 10 bytes; -3 when
// a compressed body cannot be inflated (or there is no uncompress) or gives
// fewer than 10 bytes. The image stays in g_swf_file until swf_free_image.
int swf_load_image(swfparse_rec* parser, const char* path, swf_uncompress_fn uncompress);
void swf_free_image();
