// Drive types from the machine's mount table.
#pragma once

#include "platform/kernel.h"

#include <istream>
#include <string>

namespace platform_detail {
// The drive type of the existing folder `folder` (an absolute path without
// links) according to a mount table in the form of /proc/mounts.
UINT drive_type_in_mounts(const std::string& folder, std::istream& mounts);
// Whether a table in the form of /etc/fstab names `folder` as the mount
// point of an optical drive (a /dev/sr*, /dev/cdrom* or /dev/dvd* device, or
// an iso9660 or udf file system): a drive with no disc in it is not mounted.
bool optical_mount_point_in_table(const std::string& folder, std::istream& table);
// Whether a device name (/dev/sr0, /dev/cdrom) names an optical drive.
bool optical_device_name(const std::string& device);
}  // namespace platform_detail
