// Media probing: every file added to the file list is probed once. The probe
// knows the file by its extension, fills the file's record with its stream
// facts and, for FLV/F4V files, writes the video and audio index files (one
// entry per video tag and per audio tag) into the dat folder.
//
// Failures show their message box before they return.
#pragma once

#include "bytes/byte_order.h"  // read_be32, with which the VBR headers' frame counts are read
#include "project/project_tables.h"

#include <cstdint>

// 0 on success; -1, -2 or -3 when the file is refused. An extension that no
// branch knows gives 0 with only path and file_size filled.
int media_analyse_file(const char* path, infile_rec* file);

// The file's length in bytes (at most INT_MAX), 0 when it cannot be opened.
int file_length(const char* path);

// ---- MP3 -------------------------------------------------------------------------

// The MP3 header probe. Returns the offset of the first audio frame, or -1
// (cannot be opened, or fewer than 500 bytes), -2 (no frame sync), -3 (no
// second frame header). vbr_frames is written only when a VBR header is found.
int mp3_file_info(const char* path, int* bit_rate, int* frame_len, int* sample_rate, int* channels, int* file_len,
                  int* vbr_kind, int* samples_per_frame, int* vbr_frames);
// Offset of the first MPEG audio frame header confirmed by two more at the
// same spacing, or -1.
int mp3_find_sync(const unsigned char* buf, int len);

// ---- SWF -------------------------------------------------------------------------

struct swfparse_rec;
extern swfparse_rec* g_swf_parser;  // made by the caller with swf_parser_new

// Loads the whole file into g_swf_file (inflating a compressed movie's body
// through zirezo) and runs g_swf_parser over it. 0, -2 (fewer than 10
// bytes), -3 (a compressed body that cannot be inflated).
int swf_load_file(const char* path);
