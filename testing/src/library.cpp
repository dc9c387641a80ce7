/*
 * Loads the shared library lib<name>.so from the folder of the running executable and keeps it
 * loaded for the object's lifetime; pointers from symbol(), null when loading failed, must not be
 * used after that.
 */
#include "zarvtest/library.h"

#include <dlfcn.h>

#include <filesystem>

namespace zarvtest {

program_library::program_library(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  handle_ = dlopen((dir / ("lib" + name + ".so")).c_str(), RTLD_NOW | RTLD_LOCAL);
}

program_library::~program_library() {
  if (handle_) dlclose(handle_);
}

void* program_library::symbol(const char* entry) const { return handle_ ? dlsym(handle_, entry) : nullptr; }

}  // namespace zarvtest
