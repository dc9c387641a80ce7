// File helpers shared inside the platform layer.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform_detail {
// Creates a new file "<dir>/<prefix><random>" exclusively with `mode` (the
// umask applies) and returns its open descriptor, or -1 with errno set.
// The random part makes the name unguessable in shared folders.
int create_unique_file(const std::string& dir, const std::string& prefix, mode_t mode, std::string& path);
}  // namespace platform_detail
