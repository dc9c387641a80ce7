// Win32 KERNEL services the system uses, over POSIX and the C++ library:
// threads, time, critical sections, file mapping, files and folders, the
// program's folder and run-time library loading.
#pragma once

#include "platform/wintypes.h"

#include <string>

// ---- threads --------------------------------------------------------------
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID owner);
// Starts `start(owner)` on a new thread. The handle is waitable
// (WaitForSingleObject joins the thread) and freed by CloseHandle; closing a
// handle of a running thread detaches it.
HANDLE CreateThread(void* security, std::size_t stack_size, LPTHREAD_START_ROUTINE start, LPVOID owner, DWORD flags,
                    LPDWORD thread_id);
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code);
#define STILL_ACTIVE 0x00000103u
BOOL CloseHandle(HANDLE handle);
DWORD GetCurrentThreadId();

void Sleep(DWORD milliseconds);
DWORD GetTickCount();  // milliseconds since an arbitrary start, wraps at 2^32
DWORD timeGetTime();   // the same clock

struct SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
void GetLocalTime(SYSTEMTIME* time);

// ---- locks ------------------------------------------------------------------
struct CRITICAL_SECTION {
  void* impl = nullptr;  // a recursive mutex, made by InitializeCriticalSection
};
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
LONG InterlockedExchange(volatile LONG* target, LONG value);
LONG InterlockedIncrement(volatile LONG* target);
LONG InterlockedDecrement(volatile LONG* target);

// ---- files --------------------------------------------------------------------
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
// INVALID_HANDLE_VALUE on failure (a folder cannot be opened as a file).
// ReadFile stops at the end of the file and still succeeds with fewer bytes.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE template_file);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD to_read, LPDWORD read, void* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD to_write, LPDWORD written, void* overlapped);
// INVALID_SET_FILE_POINTER on failure; the last error tells it from a real
// position 0xFFFFFFFF when distance_high is used.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD size_high);
// Whole-file length in bytes, or -1 when the file cannot be opened.
std::int64_t platform_file_length(const char* path);

// Read-only file mapping of a whole file (the only kind the system uses).
// CreateFileMappingA gives null for an empty file (ERROR_FILE_INVALID) or a
// size beyond the file's; MapViewOfFile takes any offset inside the mapping
// (bytes 0: to its end). Views stay valid after both handles are closed.
#define PAGE_READONLY 0x02u
#define FILE_MAP_READ 0x0004u
HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD size_high, DWORD size_low, LPCSTR name);
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, std::size_t bytes);
BOOL UnmapViewOfFile(LPCVOID view);

BOOL DeleteFileA(LPCSTR path);
BOOL CreateDirectoryA(LPCSTR path, void* security);
BOOL MoveFileA(LPCSTR from, LPCSTR to);  // replaces an existing target, as rename() does
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists);
DWORD GetFileAttributesA(LPCSTR path);

// Finding files by a pattern ("dir/*.dat", "dir/x?.bmp"): case-sensitive
// names, wildcards only in the last component.
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes = 0;
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
  char cFileName[MAX_PATH] = {};
};
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);

// Drive types of a root ("/media/cdrom/", "/dev/sr0"): optical drives are
// found among the mounts of the machine, and an optical drive without a disc
// by its device or by its mount point in /etc/fstab.
// Of the drive letter roots ("D:", "D:\\") only the first optical drive's
// exists (platform/winioctl.h).
#define DRIVE_UNKNOWN 0u
#define DRIVE_NO_ROOT_DIR 1u
#define DRIVE_REMOVABLE 2u
#define DRIVE_FIXED 3u
#define DRIVE_REMOTE 4u
#define DRIVE_CDROM 5u
#define DRIVE_RAMDISK 6u
UINT GetDriveTypeA(LPCSTR root);

// A write past the process's file-size limit fails with its error (EFBIG),
// as a write to a full disk does on Windows, instead of ending the program
// (SIGXFSZ): the caller's failure path reports it and removes its work
// file. The programs set this once at start.
void platform_keep_running_past_file_size_limit();

// A new, empty file with an unpredictable name in `dir` (the system's
// temporary folder when dir is null or empty), created exclusively and
// readable by its owner only. Returns its path, or "" on failure.
std::string platform_make_temp_file(const char* dir, const char* prefix);
DWORD GetTempPathA(DWORD size, LPSTR buffer);

DWORD GetLastError();
void SetLastError(DWORD error);
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_NO_MORE_FILES 18u
#define ERROR_FILE_EXISTS 80u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u
#define ERROR_GEN_FAILURE 31u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_DISK_FULL 112u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_FILE_INVALID 1006u

// ---- the program and its libraries ---------------------------------------------
// With module null: the path of the running program. With a module of
// LoadLibraryA, or the handle of the library a function lies in
// (platform_module_of), that library's path. '/' separates folders.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
HMODULE platform_module_of(const void* address);
// The program's folder, without a trailing '/': where the libraries, the
// settings file and the dat folder live.
std::string platform_program_dir();

// Libraries are named as on Windows ("zarvsplitter.dll", "xvidcore.dll");
// platform_library_path maps a name to the shared object built for it in the
// program's folder ("libzarvsplitter.so"), or to the system's library for
// the Dependencies (xvidcore). A name with a folder in it is taken as it is.
std::string platform_library_path(const char* name);
// Any other name without a folder is that file in the program's folder.
// LoadLibraryA never searches the current directory; null when the library
// cannot be loaded. GetProcAddress finds only the library's own exports
// (not those of the libraries it depends on); null when it has no such entry.
HMODULE LoadLibraryA(LPCSTR name);
// Null: the running program. A name: that library when it is already
// loaded (by LoadLibraryA's mapping of the name), else null; it is not loaded.
HMODULE GetModuleHandleA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
