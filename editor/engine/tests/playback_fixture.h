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
// w x h at `fps` and a tone) and probes it into the file table; false when
// ffmpeg or the probe fails.
bool make_flv(const std::string& name, const std::string& codecs, int w, int h, int fps, double seconds,
              source_file& out);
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
