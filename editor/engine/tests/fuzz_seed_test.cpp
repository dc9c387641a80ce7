// Writes the seed of the injector's fuzz target (a short rendered FLV) to
// the path in ZARV_FLV_SEED; skipped when it is not set.
#include "zarvtest/output_harness.h"

#include "project/project_tables.h"
#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(FuzzSeed, MakeFlvSeed) {
  const char* seed = std::getenv("ZARV_FLV_SEED");
  if (!seed) GTEST_SKIP() << "ZARV_FLV_SEED not set";
  const zarvtest::temp_dir folder;
  harness_job job;
  job.mode = OUTMODE_FLV;
  job.width = 64;
  job.height = 48;
  job.frames = 60;
  job.keyframe_rate = 10;
  const harness_result r = harness_render(job, folder.path(), "seed");
  ASSERT_EQ(r.finish_result, 0);
  std::filesystem::copy_file(r.path, seed, std::filesystem::copy_options::overwrite_existing);
}
