// Fuzz target: the file list file's reader on any bytes. Every record it
// gives has its texts ended inside their fields, and there are never more
// than it may read; the index files a record names are judged without
// being touched.
#include "project/file_list_file.h"
#include "project/index_files.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<infile_rec> files = file_list_parse(data, size);
  if (files.size() > std::size_t(FILE_LIST_READ_LIMIT)) std::abort();
  for (const infile_rec& f : files) {
    for (const char* text : {f.path, f.video_index_path, f.audio_index_path})
      if (strnlen(text, ZARV_TEXT_LEN) >= std::size_t(ZARV_TEXT_LEN)) std::abort();
    if (strnlen(f.format_name, sizeof f.format_name) >= sizeof f.format_name) std::abort();
    // A list may name any path: only the probe's own files may ever be deleted.
    if (index_file_is_ours(f.video_index_path) && std::strstr(f.video_index_path, "/flv") == nullptr) std::abort();
  }
  return 0;
}
