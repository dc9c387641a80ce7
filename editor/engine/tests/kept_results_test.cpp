// Results pinned to those of the first, plain implementation of the colour
// conversion and of the writers: the faster code must give the same bytes.
// Each figure is a hash of the whole output; a change in the order of the
// arithmetic, a rounding or a packing shows as a different hash.
#include "zarvtest/output_harness.h"

#include "engine/yuv_convert.h"
#include "project/project_tables.h"
#include "zarvtest/bytes.h"
#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Every conversion over random pictures (with runs of 0 and 255 dropped in)
// of widths below, at and beyond the vector width, padded and packed rows,
// both chroma orders and both row orders, with the vector kernels and
// without.
TEST(KeptResults, ColourConversionsGiveTheFirstImplementationsBytes) {
  const bool had_kernels = yuv_convert_use_vector_kernels(true);
  for (const bool vector : {true, false}) {
    yuv_convert_use_vector_kernels(vector);
    std::mt19937 rng(7);
    std::uint64_t hash = zarvtest::FNV_START;
    for (int w : {2, 14, 16, 18, 30, 32, 46, 200, 640}) {
      for (int h : {2, 4, 6}) {
        const int padded = (3 * w + 3) & ~3;
        std::vector<unsigned char> picture(static_cast<std::size_t>(padded) * h + 64);
        for (auto& b : picture) b = static_cast<unsigned char>(rng());
        for (int k = 0; k < 40; ++k) picture[rng() % picture.size()] = (rng() & 1) ? 255 : 0;
        std::vector<int> planes(w * h * 3 / 2);
        std::vector<unsigned char> i420(w * h * 3 / 2), yuy2(w * h * 2);
        for (int v_first = 0; v_first < 2; ++v_first) {
          for (int stride : {0, padded}) {
            rgb24_to_yuv420_int(w, h, picture.data(), planes.data(), v_first, stride);
            hash = zarvtest::fnv1a(planes.data(), planes.size() * sizeof(int), hash);
          }
        }
        for (int top_down = 0; top_down < 2; ++top_down) {
          rgb24_to_i420(w, h, picture.data(), i420.data(), top_down);
          hash = zarvtest::fnv1a(i420.data(), i420.size(), hash);
          rgb24_to_yuy2(w, h, picture.data(), yuy2.data(), top_down);
          hash = zarvtest::fnv1a(yuy2.data(), yuy2.size(), hash);
        }
      }
    }
    EXPECT_EQ(hash, 0x6288db1d7e85c3b5u) << (vector ? "vector kernels" : "portable code");
  }
  yuv_convert_use_vector_kernels(had_kernels);
}

// The harness's clip written as each output type whose pictures go through
// the converted planes: H.263 in FLV, AVI, SWF and MP4, MPEG-4 in AVI, the
// MPEG-1 and MPEG-2 programs (odd widths and heights among them) and the
// animated GIF (octree palette, error diffusion and LZW).
TEST(KeptResults, WritersGiveTheFirstImplementationsFiles) {
  struct kept {
    const char* name;
    int mode, codec, swf_mode, width, height, frames;
    std::uint64_t hash;
  };
  const kept cases[] = {
      {"flv", OUTMODE_FLV, 0, 0, 320, 240, 40, 0xcee3f01dfe38606eu},
      {"flv_sv", OUTMODE_FLV, 0, 1, 320, 240, 30, 0x4b3123c41847a68au},
      {"avi263_odd", OUTMODE_AVI, 0, 0, 328, 248, 30, 0xa7c24b1003c00dafu},
      {"avi_xvid", OUTMODE_AVI, 1, 0, 320, 240, 30, 0x4c7c571209a73ae5u},
      {"mp4_263", OUTMODE_MP4, 0, 0, 176, 144, 30, 0x963332fe274365dcu},
      {"swf", OUTMODE_SWF, 0, 0, 320, 240, 30, 0xfc3d4f3dda3f422bu},
      {"swf_jpeg", OUTMODE_SWF, 0, 1, 320, 240, 30, 0xa5e4e2adfddcaeefu},
      {"mpeg1", OUTMODE_MPEG1, 0, 0, 330, 240, 30, 0x846235631ac1aadcu},
      {"mpeg2", OUTMODE_MPEG2, 0, 0, 640, 360, 30, 0x9e3fa21a86d7319au},
      {"gif", OUTMODE_GIF, 0, 0, 320, 240, 60, 0xda271a5c08dd5196u},
      {"gif_odd", OUTMODE_GIF, 0, 0, 201, 151, 60, 0x38a30fb9975f487eu},
  };
  const zarvtest::temp_dir dir;
  for (const kept& k : cases) {
    harness_job job;
    job.mode = k.mode;
    job.video_codec = k.codec;
    job.swf_mode = k.swf_mode;
    job.width = k.width;
    job.height = k.height;
    job.frames = k.frames;
    job.keyframe_rate = k.mode == OUTMODE_GIF ? 2 : 25;
    const harness_result r = harness_render(job, dir.path(), k.name);
    ASSERT_EQ(r.open_result, 0) << k.name;
    ASSERT_EQ(r.finish_result, 0) << k.name;
    const zarvtest::bytes file = zarvtest::read_file(r.path);
    EXPECT_EQ(zarvtest::fnv1a(file.data(), file.size()), k.hash) << k.name << ", " << file.size() << " bytes";
  }
}

}  // namespace
