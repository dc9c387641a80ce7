// Drive types: the file system type of the mount a folder lies on.
#include "drive.h"
#include "file_detail.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// /proc/mounts writes blanks and backslashes in paths as octal escapes ("\040").
std::string unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// Whether `folder` is `mount_point` or lies below it, component by component.
bool lies_on(std::string_view folder, std::string_view mount_point) {
  if (mount_point == "/") return true;
  if (folder.substr(0, mount_point.size()) != mount_point) return false;
  return folder.size() == mount_point.size() || folder[mount_point.size()] == '/';
}

UINT type_of_file_system(const std::string& type) {
  static const std::set<std::string, std::less<>> optical = {"iso9660", "udf"};
  static const std::set<std::string, std::less<>> remote = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs"};
  static const std::set<std::string, std::less<>> memory = {"tmpfs", "ramfs"};
  if (optical.contains(type)) return DRIVE_CDROM;
  if (remote.contains(type)) return DRIVE_REMOTE;
  if (memory.contains(type)) return DRIVE_RAMDISK;
  return DRIVE_FIXED;
}

}  // namespace

namespace platform_detail {

UINT drive_type_in_mounts(const std::string& folder, std::istream& mounts) {
  // The last of the longest matching mount points is the one in use
  // (a later mount over the same point hides the earlier one).
  std::size_t best_length = 0;
  std::string best_type;
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    if (!(fields >> device >> point >> type)) continue;
    point = unescape(point);
    if (lies_on(folder, point) && point.size() >= best_length) {
      best_length = point.size();
      best_type = type;
    }
  }
  return type_of_file_system(best_type);
}

bool optical_device_name(const std::string& device) {
  for (const char* stem : {"/dev/sr", "/dev/cdrom", "/dev/dvd", "/dev/scd", "/dev/cdrw", "/dev/dvdrw"})
    if (device.rfind(stem, 0) == 0) return true;
  return false;
}

bool optical_mount_point_in_table(const std::string& folder, std::istream& table) {
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    if (!(fields >> device >> point >> type) || device.empty() || device[0] == '#') continue;
    if (unescape(point) != folder) continue;
    if (optical_device_name(device) || type_of_file_system(type) == DRIVE_CDROM) return true;
  }
  return false;
}

}  // namespace platform_detail

UINT GetDriveTypeA(LPCSTR root) {
  // Drive letters: only the optical drive has one.
  if (platform_detail::is_drive_letter_root(root))
    return platform_detail::is_optical_drive_root(root) ? DRIVE_CDROM : DRIVE_NO_ROOT_DIR;
  std::error_code ec;
  fs::path folder = root == nullptr || *root == '\0' ? fs::current_path(ec) : fs::path(root);
  if (!ec) folder = fs::canonical(folder, ec);
  if (ec) return DRIVE_NO_ROOT_DIR;
  // The drive itself: an optical drive is one with or without a disc.
  if (fs::is_block_file(folder, ec))
    return platform_detail::optical_device_name(folder.string()) ? DRIVE_CDROM : DRIVE_REMOVABLE;
  if (!fs::is_directory(folder, ec)) return DRIVE_NO_ROOT_DIR;
  std::ifstream mounts("/proc/mounts");
  const UINT mounted = mounts ? platform_detail::drive_type_in_mounts(folder.string(), mounts) : DRIVE_FIXED;
  if (mounted == DRIVE_CDROM) return mounted;
  // An empty drive is not mounted: its mount point lies on the file system
  // around it, and only the table of mount points knows it for a drive.
  std::ifstream table("/etc/fstab");
  if (table && platform_detail::optical_mount_point_in_table(folder.string(), table)) return DRIVE_CDROM;
  return mounted;
}
