// An open file behind a HANDLE of CreateFileA.
#pragma once

#include "handle.h"

#include <unistd.h>

namespace platform_detail {

class file_object : public kernel_object {
public:
  explicit file_object(int fd) : fd_(fd) {}
  ~file_object() override { ::close(fd_); }
  int fd() const { return fd_; }

private:
  int fd_;
};

}  // namespace platform_detail
