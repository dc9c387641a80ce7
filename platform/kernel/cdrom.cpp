// The first optical drive behind the Windows CD-ROM device controls: its
// table of contents and raw CD-DA sectors through the Linux CD-ROM ioctls,
// or a test's made-up disc.
#include "platform/winioctl.h"

#include "error.h"
#include "handle.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

// The letter under which the drive appears.
constexpr char DRIVE_LETTER = 'D';

enum class drive_source { real, none, fixture };

// The mutex guards both fields. The cdrom_test functions change them together, and disc is set
// only while source is fixture.
struct drive_choice {
  std::mutex mutex;
  drive_source source = drive_source::real;
  std::shared_ptr<const cdrom_test::disc> disc;
};

// A function-local static is built on first use, so the choice is ready even for a call made
// during static initialization.
drive_choice& choice() {
  static drive_choice c;
  return c;
}

// What one open of the drive reads from.
class cdrom_reader {
public:
  virtual ~cdrom_reader() = default;
  // First and last track, and the first sectors of the tracks and of the
  // lead-out (last - first + 2 values).
  virtual bool read_toc(int& first, int& last, std::vector<int>& starts) = 0;
  // Reads count sectors from block lba on. The caller must have made out large enough, which
  // read_raw checks before it calls.
  virtual bool read_audio(int lba, int count, std::uint8_t* out) = 0;
};

// Owns the descriptor it is given and closes it with the reader.
class linux_cdrom final : public cdrom_reader {
public:
  explicit linux_cdrom(int fd) : fd_(fd) {}
  ~linux_cdrom() override { ::close(fd_); }

  bool read_toc(int& first, int& last, std::vector<int>& starts) override {
    cdrom_tochdr header{};
    if (::ioctl(fd_, CDROMREADTOCHDR, &header) != 0) return false;
    first = header.cdth_trk0;
    last = header.cdth_trk1;
    // A last track below MAXIMUM_NUMBER_TRACKS leaves room for the lead-out, which takes one more
    // entry in the Windows table.
    if (first < 1 || last < first || last >= MAXIMUM_NUMBER_TRACKS) return false;
    starts.clear();
    // One turn past the last track asks for the lead-out: tracks 1 to 3 give four starts, the
    // fourth marking where track 3 ends.
    for (int track = first; track <= last + 1; ++track) {
      cdrom_tocentry entry{};
      entry.cdte_track = static_cast<__u8>(track > last ? CDROM_LEADOUT : track);
      entry.cdte_format = CDROM_LBA;
      if (::ioctl(fd_, CDROMREADTOCENTRY, &entry) != 0) return false;
      starts.push_back(entry.cdte_addr.lba);
    }
    return true;
  }

  bool read_audio(int lba, int count, std::uint8_t* out) override {
    cdrom_read_audio request{};
    request.addr.lba = lba;
    request.addr_format = CDROM_LBA;
    request.nframes = count;
    request.buf = out;
    return ::ioctl(fd_, CDROMREADAUDIO, &request) == 0;
  }

private:
  int fd_;
};

class fixture_cdrom final : public cdrom_reader {
public:
  explicit fixture_cdrom(std::shared_ptr<const cdrom_test::disc> disc) : disc_(std::move(disc)) {}
  bool read_toc(int& first, int& last, std::vector<int>& starts) override {
    first = disc_->first_track;
    // First track 1 with three starts gives last track 3. The lead-out is kept apart in the disc
    // and appended below, so both readers return the same layout.
    last = first + int(disc_->track_starts.size()) - 1;
    if (disc_->track_starts.empty()) return false;
    starts = disc_->track_starts;
    starts.push_back(disc_->lead_out);
    return true;
  }
  bool read_audio(int lba, int count, std::uint8_t* out) override {
    // A disc without a read callback fails the request instead of calling an empty one.
    return disc_->read && disc_->read(lba, count, out);
  }

private:
  std::shared_ptr<const cdrom_test::disc> disc_;
};

// The first optical drive's device file, opened without waiting for a disc.
int open_real_drive() {
  static const char* const names[] = {"/dev/cdrom", "/dev/sr0", "/dev/sr1", "/dev/sr2", "/dev/sr3"};
  // The first name that opens wins. A device that exists but can't be opened is passed over like a
  // missing one.
  for (const char* name : names) {
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
  }
  return -1;
}

// A reader of the drive, or null when there is none.
std::unique_ptr<cdrom_reader> open_drive() {
  drive_choice& c = choice();
  std::lock_guard lock(c.mutex);
  switch (c.source) {
    case drive_source::none: return nullptr;
    // The reader shares ownership of the disc, so a handle that is already open keeps its disc
    // when a test chooses another.
    case drive_source::fixture: return std::make_unique<fixture_cdrom>(c.disc);
    case drive_source::real: break;
  }
  const int fd = open_real_drive();
  return fd < 0 ? nullptr : std::make_unique<linux_cdrom>(fd);
}

// What a drive handle stands for. DeviceIoControl holds the mutex for a whole request, so requests
// on one object run one after another; a second open gets its own reader and mutex.
class cdrom_object final : public platform_detail::kernel_object {
public:
  explicit cdrom_object(std::unique_ptr<cdrom_reader> reader) : reader_(std::move(reader)) {}
  cdrom_reader& reader() { return *reader_; }
  std::mutex& mutex() { return mutex_; }

private:
  std::unique_ptr<cdrom_reader> reader_;
  std::mutex mutex_;
};

// Minutes, seconds and frames of a logical block address (150 sectors of
// lead-in before sector 0).
void put_msf(int lba, UCHAR* address) {
  // There are 75 frames to a second. Block 0 becomes 0:02:00; block 10000 becomes 10150 frames,
  // which is 2 minutes, 15 seconds and 25 frames.
  const int frames = lba + 150;
  address[0] = 0;
  address[1] = static_cast<UCHAR>(frames / (60 * 75));
  address[2] = static_cast<UCHAR>(frames / 75 % 60);
  address[3] = static_cast<UCHAR>(frames % 75);
}

BOOL read_toc(cdrom_object& drive, LPVOID out, DWORD out_size, LPDWORD returned) {
  int first = 0, last = 0;
  std::vector<int> starts;
  if (!drive.reader().read_toc(first, last, starts)) return platform_detail::fail_with(ERROR_GEN_FAILURE);
  CDROM_TOC toc{};
  const int entries = std::min<int>(int(starts.size()), MAXIMUM_NUMBER_TRACKS);
  // The length leaves out its own two bytes: 2 for the first and last track, then 8 for each
  // entry. Three tracks and the lead-out make 34, stored high byte first.
  const int length = 2 + 8 * entries;
  toc.Length[0] = static_cast<UCHAR>(length >> 8);
  toc.Length[1] = static_cast<UCHAR>(length & 0xFF);
  toc.FirstTrack = static_cast<UCHAR>(first);
  toc.LastTrack = static_cast<UCHAR>(last);
  for (int i = 0; i < entries; ++i) {
    TRACK_DATA& t = toc.TrackData[i];
    t.Control_Adr = 0x10;  // ADR 1, audio
    // The closing entry is the lead-out, which is marked 0xAA instead of a track number.
    t.TrackNumber = static_cast<UCHAR>(i == entries - 1 ? 0xAA : first + i);
    put_msf(starts[std::size_t(i)], t.Address);
  }
  // A small buffer gets the start of the table and still succeeds; the returned count tells how
  // much was copied. Four entries need 36 bytes.
  const DWORD bytes = std::min<DWORD>(out_size, DWORD(4 + 8 * entries));
  std::memcpy(out, &toc, bytes);
  if (returned != nullptr) *returned = bytes;
  return TRUE;
}

BOOL read_raw(cdrom_object& drive, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size, LPDWORD returned) {
  if (in == nullptr || in_size < sizeof(RAW_READ_INFO)) return platform_detail::fail_with(ERROR_INVALID_PARAMETER);
  // The request is copied out because the caller's buffer need not be aligned for the structure.
  RAW_READ_INFO info;
  std::memcpy(&info, in, sizeof info);
  // Widened to 64 bits so that the product with the sector size can't wrap before it is compared
  // with out_size.
  const std::int64_t count = info.SectorCount;
  if (info.TrackMode != CDDA || count < 1 || count * CDROM_SECTOR_BYTES > out_size || info.DiskOffset < 0)
    return platform_detail::fail_with(ERROR_INVALID_PARAMETER);
  // The offset counts cooked sectors although raw ones are returned: ten times
  // CDROM_COOKED_SECTOR_BYTES means block 10. A remainder is dropped.
  const int lba = int(info.DiskOffset / CDROM_COOKED_SECTOR_BYTES);
  if (!drive.reader().read_audio(lba, int(count), static_cast<std::uint8_t*>(out)))
    return platform_detail::fail_with(ERROR_GEN_FAILURE);
  if (returned != nullptr) *returned = DWORD(count * CDROM_SECTOR_BYTES);
  return TRUE;
}

// A chosen fixture counts as present without a look at its tracks. For the real drive the lock is
// released first, so that opening a device doesn't hold up other users of the choice.
bool drive_present() {
  drive_choice& c = choice();
  {
    std::lock_guard lock(c.mutex);
    if (c.source != drive_source::real) return c.source == drive_source::fixture;
  }
  const int fd = open_real_drive();
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

namespace platform_detail {

// "D:", "D:\" or "D:/" (any case) when D is the optical drive's letter.
bool is_optical_drive_root(const char* root) {
  // The tests stop at the first mismatch, so a short text is never read past its terminating zero.
  if (root == nullptr || std::toupper(static_cast<unsigned char>(root[0])) != DRIVE_LETTER || root[1] != ':')
    return false;
  // The presence test comes last because it may open device files.
  return (root[2] == '\0' || ((root[2] == '\\' || root[2] == '/') && root[3] == '\0')) && drive_present();
}

// Checks only the form, for any letter. GetDriveTypeA uses it to keep drive letters away from the
// file system lookup.
bool is_drive_letter_root(const char* root) {
  return root != nullptr && std::isalpha(static_cast<unsigned char>(root[0])) && root[1] == ':' &&
         (root[2] == '\0' || ((root[2] == '\\' || root[2] == '/') && root[3] == '\0'));
}

// "\\.\D:" opens the drive; other device names are not ours.
HANDLE open_optical_device(const char* path) {
  // The path must not be null; CreateFileA has checked that. Skipping four characters leaves "D:"
  // of "\\.\D:".
  if (std::strncmp(path, "\\\\.\\", 4) != 0 || !is_optical_drive_root(path + 4)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto reader = open_drive();
  // The check above opened and closed the drive on its own, so it can be gone, or the choice
  // changed, by the time of this second open.
  if (reader == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return open_handle(std::make_shared<cdrom_object>(std::move(reader)));
}

}  // namespace platform_detail

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size, LPDWORD returned,
                     void*) {
  // Cleared first, so that each failure below reports zero bytes.
  if (returned != nullptr) *returned = 0;
  auto drive = platform_detail::handle_as<cdrom_object>(device);
  if (drive == nullptr) return FALSE;
  if (out == nullptr) return platform_detail::fail_with(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(drive->mutex());
  switch (code) {
    case IOCTL_CDROM_READ_TOC: return read_toc(*drive, out, out_size, returned);
    case IOCTL_CDROM_RAW_READ: return read_raw(*drive, in, in_size, out, out_size, returned);
    default: return platform_detail::fail_with(ERROR_INVALID_PARAMETER);
  }
}

namespace cdrom_test {

// Like the two functions after it, this affects later opens only; open handles keep the reader
// they were made with.
void use_real_drive() {
  std::lock_guard lock(choice().mutex);
  choice().source = drive_source::real;
  choice().disc.reset();
}

void use_no_drive() {
  std::lock_guard lock(choice().mutex);
  choice().source = drive_source::none;
  choice().disc.reset();
}

void use_disc(disc d) {
  std::lock_guard lock(choice().mutex);
  choice().source = drive_source::fixture;
  choice().disc = std::make_shared<const disc>(std::move(d));
}

}  // namespace cdrom_test
