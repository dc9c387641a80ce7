// The file list file "zarvflvinfo.dat" beside the program: the input files
// of the file list from one run of the editor to the next. An int32 record
// count, then each file's whole infile_rec (1824 bytes, little-endian)
// with its `listed` byte set.
//
// The file is read as untrusted input: the count is held to what the file
// and the file table can hold, every text must end inside its field, and a
// record whose source or index files are gone is dropped. The paths it
// names are only ever read; deleting a file's index files goes through
// index_file_remove, which touches nothing but the probe's own files.
#pragma once

#include "project/project_tables.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* FILE_LIST_FILE_NAME = "zarvflvinfo.dat";

// The file list file's path: the program's folder (or the folder a test
// gave the settings file, settings_set_folder).
std::string file_list_path();

// Writes the records (each with `listed` set to 1, also in `files`) to a
// new file beside `path` that then replaces it, so that a failed write
// leaves the old list whole. False when it cannot be written.
bool file_list_write(const char* path, infile_rec* files, int count);

// The records of the file's bytes that are well formed, at most
// FILE_LIST_READ_LIMIT of them, in file order (the caller keeps at most
// INFILE_CAPACITY of those that file_list_keeps).
constexpr int FILE_LIST_READ_LIMIT = 4 * INFILE_CAPACITY;
std::vector<infile_rec> file_list_parse(const std::uint8_t* data, std::size_t size);
// The same from the file; empty when it cannot be read.
std::vector<infile_rec> file_list_read(const char* path);

// A listed file is kept at start-up when its source is longer than 1000
// bytes and its video or its audio index file is longer than 10 bytes.
bool file_list_keeps(const infile_rec& file);

// Removes file record k from the file table: the records after it move
// down one place and every unit's and slot's file index that named them
// follows. The caller has made sure that no unit uses the file.
void infile_table_remove(int k);
// A file that edit windows, conversions and previews can take: a video
// with a picture of at least 10 x 10.
bool infile_is_video(const infile_rec& file);
// Whether a file record other than `f` names `path` as one of its index
// files (a damaged list may give two records one index file).
bool infile_index_shared(int f, const char* path);
// Whether some unit takes its picture or its sound from `path`.
bool infile_used_by_units(const char* path);
