// Linked into a test program, keeps the probe's index files of its whole run
// in a folder of the run's own, never in "dat" beside the program (the
// build's program folder, which a user then starts the editor from).
#include "project/index_files.h"

#include "zarvtest/files.h"

#include <gtest/gtest.h>

namespace {

class own_dat_folder : public ::testing::Environment {
public:
  void SetUp() override { index_dat_folder_set(zarvtest::temp_path("dat").c_str()); }
  void TearDown() override { index_dat_folder_set(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new own_dat_folder);

}  // namespace
