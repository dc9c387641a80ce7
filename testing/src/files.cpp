/*
 * Gives tests their scratch files and a place for files to keep. Scratch files go into one folder
 * per process, made at the first request and removed with its content at normal exit, while the
 * artefact folder is left in place.
 */
#include "zarvtest/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zarvtest {

namespace fs = std::filesystem;

namespace {

// The folder is named after the test program, so that one left behind by a
// crash says where it came from.
std::string folder_pattern() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string program = fs::read_symlink("/proc/self/exe", ec).filename().string();
  if (program.empty()) program = "zarv-test";
  // mkdtemp replaces the six X's with characters that make the name unique.
  return (base / (program + "-XXXXXX")).string();
}

}  // namespace

// When the folder can't be made, path_ stays empty and the destructor removes nothing.
temp_dir::temp_dir() {
  std::string pattern = folder_pattern();
  if (mkdtemp(pattern.data())) path_ = pattern;
}

temp_dir::~temp_dir() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

// The same name gives the same path throughout the process, so a second write replaces the first.
std::string temp_path(const std::string& name) {
  static const temp_dir process_dir;
  return process_dir.file(name);
}

std::string artefact_folder() {
  std::error_code ec;
  const char* set = std::getenv("ZARV_ARTEFACT_DIR");
  // A variable set to an empty string counts as unset.
  fs::path folder = set != nullptr && *set != 0 ? fs::path(set) : fs::temp_directory_path(ec);
  if (ec) folder = "/tmp";
  fs::create_directories(folder, ec);
  // Joining an empty name leaves a trailing slash, so a file name can be appended directly.
  return (folder / "").string();
}

// A file that can't be opened reads as empty.
bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::string write_temp_file(const std::string& name, const bytes& data) {
  const std::string path = temp_path(name);
  write_file(path, data);
  return path;
}

}  // namespace zarvtest
