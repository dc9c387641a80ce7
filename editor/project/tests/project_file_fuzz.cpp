// Fuzz target of the project file reader: any bytes opened as a project
// over a file list of one clip. A file is refused with a message or read;
// the project is emptied again after each.
#include "platform/msgbox.h"
#include "project/project_file.h"
#include "project_fuzz_setup.h"
#include "zarvtest/files.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zarvtest::temp_dir dir;
  static const bool ready = project_fuzz::make_file_list(dir.path());
  if (!ready) return 0;
  const std::string path = dir.file("input.zrj");
  zarvtest::write_file(path, zarvtest::bytes(data, data + size));
  project_read(path.c_str());
  project_reset();
  msgbox_record::clear();
  return 0;
}
