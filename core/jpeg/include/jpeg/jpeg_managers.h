// libjpeg data managers: sources reading an open file or a private copy of a
// memory block, and a destination writing into a caller's memory buffer.
#pragma once

#include <cstdio>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

// The largest picture, in pixels, that the programs decode from a header's
// claim: a JPEG file (the editor's reader) or a still frame (the player's
// motion-JPEG and PNG frames). Larger ones are refused before anything is
// sized from them.
constexpr long long JPEG_MAX_PIXELS = 64LL * 1024 * 1024;

// Attaches the open file as the decompressor's source (the caller keeps and
// closes the file). A file that ends early reads as an end-of-image marker.
void jpeg_file_source(j_decompress_ptr cinfo, FILE* file);

// Attaches a private copy of size bytes of data as the decompressor's source
// (freed with the decompressor) and presets the image size. The copy is
// handed out 4096 bytes at a time; empty data is the library's "empty input"
// error, data that ends early reads as an end-of-image marker.
// A decompressor takes one kind of source for its life.
void jpeg_memory_source(j_decompress_ptr cinfo, const void* data, int size, int width, int height);

// Attaches buffer (capacity bytes) as the compressor's destination and sets
// the image size. Data goes out in 4096-byte steps; a step that would pass
// the capacity raises the library's write error.
void jpeg_memory_destination(j_compress_ptr cinfo, void* buffer, int capacity, int width, int height);
// Bytes written so far by the memory destination.
int jpeg_memory_destination_bytes(j_compress_ptr cinfo);
