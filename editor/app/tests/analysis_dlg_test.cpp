// A person adds an FLV (Sorenson H.263 with MP3 sound) and MP3 files made by
// ffmpeg through the file manager; the analysis window decodes each once
// and completes its index files. What it wrote is checked against ffmpeg's
// own decode and ffprobe's packet list: a thumbnail for every key frame that
// matches ffmpeg's picture of that frame, PCM positions that follow the
// packets, levels that match the levels of ffmpeg's PCM. Damaged indexes
// and truncated sources are refused with a message.
#include "app/analysis_dlg.h"
#include "shared/command_codes.h"
#include "engine/index_cache.h"
#include "main_window_test.h"
#include "project/edit_slots.h"
#include "project/window_globals.h"
#include "views/flv_video_wnd.h"
#include "views/sound_packets.h"

#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int CLIP_W = 320, CLIP_H = 240;

// A stereo clip whose channels differ (a swapped channel shows) and whose
// left loudness ramps (a level taken from the wrong packet shows).
std::string make_clip(const std::string& name, double seconds) {
  return zarvtest::ffmpeg_make(name,
                               "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i "
                               "\"aevalsrc=0.8*sin(2*PI*440*t)*mod(t\\,2)/2|0.25*sin(2*PI*660*t):s=44100\" -t " +
                                   std::to_string(seconds) +
                                   " -c:v flv -g 12 -q:v 3 -c:a libmp3lame -ar 44100 -ac 2 -b:a 96k -f flv");
}

std::string clip_flv;

double psnr(const Crgbimage& a, const Crgbimage& b) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < 3 * a.width; ++x) {
      const double d = double(a.row(y)[x]) - double(b.row(y)[x]);
      sum += d * d;
    }
  const double mse = sum / (double(a.height) * a.width * 3);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The mean absolute value of each channel of 16-bit PCM, from `from` to `to` bytes.
pcm_levels reference_levels(const zarvtest::bytes& pcm, long long from, long long to, int channels) {
  to = std::min<long long>(to, (long long)pcm.size());
  if (from >= to) return {};
  return pcm_measure_levels(pcm.data() + from, int(to - from), channels);
}

// ffmpeg's decode of the file's sound, native rate and channels, as 16-bit PCM.
zarvtest::bytes ffmpeg_pcm(const std::string& path, const std::string& name) {
  const std::string out = zarvtest::temp_path(name);
  if (!zarvtest::run_ffmpeg("-i " + path + " -vn -f s16le -acodec pcm_s16le " + out)) return {};
  return zarvtest::read_file(out);
}

// The packet of ffprobe's rows (size, pos) that starts at `offset`; -1 none.
int first_packet_at(const std::vector<std::vector<std::string>>& packets, int offset) {
  for (std::size_t i = 0; i < packets.size(); ++i)
    if (packets[i].size() > 1 && std::stoi(packets[i][1]) == offset) return int(i);
  return -1;
}

void expect_level_near(int ours, int reference, const std::string& where) {
  EXPECT_LE(std::abs(ours - reference), 3 + reference / 30) << where << ": ours " << ours << ", ffmpeg " << reference;
}

// Every key frame of the file's index has a thumbnail like ffmpeg's picture
// of it (pictures in presentation order: a key frame's is the one of its
// place), no other frame has one. Gives the count of key frames.
int expect_key_frame_thumbnails(const std::string& path, const infile_rec& f) {
  vidx_file video;
  EXPECT_EQ(vidx_read(f.video_index_path, false, video), INDEX_READ_OK);
  const std::string raw = zarvtest::temp_path("analysis.bgr");
  EXPECT_TRUE(zarvtest::run_ffmpeg("-i " + path + " -fps_mode passthrough -f rawvideo -pix_fmt bgr24 " + raw));
  const zarvtest::bytes pictures = zarvtest::read_file(raw);
  const zarvtest::bytes file = zarvtest::read_file(path);
  const std::size_t size = std::size_t(CLIP_W) * CLIP_H * 3;
  // H.264 entries of the configuration and the end of the sequence (AVC
  // packet types 0 and 2) hold no picture.
  const bool h264 = (f.media_kind - MEDIAKIND_FLV) / 256 == FLVCODEC_H264;
  const auto picture_entry = [&](const vidx_entry_rec& e) {
    return !h264 || (std::size_t(e.offset) < file.size() && file[std::size_t(e.offset)] == 1);
  };
  const auto shown = std::size_t(std::count_if(video.entries.begin(), video.entries.end(), picture_entry));
  EXPECT_EQ(pictures.size(), shown * size);
  if (pictures.size() != shown * size) return -1;
  int keys = 0;
  std::size_t k = 0;  // the entry's place among the pictures
  for (std::size_t i = 0; i < video.entries.size(); ++i) {
    const vidx_entry_rec& e = video.entries[i];
    if (!picture_entry(e)) {
      EXPECT_EQ(e.thumb_len, 0) << "entry " << i;
      continue;
    }
    const std::size_t place = k++;
    if (e.frame_type != 1) {
      EXPECT_EQ(e.thumb_len, 0) << "frame " << place;
      continue;
    }
    ++keys;
    Crgbimage ours(THUMB_WIDTH, THUMB_HEIGHT);
    EXPECT_TRUE(thumb_load(e, ours)) << "key frame " << place;
    Crgbimage frame(CLIP_W, CLIP_H);
    for (int y = 0; y < CLIP_H; ++y)
      std::memcpy(frame.row(y), pictures.data() + place * size + std::size_t(y) * CLIP_W * 3, CLIP_W * 3);
    vidx_entry_rec reference_entry{};
    EXPECT_TRUE(thumb_store(reference_entry, frame));
    Crgbimage reference(THUMB_WIDTH, THUMB_HEIGHT);
    EXPECT_TRUE(thumb_load(reference_entry, reference));
    thumb_clear(reference_entry);
    EXPECT_GT(psnr(ours, reference), 30.0) << path << " key frame " << place;
  }
  return keys;
}

class Analysis : public main_window_test {
protected:
  static void SetUpTestSuite() {
    if (zarvtest::have_tool("ffmpeg")) clip_flv = make_clip("分析片段.flv", 6);
  }

  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(clip_flv.empty());
    start_clean();
  }
  void TearDown() override { end_clean(); }

  // Runs `body` in the main window as its user, then leaves by the exit button.
  void in_main_window(const std::function<void(Cmaindialog&)>& body, bool wait_for_analysis = true) {
    Cmaindialog dialog;
    run_as_the_program(dialog, [&] {
      body(dialog);
      if (wait_for_analysis) analysis_done();
      g_dirty = 0;
      ui_test::click_control(dialog.m_hWnd, IDC_MAIN_EXIT);
    });
  }

  static bool analysis_done() {
    return ui_test::pump_until([] { return g_analysis_wnd == nullptr || !g_analysis_wnd->running(); }, 300000);
  }

  // The file's analysis run again, as the add command hands it over.
  static void analyse_again(Cmaindialog& d, int file) {
    msgbox_record::clear();
    d.SendMessage(WM_EDITCMD, CMD_MAIN_FILE_ANALYSE, file);
    ASSERT_TRUE(analysis_done());
  }

  static bool told(const char* part) {
    for (const auto& box : msgbox_record::shown())
      if (box.text.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(Analysis, AnFlvGetsThumbnailsOfEveryKeyFrameAndThePcmPlaceAndLevelsOfEveryPacket) {
  in_main_window([&](Cmaindialog& d) {
    ASSERT_NE(g_analysis_wnd, nullptr);
    add_file(d, clip_flv);
    ASSERT_TRUE(analysis_done());
    ASSERT_EQ(g_infile_count, 1);
    EXPECT_FALSE(IsWindowVisible(g_analysis_wnd->m_hWnd));  // hidden again at the end
    EXPECT_TRUE(msgbox_record::shown().empty());
    const infile_rec& f = g_infile_table[0];

    // Video: every key frame has a thumbnail like ffmpeg's picture of it, no other frame has one.
    EXPECT_EQ(expect_key_frame_thumbnails(clip_flv, f), 13);  // 150 frames, a key frame every 12

    // Sound: one PCM range per packet, end to end, as long as ffmpeg's frame of that packet.
    aidx_file audio;
    ASSERT_EQ(aidx_read(f.audio_index_path, audio), INDEX_READ_OK);
    const auto packets = zarvtest::ffprobe_rows(clip_flv, "-select_streams a -show_entries frame=nb_samples");
    ASSERT_EQ(audio.entries.size(), packets.size());
    const zarvtest::bytes pcm = ffmpeg_pcm(clip_flv, "analysis.s16");
    long long at = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
      const aidx_entry_rec& e = audio.entries[i];
      ASSERT_EQ(e.pcm_start, at) << "packet " << i;
      at += std::stoll(packets[i][0]) * 2 * 2;
      ASSERT_EQ(e.pcm_end, at) << "packet " << i;
      EXPECT_EQ(e.data_len, 0);  // an FLV's packets keep no PCM
      ASSERT_EQ(e.level_count, 1);
      const pcm_levels ref = reference_levels(pcm, e.pcm_start, e.pcm_end, 2);
      expect_level_near(e.levels_left[0], ref.left, "left, packet " + std::to_string(i));
      expect_level_near(e.levels_right[0], ref.right, "right, packet " + std::to_string(i));
    }
    EXPECT_EQ(at, (long long)pcm.size());

    // A second analysis decodes no frame again: the video index comes back as it was.
    const zarvtest::bytes analysed = zarvtest::read_file(f.video_index_path);
    analyse_again(d, 0);
    EXPECT_EQ(zarvtest::read_file(f.video_index_path), analysed);
  });
}

// An MP3 file gets its audio index from the analysis: one entry per frame,
// `length` bytes at `offset` holding the frame, the frame's PCM kept
// compressed, with its levels. The block read at a time depends on the
// rate (176, 384 or 768 bytes); every rate indexes every frame.
struct mp3_case {
  int rate, channels;
  const char* bit_rate;
  int block;
};

// H.264 as encoders write it: with B-pictures the decoder gives each
// picture some frames late; every key frame still gets its own picture.
TEST_F(Analysis, AnH264FlvOfEveryProfileGetsThePictureOfEachKeyFrame) {
  const struct {
    const char* profile;
    int b_frames;
  } rows[] = {{"baseline", 0}, {"main", 0}, {"main", 2}, {"high", 0}, {"high", 2}, {"high", 3}};
  for (const auto& row : rows) {
    const std::string name = std::string("h264_") + row.profile + "_b" + std::to_string(row.b_frames) + ".flv";
    const std::string path = zarvtest::ffmpeg_make(
        name,
        "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t 2 "
        "-c:v libx264 -pix_fmt yuv420p -g 12 -profile:v " +
            std::string(row.profile) + " -bf " + std::to_string(row.b_frames) +
            " -c:a libmp3lame -ar 44100 -ac 2 -f flv");
    ASSERT_FALSE(path.empty()) << name;
    start_clean();
    in_main_window([&](Cmaindialog& d) {
      add_file(d, path);
      ASSERT_TRUE(analysis_done());
      ASSERT_EQ(g_infile_count, 1) << name;
      EXPECT_TRUE(msgbox_record::shown().empty()) << name;
      EXPECT_EQ(g_infile_table[0].width, CLIP_W) << name;
      EXPECT_EQ(expect_key_frame_thumbnails(path, g_infile_table[0]), 5) << name;  // 50 frames, a key frame every 12
    });
    end_clean();
  }
}

TEST_F(Analysis, AnMp3FileIsIndexedFrameByFrameWithItsPcmAndLevels) {
  const mp3_case cases[] = {{44100, 2, "128k", 768}, {22050, 1, "32k", 384}, {11025, 1, "16k", 176}};
  for (const mp3_case& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(mp3_block_size(c.rate), c.block);
    // Without a Xing frame ffmpeg decodes every frame whole (nothing trimmed), as ours does.
    const std::string mp3 = zarvtest::ffmpeg_make(
        "配乐" + std::to_string(c.rate) + ".mp3",
        "-f lavfi -i \"aevalsrc=0.7*sin(2*PI*550*t)*mod(t\\,1.5)/1.5:s=" + std::to_string(c.rate) +
            ":c=" + (c.channels == 2 ? "stereo" : "mono") + "\" -t 5 -c:a libmp3lame -b:a " + c.bit_rate +
            " -write_xing 0 -f mp3");
    ASSERT_FALSE(mp3.empty());
    // Each rate starts from an empty editor: the previous rate's file, still
    // in the saved file list with its index files, would come back with it.
    end_clean();
    start_clean();
    in_main_window([&](Cmaindialog& d) {
      add_file(d, mp3);
      ASSERT_TRUE(analysis_done());
      ASSERT_EQ(g_infile_count, 1);
      EXPECT_TRUE(msgbox_record::shown().empty());
      const infile_rec& f = g_infile_table[0];
      aidx_file audio;
      ASSERT_EQ(aidx_read(f.audio_index_path, audio), INDEX_READ_OK);
      EXPECT_EQ(audio.header.sound_format, 2);
      EXPECT_EQ(audio.header.sample_rate, c.rate);
      EXPECT_EQ(audio.header.channels, c.channels);

      // The analysis starts at the probe's first frame; ffprobe's packets from there on.
      const auto packets = zarvtest::ffprobe_rows(mp3, "-select_streams a -show_entries packet=pos,size");
      const int first = first_packet_at(packets, f.data_offset);
      ASSERT_GE(first, 0);
      const int n = std::min<int>(int(packets.size()) - first, f.frame_count);
      ASSERT_GE(n, int(packets.size()) - first - 1);  // the probe's count of frames
      ASSERT_EQ(int(audio.entries.size()), n);
      const zarvtest::bytes pcm = ffmpeg_pcm(mp3, "配乐.s16");
      const int frame_bytes = (c.rate < 32000 ? 576 : 1152) * c.channels * 2;
      std::vector<std::uint8_t> kept(PCM_BLOCK_CAPACITY);
      for (int i = 0; i < n; ++i) {
        const aidx_entry_rec& e = audio.entries[std::size_t(i)];
        const auto& packet = packets[std::size_t(first + i)];  // ffprobe's csv row: size, pos
        ASSERT_EQ(e.length, std::stoi(packet[0])) << "frame " << i;
        ASSERT_EQ(e.offset, std::stoi(packet[1])) << "frame " << i;
        ASSERT_EQ(e.pcm_start, i * frame_bytes);
        ASSERT_EQ(e.pcm_end, (i + 1) * frame_bytes);
        EXPECT_EQ(e.time_ms, int(double(i * frame_bytes) / (c.rate * c.channels * 2) * 1000));
        ASSERT_EQ(pcm_cache_load(e, kept.data(), int(kept.size())), frame_bytes) << "frame " << i;
        ASSERT_EQ(e.level_count, 1);
        const pcm_levels own = pcm_measure_levels(kept.data(), frame_bytes, c.channels);
        EXPECT_EQ(e.levels_left[0], own.left);
        // ffmpeg decoded the frames before the first too; the first two of
        // ours lack the bit reservoir those frames filled.
        const long long skipped = (long long)first * frame_bytes;
        if (first > 0 && i < 2) continue;
        const pcm_levels ref = reference_levels(pcm, skipped + e.pcm_start, skipped + e.pcm_end, c.channels);
        expect_level_near(e.levels_left[0], ref.left, "frame " + std::to_string(i));
        if (c.channels == 1) {
          EXPECT_EQ(e.levels_right[0], 0);
        } else {
          expect_level_near(e.levels_right[0], ref.right, "right, frame " + std::to_string(i));
        }
      }
    });
    end_clean();
  }
}

TEST_F(Analysis, ATruncatedMp3IsIndexedToItsLastWholeFrame) {
  const std::string mp3 = zarvtest::ffmpeg_make(
      "截断.mp3",
      "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 3 -c:a libmp3lame -b:a 128k -write_xing 0 -f mp3");
  ASSERT_FALSE(mp3.empty());
  zarvtest::bytes bytes = zarvtest::read_file(mp3);
  const auto packets = zarvtest::ffprobe_rows(mp3, "-select_streams a -show_entries packet=pos,size");
  ASSERT_GT(packets.size(), 50u);
  // Cut in the middle of frame 40.
  const std::size_t cut = std::stoul(packets[40][1]) + std::stoul(packets[40][0]) / 2;
  bytes.resize(cut);
  zarvtest::write_file(mp3, bytes);
  in_main_window([&](Cmaindialog& d) {
    add_file(d, mp3);
    ASSERT_TRUE(analysis_done());
    ASSERT_EQ(g_infile_count, 1);
    aidx_file audio;
    ASSERT_EQ(aidx_read(g_infile_table[0].audio_index_path, audio), INDEX_READ_OK);
    const int first = first_packet_at(packets, g_infile_table[0].data_offset);
    ASSERT_GE(first, 0);
    ASSERT_EQ(int(audio.entries.size()), 40 - first);
    const aidx_entry_rec& last = audio.entries.back();
    EXPECT_EQ(last.offset + last.length, std::stoi(packets[40][1]));
  });
}

TEST_F(Analysis, ADamagedIndexIsRefusedAndKept) {
  in_main_window([&](Cmaindialog& d) {
    add_file(d, clip_flv);
    ASSERT_TRUE(analysis_done());
    const infile_rec& f = g_infile_table[0];
    // The entry count says far more entries than the file holds.
    for (const char* path : {f.video_index_path, f.audio_index_path}) {
      SCOPED_TRACE(path);
      const zarvtest::bytes good = zarvtest::read_file(path);
      zarvtest::bytes bad = good;
      bad[16 + 3] = 0x40;  // both headers keep their entry count at byte 16
      zarvtest::write_file(path, bad);
      analyse_again(d, 0);
      EXPECT_TRUE(told("已损坏")) << "no message";
      EXPECT_EQ(zarvtest::read_file(path), bad);
      zarvtest::write_file(path, good);
    }
  });
}

TEST_F(Analysis, ATruncatedSourceIsRefusedWithAMessageAndWhatWasReadIsKept) {
  const std::string clip = make_clip("截断片段.flv", 4);
  ASSERT_FALSE(clip.empty());
  in_main_window([&](Cmaindialog& d) {
    add_file(d, clip);
    ASSERT_TRUE(analysis_done());
    const infile_rec& f = g_infile_table[0];
    // The index back in its first form, then the source cut at half.
    vidx_file video;
    ASSERT_EQ(vidx_read(f.video_index_path, false, video), INDEX_READ_OK);
    for (vidx_entry_rec& e : video.entries) thumb_clear(e);
    ASSERT_EQ(
        vidx_replace(f.video_index_path, video.header, video.entries.data(), int(video.entries.size()), nullptr, 0),
        INDEX_REPLACE_OK);
    const int cut_frame = int(video.entries.size()) / 2;
    zarvtest::bytes bytes = zarvtest::read_file(clip);
    bytes.resize(std::size_t(video.entries[std::size_t(cut_frame)].offset) + 10);
    zarvtest::write_file(clip, bytes);

    analyse_again(d, 0);
    EXPECT_TRUE(told("已损坏或不完整"));
    vidx_file after;
    ASSERT_EQ(vidx_read(f.video_index_path, false, after), INDEX_READ_OK);
    ASSERT_EQ(after.entries.size(), video.entries.size());
    for (int k = 0; k < int(after.entries.size()); ++k) {
      const vidx_entry_rec& e = after.entries[std::size_t(k)];
      if (e.frame_type != 1) continue;
      if (k < cut_frame)
        EXPECT_GT(e.thumb_len, 0) << "key frame " << k << " lies before the cut";
      else
        EXPECT_EQ(e.thumb_len, 0) << "key frame " << k << " lies after the cut";
    }
  });
}

// While an analysis runs, a second one is refused by the window, the
// table-changing commands by the main window, and the jobs of an open
// source window (they decode with the same libraries); the window shows the
// progress meanwhile.
TEST_F(Analysis, OneAnalysisAtATimeAndTheTablesAndDecodersWaitForIt) {
  const std::string long_clip = make_clip("长片段.flv", 40);
  const std::string third = make_clip("第三片段.flv", 2);
  ASSERT_FALSE(long_clip.empty());
  ASSERT_FALSE(third.empty());
  in_main_window([&](Cmaindialog& d) {
    // The short clip's windows open in slot 0.
    add_file(d, clip_flv);
    open_file_windows(d, 0);
    ASSERT_EQ(g_slot_count, 1);
    Csourcewindow& video = *g_slot_table[0].video_wnd;
    int jobs_run = 0;
    auto job = [&](source_job_report&) {
      ++jobs_run;
      return 0;
    };

    add_file(d, long_clip, false);
    Canalysisdlg& a = *g_analysis_wnd;
    ASSERT_TRUE(ui_test::pump_until([&] { return a.running() && IsWindowVisible(a.m_hWnd); }, 120000));
    ASSERT_TRUE(ui_test::pump_until([&] { return a.phase_bar.SendMessage(PBM_GETPOS) > 100; }, 120000));
    ui_test::render_to_png(a.m_hWnd, "analysis_dlg.png");

    EXPECT_EQ(a.start_analysis(), -1);
    EXPECT_FALSE(video.start_job(job, [](int) {}));
    add_file(d, third, false);  // refused: the file table waits
    EXPECT_EQ(g_infile_count, 2);
    EXPECT_NE(platform_window_text(d.status_label.m_hWnd).find("正在分析"), std::string::npos);

    ASSERT_TRUE(analysis_done());
    EXPECT_TRUE(video.start_job(job, [](int) {}));
    ASSERT_TRUE(ui_test::pump_until([&] { return video.busy == 0; }, 120000));
    EXPECT_EQ(jobs_run, 1);
    add_file(d, third);
    EXPECT_EQ(g_infile_count, 3);
  });
}

// The editor closed while an analysis runs: the analysis is stopped and
// joined before the tables go, and leaves the index as it was.
TEST_F(Analysis, ClosingTheEditorStopsTheAnalysis) {
  const std::string long_clip = make_clip("关闭片段.flv", 40);
  ASSERT_FALSE(long_clip.empty());
  std::string index_path;
  zarvtest::bytes first_form;
  in_main_window(
      [&](Cmaindialog& d) {
        add_file(d, long_clip, false);
        index_path = g_infile_table[0].video_index_path;
        first_form = zarvtest::read_file(index_path);
        g_infile_table[0].listed = 1;  // keep its index files at exit
      },
      false);
  EXPECT_EQ(g_analysis_wnd, nullptr);
  // Either stopped before its rewrite (the first form kept) or done: never half written.
  vidx_file video;
  ASSERT_EQ(vidx_read(index_path.c_str(), false, video), INDEX_READ_OK);
  if (zarvtest::read_file(index_path) != first_form) {
    for (const vidx_entry_rec& e : video.entries) EXPECT_TRUE(e.frame_type != 1 || e.thumb_len > 0);
  }
  index_file_remove(index_path.c_str());
}

}  // namespace
