// Drive types from the machine's mount table.
#pragma once

#include "platform/kernel.h"

#include <istream>
#include <string>

namespace platform_detail {
// The drive type of the existing folder `folder` (an absolute path without
// links) according to a mount table in the form of /proc/mounts.
UINT drive_type_in_mounts(const std::string& folder, std::istream& mounts);
}  // namespace platform_detail
