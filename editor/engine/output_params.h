// The output parameter dialog's working values and rules as plain code:
// every setting the dialog and its four pages edit, copied from the output
// settings when the dialog opens and put back only when it is confirmed;
// the lists each output type offers (codecs, sizes, MP3 rates), the MPEG
// picture size text, and the check that refuses values that cannot be
// encoded (a VBR minimum above its maximum).
#pragma once

#include <array>
#include <string>
#include <vector>

// The type list's rows are the output types' rows (output_types.h): FLV,
// AVI, MP4, GIF, SWF, 3GP, VCD, SVCD, DVD, MPEG-1, MPEG-2. A mode that is
// no type shows row 0; a row past the list is its last.
int type_row_of_mode(int mode);
int mode_of_type_row(int row);
const char* output_type_text(int row);

struct output_params {
  int type_row = 0;
  // video page
  int video_codec = 0, swf_mode = 0, size_choice = 0, custom_width = 320, custom_height = 240;
  int fit_mode = 0, keyframe_rate = 25;
  std::string folder;
  // MP3 page
  int mp3_version = 0, mp3_type = 0, mp3_cbr = 128, mp3_vbr_quality = 4, mp3_vbr_min = 32, mp3_vbr_max = 128;
  int mp3_abr = 128, mp3_channels = 2;
  // AAC and AMR page
  int aac_type = 0, aac_quality = 100, aac_rate = 96000, aac_sample_rate = 44100, aac_channels = 2, amr_mode = 7;
  // MPEG page
  int mpeg_vbv = 112, mpeg_bitrate = 1150000, mpeg_pframes = 3, mpeg_width = 352, mpeg_aspect = 1;
  int mpeg_size_mode = 0, mpeg_mux = 0, mpeg_video_delay = 0, mpeg_audio_delay = 0;
  bool mpeg_vbr = false, mpeg_vcd_fill = false, mpeg_ps_end = false;

  // The output settings as they stand.
  static output_params from_settings();
  // Why the values cannot be taken; empty when they can.
  std::string refusal() const;
  // Into the output settings (and, with write_file, the settings file);
  // returns the settings summary. The caller checks refusal() first.
  std::string commit(bool write_file) const;
};

// ---- what the lists offer ----------------------------------------------------------------
// The codec list of a type row: its entries and whether the user may choose.
struct codec_list {
  std::vector<const char*> entries;
  bool enabled = true;
  // Picking the one entry takes the type's H.263 path (SWF mode 0) rather than a codec (SWF).
  bool picks_h263_path = false;
};
codec_list codec_list_of(int type_row);
// AVI, MP4 and 3GP with H.263 know only its four standard sizes (the row's h263_sizes).
bool only_h263_sizes(int type_row, int video_codec);
std::vector<const char*> size_list(bool h263);
// Applies a type row to the working values (codec and SWF mode, size choice).
void choose_type_row(output_params& p, int row);
void choose_video_codec(output_params& p, int codec);

// The fourteen Layer III rates of an MPEG audio version (0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5) and its sample rate.
const std::array<int, 14>& mp3_rates(int version);
int mp3_sample_rate(int version);
// A new version keeps the rates it has, the others become 128, 32 and 128.
void choose_mp3_version(output_params& p, int version);

// The MPEG page's picture size text for its size mode, width and aspect,
// and that of a fixed-size type row (VCD, SVCD, DVD).
std::string mpeg_size_text(int size_mode, int width, int aspect);
std::string mpeg_type_size_text(int type_row, const output_params& p);
// The type row's MPEG picture size is its profile's (VCD, SVCD, DVD), not the MPEG settings'.
bool fixed_mpeg_size(int type_row);

constexpr const char* TEXT_VBR_RANGE = "MP3可变速率(VBR)的最小编码速率不能大于最大编码速率";
