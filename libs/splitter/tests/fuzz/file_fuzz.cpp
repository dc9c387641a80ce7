// Fuzz target of the probe's file-level calls, as the player makes them:
// any bytes as a file through mux_init and open_stream (which hands AVI
// files to the AVI reader), then every getter, the AVI indexes and the
// extra data copied into buffers of the sizes the getters report.
#include <cstdint>
#include <vector>

#include "avi_reader.h"
#include "splitter/splitter.h"
#include "zarvtest/files.h"

namespace {

void read_figures() {
  mpeg_video_desc_rec video{};
  mpeg_audio_desc_rec audio{};
  ac3_desc_rec ac3{};
  mux_get_video_disp(&video);
  mux_get_audio_disp(&audio);
  mux_get_ac3_disp(&ac3);
  mux_get_allbit();
  mux_play_num();
  mux_play_time();
  mux_get_min_pts();
  mux_get_max_pts();
  mux_get_autonum();
  for (int (*per_ms)() : {mux_get_5num, mux_get_10num, mux_get_20num, mux_get_30num}) per_ms();
}

void read_avi() {
  video_stream_rec video{};
  avi_audio_rec audio{};
  get_mpeg4_video(&video);
  get_mpeg4_audio(&audio);
  std::vector<avi_index_entry> vindex(static_cast<std::size_t>(get_mpeg4_vindex_num()));
  std::vector<avi_index_entry> aindex(static_cast<std::size_t>(get_mpeg4_aindex_num()));
  get_mpeg4_vindex(vindex.data());
  get_mpeg4_aindex(aindex.data());
  std::vector<std::uint8_t> extra(splitter::MAX_EXTRA_DATA);
  get_mpeg4_adddata(extra.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zarvtest::temp_dir dir;
  const std::string path = dir.file("input");
  zarvtest::write_file(path, zarvtest::bytes(data, data + size));
  mux_init();
  const int kind = open_stream(path.c_str());
  read_figures();
  if (kind == 0 && mux_get_main_stream() == SPLITTER_AVI) read_avi();
  mux_init();
  return 0;
}
