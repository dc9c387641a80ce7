/*
 * Finds the optical drive and turns its disc into records for the player's list.
 * optical_drive_items tries the two video folders and calls the table reader only when neither
 * gave an item; audio_cd_items then makes the records from that table. read_cd_toc leaves the open
 * device and the table in globals, so the pointer it returns shows the latest table read.
 */
#include "app/drive_scan.h"

#include "shared/playback_state.h"

#include "platform/kernel.h"
#include "platform/winioctl.h"

#include <cstdio>
#include <cstring>

namespace {

bool folder_exists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Every file of folder matching pattern that the probe accepts, named type_name.
std::vector<player_file_rec> probed_files(const std::string& folder, const char* pattern, const char* type_name) {
  std::vector<player_file_rec> items;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "/" + pattern).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE || find == nullptr) return items;
  do {
    // In a do-while loop, continue jumps to the condition, so FindNextFileA still moves on to the
    // next file.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    player_file_rec rec{};
    if (probe_media_file((folder + "/" + found.cFileName).c_str(), &rec) < 0) continue;
    // Set after the probe, replacing the name it gave. is_drive_item recognises disc files by this
    // name and so keeps them out of the stored list.
    std::snprintf(rec.type_name, sizeof rec.type_name, "%s", type_name);
    items.push_back(rec);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return items;
}

}  // namespace

std::string first_optical_drive() {
  for (char letter = 'C'; letter <= 'Y'; ++letter) {
    // GetDriveTypeA wants the root with its backslash, as in "D:\"; the result is returned without
    // it.
    const char root[] = {letter, ':', '\\', '\0'};
    if (GetDriveTypeA(root) == DRIVE_CDROM) return std::string{letter, ':'};
  }
  return {};
}

std::vector<player_file_rec> audio_cd_items(const BYTE* toc) {
  std::vector<player_file_rec> items;
  // Byte 3 of the table holds the number of the last track.
  const int last = toc[3];
  if (last <= 1) return items;
  for (int n = 1; n <= last; ++n) {
    player_file_rec rec{};
    std::snprintf(rec.path, sizeof rec.path, "CD曲目%d", n);
    std::snprintf(rec.type_name, sizeof rec.type_name, "CD");
    // The type carries the track number: track 3 becomes 10003.
    rec.type = rec.type_copy = PLAYER_TYPE_CD + n;
    rec.channels = 2;
    rec.sample_rate = 44100.0;
    items.push_back(rec);
  }
  return items;
}

std::vector<player_file_rec> optical_drive_items(const std::string& root, const toc_reader& read_toc) {
  std::vector<player_file_rec> items;
  if (folder_exists(root + "/mpegav")) items = probed_files(root + "/mpegav", "*.dat", "VCD");
  // Also reached when the first folder exists but the probe accepted none of its files.
  if (items.empty() && folder_exists(root + "/VIDEO_TS")) items = probed_files(root + "/VIDEO_TS", "*.vob", "DVD");
  if (items.empty() && read_toc) {
    if (const BYTE* toc = read_toc()) items = audio_cd_items(toc);
  }
  return items;
}

const BYTE* read_cd_toc(const std::string& drive) {
  if (g_cd_device != nullptr) CloseHandle(g_cd_device);
  g_cd_device = nullptr;
  HANDLE device = CreateFileA(("\\\\.\\" + drive).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE || device == nullptr) return nullptr;
  DWORD got = 0;
  // Four bytes are the table's header, which includes the last track number that audio_cd_items
  // reads.
  if (!DeviceIoControl(device, IOCTL_CDROM_READ_TOC, nullptr, 0, g_cd_toc, CD_TOC_BYTES, &got, nullptr) || got < 4) {
    CloseHandle(device);
    return nullptr;
  }
  // Stored only after a successful read. The handle stays open until the next call closes it.
  g_cd_device = device;
  return g_cd_toc;
}
