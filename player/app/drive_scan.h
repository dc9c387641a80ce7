// The items of the first optical drive: the MPEG files of a VCD, else the
// VOB files of a DVD, else the tracks of an audio CD.
#pragma once

#include "shared/player_file.h"

#include "platform/wintypes.h"

#include <functional>
#include <string>
#include <vector>

// The first drive from C: to Y: whose type is CD-ROM ("D:"), or "" for none.
std::string first_optical_drive();

// The drive's table of contents (804 bytes, the standard CD-ROM layout),
// or null when the drive cannot be opened or read.
using toc_reader = std::function<const BYTE*()>;

// The items of the drive whose root is root: the files "*.dat" of its
// folder "mpegav" (type name "VCD"), else the files "*.vob" of its folder
// "VIDEO_TS" ("DVD"), each as the probe describes it, else the tracks of
// its table of contents ("CD").
std::vector<player_file_rec> optical_drive_items(const std::string& root, const toc_reader& read_toc);
// One item per track of an audio CD's table of contents: none unless the
// last track number is above 1; track n is "CD曲目n" of type 10000 + n.
std::vector<player_file_rec> audio_cd_items(const BYTE* toc);

// Opens the drive's device for the audio-CD engine (g_cd_device, an older
// one closed first) and reads its table into g_cd_toc; null (and no
// device) when either fails.
const BYTE* read_cd_toc(const std::string& drive);
