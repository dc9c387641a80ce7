/*
 * Moves the parameter dialog's values between the settings globals and a working copy, and adjusts
 * that copy when the type, codec or MP3 version changes. One table ties each global to its member,
 * so from_settings and commit walk the same entries in opposite directions. The choose functions
 * touch the working copy alone; the globals change in commit, which makes no check itself and
 * relies on refusal having been asked first. Type rows are positions in the output type table.
 */
#include "engine/output_params.h"

#include "engine/output_description.h"
#include "engine/output_globals.h"
#include "engine/output_types.h"
#include "project/project_tables.h"
#include "project/settings_file.h"

#include <algorithm>
#include <cstdio>

// output_type_row gives -1 for a mode without a row; max turns that into 0, so the list has a row
// to select.
int type_row_of_mode(int mode) { return std::max(output_type_row(mode), 0); }
int mode_of_type_row(int row) { return output_type_at(row).mode; }
const char* output_type_text(int row) { return output_type_at(row).dialog.params_text; }

namespace {

// Each value of the parameter pages and the global that holds it, by the page
// whose confirmation stores it (and whose writer puts the settings among them
// in the file).
struct page_value {
  int* global;
  // A pointer to member names no object, so one table serves whichever output_params is being
  // filled or stored.
  int output_params::*field;
  SETTINGS_GROUP page;
};

// A setting without an entry here is neither loaded nor stored: the copy keeps its initial value
// and the global stays unchanged. The output type, the folder and the flag bytes are handled
// outside this table.
const page_value PAGE_VALUES[] = {
    {&g_video_codec, &output_params::video_codec, SETTINGS_GROUP_OUTPUT_SIZE},
    {&g_swf_mode, &output_params::swf_mode, SETTINGS_GROUP_OUTPUT_SIZE},
    {&g_size_choice, &output_params::size_choice, SETTINGS_GROUP_OUTPUT_SIZE},
    {&g_custom_width, &output_params::custom_width, SETTINGS_GROUP_OUTPUT_SIZE},
    {&g_custom_height, &output_params::custom_height, SETTINGS_GROUP_OUTPUT_SIZE},
    {&g_fit_mode, &output_params::fit_mode, SETTINGS_GROUP_OUTPUT_SIZE},
    {&g_keyframe_rate, &output_params::keyframe_rate, SETTINGS_GROUP_OUTPUT_SIZE},
    {&g_mp3_audio_mode, &output_params::mp3_version, SETTINGS_GROUP_MP3},
    {&g_mp3_encode_type, &output_params::mp3_type, SETTINGS_GROUP_MP3},
    {&g_mp3_cbr_rate, &output_params::mp3_cbr, SETTINGS_GROUP_MP3},
    {&g_mp3_vbr_quality, &output_params::mp3_vbr_quality, SETTINGS_GROUP_MP3},
    {&g_mp3_vbr_min, &output_params::mp3_vbr_min, SETTINGS_GROUP_MP3},
    {&g_mp3_vbr_max, &output_params::mp3_vbr_max, SETTINGS_GROUP_MP3},
    {&g_mp3_abr_rate, &output_params::mp3_abr, SETTINGS_GROUP_MP3},
    {&g_audio_channels, &output_params::mp3_channels, SETTINGS_GROUP_MP3},
    {&g_aac_type, &output_params::aac_type, SETTINGS_GROUP_AAC_AMR},
    {&g_aac_quality, &output_params::aac_quality, SETTINGS_GROUP_AAC_AMR},
    {&g_aac_rate, &output_params::aac_rate, SETTINGS_GROUP_AAC_AMR},
    {&g_aac_sample_rate, &output_params::aac_sample_rate, SETTINGS_GROUP_AAC_AMR},
    {&g_aac_channels, &output_params::aac_channels, SETTINGS_GROUP_AAC_AMR},
    {&g_amr_mode, &output_params::amr_mode, SETTINGS_GROUP_AAC_AMR},
    {&g_mpeg_vbv, &output_params::mpeg_vbv, SETTINGS_GROUP_MPEG},
    {&g_mpeg_bitrate, &output_params::mpeg_bitrate, SETTINGS_GROUP_MPEG},
    {&g_mpeg_pframes, &output_params::mpeg_pframes, SETTINGS_GROUP_MPEG},
    {&g_mpeg_width, &output_params::mpeg_width, SETTINGS_GROUP_MPEG},
    {&g_mpeg_aspect, &output_params::mpeg_aspect, SETTINGS_GROUP_MPEG},
    {&g_mpeg_custom_size, &output_params::mpeg_size_mode, SETTINGS_GROUP_MPEG},
    {&g_mpeg_mux_method, &output_params::mpeg_mux, SETTINGS_GROUP_MPEG},
    {&g_mpeg_video_delay, &output_params::mpeg_video_delay, SETTINGS_GROUP_MPEG},
    {&g_mpeg_audio_delay, &output_params::mpeg_audio_delay, SETTINGS_GROUP_MPEG},
};

// The MPEG page's three switches, held as flag bytes.
struct page_flag {
  // The globals are bytes and the members are bool, so these cannot sit in the int table: loading
  // tests for non-zero, storing writes 1 or 0.
  std::uint8_t* global;
  bool output_params::*field;
};

const page_flag MPEG_FLAGS[] = {{&g_mpeg_vbr, &output_params::mpeg_vbr},
                                {&g_mpeg_vcd_audio_pad, &output_params::mpeg_vcd_fill},
                                {&g_mpeg_ps_end_fill, &output_params::mpeg_ps_end}};

}  // namespace

output_params output_params::from_settings() {
  output_params p;
  p.type_row = type_row_of_mode(g_output_mode);
  p.folder = g_output_folder;
  for (const page_value& v : PAGE_VALUES) p.*v.field = *v.global;
  for (const page_flag& f : MPEG_FLAGS) p.*f.field = *f.global != 0;
  return p;
}

std::string output_params::refusal() const {
  // VBR settings are kept even while another encoding is chosen, so they
  // must make sense whatever the type.
  if (mp3_vbr_min > mp3_vbr_max) return TEXT_VBR_RANGE;
  return "";
}

// Stores the type and folder first, then goes page by page, so that a page's globals are complete
// before settings_write_page runs for it. With write_file false the globals change all the same
// and just the page writes are left out.
std::string output_params::commit(bool write_file) const {
  g_output_mode = static_cast<OUTMODE>(mode_of_type_row(type_row));
  // A folder longer than the array is cut to fit, and the terminating zero is kept.
  std::snprintf(g_output_folder, sizeof g_output_folder, "%s", folder.c_str());
  // The pages in the order they are stored, each written once its values are in.
  for (const SETTINGS_GROUP page :
       {SETTINGS_GROUP_OUTPUT_SIZE, SETTINGS_GROUP_AAC_AMR, SETTINGS_GROUP_MP3, SETTINGS_GROUP_MPEG}) {
    for (const page_value& v : PAGE_VALUES)
      if (v.page == page) *v.global = this->*v.field;
    // The sample rate is derived from the version, not edited, so it is set along with the page
    // and before the page is written: version 1 gives 22050.
    if (page == SETTINGS_GROUP_MP3) g_audio_sample_rate = mp3_sample_rate(mp3_version);
    if (page == SETTINGS_GROUP_MPEG)
      for (const page_flag& f : MPEG_FLAGS) *f.global = this->*f.field ? 1 : 0;
    if (write_file) settings_write_page(page);
  }
  // Comes last, when the globals of all four pages hold the new values.
  return output_describe();
}

// ---- lists ----------------------------------------------------------------------------------

codec_list codec_list_of(int row) {
  // A one-entry H.263 list that is still choosable marks the path choice of SWF; FLV offers the
  // same single entry without it. The other two kinds of list never set that mark.
  const type_dialog& dialog = output_type_at(row).dialog;
  const bool swf_path = dialog.codec_choosable && dialog.codecs == CODECS_H263;
  switch (dialog.codecs) {
    case CODECS_NONE: return {{"无视频编码"}, dialog.codec_choosable, false};
    case CODECS_ALL: return {{"H263编码", "MPEG4编码", "H264编码"}, dialog.codec_choosable, false};
    default: return {{"H263编码"}, dialog.codec_choosable, swf_path};
  }
}

// The row's flag is not enough by itself: AVI has it, yet with MPEG4 chosen it still offers the
// long size list.
bool only_h263_sizes(int row, int video_codec) { return output_type_at(row).h263_sizes && video_codec == VCODEC_H263; }

// size_choice is a position in whichever list is shown, so the same number means different sizes:
// 2 is 704 x 576 in the H.263 list and 352 x 288 in the long one. Reordering an entry changes what
// a stored choice means.
std::vector<const char*> size_list(bool h263) {
  if (h263) return {"宽176 高144", "宽352 高288", "宽704 高576", "宽128 高96"};
  return {"原始尺寸大小", "宽176 高144", "宽352 高288", "宽704 高576",
          "宽128 高96",   "宽320 高240", "宽160 高120", "指定尺寸大小"};
}

// The resets run before the size test because that test reads video_codec: choosing 3GP puts the
// codec back to 0 first, and the short list is then judged by that. The short list ends at row 3,
// so a choice of 5 returns to 0.
void choose_type_row(output_params& p, int row) {
  p.type_row = std::clamp(row, 0, output_type_count() - 1);
  const type_dialog& dialog = output_type_at(p.type_row).dialog;
  if (dialog.resets_swf_mode) p.swf_mode = 0;
  if (dialog.resets_codec) p.video_codec = 0;
  if (only_h263_sizes(p.type_row, p.video_codec) && p.size_choice > 3) p.size_choice = 0;
}

// On a row limited to the H.263 sizes, picking H.263 returns to the first size whatever was
// chosen; picking another codec leaves size_choice as it is.
void choose_video_codec(output_params& p, int codec) {
  p.video_codec = std::clamp(codec, 0, 2);
  if (only_h263_sizes(p.type_row, p.video_codec)) p.size_choice = 0;
}

// Versions 1 and 2 share the second table. Both arrays are static, so the returned reference stays
// valid after the call.
const std::array<int, 14>& mp3_rates(int version) {
  static constexpr std::array<int, 14> MPEG1{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static constexpr std::array<int, 14> MPEG2{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  return version == 0 ? MPEG1 : MPEG2;
}

int mp3_sample_rate(int version) { return version == 0 ? 44100 : version == 1 ? 22050 : 11025; }

// The fallbacks 128 and 32 occur in both rate tables, so a replaced value is valid for either.
// Each rate is tested by itself: going to version 1 with a VBR range of 160 to 320 keeps 160 but
// turns 320 into 128, and refusal then reports the reversed range.
void choose_mp3_version(output_params& p, int version) {
  p.mp3_version = std::clamp(version, 0, 2);
  const auto& rates = mp3_rates(p.mp3_version);
  auto keep = [&](int& value, int fallback) {
    if (std::find(rates.begin(), rates.end(), value) == rates.end()) value = fallback;
  };
  keep(p.mp3_cbr, 128);
  keep(p.mp3_vbr_min, 32);
  keep(p.mp3_vbr_max, 128);
}

std::string mpeg_size_text(int size_mode, int width, int aspect) {
  if (size_mode == 0) return "原始尺寸大小";
  // Width is cut down to whole blocks of 16, and the height is built from the block count, as
  // setup_mpeg_params does for the encoder; the two must agree or the text shows another size than
  // the one encoded. Width 360 gives 22 blocks, so 352 wide, and with aspect 1 it is 264 high.
  const int blocks = width / 16;
  const int height = aspect == 0 ? blocks * 16 : aspect == 1 ? blocks * 12 : blocks * 9;
  char text[64];
  std::snprintf(text, sizeof text, "宽%d 高%d", blocks * 16, height);
  return text;
}

// Rows that are not MPEG have no profile, and MPEG-1 and MPEG-2 have one with width 0; both give
// false.
bool fixed_mpeg_size(int row) {
  const mpeg_profile* profile = output_type_at(row).mpeg;
  return profile != nullptr && profile->width != 0;
}

std::string mpeg_type_size_text(int row, const output_params& p) {
  if (fixed_mpeg_size(row)) return std::string(output_type_at(row).name) + "视频大小";
  return mpeg_size_text(p.mpeg_size_mode, p.mpeg_width, p.mpeg_aspect);
}
