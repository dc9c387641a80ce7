// Fuzz target of the media probe: any bytes, probed as the FLV (or F4V),
// SWF, MTV, AMV or MP3 file their signature suggests, must give a result
// without reading beyond what the file holds; the SWF reader also takes
// them in two appends.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "flash/swf_reader.h"
#include "platform/msgbox.h"
#include "project/codec_binding.h"
#include "project/index_files.h"
#include "project/media_probe.h"
#include "zarvtest/files.h"

namespace {

struct fuzz_setup {
  fuzz_setup() {
    // Held for the whole run, so that each probe's own binding does not
    // load and unload the libraries again.
    codec_load_zirezo();
    codec_load_sh263dec();
    codec_load_zarvvpdecode();
    codec_load_zarvx264decode();
    codec_load_zarvpmp();
    // The probe's index files go to the run's own folder, not beside the program.
    index_dat_folder_set(zarvtest::temp_path("dat").c_str());
  }
};

// The probe picks its branch by the file's extension. FLV bytes take the
// F4V name every other time, so that both names stay covered.
const char* extension_of(const std::uint8_t* data, std::size_t size) {
  if (size >= 3 && std::memcmp(data, "FLV", 3) == 0) return size % 2 ? ".f4v" : ".flv";
  if (size >= 3 && (std::memcmp(data, "FWS", 3) == 0 || std::memcmp(data, "CWS", 3) == 0)) return ".swf";
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "AMV ", 4) == 0) return ".amv";
  if (size >= 3 && std::memcmp(data, "AMV", 3) == 0) return ".mtv";
  return ".mp3";
}

void parse_in_two_pieces(const std::uint8_t* data, std::size_t size) {
  g_swf_tag_count = 0;
  swfparse_rec* c = swf_parser_new();
  const int cut = static_cast<int>(size / 2);
  swf_parser_append(c, data, cut);
  swf_parser_run(c);
  swf_parser_append(c, data + cut, static_cast<int>(size) - cut);
  swf_parser_run(c);
  swf_parser_free(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz_setup setup;
  parse_in_two_pieces(data, size);
  const std::string path =
      zarvtest::write_temp_file(std::string("input") + extension_of(data, size), zarvtest::bytes(data, data + size));
  infile_rec file;
  media_analyse_file(path.c_str(), &file);
  std::error_code ec;
  if (file.video_index_path[0]) std::filesystem::remove(file.video_index_path, ec);
  if (file.audio_index_path[0]) std::filesystem::remove(file.audio_index_path, ec);
  msgbox_record::clear();
  return 0;
}
