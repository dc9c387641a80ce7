// A shared library opened by its file name from the test program's folder,
// where the build puts every library.
#pragma once

#include <string>

namespace zarvtest {

class program_library {
public:
  // name without "lib" and ".so": "zarva52" opens <program folder>/libzarva52.so.
  explicit program_library(const std::string& name);
  ~program_library();
  program_library(const program_library&) = delete;
  program_library& operator=(const program_library&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // The entry point, or null when the library does not export it.
  void* symbol(const char* entry) const;
  template <typename F>
  F get(const char* entry) const {
    return reinterpret_cast<F>(symbol(entry));
  }

private:
  void* handle_ = nullptr;
};

}  // namespace zarvtest
