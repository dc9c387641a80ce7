// H.264 FLVs as encoders write them, in the Baseline, Main and High
// profiles with 0, 2 and 3 B-pictures (which the decoder gives some packets
// late): a unit's playback, the project preview and the file preview
// present each frame's own picture, ffmpeg's picture of that frame, every
// frame of the range and no other. Pictures are compared by their place,
// so that a picture one frame early or late fails.
#include "playback_fixture.h"

#include "engine/file_preview.h"
#include "engine/frame_reader.h"
#include "engine/output_globals.h"
#include "engine/preview_popup.h"
#include "engine/project_preview.h"
#include "engine/unit_playback.h"

#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace playback_test;

namespace {

constexpr int W = 320, H = 240;
using pictures = std::vector<std::vector<unsigned char>>;

// What a playback of entries [start, end) presents: ffmpeg's picture of
// each entry that has one, as the window takes it.
pictures expected(const std::vector<int>& places, const pictures& reference, int start, int end) {
  pictures out;
  for (int k = start; k < end; ++k)
    if (places[std::size_t(k)] >= 0) out.push_back(as_presented(reference[std::size_t(places[std::size_t(k)])], W, H));
  return out;
}

void expect_same_pictures(const pictures& shown, const pictures& want, const std::string& what) {
  EXPECT_EQ(shown.size(), want.size()) << what << ": the pictures presented";
  int failures = 0;
  for (std::size_t i = 0; i < std::min(shown.size(), want.size()) && failures < 3; ++i) {
    const double psnr = picture_psnr(shown[i], want[i]);
    EXPECT_GT(psnr, OWN_PICTURE_PSNR) << what << ": picture " << i;
    failures += psnr <= OWN_PICTURE_PSNR;
  }
}

class BPictures : public playback_environment {
protected:
  void SetUp() override {
    playback_environment::SetUp();
    if (!zarvtest::have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  }
  // The clip of the profile, ffmpeg's pictures of it and its entries' places.
  void make(const h264_profile& p) {
    what = h264_profile_name(p);
    const std::string name = std::string("bpic_") + p.profile + std::to_string(p.b_frames) + ".flv";
    clip = std::make_unique<source_file>();
    ASSERT_TRUE(make_flv(name, h264_codecs(p), W, H, 25, 4.0, *clip, "testsrc2")) << what;
    reference = reference_pictures(clip->path, W, H);
    ASSERT_EQ(reference.size(), 100u) << what;
    places = picture_places(*clip);
    ASSERT_EQ(std::count_if(places.begin(), places.end(), [](int k) { return k >= 0; }), 100) << what;
    // The floor tells a picture from its neighbour.
    ASSERT_LT(picture_psnr(as_presented(reference[40], W, H), as_presented(reference[41], W, H)), OWN_PICTURE_PSNR);
  }
  int entries() const { return static_cast<int>(clip->video.entries.size()); }
  void clear_units() {
    for (int u = 0; u < g_unit_count; ++u) unit_release_effects(g_unit_table[u]);
    g_unit_count = 0;
  }

  std::string what;
  std::unique_ptr<source_file> clip;  // the index files go with it
  pictures reference;
  std::vector<int> places;
};

}  // namespace

TEST_F(BPictures, AUnitsPlaybackPresentsEachFramesOwnPicture) {
  for (const h264_profile& p : H264_PROFILES) {
    ASSERT_NO_FATAL_FAILURE(make(p));
    // From the middle of a group of pictures to the middle of another (the
    // pictures after the range's end give its last ones), and to the end
    // of the file (the decoder gives up what it holds).
    for (const auto& [start, end] : {std::pair{30, 90}, std::pair{60, entries()}}) {
      const std::string range = what + ", frames " + std::to_string(start) + " to " + std::to_string(end);
      const int u = add_unit(*clip, 0, start, end);
      const slot_views v = views_of(u, *clip);
      unit_player player;
      player.slot = 0;
      player.file_index = clip->file;
      player.video_view = v.video;
      player.audio_view = v.audio;
      presented_pictures shown;
      ASSERT_TRUE(unit_playback_start(player)) << range;
      ASSERT_TRUE(ui_test::pump_until([&] { return player.busy == 0 && g_playing == 0; }, 60000)) << range;
      unit_playback_join(player);
      expect_same_pictures(shown.pictures(), expected(places, reference, start, end), range);
      clear_units();
    }
  }
}

TEST_F(BPictures, TheProjectPreviewPresentsEachFramesOwnPicture) {
  const auto saved = std::tuple{g_out_width, g_out_height, g_out_rate, g_out_channels, g_fit_mode};
  g_out_width = g_out_height = 0;
  g_out_rate = 44100;
  g_out_channels = 2;
  g_fit_mode = 0;
  std::atomic<std::uint8_t> busy{0}, paused{0};
  for (const h264_profile& p : H264_PROFILES) {
    ASSERT_NO_FATAL_FAILURE(make(p));
    // Two units of the clip, one after the other: each starts afresh at its
    // key frame.
    add_unit(*clip, 0, 30, 90);
    add_unit(*clip, 1, 60, entries());
    preview_job job;
    job.busy = &busy;
    job.paused = &paused;
    presented_pictures shown;
    ASSERT_TRUE(run_beside_ui([&] { preview_output_run(job); })) << what;
    pictures want = expected(places, reference, 30, 90);
    const pictures second = expected(places, reference, 60, entries());
    want.insert(want.end(), second.begin(), second.end());
    expect_same_pictures(shown.pictures(), want, what);
    clear_units();
  }
  std::tie(g_out_width, g_out_height, g_out_rate, g_out_channels, g_fit_mode) = saved;
}

TEST_F(BPictures, TheFilePreviewPresentsEachFramesOwnPicture) {
  std::atomic<std::uint8_t> busy{0}, paused{0};
  for (const h264_profile& p : H264_PROFILES) {
    ASSERT_NO_FATAL_FAILURE(make(p));
    preview_job job;
    job.busy = &busy;
    job.paused = &paused;
    job.play_file = clip->file;
    presented_pictures shown;
    ASSERT_TRUE(run_beside_ui([&] { preview_infile_run(job); })) << what;
    // The H.264 decoder gives this preview its YUY2 straight.
    const pictures luma = reference_luma(clip->path, W, H);
    ASSERT_EQ(luma.size(), 100u);
    expect_same_pictures(shown.pictures(), luma, what);
  }
}

// A source cut in the middle: the reader gives the pictures the data before
// the cut holds, says which entry cannot be read, and never reads past the
// file, from the index entries and along the tags alike.
TEST_F(BPictures, ACutSourceEndsThePicturesWhereItsDataEnds) {
  ASSERT_NO_FATAL_FAILURE(make(H264_PROFILES[6]));
  const zarvtest::bytes all = zarvtest::read_file(clip->path);
  const std::vector<vidx_entry_rec>& e = clip->video.entries;
  const int cut_entry = 50;
  const std::size_t cut = static_cast<std::size_t>(e[cut_entry].offset) + 10;
  const std::string path =
      zarvtest::write_temp_file("bpic_cut.flv", zarvtest::bytes(all.begin(), all.begin() + long(cut)));
  file_ptr file(std::fopen(path.c_str(), "rb"));
  ASSERT_TRUE(file);
  frame_reader reader;
  ASSERT_TRUE(reader.start(FLVCODEC_H264, clip->video.avc_config.data(), int(clip->video.avc_config.size())));
  std::vector<unsigned char> out(std::size_t(W) * H * 3 + 4096);
  for (const bool tags : {false, true}) {
    const std::string how = tags ? "along the tags" : "by the index";
    if (tags)
      reader.begin_tags(file.get(), e[0].offset - 16, 0);
    else
      reader.begin(file.get(), e.data(), int(e.size()), 0);
    int pictures = 0, k = 0;
    for (; k < int(e.size()); ++k) {
      const int n = reader.picture(k, out.data(), int(out.size()));
      if (n == FRAME_UNREADABLE) break;
      if (n > 0) {
        ASSERT_GE(places[std::size_t(k)], 0) << how << ": entry " << k;
        ++pictures;
        // The last few before the cut may lack pictures only the data after it gives.
        if (k >= cut_entry - 4) continue;
        EXPECT_GT(picture_psnr(as_presented(std::vector<unsigned char>(out.begin(), out.begin() + W * H * 3), W, H),
                               as_presented(reference[std::size_t(places[std::size_t(k)])], W, H)),
                  OWN_PICTURE_PSNR)
            << how << ": entry " << k;
      }
    }
    EXPECT_EQ(k, cut_entry) << how << ": the entry the cut goes through";
    EXPECT_GE(pictures, places[cut_entry - 1] + 1 - 3) << how << ": the pictures before the cut";
  }
  reader.stop();
}
