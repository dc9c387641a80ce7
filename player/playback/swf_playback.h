// SWF files whose picture is a Sorenson H.263 video stream with streamed
// sound: the whole movie is loaded and indexed once (sound stream blocks
// and video frames), then played tag by tag like an FLV.
#pragma once

#include "flash/swf_reader.h"

// Loads and parses the whole file into the tag index, binding zirezo for
// the time of the load (a compressed movie is inflated through it): 0, -1
// (zirezo cannot be bound), -2 (unreadable or shorter than 10 bytes), -3
// (cannot be inflated). The file image stays loaded (swf_free_image).
int swf_load_file(swfparse_rec* parser, const char* path);
