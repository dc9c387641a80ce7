// The output type table: every type opened through its row, as the job
// start-up does, writes a file that starts as that format, with the
// pictures of the chosen picture path and the sound of that type; the row
// is chosen when the output opens and not again.
#include "container_tags.h"
#include "zarvtest/output_harness.h"

#include "engine/output_globals.h"
#include "engine/output_types.h"
#include "engine/output_writer.h"
#include "project/project_tables.h"
#include "project/settings_file.h"
#include "zarvtest/bytes.h"
#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using zarvtest::bytes;

// Byte patterns are compared as unsigned bytes (0x80 and above included).
std::size_t find(const bytes& d, const std::string& what, std::size_t from = 0) {
  const bytes pattern(what.begin(), what.end());
  // A start beyond the end would make an invalid iterator below, so it counts as not found. A
  // start exactly at the end is allowed.
  if (from > d.size()) return std::string::npos;
  const auto at = std::search(d.begin() + static_cast<long>(from), d.end(), pattern.begin(), pattern.end());
  return at == d.end() ? std::string::npos : static_cast<std::size_t>(at - d.begin());
}
bool has(const bytes& d, const std::string& what) { return find(d, what) != std::string::npos; }
// True when the pattern stands exactly at this position. A match further on does not count, and
// data too short to hold the pattern gives false.
bool starts_with(const bytes& d, std::size_t at, const std::string& what) {
  return d.size() >= at + what.size() && find(d, what, at) == at;
}

// The coding of a video bitstream by its first bytes.
std::string bitstream_kind(const unsigned char* p) {
  // The H.263 picture start code is 22 bits long: 16 zeros, a one and five zeros. The mask leaves
  // out the low two bits of the third byte, which already belong to the next field.
  if (p[0] == 0 && p[1] == 0 && (p[2] & 0xFC) == 0x80) return "h263";
  if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1) return "h264";
  // After a three-byte start code the fourth byte decides: 0xB0 opens an MPEG-4 visual sequence,
  // and values up to 0x2F are its video objects and layers. Others, such as the H.264 parameter
  // set 0x67, count as H.264. The caller must provide four readable bytes.
  if (p[0] == 0 && p[1] == 0 && p[2] == 1) return (p[3] == 0xB0 || p[3] <= 0x2F) ? "mpeg4" : "h264";
  return "?";
}

// What a file says about itself, one summary per container.
std::string flv_summary(const bytes& d) {
  if (!starts_with(d, 0, "FLV\x01")) return "not FLV";
  std::string video = "none", sound = "none";
  for (const flv_tag& t : flv_tags(d)) {
    // The first byte of a video tag has the codec in its low four bits: 2 is Sorenson H.263, 3 is
    // screen video. A sound tag has its format in the high four bits, where 2 is MP3. Only the
    // first tag of each type is looked at.
    if (t.type == 9 && video == "none") video = std::to_string(d[t.data] & 0x0F);
    if (t.type == 8 && sound == "none") sound = std::to_string(d[t.data] >> 4);
  }
  return "FLV video " + video + " sound " + sound;
}

std::string swf_summary(const bytes& d) {
  // "FWS" marks an uncompressed SWF, whose tags can be read straight from the file.
  if (!starts_with(d, 0, "FWS")) return "not SWF";
  std::string pictures = "none";
  bool sound = false;
  for (const swf_tag& t : swf_tags(d)) {
    if (t.code == 60) pictures = "video-stream";
    if (t.code == 21) pictures = "jpeg";
    // An MP3 block starts with a sample count and a seek value of two bytes each, so a length of 4
    // is a block without any frames.
    if (t.code == 19 && t.length > 4) sound = true;  // a block with MP3 frames
  }
  return "FWS " + std::to_string(d[3]) + " " + pictures + (sound ? " sound" : "");
}

std::string gif_summary(const bytes& d) {
  if (!starts_with(d, 0, "GIF89a")) return "not GIF";
  // Width and height follow the six signature bytes, low byte first.
  return "GIF89a " + std::to_string(d[6] | (d[7] << 8)) + "x" + std::to_string(d[8] | (d[9] << 8));
}

std::string avi_summary(const bytes& d) {
  if (!starts_with(d, 0, "RIFF") || !starts_with(d, 8, "AVI ")) return "not AVI";
  // Starting at 2048 keeps the search out of the headers. The eight bytes skipped after the match
  // are the chunk's name and size, so the check reads the first picture itself.
  const std::size_t chunk = find(d, "00dc", 2048);
  const std::string stream = chunk == std::string::npos ? "none" : bitstream_kind(&d[chunk + 8]);
  // Bytes 112 to 115 are the handler code in the first stream header. It is reported beside the
  // coding found in the data, so a header that disagrees with its stream shows up.
  return "RIFF AVI " + std::string(d.begin() + 112, d.begin() + 116) + " " + stream + "-stream" +
         (has(d, "01wb") ? " sound" : "");
}

std::string mp4_summary(const bytes& d) {
  // An MP4 box starts with a four-byte size, so its name is at offset 4.
  if (!starts_with(d, 4, "ftyp")) return "not MP4";
  std::string s = "ftyp";
  // The names are reported in the order of this list, whatever their order in the file, so the
  // expected texts follow it too.
  for (const char* entry : {"s263", "mp4v", "avc1", "mp4a", "samr"})
    if (has(d, entry)) s += std::string(" ") + entry;
  return s;
}

std::string mpeg_summary(const bytes& d) {
  // The length is given because the pattern starts with zero bytes; without it the string would
  // end at the first one and match any file.
  if (!starts_with(d, 0, std::string("\0\0\1\xBA", 4))) return "not MPEG";
  // The bits after the pack start code tell the versions apart: 01 for MPEG-2, 0010 for MPEG-1.
  const std::string pack = (d[4] >> 6) == 1 ? "mpeg2" : (d[4] >> 4) == 2 ? "mpeg1" : "?";
  std::string size = "none";
  // The sequence header holds width and height as 12 bits each, sharing the middle byte. For
  // 352x288 the bytes are 0x16, 0x01, 0x20: 0x160 is 352 and 0x120 is 288.
  const std::size_t seq = find(d, std::string("\0\0\1\xB3", 4));
  if (seq != std::string::npos)
    size = std::to_string((d[seq + 4] << 4) | (d[seq + 5] >> 4)) + "x" +
           std::to_string(((d[seq + 5] & 0x0F) << 8) | d[seq + 6]);
  return "PS " + pack + " " + size + (has(d, std::string("\0\0\1\xC0", 4)) ? " sound" : "");
}

// One output type with its settings, the reader for its container and the exact text that reader
// must return. The name also becomes part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
struct table_case {
  const char* name;
  OUTMODE mode;
  int swf_mode, video_codec;
  int width, height;
  std::string (*summary)(const bytes&);
  const char* expected;
};

// The disc types ask for 320x240 but expect the disc's own size, such as 720x576 for DVD, while
// the plain MPEG types keep the size asked for.
const table_case CASES[] = {
    {"flv_h263", OUTMODE_FLV, 0, 0, 320, 240, flv_summary, "FLV video 2 sound 2"},
    {"flv_screen", OUTMODE_FLV, 1, 0, 320, 240, flv_summary, "FLV video 3 sound 2"},
    {"swf_h263", OUTMODE_SWF, 0, 0, 320, 240, swf_summary, "FWS 8 video-stream sound"},
    {"swf_jpeg", OUTMODE_SWF, 1, 0, 320, 240, swf_summary, "FWS 3 jpeg sound"},
    {"gif", OUTMODE_GIF, 0, 0, 160, 120, gif_summary, "GIF89a 160x120"},
    {"avi_h263", OUTMODE_AVI, 0, VCODEC_H263, 176, 144, avi_summary, "RIFF AVI h263 h263-stream sound"},
    {"avi_mpeg4", OUTMODE_AVI, 0, VCODEC_MPEG4, 176, 144, avi_summary, "RIFF AVI xvid mpeg4-stream sound"},
    {"avi_h264", OUTMODE_AVI, 0, VCODEC_H264, 176, 144, avi_summary, "RIFF AVI h264 h264-stream sound"},
    {"mp4_h263", OUTMODE_MP4, 0, VCODEC_H263, 176, 144, mp4_summary, "ftyp s263 mp4a"},
    {"mp4_mpeg4", OUTMODE_MP4, 0, VCODEC_MPEG4, 176, 144, mp4_summary, "ftyp mp4v mp4a"},
    {"mp4_h264", OUTMODE_MP4, 0, VCODEC_H264, 176, 144, mp4_summary, "ftyp avc1 mp4a"},
    {"3gp", OUTMODE_3GP, 0, VCODEC_H263, 176, 144, mp4_summary, "ftyp s263 samr"},
    // 3GP is H.263 whatever the codec setting says.
    {"3gp_codec_setting_ignored", OUTMODE_3GP, 0, VCODEC_H264, 176, 144, mp4_summary, "ftyp s263 samr"},
    {"vcd", OUTMODE_VCD, 0, 0, 320, 240, mpeg_summary, "PS mpeg1 352x288 sound"},
    {"svcd", OUTMODE_SVCD, 0, 0, 320, 240, mpeg_summary, "PS mpeg2 480x576 sound"},
    {"dvd", OUTMODE_DVD, 0, 0, 320, 240, mpeg_summary, "PS mpeg2 720x576 sound"},
    {"mpeg1", OUTMODE_MPEG1, 0, 0, 320, 240, mpeg_summary, "PS mpeg1 320x240 sound"},
    {"mpeg2", OUTMODE_MPEG2, 0, 0, 320, 240, mpeg_summary, "PS mpeg2 320x240 sound"},
};

harness_job job_of(const table_case& c) {
  harness_job job;
  job.mode = c.mode;
  job.swf_mode = c.swf_mode;
  job.video_codec = c.video_codec;
  job.width = c.width;
  job.height = c.height;
  job.frames = 10;
  // Opens the output through its row in the type table, which is what these tests are about.
  job.through_table = true;
  if (c.mode == OUTMODE_3GP) {  // the job start-up's AMR sound format
    job.out_rate = 8000;
    job.out_channels = 1;
  }
  return job;
}

// GoogleTest finds this by the argument's type and prints the case's name in its messages instead
// of the bytes of the struct.
void PrintTo(const table_case& c, std::ostream* os) { *os << c.name; }

class OutputTable : public ::testing::TestWithParam<table_case> {
protected:
  const zarvtest::temp_dir dir;
};

TEST_P(OutputTable, EachTypeWritesItsOwnFormat) {
  const table_case& c = GetParam();
  const harness_result r = harness_render(job_of(c), dir.path(), c.name);
  ASSERT_EQ(r.open_result, 0);
  ASSERT_EQ(r.finish_result, 0);
  EXPECT_EQ(c.summary(zarvtest::read_file(r.path)), c.expected);
}

// The row and the stream that the sound sink writes to, as the job opened them.
TEST_P(OutputTable, TheJobKeepsTheRowOfItsType) {
  const table_case& c = GetParam();
  Coutputwriter out;
  ASSERT_EQ(harness_open(out, job_of(c), dir.file(c.name)), 0);
  ASSERT_NE(out.type(), nullptr);
  EXPECT_EQ(out.type()->mode, c.mode);
  // FLV sound goes into the output file itself, the MPEG types collect it in a temporary file, and
  // the others have no stream here. The comparison relies on the MPEG modes having the highest
  // values. It is read before finishing, while the job is still open.
  std::FILE* expected_stream = c.mode == OUTMODE_FLV   ? out.out_file
                               : c.mode >= OUTMODE_VCD ? out.tmp_audio_file
                                                       : nullptr;
  EXPECT_EQ(out.sound_stream(), expected_stream);
  // Without this check, a temporary file that was never opened would pass above as null equal to
  // null.
  if (c.mode >= OUTMODE_VCD) { EXPECT_NE(expected_stream, nullptr); }
  out.finish_output(dir.file(std::string(c.name) + ".out").c_str());
  EXPECT_EQ(out.type(), nullptr) << "the job ended with its output";
}

INSTANTIATE_TEST_SUITE_P(EveryType, OutputTable, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputTypeRows, OneRowForEachOutputTypeAndNoneForOtherValues) {
  // The range goes past both ends of the types and through the gap between 3GP and VCD, so a
  // lookup that indexes the table without checking the value would show.
  for (int value = -1; value <= 16; ++value) {
    const bool is_type =
        (value >= OUTMODE_FLV && value <= OUTMODE_3GP) || (value >= OUTMODE_VCD && value <= OUTMODE_MPEG2);
    const output_type* type = output_type_of(value);
    ASSERT_EQ(type != nullptr, is_type) << value;
    if (type) { EXPECT_EQ(type->mode, value); }
  }
}

TEST(OutputTypeRows, AValueThatIsNoTypeOpensNothing) {
  const zarvtest::temp_dir dir;
  harness_job job;
  job.mode = 7;  // the dialogs never store 6 to 9
  job.through_table = true;
  Coutputwriter out;
  // A refused open leaves neither a file nor a row, and the writer then turns pictures away with
  // -1 instead of using a missing row.
  EXPECT_EQ(harness_open(out, job, dir.file("x.out")), -3);
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.out")));
  EXPECT_EQ(out.write_video_frame(harness_picture(320, 240, 0), 0, 0, nullptr, 0), -1);
}

// The settings that chose the row may change while the job runs (the
// parameter dialogs are modeless): its pictures keep their type and path.
TEST(OutputTypeRows, SettingsChangedDuringTheJobDoNotRerouteIt) {
  const zarvtest::temp_dir dir;
  harness_job job;
  job.mode = OUTMODE_FLV;
  job.out_channels = 0;
  job.through_table = true;
  Coutputwriter out;
  ASSERT_EQ(harness_open(out, job, dir.file("r.dat")), 0);
  for (int k = 0; k < 6; ++k) {
    // Three pictures are written before the change and three after. The new values would pick AVI,
    // or screen video within FLV, if the writer looked at them again.
    if (k == 3) {
      g_output_mode = OUTMODE_AVI;
      g_swf_mode = 1;
    }
    ASSERT_EQ(out.write_video_frame(harness_picture(out.enc_width, out.enc_height, k), k * 40, 0, out.out_file, 0), 0);
  }
  const std::string final_path = dir.file("r.flv");
  ASSERT_EQ(out.finish_output(final_path.c_str()), 0);
  // These settings are global, so they are put back for the tests that run later in the same
  // process.
  g_output_mode = OUTMODE_FLV;
  g_swf_mode = 0;
  const bytes d = zarvtest::read_file(final_path);
  EXPECT_EQ(flv_summary(d), "FLV video 2 sound none");
  int pictures = 0;
  // The comparison is added as 0 or 1, so this counts the video tags. All six pictures must be
  // there, those after the change included.
  for (const flv_tag& t : flv_tags(d)) pictures += t.type == 9;
  EXPECT_EQ(pictures, 6);
}

// The writer goes by the settings it opened with: parameters changed while
// the job runs (the parameter dialogs are modeless) reach the next job, and
// none of this one's bytes.
TEST(OutputTypeRows, SettingsChangedDuringTheJobDoNotChangeItsBytes) {
  struct change_case {
    const char* name;
    int mode, swf_mode;
    // A plain function pointer is enough, as the lambdas capture nothing and only touch global
    // settings.
    void (*change)();
  };
  const change_case cases[] = {
      {"GIF frame spacing", OUTMODE_GIF, 0, [] { g_keyframe_rate = 1; }},
      {"FLV key picture spacing", OUTMODE_FLV, 0, [] { g_keyframe_rate = 1; }},
      {"SWF pictures given sound", OUTMODE_SWF, 1,
       [] {
         g_out_rate = 44100;
         g_out_channels = 2;
       }},
      {"AVI H.263 key picture spacing", OUTMODE_AVI, 0, [] { g_keyframe_rate = 1; }},
  };
  // Saved before the first run, since the runs themselves set and change these globals.
  const int saved_spacing = g_keyframe_rate, saved_rate = g_out_rate, saved_channels = g_out_channels;
  for (const change_case& c : cases) {
    SCOPED_TRACE(c.name);
    const zarvtest::temp_dir dir;
    auto run = [&](bool change) {
      harness_job job;
      job.mode = c.mode;
      job.swf_mode = c.swf_mode;
      job.out_channels = 0;
      job.keyframe_rate = 5;
      job.through_table = true;
      const std::string path = dir.file(change ? "changed.out" : "kept.out");
      Coutputwriter out;
      // The checks in this lambda are EXPECT ones because ASSERT returns without a value, which
      // does not compile in a function that returns the file's bytes.
      EXPECT_EQ(harness_open(out, job, path), 0);
      for (int k = 0; k < 12; ++k) {
        // The change comes after four pictures, just before the next one due at a spacing of 5. A
        // writer that read the new spacing of 1 would treat the remaining eight pictures
        // differently.
        if (change && k == 4) c.change();
        const Crgbimage picture = harness_picture(out.enc_width, out.enc_height, k);
        // Pictures are 40 ms apart, which is 25 a second.
        EXPECT_EQ(out.write_video_frame(picture, out.picture_time(k * 40, 40), 0, out.out_file, 0), 0);
      }
      EXPECT_EQ(out.finish_output(path.c_str()), 0);
      return zarvtest::read_file(path);
    };
    const bytes kept = run(false);
    const bytes changed = run(true);
    // Two empty or barely started files would also be equal, so the unchanged run must have
    // written something first.
    ASSERT_GT(kept.size(), 100u);
    // Compared as a plain condition so that a failure prints the two sizes and not the content of
    // both files.
    EXPECT_TRUE(changed == kept) << changed.size() << " bytes against " << kept.size();
  }
  g_keyframe_rate = saved_spacing;
  g_out_rate = saved_rate;
  g_out_channels = saved_channels;
}

}  // namespace
