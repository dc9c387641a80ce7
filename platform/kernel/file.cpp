// Files and folders: open files, lengths, deleting, moving, copying,
// attributes and safe temporary files.
#include "error.h"
#include "file_detail.h"
#include "file_object.h"
#include "text_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using platform_detail::fail_with;
using platform_detail::fail_with_errno;
using platform_detail::file_object;

// Returns -1 for an unknown disposition, which CreateFileA rejects. Access with neither read nor
// write opens read-only.
int open_flags(DWORD access, DWORD disposition) {
  int flags = O_CLOEXEC;
  const bool reads = (access & GENERIC_READ) != 0;
  const bool writes = (access & GENERIC_WRITE) != 0;
  flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return flags;
    case OPEN_ALWAYS: return flags | O_CREAT;
    default: return -1;
  }
}

BOOL fail_with_error_code(const std::error_code& ec) {
  return fail_with(platform_detail::error_from_errno(ec.value()));
}

// TMPDIR when it names a folder, else /tmp.
std::string temp_folder() {
  std::error_code ec;
  std::string dir = fs::temp_directory_path(ec).string();
  return ec || dir.empty() ? "/tmp" : dir;
}

}  // namespace

namespace platform_detail {

// Returns an open descriptor with its name in path, or -1 with errno set. The caller closes the
// descriptor.
int create_unique_file(const std::string& dir, const std::string& prefix, mode_t mode, std::string& path) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  // The bound is inclusive and sizeof counts the terminating zero: 62 characters give a size of 63
  // and a last index of 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 12; ++i) name += letters[pick(random)];
    path = dir + "/" + name;
    // O_EXCL: a file or link planted under the name is never opened.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    // Only a name already taken is worth another try; other errors would repeat.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace platform_detail

// Share mode, security, flags and template are accepted but ignored.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
  int flags = open_flags(access, disposition);
  if (path == nullptr || flags < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Device names go to the optical drive and never reach the POSIX open.
  if (std::strncmp(path, "\\\\.\\", 4) == 0) return platform_detail::open_optical_device(path);
  int fd = ::open(path, flags, 0666);
  struct stat st;
  // POSIX opens a folder for reading without complaint, so folders are refused here.
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    // Set after the close, which may change errno. It reaches the caller as ERROR_ACCESS_DENIED.
    errno = EISDIR;
    fd = -1;
  }
  if (fd < 0) {
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : platform_detail::error_from_errno(errno));
    return INVALID_HANDLE_VALUE;
  }
  return platform_detail::open_handle(std::make_shared<file_object>(fd));
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD to_read, LPDWORD read, void*) {
  if (read != nullptr) *read = 0;
  auto object = platform_detail::handle_as<file_object>(file);
  if (object == nullptr) return FALSE;
  DWORD done = 0;
  // A single read may bring less than asked, as from a pipe, so it goes on until the count is met
  // or the file ends. An interrupted read is repeated.
  while (done < to_read) {
    ssize_t n = ::read(object->fd(), static_cast<char*>(buffer) + done, to_read - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail_with_errno();
    if (n == 0) break;  // end of file: success with fewer bytes
    done += static_cast<DWORD>(n);
  }
  if (read != nullptr) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD to_write, LPDWORD written, void*) {
  if (written != nullptr) *written = 0;
  auto object = platform_detail::handle_as<file_object>(file);
  if (object == nullptr) return FALSE;
  DWORD done = 0;
  while (done < to_write) {
    ssize_t n = ::write(object->fd(), static_cast<const char*>(buffer) + done, to_write - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Reports the bytes that went out before the failure. ReadFile, in contrast, leaves its
      // count at 0 on an error.
      if (written != nullptr) *written = done;
      return fail_with_errno();
    }
    done += static_cast<DWORD>(n);
  }
  if (written != nullptr) *written = done;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high, DWORD method) {
  auto object = platform_detail::handle_as<file_object>(file);
  if (object == nullptr) return INVALID_SET_FILE_POINTER;
  // Without a high part the distance is a signed 32-bit value; with one the
  // two halves form a signed 64-bit distance.
  std::int64_t offset =
      distance_high == nullptr
          ? distance
          : static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distance_high)) << 32) |
                                      static_cast<std::uint32_t>(distance));
  // An unknown method becomes -1 and skips lseek. Since errno then means nothing, the error branch
  // tests whence first.
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  off_t at = whence < 0 ? -1 : ::lseek(object->fd(), offset, whence);
  if (at < 0) {
    SetLastError(whence < 0 || errno == EINVAL ? ERROR_INVALID_PARAMETER : platform_detail::error_from_errno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  // Position 5 GiB is 0x140000000: 1 goes to the high part and 0x40000000 is returned. Without a
  // high part the upper half is dropped.
  if (distance_high != nullptr) *distance_high = static_cast<LONG>(static_cast<std::uint64_t>(at) >> 32);
  SetLastError(ERROR_SUCCESS);  // tells a position of 0xFFFFFFFF from a failure
  return static_cast<DWORD>(at);
}

DWORD GetFileSize(HANDLE file, LPDWORD size_high) {
  auto object = platform_detail::handle_as<file_object>(file);
  struct stat st;
  if (object == nullptr || ::fstat(object->fd(), &st) != 0) return INVALID_FILE_SIZE;
  if (size_high != nullptr) *size_high = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
  // Lets a caller tell a size whose low half is 0xFFFFFFFF from a failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(st.st_size);
}

// Gives -1 for a null path, a missing file, and whatever isn't a regular file, such as a folder.
// Links are followed.
std::int64_t platform_file_length(const char* path) {
  struct stat st;
  if (path == nullptr || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

BOOL DeleteFileA(LPCSTR path) {
  if (path == nullptr) return fail_with(ERROR_INVALID_PARAMETER);
  return ::unlink(path) == 0 ? TRUE : fail_with_errno();
}

BOOL CreateDirectoryA(LPCSTR path, void*) {
  if (path == nullptr) return fail_with(ERROR_INVALID_PARAMETER);
  if (::mkdir(path, 0777) == 0) return TRUE;
  // Differs from the shared errno mapping, which would give ERROR_FILE_EXISTS.
  if (errno == EEXIST) return fail_with(ERROR_ALREADY_EXISTS);
  return errno == ENOENT ? fail_with(ERROR_PATH_NOT_FOUND) : fail_with_errno();  // the parent is missing
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) {
  if (from == nullptr || to == nullptr) return fail_with(ERROR_INVALID_PARAMETER);
  if (::rename(from, to) == 0) return TRUE;
  if (errno != EXDEV) return fail_with_errno();
  // Another file system: copy, then remove the original, as Windows moves
  // between volumes.
  std::error_code ec;
  // Overwriting matches rename, which also replaces an existing target file.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return fail_with_error_code(ec);
  // If the original can't be removed the move fails, with the finished copy left in place.
  return ::unlink(from) == 0 ? TRUE : fail_with_errno();
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists) {
  if (from == nullptr || to == nullptr) return fail_with(ERROR_INVALID_PARAMETER);
  std::error_code ec;
  bool copied =
      fs::copy_file(from, to, fail_if_exists ? fs::copy_options::none : fs::copy_options::overwrite_existing, ec);
  if (ec) return fail_with_error_code(ec);
  return copied ? TRUE : fail_with(ERROR_FILE_EXISTS);
}

DWORD GetFileAttributesA(LPCSTR path) {
  struct stat st;
  if (path == nullptr || ::stat(path, &st) != 0) {
    // With a null path stat was never called, so errno can't be used.
    SetLastError(path == nullptr ? ERROR_INVALID_PARAMETER : platform_detail::error_from_errno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

// Creates an empty file that only its owner can read and write, and returns its path, or an empty
// text on failure. Folder "/var/x//" and prefix "ab" give "/var/x/ab" and 12 random characters.
// The file exists already, so its name stays taken once the descriptor is closed.
std::string platform_make_temp_file(const char* dir, const char* prefix) {
  std::string folder = dir == nullptr || *dir == '\0' ? temp_folder() : dir;
  std::string lead = prefix == nullptr ? "" : prefix;
  if (lead.find('/') != std::string::npos) return "";  // the file must land in `folder`
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string path;
  int fd = platform_detail::create_unique_file(folder, lead, 0600, path);
  if (fd < 0) {
    SetLastError(platform_detail::error_from_errno(errno));
    return "";
  }
  ::close(fd);
  return path;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  std::string dir = temp_folder();
  // temp_folder never returns an empty text, so back() has a character to look at.
  if (dir.back() != '/') dir += '/';
  // Too small a buffer: the size needed, the terminating zero included.
  if (buffer == nullptr || size <= dir.size()) return static_cast<DWORD>(dir.size() + 1);
  // "/tmp/" has 5 characters: a size of 5 is too small and returns 6, while a size of 6 gets here.
  return platform_detail::copy_to_buffer(dir, buffer, size);
}

// By default this signal ends the process. Ignored, it lets the write fail with EFBIG, which
// WriteFile reports as ERROR_GEN_FAILURE. The setting holds for the whole process.
void platform_keep_running_past_file_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }
