// Fuzz target of the settings file: any bytes as zarvopts.ini, read at
// start-up into the globals (out-of-range values corrected and written
// back), then written again by every page.
#include "project/settings_file.h"
#include "zarvtest/files.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zarvtest::temp_dir dir;
  settings_set_folder(dir.path().c_str());
  zarvtest::write_file(dir.file(SETTINGS_FILE_NAME), zarvtest::bytes(data, data + size));
  settings_load();
  settings_write_output_size();
  settings_write_mpeg();
  return 0;
}
