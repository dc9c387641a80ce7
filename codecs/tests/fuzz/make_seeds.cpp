// Writes the seed files of the decoder fuzz targets into the folder given:
// real frames from the encoder stand-ins and ffmpeg, each prefixed with the
// byte that picks its decoder in codec_frames_fuzz.
#include "codecs/codec_api.h"
#include "zarvtest/codec_test.h"

#include <cstdio>
#include <string>

using namespace codec_test;
using namespace zarvtest;

namespace {

// Puts the decoder number in front of the frame. The fuzz target takes it modulo 6 and passes on
// only the bytes behind it, so the numbers used below must stay in step with the cases of its
// switch.
void save(const std::string& dir, const std::string& name, std::uint8_t decoder,
          const std::vector<std::uint8_t>& frame) {
  std::vector<std::uint8_t> seed = {decoder};
  seed.insert(seed.end(), frame.begin(), frame.end());
  write_file(dir + "/" + name, seed);
}

}  // namespace

// Returns 2 without a folder and 1 as soon as an sh263, ffmpeg, H.264 or AMR step fails; seeds
// already written stay in place.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = argv[1];
  // Being constexpr lets h / 16 and w / 16 stand in the braced byte list below, where a run-time
  // int would be a narrowing error.
  constexpr int w = 176, h = 144;
  {
    program_library en("sh263en");
    en.get<sh263en_init_fn>("sh263en_init")(w, h);
    std::vector<std::uint8_t> work(((3 * w + 3) & ~3) * h);
    const auto planes = make_int_planes(w, h, 0);
    const int n = en.get<sh263en_frame_fn>("sh263en_frame")(planes.data(), 1, work.data());
    // Closed before the result is checked, so the early return leaves no encoder open; the frame
    // lives in work, not in the encoder.
    en.get<sh263en_exit_fn>("sh263en_exit")();
    if (n <= 0) return 1;
    save(dir, "sh263.seed", 0, {work.begin(), work.begin() + n});
  }
  {
    temp_dir tmp;
    const std::string path = tmp.file("in.h263");
    if (!run("ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=10 -frames:v 1 -c:v h263 -f h263 '" + path + "'"))
      return 1;
    // With a single frame encoded, the whole raw file serves as that frame.
    save(dir, "h263.seed", 1, read_file(path));
    const std::string mp4 = dir + "/file.3gp";
    // This file is a complete container with picture and sound and gets no decoder byte. The -t
    // limit is needed because both generated sources are endless, and -y replaces the file of an
    // earlier run.
    if (!run("ffmpeg -v error -y -f lavfi -i testsrc=size=176x144:rate=10 -f lavfi -i sine=sample_rate=44100 -t 0.5 "
             "-c:v h263 -c:a aac -movflags +faststart '" +
             mp4 + "'"))
      return 1;
  }
  {
    // The same bytes as vp6_frames in the robustness test: 0x28 is 20 << 1 and 0x30 is 6 << 3.
    std::vector<std::uint8_t> vp6 = {0x00, 0x28, 0x30, 0x00, 0x02, h / 16, w / 16, h / 16, w / 16};
    vp6.resize(vp6.size() + 600, 0);
    save(dir, "vp6.seed", 2, vp6);
  }
  {
    program_library en("zarvx264encode");
    en.get<zarv264encode_init_fn>("zarv264encode_init")(w, h, 20, 25);
    const auto pic = make_picture(w, h, 0, true);
    std::vector<std::uint8_t> out(pic.size() / 2);
    int key = 0;
    const int n =
        en.get<zarv264encode_encodeavi_fn>("zarv264encode_encodeavi")(pic.data(), int(pic.size()), out.data(), &key);
    en.get<zarv264encode_close_fn>("zarv264encode_close")();
    if (n <= 0) return 1;
    save(dir, "h264.seed", 3, {out.begin(), out.begin() + n});
  }
  {
    program_library en("zarvaac_encode");
    std::uint8_t asc[64];
    int asc_len = 0;
    // The configuration in asc is not saved. The fuzz target starts its decoder with a fixed one
    // for 44100 Hz stereo, so rate and channels here have to match it.
    const int samples = en.get<aacbuf_init_fn>("aacbuf_init")(44100, 2, 128, 6, 2, "123", asc, &asc_len);
    const auto tone = make_tone(44100, 2, 0.2);
    std::vector<std::uint8_t> out(2 * samples);
    for (std::size_t at = 0; at + samples <= tone.size(); at += samples) {
      int d = 0, s = 0;
      const int n =
          en.get<aacbuf_encode_fn>("aacbuf_encode")(&tone[at], 2 * samples, out.data(), int(out.size()), &d, &s);
      // The encoder may take in some blocks before it gives any bytes; the first output becomes
      // the seed and ends the loop.
      if (n > 0) {
        save(dir, "aac.seed", 4, {out.begin(), out.begin() + n});
        break;
      }
    }
    en.get<aacbuf_close_fn>("aacbuf_close")();
  }
  {
    program_library en("zarvamr_encode");
    void* state = nullptr;
    en.get<amrbuf_init_fn>("amrbuf_init")(795, &state);
    const auto tone = make_tone(8000, 1, 0.16);
    std::uint8_t out[2048];
    int frames = 0;
    // 320 bytes are 160 samples, a single AMR frame, so the output is saved whole without
    // splitting.
    const int n = en.get<amrbuf_encode_fn>("amrbuf_encode")(tone.data(), 320, out, 2048, &frames);
    en.get<amrbuf_close_fn>("amrbuf_close")();
    if (n <= 0) return 1;
    save(dir, "amr.seed", 5, {out, out + n});
  }
  return 0;
}
