// Temporary folders and whole files for the tests' fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvtest {

using bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, named after the test
// program, removed with all it holds when the object goes. Its path is
// empty when the folder could not be made.
class temp_dir {
public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;

  const std::string& path() const { return path_; }
  // The path of a file of that name in the folder.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// A file of that name in the test process's own temporary folder (made at
// first use, removed when the process ends).
std::string temp_path(const std::string& name);

// The folder for what a person may want to look at after a run
// (screenshots), ending in '/': ZARV_ARTEFACT_DIR, which CTest sets to the
// build's artefacts folder, made when missing; the system's temporary folder
// for a test program run by hand.
std::string artefact_folder();

// The whole file; empty when it cannot be read.
bytes read_file(const std::string& path);
// Replaces the file with the bytes.
void write_file(const std::string& path, const bytes& data);
// Writes the bytes to temp_path(name); returns that path.
std::string write_temp_file(const std::string& name, const bytes& data);

}  // namespace zarvtest
