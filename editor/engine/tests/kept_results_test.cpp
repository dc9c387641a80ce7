// The writers' files pinned to those of their first, plain implementation:
// the faster code must give the same bytes. Each figure is a hash of the
// whole file; a change in the order of the arithmetic, a rounding or a
// packing shows as a different hash.
#include "zarvtest/output_harness.h"

#include "project/project_tables.h"
#include "zarvtest/bytes.h"
#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
      {"flv", OUTMODE_FLV, 0, 0, 320, 240, 40, 0x0973903dac41eabau},
      {"flv_sv", OUTMODE_FLV, 0, 1, 320, 240, 30, 0xd0963e31be455eebu},
      {"avi263_odd", OUTMODE_AVI, 0, 0, 328, 248, 30, 0xa7c24b1003c00dafu},
      {"avi_xvid", OUTMODE_AVI, 1, 0, 320, 240, 30, 0x4c7c571209a73ae5u},
      {"mp4_263", OUTMODE_MP4, 0, 0, 176, 144, 30, 0x963332fe274365dcu},
      {"swf", OUTMODE_SWF, 0, 0, 320, 240, 30, 0xfc3d4f3dda3f422bu},
      {"swf_jpeg", OUTMODE_SWF, 0, 1, 320, 240, 30, 0xa5e4e2adfddcaeefu},
      {"mpeg1", OUTMODE_MPEG1, 0, 0, 330, 240, 30, 0xcd1df93e1cf6f4efu},
      {"mpeg2", OUTMODE_MPEG2, 0, 0, 640, 360, 30, 0xebf0eecb67ed9e8eu},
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
