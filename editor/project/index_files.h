// The video and audio index files of an analysed media file, in the dat
// folder beside the program. Each file is a header, one entry per video tag
// (or audio packet) with the entry's optional cached data behind it, and a
// closing decoder-configuration block (int32 length, bytes).
//
// The probe writes the first form (no cached data); the analysis threads
// rewrite the files with thumbnails, PCM offsets, compressed PCM and levels.
// Both forms are read by one rule: after each entry come the bytes its
// lengths announce. Everything is little-endian; pointer fields are stored
// as 4 zero bytes and never read back.
#pragma once

#include "project/effect_records.h"  // vidx_entry_rec
#include "platform/kernel.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

constexpr std::size_t VIDX_HEADER_SIZE = 20;
constexpr std::size_t VIDX_ENTRY_SIZE = 28;
constexpr std::size_t AIDX_HEADER_SIZE = 20;
constexpr std::size_t AIDX_ENTRY_SIZE = 52;
// Capacity of the configuration areas that hold an index's closing block.
constexpr int INDEX_CONFIG_CAPACITY = 1024;

struct vidx_header_rec {
  std::int32_t width = 0;
  std::int32_t height = 0;
  double frame_rate = 0;  // whole frames per second; 0 unknown
  std::int32_t entry_count = 0;
};

struct aidx_header_rec {
  std::int32_t sound_format = -1;  // FLV SoundFormat; -1 no audio; 2 for an MP3 file
  std::int32_t sample_rate = 0;
  std::int32_t channels = 0;
  std::int32_t sample_bits = 0;  // MP3 file: bit rate in kbit/s
  std::int32_t entry_count = 0;
};

// One audio packet (FLV audio tag or MP3 frame).
struct aidx_entry_rec {
  std::uint8_t sound_format;    // 0  FLV: SoundFormat + 1; MP3 file: 0
  std::uint8_t reserved_1[3];   // 1
  std::int32_t offset;          // 4  packet data offset in the media file
  std::int32_t length;          // 8
  std::int32_t time_ms;         // 12
  std::int32_t sample_rate;     // 16
  std::uint8_t channels;        // 20
  std::uint8_t sample_bits;     // 21
  std::uint8_t reserved_22[2];  // 22
  std::int32_t pcm_start;       // 24 offset of the decoded PCM; 0 until analysed
  std::int32_t pcm_end;         // 28
  std::int32_t data_len;        // 32 compressed PCM bytes behind the entry
  std::uint8_t* data;           // 36 memory only
  std::int32_t level_count;     // 40 int16 levels per channel behind the data
  std::int16_t* levels_left;    // 44 memory only
  std::int16_t* levels_right;   // 48 memory only
};

void vidx_header_store(const vidx_header_rec& header, std::uint8_t* out);
void vidx_header_load(const std::uint8_t* in, vidx_header_rec& header);
void vidx_entry_store(const vidx_entry_rec& entry, std::uint8_t* out);
void vidx_entry_load(const std::uint8_t* in, vidx_entry_rec& entry);  // thumb null
void aidx_header_store(const aidx_header_rec& header, std::uint8_t* out);
void aidx_header_load(const std::uint8_t* in, aidx_header_rec& header);
void aidx_entry_store(const aidx_entry_rec& entry, std::uint8_t* out);
void aidx_entry_load(const std::uint8_t* in, aidx_entry_rec& entry);  // pointers null

// Told after each entry of a rewrite: the entries written so far, of count.
using index_write_progress = std::function<void(int written, int count)>;

// Writes a whole index file: header (its entry_count replaced by count),
// the entries with the cached data each announces (an entry whose pointer
// is null is written with length 0), then the configuration block. False
// when a write fails.
bool vidx_write(std::FILE* out, const vidx_header_rec& header, const vidx_entry_rec* entries, int count,
                const std::uint8_t* config, int config_len, const index_write_progress& progress = {});
bool aidx_write(std::FILE* out, const aidx_header_rec& header, const aidx_entry_rec* entries, int count,
                const std::uint8_t* config, int config_len);

// Replace the index file at `path` with a complete new one: the file is
// written beside it under a temporary name, flushed to disk and renamed over
// the old one, so a failure at any point leaves the old index whole (and
// removes the temporary). INDEX_REPLACE_OK, or INDEX_REPLACE_FAILED.
constexpr int INDEX_REPLACE_OK = 0;
constexpr int INDEX_REPLACE_FAILED = -1;
int vidx_replace(const char* path, const vidx_header_rec& header, const vidx_entry_rec* entries, int count,
                 const std::uint8_t* config, int config_len, const index_write_progress& progress = {});
int aidx_replace(const char* path, const aidx_header_rec& header, const aidx_entry_rec* entries, int count,
                 const std::uint8_t* config, int config_len);

// An index file read back; the cached data of the entries is owned here.
struct vidx_file {
  vidx_header_rec header;
  std::vector<vidx_entry_rec> entries;
  std::vector<std::uint8_t> avc_config;
  vidx_file() = default;
  vidx_file(const vidx_file&) = delete;
  vidx_file& operator=(const vidx_file&) = delete;
  ~vidx_file();
};

struct aidx_file {
  aidx_header_rec header;
  std::vector<aidx_entry_rec> entries;
  std::vector<std::uint8_t> aac_config;
  aidx_file() = default;
  aidx_file(const aidx_file&) = delete;
  aidx_file& operator=(const aidx_file&) = delete;
  ~aidx_file();
};

// Reads an open index file through bounds-checked steps: every count and
// length is tested against the bytes the file still holds (from where it
// stands when the reader is made) before it is used.
class index_reader {
public:
  explicit index_reader(std::FILE* f);
  bool read(void* dst, std::uint64_t n);
  bool read_int32(std::int32_t& v);
  std::uint64_t left() const { return left_; }

private:
  std::FILE* f_;
  std::uint64_t left_;
};

// Results of the readers.
constexpr int INDEX_READ_OK = 0;
constexpr int INDEX_READ_OPEN = -1;       // the file cannot be opened
constexpr int INDEX_READ_MALFORMED = -2;  // a count or length beyond what the file holds

// The closing block is read only for H.264 (video) or AAC (audio, sound
// format 10) files; with read_config false a trailing length is ignored.
// A configuration longer than INDEX_CONFIG_CAPACITY makes the file malformed.
int vidx_read(const char* path, bool read_config, vidx_file& out);
int aidx_read(const char* path, aidx_file& out);

// ---- names ---------------------------------------------------------------------

// The dat folder of the program's folder, created when missing.
std::string index_dat_folder();

// Puts the dat folder elsewhere (null: back beside the program). Test
// programs that run side by side each keep their index files apart, so that
// one never finds another's file under a name it has just freed.
void index_dat_folder_set(const char* folder);

// Whether `path` names one of the index files that the probe makes: a
// regular file (not a link) directly in the dat folder whose name has the
// index form ("flv" or "fau", 14 digits, an optional "_N", ".dat").
bool index_file_is_ours(const char* path);
// Deletes the file when index_file_is_ours says so; a path that names
// anything else (a file list may name any path) is left alone. True when
// the file is gone.
bool index_file_remove(const char* path);

// A file's two index files, named from one reading of the clock:
// "flvYYYYMMDDhhmmss.dat" and "fauYYYYMMDDhhmmss.dat". When a name of that
// second is taken, both names get the same "_N" before ".dat". A file that
// cannot be created has an empty path and no stream.
struct index_file_pair {
  std::string video_path;
  std::string audio_path;
  std::FILE* video = nullptr;
  std::FILE* audio = nullptr;
};

// Creates the wanted files exclusively (never over an existing file).
index_file_pair index_create_files(const SYSTEMTIME& clock, bool want_video, bool want_audio);
