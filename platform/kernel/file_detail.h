// File helpers shared inside the platform layer.
#pragma once

#include "platform/kernel.h"

#include <sys/types.h>

#include <string>

namespace platform_detail {
// Creates a new file "<dir>/<prefix><random>" exclusively with `mode` (the
// umask applies) and returns its open descriptor, or -1 with errno set.
// The random part makes the name unguessable in shared folders.
int create_unique_file(const std::string& dir, const std::string& prefix, mode_t mode, std::string& path);

// The optical drive as a Windows drive (cdrom.cpp): whether a root ("D:",
// "D:\\") is the drive's, whether it has the form of a drive letter root at
// all, and the device handle of "\\\\.\\D:".
bool is_optical_drive_root(const char* root);
bool is_drive_letter_root(const char* root);
HANDLE open_optical_device(const char* path);
}  // namespace platform_detail
