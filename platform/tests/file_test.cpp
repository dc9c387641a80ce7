/*
 * Runs the Windows-style file calls on real files in a scratch folder: handles, mappings, folders,
 * wildcard searches and temporary files. The fixture writes and reads back content through other
 * routes than those calls, so an error in a call cannot hide behind the same error in the check.
 * Drive types are judged from mount tables given as text, which makes them independent of the
 * machine, and then once on the machine itself. The last test forks a child, since a file-size
 * limit holds for a whole process.
 */
#include "platform/kernel.h"
#include "platform/winioctl.h"

#include "drive.h"
#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test its own scratch folder. Names passed to the helpers are relative to that folder,
// while the Windows calls get the full path.
class Files : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no test works with an empty folder
  // path.
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }

  std::string path(const char* name) const { return (dir_ / name).string(); }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before the next call opens it. An existing file is replaced.
  void put(const char* name, const std::string& content) const {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  std::string content(const std::string& p) const {
    const zarvtest::bytes b = zarvtest::read_file(p);
    return {b.begin(), b.end()};
  }
  // Returns the names in the order the search gives them. A pattern without a match gives an empty
  // list, and the caller must look at the last error itself.
  std::vector<std::string> find_all(const std::string& pattern) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled in the first entry, so it is stored before the search is
    // asked for the next one.
    do names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    // FindNextFileA returns false for a failure as well as at the end; only this error code shows
    // that the list is complete. It is read before FindClose, which could change it.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    return names;
  }

  // Must stay above dir_: members are initialised in the order they are declared, and dir_ takes
  // its value from this one.
  const zarvtest::temp_dir scratch_;
  const fs::path dir_ = scratch_.path();
};

// Bytes that show a wrong offset. i * 7 alone repeats every 256 bytes, so the i / 251 term shifts
// later stretches: byte 0 is 0, byte 256 is 1 and byte 4096 is 16. Data read one page off
// therefore does not compare equal.
std::string pattern_bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

}  // namespace

// Follows one file through creation, writing, seeking and reading, then tries the opens that must
// fail, and last empties it.
TEST_F(Files, OpenWriteSeekRead) {
  HANDLE f = CreateFileA(path("a.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(f, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  // Starts at 1 so that the zero expected below must have been written by the call.
  DWORD high = 1;
  EXPECT_EQ(GetFileSize(f, &high), 11u);
  EXPECT_EQ(high, 0u);
  // The write left the position at 11; without this seek the read would find nothing.
  EXPECT_EQ(SetFilePointer(f, 6, nullptr, FILE_BEGIN), 6u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(f, buf, sizeof buf, &n, nullptr));  // short read at the end is a success
  EXPECT_EQ(std::string(buf, n), "world");
  // Five back from the end of an 11-byte file is 6.
  EXPECT_EQ(SetFilePointer(f, -5, nullptr, FILE_END), 6u);
  // A target before the start of the file is refused.
  EXPECT_EQ(SetFilePointer(f, -100, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(CloseHandle(f));

  // Clears the error left by the failed seek, so the code checked next comes from the open.
  SetLastError(0);
  // CREATE_NEW insists on a name that does not exist yet.
  EXPECT_EQ(CreateFileA(path("a.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(CreateFileA(path("none").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A folder cannot be opened as a file.
  EXPECT_EQ(CreateFileA(dir_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReadFile(f, buf, 1, &n, nullptr));  // closed handle
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // CREATE_ALWAYS takes the existing name but drops its 11 bytes.
  f = CreateFileA(path("a.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(f, nullptr), 0u);  // truncated
  CloseHandle(f);
}

// Positions and lengths are split into two 32-bit halves; a file just over 4 GiB shows that
// neither half is lost.
TEST_F(Files, SeekBeyondFourGigabytesUsesTheHighPart) {
  HANDLE f = CreateFileA(path("sparse").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  // Goes in as the upper half of the distance and comes back as the upper half of the new
  // position: 1 and 16 together mean 2^32 + 16.
  LONG high = 1;
  EXPECT_EQ(SetFilePointer(f, 16, &high, FILE_BEGIN), 16u);
  EXPECT_EQ(high, 1);
  // The count pointer may be null here. One byte at 2^32 + 16 makes the length 2^32 + 17, which
  // GetFileSize returns as 17 with a high part of 1.
  ASSERT_TRUE(WriteFile(f, "x", 1, nullptr, nullptr));
  DWORD size_high = 0;
  EXPECT_EQ(GetFileSize(f, &size_high), 17u);
  EXPECT_EQ(size_high, 1u);
  EXPECT_EQ(platform_file_length(path("sparse").c_str()), (std::int64_t{1} << 32) + 17);
  CloseHandle(f);
}

TEST_F(Files, ReadOnlyMappingOfAWholeFile) {
  const std::string data = pattern_bytes(10000);
  put("m.bin", data);
  HANDLE f = CreateFileA(path("m.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  // A size of 0 in both halves means the size of the file.
  HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(m, nullptr);
  auto* whole = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
  // 4099 is 3 bytes into the second 4 KiB page, yet the view must start at exactly that byte.
  auto* part = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 4099, 100));  // not on a page
  // The views outlive the handles, as on Windows.
  CloseHandle(m);
  CloseHandle(f);
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(part, nullptr);
  // These reads come after both handles were closed, so a view must keep its memory alive by
  // itself.
  EXPECT_EQ(std::memcmp(whole, data.data(), data.size()), 0);
  EXPECT_EQ(std::memcmp(part, data.data() + 4099, 100), 0);
  EXPECT_TRUE(UnmapViewOfFile(whole));
  EXPECT_TRUE(UnmapViewOfFile(part));
  // Only the start of a live view is accepted: neither one already released nor memory that was
  // never mapped.
  EXPECT_FALSE(UnmapViewOfFile(part));  // already gone
  EXPECT_FALSE(UnmapViewOfFile(data.data()));
}

TEST_F(Files, MappingRefusals) {
  put("empty", "");
  put("small", "abc");
  HANDLE empty = CreateFileA(path("empty").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE small = CreateFileA(path("small").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(empty, INVALID_HANDLE_VALUE);
  ASSERT_NE(small, INVALID_HANDLE_VALUE);
  // An empty file has nothing to map and gets an error code of its own.
  EXPECT_EQ(CreateFileMappingA(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
  EXPECT_EQ(CreateFileMappingA(small, nullptr, PAGE_READONLY, 0, 4, nullptr), nullptr);  // larger than the file
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  // This mapping is valid, so the refusals below come from the view's own arguments.
  HANDLE m = CreateFileMappingA(small, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(m, nullptr);
  // A length of 0 means up to the end, and from offset 3 of a 3-byte file nothing is left.
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 3, 0), nullptr);  // offset at the end
  // 1 + 3 is 4, one byte more than the file has.
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 1, 3), nullptr);  // past the end
  // The mapping was made read-only, so a view for writing is refused.
  EXPECT_EQ(MapViewOfFile(m, 0x0002 /* write */, 0, 0, 0), nullptr);
  EXPECT_EQ(MapViewOfFile(small, FILE_MAP_READ, 0, 0, 0), nullptr);  // a file is no mapping
  for (HANDLE h : {m, small, empty}) CloseHandle(h);
}

TEST_F(Files, LengthDeleteFoldersMoveCopyAttributes) {
  put("f.txt", "12345");
  EXPECT_EQ(platform_file_length(path("f.txt").c_str()), 5);
  // Missing files and folders give -1, because 0 is the length of an existing empty file.
  EXPECT_EQ(platform_file_length(path("none").c_str()), -1);
  EXPECT_EQ(platform_file_length(dir_.c_str()), -1);

  EXPECT_TRUE(CreateDirectoryA(path("dat").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(path("dat").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Only the last folder of a path is created; a missing parent is an error.
  EXPECT_FALSE(CreateDirectoryA(path("no/dat").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA(path("dat").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA(path("f.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA(path("none").c_str()), INVALID_FILE_ATTRIBUTES);

  put("other.txt", "old");
  // The last argument asks the copy to fail if the target exists. The old content must then be
  // untouched, not just the result false.
  EXPECT_FALSE(CopyFileA(path("f.txt").c_str(), path("other.txt").c_str(), TRUE));
  EXPECT_EQ(content(path("other.txt")), "old");
  EXPECT_TRUE(CopyFileA(path("f.txt").c_str(), path("other.txt").c_str(), FALSE));
  EXPECT_EQ(content(path("other.txt")), "12345");
  EXPECT_FALSE(CopyFileA(path("none").c_str(), path("x").c_str(), FALSE));

  // The move goes into another folder under a new name.
  EXPECT_TRUE(MoveFileA(path("f.txt").c_str(), path("dat/g.txt").c_str()));
  EXPECT_EQ(content(path("dat/g.txt")), "12345");
  EXPECT_TRUE(DeleteFileA(path("dat/g.txt").c_str()));
  EXPECT_FALSE(DeleteFileA(path("dat/g.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Checks the wildcard rules and the order of the results, then the fields filled in for a folder
// and a file, then the two ways of finding nothing.
TEST_F(Files, FindsByWindowsWildcards) {
  for (const char* name : {"flv1.dat", "fau2.dat", "x1.bmp", "x12.bmp", "noext", "mpeg[1].dat", ".hidden"})
    put(name, "abc");
  // A folder whose name looks like a file's: searches must return it too. It makes eight entries
  // with the seven files.
  fs::create_directory(dir_ / "sub.dat");
  const std::string d = dir_.string() + "/";
  using names = std::vector<std::string>;
  // The list is compared in order, so the search must return names sorted.
  EXPECT_EQ(find_all(d + "*.dat"), (names{"fau2.dat", "flv1.dat", "mpeg[1].dat", "sub.dat"}));
  // A question mark stands for one character here, so x12.bmp is left out.
  EXPECT_EQ(find_all(d + "x?.bmp"), (names{"x1.bmp"}));
  EXPECT_EQ(find_all(d + "mpeg[1].dat"), (names{"mpeg[1].dat"}));  // brackets are plain characters
  // Eight counts .hidden and the folder but leaves no room for the "." and ".." entries.
  EXPECT_EQ(find_all(d + "*.*").size(), 8u);                       // every entry, "noext" included
  EXPECT_EQ(find_all(d + "noext"), (names{"noext"}));

  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((d + "sub.dat").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(find);
  find = FindFirstFileA((d + "flv1.dat").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 3u);
  FindClose(find);

  // A folder without a match and a folder that does not exist give different errors.
  EXPECT_EQ(FindFirstFileA((d + "*.zrj").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA((d + "none/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Files, TemporaryFilesAreNewPrivateAndUnguessable) {
  const std::string a = platform_make_temp_file(dir_.c_str(), "tmp_v");
  const std::string b = platform_make_temp_file(dir_.c_str(), "tmp_v");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  // The same folder and prefix must give a new name on each call.
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).parent_path(), dir_);
  EXPECT_TRUE(fs::path(a).filename().string().starts_with("tmp_v"));
  // More than eight characters must follow the five of the prefix.
  EXPECT_GT(fs::path(a).filename().string().size(), 5u + 8u);
  struct stat st;
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  // Only the owner may read or write the file, from the moment the caller learns its name.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);

  // Failure is an empty string. A prefix with a path in it is refused, as it would place the file
  // outside the given folder.
  EXPECT_EQ(platform_make_temp_file(path("none").c_str(), "t"), "");
  EXPECT_EQ(platform_make_temp_file(dir_.c_str(), "../escape"), "");
  // A null folder means the system's own. That file lies outside the scratch folder, so the test
  // removes it itself.
  const std::string in_system = platform_make_temp_file(nullptr, "zarvtest");
  ASSERT_FALSE(in_system.empty());
  fs::remove(in_system);

  char buffer[MAX_PATH];
  DWORD n = GetTempPathA(sizeof buffer, buffer);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(buffer[n - 1], '/');
  // A successful call returns the length without the closing zero; a buffer too small gets the
  // size needed with it, hence n + 1.
  EXPECT_EQ(GetTempPathA(1, buffer), n + 1);  // too small: the size needed
}

TEST(DriveType, FromTheMountTable) {
  std::istringstream mounts(
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
      "/dev/sr1 /media/dvd\\040disc udf ro 0 0\n"
      "server:/x /net/share nfs4 rw 0 0\n"
      "//host/s /mnt/smb cifs rw 0 0\n"
      "tmpfs /run/user tmpfs rw 0 0\n"
      "/dev/sdb1 /media/cdrom ext4 rw 0 0\n"  // mounted over the first
      "/dev/sr2 /media/cd iso9660 ro 0 0\n");
  struct drive_case {
    const char* folder;
    UINT type;
  };
  // The deepest mount point above the folder decides, matched by whole path parts: /media/cd/video
  // lies under /media/cd, but /media/cdx does not and falls back to /. Of two lines for the same
  // point the later one counts. A blank in a mount point is written \040, its octal code.
  const drive_case cases[] = {{"/", DRIVE_FIXED},
                              {"/home/user", DRIVE_FIXED},
                              {"/media/cd", DRIVE_CDROM},
                              {"/media/cd/video", DRIVE_CDROM},
                              {"/media/cdx", DRIVE_FIXED},
                              {"/media/dvd disc", DRIVE_CDROM},
                              {"/net/share/a", DRIVE_REMOTE},
                              {"/mnt/smb", DRIVE_REMOTE},
                              {"/run/user/1000", DRIVE_RAMDISK},
                              {"/media/cdrom", DRIVE_FIXED}};
  for (const auto& c : cases) {
    // The previous case read the table to its end. The stream's state must be cleared first, as
    // seekg does nothing on a failed stream.
    mounts.clear();
    mounts.seekg(0);
    EXPECT_EQ(platform_detail::drive_type_in_mounts(c.folder, mounts), c.type) << c.folder;
  }
}

TEST(DriveType, AnEmptyOpticalDriveIsKnownByItsMountPointOrDevice) {
  // Without a disc nothing is mounted: the table of mount points tells.
  std::istringstream table(
      "# /etc/fstab\n"
      "UUID=1234 / ext4 defaults 0 1\n"
      "/dev/sr0 /media/cdrom0 udf,iso9660 user,noauto 0 0\n"
      "/dev/sdc1 /media/stick vfat user,noauto 0 0\n"
      "LABEL=films /media/films auto user,noauto 0 0\n"
      "/dev/disk/by-id/dvd /media/my\\040dvd iso9660 user,noauto 0 0\n");
  struct table_case {
    const char* folder;
    bool optical;
  };
  // Both the mount point and the file system type count: the stick is vfat and the films are auto,
  // so neither is optical. /media/cdrom is not in the table, and being the beginning of
  // /media/cdrom0 does not make it a match.
  const table_case cases[] = {{"/media/cdrom0", true}, {"/media/my dvd", true}, {"/media/stick", false},
                              {"/media/films", false}, {"/media/cdrom", false}, {"/", false}};
  for (const auto& c : cases) {
    table.clear();
    table.seekg(0);
    EXPECT_EQ(platform_detail::optical_mount_point_in_table(c.folder, table), c.optical) << c.folder;
  }
  // The device name alone is enough here; the devices need not exist on the machine.
  for (const char* device : {"/dev/sr0", "/dev/sr1", "/dev/cdrom", "/dev/dvd", "/dev/scd0"})
    EXPECT_TRUE(platform_detail::optical_device_name(device)) << device;
  for (const char* device : {"/dev/sda", "/dev/null", "/dev/s"})
    EXPECT_FALSE(platform_detail::optical_device_name(device)) << device;
}

TEST(DriveType, OfThisMachine) {
  // The type of the root folder differs between machines, so only the impossible answers are ruled
  // out.
  EXPECT_NE(GetDriveTypeA("/"), DRIVE_NO_ROOT_DIR);
  EXPECT_NE(GetDriveTypeA("/"), DRIVE_CDROM);
  EXPECT_EQ(GetDriveTypeA("/no/such/zarv/folder/"), DRIVE_NO_ROOT_DIR);
  // Without an optical drive no drive letter exists.
  cdrom_test::use_no_drive();
  EXPECT_EQ(GetDriveTypeA("d:\\"), DRIVE_NO_ROOT_DIR);
  // The choice of drive outlasts this test, so it is put back for those that follow in the same
  // process.
  cdrom_test::use_real_drive();
}

namespace {

// A child past a 4 KiB file-size limit: its write fails with EFBIG and it
// goes on to report it, rather than being ended by SIGXFSZ.
TEST(FileSizeLimit, AWritePastTheLimitFailsAndTheProgramGoesOn) {
  const zarvtest::temp_dir dir;
  const std::string path = dir.file("big.bin");
  // The limit is set in the child alone; the test program itself must go on writing files.
  const pid_t pid = ::fork();
  if (pid == 0) {
    platform_keep_running_past_file_size_limit();
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The child makes no test assertions and leaves through _exit, so that it neither returns into
    // the test runner nor flushes output buffers copied from the parent.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const std::vector<char> block(65536, 'x');
    // The flush is part of the check, since bytes still held in the stream's buffer have not met
    // the limit yet. 65536 bytes are far more than the 4096 allowed.
    const bool written = f && std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0;
    // Saved at once, because fclose may set errno again.
    const int error = errno;
    if (f) std::fclose(f);
    ::_exit(written ? 1 : error == EFBIG ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child ended by SIGXFSZ did not exit by itself, and is reported here with the signal's
  // number.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  // The child's exit code tells what happened: 0 for EFBIG, 1 if the write went through, 2 for
  // another error.
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write failed with EFBIG";
}

}  // namespace
