// Read-only mappings of files over mmap.
#include "error.h"
#include "file_object.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace {

using platform_detail::fail_with;

class mapping_object : public platform_detail::kernel_object {
public:
  mapping_object(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~mapping_object() override { ::close(fd_); }
  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }

private:
  int fd_;  // a descriptor of its own: the file's handle may be closed first
  std::uint64_t size_;
};

// What mmap returned and was asked for; munmap needs both, and the view address alone gives
// neither.
struct mapped_region {
  void* base;
  std::size_t length;
};

// Views by the address MapViewOfFile returned, which is not always the page
// the mapping starts on.
std::mutex views_mutex;
std::map<const void*, mapped_region> views;

// The high half is widened before the shift, so high 1 and low 0 give 4294967296.
std::uint64_t join(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

}  // namespace

HANDLE CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD size_high, DWORD size_low, LPCSTR) {
  auto object = platform_detail::handle_as<platform_detail::file_object>(file);
  if (object == nullptr) return nullptr;
  if (protect != PAGE_READONLY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  struct stat st;
  if (::fstat(object->fd(), &st) != 0) {
    SetLastError(platform_detail::error_from_errno(errno));
    return nullptr;
  }
  const auto file_size = static_cast<std::uint64_t>(st.st_size);
  // Zero in both halves asks for the whole file at its present size.
  const std::uint64_t wanted = join(size_high, size_low);
  // An empty file cannot be mapped, and a read-only mapping cannot grow the file.
  if (file_size == 0 || wanted > file_size) {
    SetLastError(file_size == 0 ? ERROR_FILE_INVALID : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int fd = ::fcntl(object->fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(platform_detail::error_from_errno(errno));
    return nullptr;
  }
  return platform_detail::open_handle(std::make_shared<mapping_object>(fd, wanted == 0 ? file_size : wanted));
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, std::size_t bytes) {
  auto object = platform_detail::handle_as<mapping_object>(mapping);
  if (object == nullptr) return nullptr;
  if (access != FILE_MAP_READ) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const std::uint64_t offset = join(offset_high, offset_low);
  // The offset is tested first so that the subtraction cannot wrap, and comparing with the
  // remainder avoids the overflow that offset + bytes could have.
  if (offset >= object->size() || bytes > object->size() - offset) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (bytes == 0) bytes = static_cast<std::size_t>(object->size() - offset);
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  // mmap takes only offsets on a page boundary. With 4096-byte pages, offset 5000 and 100 bytes,
  // the mapping starts at 4096 with length 1004, and the view is base + 904.
  const std::uint64_t start = offset - offset % page;
  const std::size_t length = bytes + static_cast<std::size_t>(offset - start);
  // The mapping does not depend on the descriptor once made, so a view stays usable after its
  // mapping handle is closed, until UnmapViewOfFile.
  void* base = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, object->fd(), static_cast<off_t>(start));
  if (base == MAP_FAILED) {
    SetLastError(platform_detail::error_from_errno(errno));
    return nullptr;
  }
  void* view = static_cast<char*>(base) + (offset - start);
  std::lock_guard lock(views_mutex);
  views.emplace(view, mapped_region{base, length});
  return view;
}

BOOL UnmapViewOfFile(LPCVOID view) {
  mapped_region region;
  {
    std::lock_guard lock(views_mutex);
    auto it = views.find(view);
    if (it == views.end()) return fail_with(ERROR_INVALID_PARAMETER);
    region = it->second;
    // The entry goes before munmap: once the pages are free, another thread's mmap may get the
    // same address, and its emplace would do nothing if the old entry were still there. It also
    // means a second unmap of the same view is refused.
    views.erase(it);
  }
  return ::munmap(region.base, region.length) == 0 ? TRUE : platform_detail::fail_with_errno();
}
