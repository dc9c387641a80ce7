// What the branches of the media probe share.
#pragma once

#include "project/project_tables.h"

// Each branch fills the record (path and file_size already set) and returns
// the probe's result.
int probe_flv(const char* path, infile_rec* file);
int probe_mp3(const char* path, infile_rec* file);
int probe_swf(const char* path, infile_rec* file);
int probe_mtv(const char* path, infile_rec* file);
int probe_amv(const char* path, infile_rec* file);

// Shows a refusal: text is a format with one %s, filled with the path.
void probe_message(const char* format, const char* path, const char* caption);

constexpr const char* CAPTION_EDITOR = "QuvelFLV编辑器";
constexpr const char* CAPTION_PLAYER = "Quvel多媒体播放器";
constexpr const char* CAPTION_CONVERTER = "Quvel多媒体FLV转换器";

// The largest picture, in bytes of 24-bit pixels, that an SPS of the
// start-code stream describes (0 when it holds none, -1 when an SPS cannot
// be read).
long long h264_stream_picture_bytes(const unsigned char* data, int length);
// The picture size (behind its cropping window) of the first SPS in the
// start-code stream; false when there is none or it cannot be read.
bool h264_stream_picture_size(const unsigned char* data, int length, int& width, int& height);
