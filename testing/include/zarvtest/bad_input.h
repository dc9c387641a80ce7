// The files of testing/bad-input: small inputs that once crashed a reader or
// made it allocate without bound (its README says what each holds).
#pragma once

#include <cstdlib>
#include <string>

#include "zarvtest/files.h"

namespace zarvtest {

// The path of a bad-input file in the source tree: under ZARV_SOURCE_DIR,
// which CTest sets for every test, or beside this header when a test
// program is run by hand.
inline std::string bad_input_path(const std::string& name) {
  const char* root = std::getenv("ZARV_SOURCE_DIR");
  if (root && *root) return std::string(root) + "/testing/bad-input/" + name;
  const std::string here = __FILE__;
  return here.substr(0, here.rfind("/include/")) + "/bad-input/" + name;
}

// The whole file; empty when it cannot be read.
inline bytes bad_input(const std::string& name) { return read_file(bad_input_path(name)); }

}  // namespace zarvtest
