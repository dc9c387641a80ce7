// Fixtures of the playback threads' tests: media files made by ffmpeg (and
// lame), probed into the file table with their index files, units cut from
// them, their views, a window that records the positions a playback sends,
// and the PCM that a run of sound packets decodes to.
#pragma once

#include "engine/playback_source.h"
#include "project/index_files.h"
#include "project/project_tables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace playback_test {

// An input file of the file table with its index files read back; the
// index files go with it.
struct source_file {
  int file = -1;
  std::string path;
  vidx_file video;
  aidx_file audio;
  source_file() = default;
  source_file(const source_file&) = delete;
  ~source_file();
  const infile_rec& record() const { return g_infile_table[file]; }
};

// Makes `name` with ffmpeg (its output options, a moving test picture of
// w x h at `fps` from lavfi's `picture` source and a tone) and probes it
// into the file table; false when ffmpeg or the probe fails.
bool make_flv(const std::string& name, const std::string& codecs, int w, int h, int fps, double seconds,
              source_file& out, const char* picture = "testsrc");
// An MP3 file of a tone made by lame, probed into the file table, with an
// audio index of its frames (one entry per frame, as the analysis writes).
bool make_mp3(const std::string& name, int rate, int channels, double seconds, source_file& out);

// Appends a unit of frames [start, end) of `src` with its own sound, or
// silence, or the MP3 file's sound from its start. Its index.
int add_unit(const source_file& src, int slot, int start, int end, int sound_kind = AUDIOSRC_SOURCE,
             const source_file* mp3 = nullptr);

// The unit's views as its windows would hold them: the entries of the
// files, the selections at the unit's starts.
slot_views views_of(int unit, const source_file& src, const source_file* mp3 = nullptr);

// A window that keeps every CMD_EDIT_POSITION it is sent.
class position_window {
public:
  position_window();
  ~position_window();
  HWND hwnd() const { return hwnd_; }
  std::vector<int> positions() const;
  int playback_events(int which) const;  // CMD_EDIT_PLAYBACK with 1 or 2
  // Every WM_EDITCMD it was sent, as (code, argument).
  std::vector<std::pair<UINT, LPARAM>> commands() const;

private:
  HWND hwnd_ = nullptr;
};

// The PCM that the sound packets [first, end) of the view decode to,
// packet by packet as a playback feeds them.
std::string expected_pcm(const unit_rec& unit, const source_file& sound, const playback_view& audio, int first,
                         int end);
// The same, one string per packet.
std::vector<std::string> packet_pcm(const unit_rec& unit, const source_file& sound, const playback_view& audio,
                                    int first, int end);
// The end of the sound packets that a playback of frames up to `last`
// (exclusive) of the unit feeds: those before the last frame's time.
int sound_end(const unit_rec& unit, const playback_view& video, const playback_view& audio, int last);

// ---- H.264 with B-pictures ----------------------------------------------------------------------
// H.264 as encoders write it: the profiles with the B-pictures between
// their reference pictures (the decoder gives each picture some packets
// late; Baseline has none).
struct h264_profile {
  const char* profile;
  int b_frames;
};
extern const h264_profile H264_PROFILES[7];
std::string h264_profile_name(const h264_profile& p);
// make_flv's options for such a file: a key frame every 25 pictures, MP3 sound.
std::string h264_codecs(const h264_profile& p);
// The place of each video entry of the file among its pictures in
// presentation order (ffmpeg's frame number of its picture); -1 for an
// entry without a picture (the configuration, the end of the sequence).
std::vector<int> picture_places(const source_file& src);
// ffmpeg's pictures of the file in presentation order: 24-bit rows, blue
// first, 3 x w bytes each.
std::vector<std::vector<unsigned char>> reference_pictures(const std::string& path, int w, int h,
                                                           const char* format = "bgr24", int bytes_a_pixel = 3);
// ffmpeg's luma of the file's pictures (as a decoder that gives YUY2 has it).
std::vector<std::vector<unsigned char>> reference_luma(const std::string& path, int w, int h);
// The luma of a picture as a playback presents it (the Y samples of the
// YUY2 it makes of the 24-bit rows).
std::vector<unsigned char> as_presented(const std::vector<unsigned char>& bgr, int w, int h);
// The PSNR of two pictures of the same bytes (99 for equal ones).
double picture_psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
// The floor above which a picture is the reference's own: two neighbouring
// frames of the test pictures lie far below it.
constexpr double OWN_PICTURE_PSNR = 30.0;

// Keeps the luma of every picture the preview window presents while it lives.
class presented_pictures {
public:
  presented_pictures();
  ~presented_pictures();
  std::vector<std::vector<unsigned char>> pictures() const;
};

// Runs `work` on a thread of its own while this thread handles the
// messages it sends; false when it did not end in time.
bool run_beside_ui(const std::function<void()>& work, int ms = 60000);

// The libraries a playback binds at the program's start, the tables
// cleared, the recording sound card on and the preview window made.
class playback_environment : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace playback_test
