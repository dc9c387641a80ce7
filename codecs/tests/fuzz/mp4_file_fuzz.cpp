// Fuzz target: an MP4/3GP file through the reader stand-in, every sample of
// both tracks read into buffers of the largest size it reported.
#include "codecs/codec_api.h"
#include "zarvtest/codec_test.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Runs one fuzz input through the MP4 reader's whole life: the bytes go to a file because the
// reader opens a path, then samples are read by index, then the track details, then the close. An
// input that the reader refuses ends the run early. The library and the directory are static, so
// one process reuses both and overwrites the same file on each run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zarvtest::program_library lib("zarvmp4decode");
  static zarvtest::temp_dir dir;
  const std::string path = dir.file("input.mp4");
  zarvtest::write_file(path, std::vector<std::uint8_t>(data, data + size));
  if (lib.get<mp4de_init_fn>("mp4de_init")(path.c_str()) < 0) return 0;
  for (const char* kind : {"video", "audio"}) {
    const bool video = kind[0] == 'v';
    int count = 0, largest = 0;
    (video ? lib.get<mp4_getvideonum_fn>("mp4_getvideonum") : lib.get<mp4_getaudionum_fn>("mp4_getaudionum"))(&count,
                                                                                                              &largest);
    // Sized to exactly what the reader reported, so that a longer sample runs off the allocation.
    // The floor of 1 keeps a largest of 0 or below from giving an empty buffer or a huge unsigned
    // size.
    std::vector<std::uint8_t> sample(static_cast<std::size_t>(std::max(largest, 1)));
    // The count comes from the input, so the cap of 2000 bounds the time of one run.
    for (int i = 0; i < count && i < 2000; ++i) {
      int ts = 0, dur = 0, key = 0;
      if (video)
        lib.get<mp4_readvideo_fn>("mp4_readvideo")(sample.data(), i, &ts, &dur, &key);
      else
        lib.get<mp4_readaudio_fn>("mp4_readaudio")(sample.data(), i, &ts, &dur);
    }
  }
  std::uint8_t config[1024];
  int w = 0, h = 0, rate = 0;
  double fps = 0, duration = 0;
  lib.get<mp4_getvideo_fn>("mp4_getvideo")(&w, &h, &fps, &rate, &duration, config);
  lib.get<mp4_getmp4aconfig_fn>("mp4_getmp4aconfig")(config, sizeof config);
  lib.get<mp4de_close_fn>("mp4de_close")();
  return 0;
}
