/*
 * Exercises the data behind a video edit window: opening a unit copies its frames, sound packets
 * and effects into video_edit_data, rendering fills one strip of compressed thumbnails per effect,
 * and confirming writes the working effects back. Strip 0 holds the input pictures and strip n + 1
 * the result after effect n, so most expectations follow a grey value from strip to strip. The
 * compression routines are passed in as callbacks. Later tests run the same rendering on a worker
 * thread, where the effect lists are changed only under the worker's hold and strips are read once
 * it is idle.
 */
#include "videoedit/video_edit_data.h"
#include "videoedit/video_edit_worker.h"
#include "project/index_files.h"
#include "zarvtest/files.h"
#include "video_edit_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "picture/rgbimage.h"

namespace {

using namespace video_edit_fixture;

TEST(VideoEditData, OpeningCopiesTheUnitsFramesAndSound) {
  const source_fixture fixture;
  unit_holder held({effect(VEFFECT_INVERT, 12, 16)});
  video_edit_data data;
  ASSERT_EQ(video_edit_open(data, held.unit, fixture.source(), true, 320, 240, z_uncompress), VIDEO_EDIT_OPEN_OK);
  EXPECT_EQ(data.frame_count, 20);
  EXPECT_EQ(data.first_frame, 10);
  EXPECT_EQ(data.first_time, 1400);
  // One strip for the input and one for the single effect. Only strip 0 is filled by opening;
  // strip 1 stays empty and no frame counts as done until a render has run.
  EXPECT_EQ(data.strips.strip_count(), 2);
  for (int f = 0; f < 20; ++f) {
    EXPECT_FALSE(data.done(f));
    EXPECT_EQ(data.strips.get(0, f), fixture.packed_thumbs[static_cast<std::size_t>(10 + f)]);
    EXPECT_FALSE(data.strips.has(1, f));
    ASSERT_EQ(data.thumbs[static_cast<std::size_t>(f)].size(), TIMELINE_THUMB_BYTES);
    // The fixture's grey is 10 plus the source frame number, and frame f here is source frame 10 +
    // f: f = 0 gives 20, f = 19 gives 39.
    EXPECT_EQ(data.thumbs[static_cast<std::size_t>(f)][100], 20 + f);
  }
  ASSERT_EQ(data.chunks.size(), 30u);
  EXPECT_EQ(data.chunks[0].time_ms, 1130);
  EXPECT_EQ(data.total_columns, 30);
  EXPECT_EQ(data.level_max.left, 300);
  EXPECT_EQ(data.level_max.right, 500);
  EXPECT_FALSE(data.sound_requested);
  // The copies are the window's own: the source may go away.
  EXPECT_NE(data.chunks[0].payload.data(), fixture.payloads[5].data());
}

// One bad thumbnail does not make the open fail. With the unit starting at source frame 5, source
// frame 7 lands at index 2, where both the raw picture and the recorded length end up empty.
TEST(VideoEditData, AThumbnailThatDoesNotDecompressLeavesItsFrameWithoutPicture) {
  const source_fixture fixture;
  unit_holder held({});
  held.unit.video_start = 5;
  video_edit_data data;
  ASSERT_EQ(video_edit_open(data, held.unit, fixture.source(), true, 320, 240, z_uncompress), VIDEO_EDIT_OPEN_OK);
  EXPECT_TRUE(data.thumbs[2].empty());  // source frame 7
  EXPECT_EQ(data.frames[2].thumb_len, 0);
  EXPECT_EQ(data.strips.strip_count(), 1);
  EXPECT_EQ(data.working.size(), 0);
}

TEST(VideoEditData, RangesOutsideTheSourceAndTooManyEffectsAreRefused) {
  const source_fixture fixture;
  // Ends are exclusive and may equal the source's size: video end 40 and audio end 60 pass, while
  // 41 and 61 are refused. Negative starts are refused too, and so is the empty range 20..20.
  struct bad {
    int video_start, video_end, audio_start, audio_end, result;
  } cases[] = {
      {10, 41, 5, 35, VIDEO_EDIT_BAD_RANGE},  {-1, 20, 5, 35, VIDEO_EDIT_BAD_RANGE},
      {20, 20, 5, 35, VIDEO_EDIT_BAD_RANGE},  {10, 30, 5, 61, VIDEO_EDIT_BAD_RANGE},
      {10, 30, -2, 35, VIDEO_EDIT_BAD_RANGE}, {10, 40, 0, 60, VIDEO_EDIT_OPEN_OK},
  };
  for (const bad& c : cases) {
    unit_holder held({});
    held.unit.video_start = c.video_start;
    held.unit.video_end = c.video_end;
    held.unit.audio_start = c.audio_start;
    held.unit.audio_end = c.audio_end;
    video_edit_data data;
    EXPECT_EQ(video_edit_open(data, held.unit, fixture.source(), true, 320, 240, z_uncompress), c.result)
        << c.video_start << ".." << c.video_end << " " << c.audio_start << ".." << c.audio_end;
  }
  // The ranges are valid here, so the 32 records alone cause the refusal, which has its own result
  // code and a message that is not empty.
  unit_holder crowded(std::vector<veffect_rec>(32, effect(VEFFECT_INVERT, 10, 20)));
  video_edit_data data;
  EXPECT_EQ(video_edit_open(data, crowded.unit, fixture.source(), true, 320, 240, z_uncompress), VIDEO_EDIT_TOO_MANY);
  EXPECT_STRNE(video_edit_open_message(VIDEO_EDIT_TOO_MANY), "");
}

// With the sound argument false, the unit's time span is divided evenly over its packets: 1000 ms
// over 4 packets gives times 0, 250, 500 and 750.
TEST(VideoEditData, ASilentUnitGetsEvenPlaceholderPackets) {
  const source_fixture fixture;
  unit_holder held({});
  held.unit.audio_start = 0;
  held.unit.audio_end = 4;
  held.unit.audio_start_ms = 0;
  held.unit.audio_end_ms = 1000;
  video_edit_data data;
  ASSERT_EQ(video_edit_open(data, held.unit, fixture.source(), false, 320, 240, z_uncompress), VIDEO_EDIT_OPEN_OK);
  ASSERT_EQ(data.chunks.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(data.chunks[static_cast<std::size_t>(i)].time_ms, 250 * i);
    EXPECT_EQ(data.chunks[static_cast<std::size_t>(i)].left, std::vector<std::int16_t>{0});
  }
  EXPECT_EQ(data.total_columns, 4);
  // The level maximum is 100 although every placeholder sample is 0, so it is not simply the
  // largest sample found.
  EXPECT_EQ(data.level_max.left, 100);
  EXPECT_FALSE(data.sound_requested);
}

TEST(VideoEditData, SoundWithoutPcmIsAskedForOnlyFromFourPacketsOn) {
  source_fixture fixture;
  // The packets stay listed but carry no data. This has to happen before the open, which reads
  // them; the fixture is therefore not const here.
  for (aidx_entry_rec& p : fixture.packets) p.data_len = 0;
  for (int packets : {3, 4}) {
    unit_holder held({});
    held.unit.audio_end = held.unit.audio_start + packets;
    video_edit_data data;
    ASSERT_EQ(video_edit_open(data, held.unit, fixture.source(), true, 320, 240, z_uncompress), VIDEO_EDIT_OPEN_OK);
    // Three packets without data leave the request unset, four set it. The range is still opened
    // in both cases.
    EXPECT_EQ(data.sound_requested, packets == 4);
    EXPECT_EQ(data.chunks[0].columns(), 0);  // no payload: no levels either
  }
}

TEST(VideoEditData, ThePreviewListHoldsPicturesAtThumbnailScale) {
  // An animated GIF record of 5 pictures of 100 x 50 in a 320 x 240 source.
  veffect_rec gif = effect(VEFFECT_GIF, 10, 20);
  gif.motion = 5;
  gif.pic_w = 100;
  gif.pic_h = 50;
  // Five pictures one after the other, each 50 rows of 100 pixels at 3 bytes: 5 * 300 * 50 = 75000
  // bytes.
  gif.extra_len = 5 * 300 * 50;
  gif.extra = std::malloc(static_cast<std::size_t>(gif.extra_len));
  std::memset(gif.extra, 0x40, static_cast<std::size_t>(gif.extra_len));
  veffect_rec scaled;
  ASSERT_TRUE(video_edit_scale_record(gif, 320, 240, scaled));
  EXPECT_EQ(scaled.pic_w, 60);
  EXPECT_EQ(scaled.pic_h, 26);
  // The scaled block keeps all five pictures: 5 * (60 * 3) * 26 = 23400 bytes. The next check
  // reads close to its end, so the last picture must have been filled as well.
  EXPECT_EQ(scaled.extra_len, 23400);
  EXPECT_EQ(static_cast<std::uint8_t*>(scaled.extra)[23399 - 3], 0x40);
  // The scaled record has a block of its own that the caller frees. After the refusal below, extra
  // is null and there is nothing to free.
  std::free(scaled.extra);

  // A record whose block is shorter than its sizes say gets no picture.
  gif.extra_len = 5 * 300 * 50 - 1;
  EXPECT_FALSE(video_edit_scale_record(gif, 320, 240, scaled));
  EXPECT_EQ(scaled.extra, nullptr);
  gif.extra_len = 5 * 300 * 50;
  std::free(gif.extra);
}

TEST(VideoEditData, ConfirmWritesBackOnlyTheWorkingVideoEffects) {
  const source_fixture fixture;
  veffect_rec picture = effect(VEFFECT_PICTURE, 11, 19);
  picture.pic_w = 4;
  picture.pic_h = 2;
  picture.extra_len = 24;
  picture.extra = std::malloc(24);
  std::memset(picture.extra, 0x11, 24);
  unit_holder held({effect(VEFFECT_INVERT, 12, 16), picture});
  video_edit_data data;
  ASSERT_EQ(video_edit_open(data, held.unit, fixture.source(), true, 320, 240, z_uncompress), VIDEO_EDIT_OPEN_OK);
  // Only the preview copy is reduced, here from 4 pixels wide to 2. The working copy keeps the
  // full 24 bytes (4 * 3 * 2), which is what the write-back must return to the unit.
  EXPECT_EQ(data.preview[1].pic_w, 2);

  // The window deletes the first effect and changes the picture's range.
  data.working.erase(0);
  data.working[0].start_frame = 14;
  held.unit.audio_start_ms = 777;  // changed elsewhere meanwhile: kept
  ASSERT_TRUE(video_edit_write_back(data, held.unit));
  ASSERT_EQ(held.unit.veffect_count, 1);
  EXPECT_EQ(held.unit.veffects[0].kind, VEFFECT_PICTURE);
  EXPECT_EQ(held.unit.veffects[0].start_frame, 14);
  ASSERT_EQ(held.unit.veffects[0].extra_len, 24);
  EXPECT_NE(held.unit.veffects[0].extra, data.working[0].extra);  // its own block
  EXPECT_EQ(static_cast<std::uint8_t*>(held.unit.veffects[0].extra)[23], 0x11);
  EXPECT_EQ(held.unit.audio_start_ms, 777);
}

TEST(VideoEditData, StripsFollowTheEffectsWhenOneIsDeletedOrMoved) {
  timeline_strips strips;
  strips.reset(4, 2);
  // Each strip stores its own number at frame 1, so the contents show where a strip has moved.
  for (int s = 0; s < 4; ++s) strips.set(s, 1, {static_cast<std::uint8_t>(s)});
  strips.erase(1);  // effect 1's strip (2) goes, 3 moves down
  EXPECT_EQ(strips.strip_count(), 3);
  EXPECT_EQ(strips.get(2, 1), std::vector<std::uint8_t>{3});
  // Arguments are effect indexes, one below the strip index. The strips read 0, 1, 3 before the
  // swap and 0, 3, 1 after it; insert(0) then makes them 0, empty, 3, 1, with the input strip
  // still in front.
  strips.swap(0, 1);
  EXPECT_EQ(strips.get(1, 1), std::vector<std::uint8_t>{3});
  EXPECT_EQ(strips.get(2, 1), std::vector<std::uint8_t>{1});
  strips.insert(0);
  EXPECT_FALSE(strips.has(1, 1));
  EXPECT_EQ(strips.get(0, 1), std::vector<std::uint8_t>{0});
  // Indexes out of range are ignored. In particular -1 does not remove strip 0, although effect
  // index plus one would point there.
  strips.erase(-1);
  strips.erase(9);
  EXPECT_EQ(strips.strip_count(), 4);
  EXPECT_TRUE(strips.get(7, 0).empty());
}

class TimelineRender : public ::testing::Test {
protected:
  source_fixture fixture;
  video_edit_data data;
  // The unit lives only for this call, so whatever a test renders later must come from the copies
  // in data. The function returns void because gtest's fatal assertions require it.
  void open(std::vector<veffect_rec> effects) {
    unit_holder held(std::move(effects));
    ASSERT_EQ(video_edit_open(data, held.unit, fixture.source(), true, 320, 240, z_uncompress), VIDEO_EDIT_OPEN_OK);
  }
  // Covers every frame of the unit. from_row is the strip whose picture a pass starts from, and
  // force decides whether the effects below that row are applied too.
  timeline_render_options options(int from_row, bool force) {
    timeline_render_options o;
    o.end = data.frame_count;
    o.from_row = from_row;
    o.force = force;
    o.compress = z_compress;
    o.uncompress = z_uncompress;
    return o;
  }
};

TEST_F(TimelineRender, EachStripHoldsTheFramesAfterItsEffectAndThoseBefore) {
  // Invert frames 12..15, then invert again 14..17 (frames 14, 15 come back).
  open({effect(VEFFECT_INVERT, 12, 16), effect(VEFFECT_INVERT, 14, 18)});
  // The return value equals the number of frames, all of which are rendered in this pass.
  EXPECT_EQ(timeline_render(data, options(0, false)), 20);
  for (int f = 0; f < 20; ++f) {
    SCOPED_TRACE(f);
    const int a = 10 + f;
    const int grey = 20 + f;
    // Effect ends are exclusive. Frame 14 (grey 24) lies in both ranges: strip 1 holds 231 and
    // strip 2 is back at 24. Frame 16 (grey 26) lies only in the second: strip 1 holds 26, strip 2
    // holds 229.
    const bool in0 = a >= 12 && a < 16, in1 = a >= 14 && a < 18;
    EXPECT_TRUE(data.done(f));
    const std::vector<std::uint8_t> s1 = unpack(data.strips.get(1, f));
    const std::vector<std::uint8_t> s2 = unpack(data.strips.get(2, f));
    ASSERT_EQ(s1.size(), TIMELINE_THUMB_BYTES);
    ASSERT_EQ(s2.size(), TIMELINE_THUMB_BYTES);
    EXPECT_EQ(s1[500], in0 ? 255 - grey : grey);
    EXPECT_EQ(s2[500], (in0 != in1) ? 255 - grey : grey);
    if (!in0 && !in1) {
      EXPECT_EQ(data.strips.get(2, f), data.strips.get(0, f));  // the source's own bytes
    }
  }
  // Rendering must not leave its running state in the working record, which is later written back.
  EXPECT_EQ(data.working[0].started, 0);
}

TEST_F(TimelineRender, WithoutForceEffectsBelowTheRowAreNotAppliedAgain) {
  open({effect(VEFFECT_INVERT, 10, 30), effect(VEFFECT_INVERT, 10, 30), effect(VEFFECT_INVERT, 10, 30)});
  // Strips 1 and 2 hold marker pictures: a pass from row 2 keeps them and
  // applies only effect 2, to strip 2's picture.
  const std::vector<std::uint8_t> marker(TIMELINE_THUMB_BYTES, 77);
  for (int f = 0; f < 20; ++f) {
    data.strips.set(1, f, pack(marker));
    data.strips.set(2, f, pack(marker));
  }
  timeline_render(data, options(2, false));
  EXPECT_EQ(unpack(data.strips.get(1, 3))[0], 77);
  EXPECT_EQ(unpack(data.strips.get(2, 3))[0], 77);
  EXPECT_EQ(unpack(data.strips.get(3, 3))[0], 255 - 77);
  // Forced, every effect is applied again on top of the input.
  timeline_render(data, options(2, true));
  // The forced pass starts from the marker and not from strip 0. Effect 0 turns 77 into 178 for
  // strip 1, and effect 1 turns it back to 77 for strip 2.
  EXPECT_EQ(unpack(data.strips.get(1, 3))[0], 255 - 77);
  EXPECT_EQ(unpack(data.strips.get(2, 3))[0], 77);
}

TEST_F(TimelineRender, TheBackgroundPassSkipsFinishedFramesAndStopsWhenAsked) {
  open({effect(VEFFECT_INVERT, 10, 30)});
  // Frame 0 is marked done without a picture in strip 1, so a strip still empty afterwards proves
  // that the pass skipped it.
  data.set_done(0, true);
  struct counter {
    int polls = 0;
  } c;
  timeline_render_options o = options(0, false);
  o.skip_done = true;
  o.context = &c;
  // Allows nine polls and refuses from the tenth on. The lambda captures nothing and reaches its
  // counter through the context pointer.
  o.keep_going = [](void* context) { return ++static_cast<counter*>(context)->polls < 10; };
  timeline_render(data, o);
  EXPECT_FALSE(data.strips.has(1, 0));  // already done: left alone
  EXPECT_TRUE(data.strips.has(1, 1));
  EXPECT_FALSE(data.done(19));  // stopped long before the end
  EXPECT_FALSE(data.strips.has(1, 19));
}

// A second video found in the file list gives its record the frames of
// its index, with pictures only for the record's part.
TEST(VideoEditOverlayFrames, ASecondVideoKeepsThePicturesOfItsPartOnly) {
  // The file list is reached through free functions and outlives the test, so it is set up afresh
  // here and again at the end.
  project_tables_init();
  zarvtest::temp_dir dir;
  const std::string index = dir.file("second.dat");
  std::vector<std::vector<std::uint8_t>> pictures(30, std::vector<std::uint8_t>(40, 7));
  std::vector<vidx_entry_rec> entries(30);
  for (int i = 0; i < 30; ++i) {
    std::memset(&entries[i], 0, sizeof entries[i]);
    entries[i].time_ms = 40 * i;
    entries[i].thumb_len = 40;
    // The entries only point into pictures, which must stay alive until the index has been
    // written.
    entries[i].thumb = pictures[i].data();
  }
  std::FILE* out = std::fopen(index.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  vidx_header_rec header;
  header.width = 320;
  header.height = 240;
  ASSERT_TRUE(vidx_write(out, header, entries.data(), 30, nullptr, 0));
  // Closing flushes the index to disk before it is read back by path.
  std::fclose(out);
  infile_rec file{};
  std::snprintf(file.path, sizeof file.path, "%s", "/media/second.flv");
  std::snprintf(file.video_index_path, sizeof file.video_index_path, "%s", index.c_str());
  file.media_kind = 4000 + 2 * 256 + 3;
  ASSERT_EQ(infile_table_add(file), 0);

  veffect_rec second = effect(VEFFECT_SECOND_VIDEO, 10, 20);
  std::snprintf(second.second_video_path, sizeof second.second_video_path, "%s", "/media/second.flv");
  second.param1 = 10;
  second.param2 = 20;
  ASSERT_EQ(video_edit_copy_overlay_frames(second), 0);
  // For this kind of record extra_len counts index entries, not bytes. All 30 entries are copied,
  // but only 10 to 19, the part given by param1 and param2, carry a picture.
  ASSERT_EQ(second.extra_len, 30);
  const auto* copied = static_cast<const vidx_entry_rec*>(second.extra);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(copied[i].time_ms, 40 * i);
    EXPECT_EQ(copied[i].thumb != nullptr, i >= 10 && i < 20) << i;
  }
  // In a list the copy goes with the record.
  effect_list list;
  list.append(second);

  // An index that cannot be read is a failure; a file nobody lists, no frames.
  veffect_rec broken = second;
  // Clears the copied pointer and count so that the calls below start without frames and do not
  // refer to the block of second.
  broken.extra = nullptr;
  broken.extra_len = 0;
  std::remove(index.c_str());
  EXPECT_EQ(video_edit_copy_overlay_frames(broken), -1);
  EXPECT_EQ(broken.extra_len, 0);
  std::snprintf(broken.second_video_path, sizeof broken.second_video_path, "%s", "/media/other.flv");
  EXPECT_EQ(video_edit_copy_overlay_frames(broken), 0);
  EXPECT_EQ(broken.extra, nullptr);
  project_tables_init();
}

// The worker renders on its own thread; the test reads the strips once it
// has nothing left to do.
class VideoEditWorker : public TimelineRender {
protected:
  // Atomic because the worker's thread increments it while the test thread reads it.
  std::atomic<int> ends{0};
  static void on_progress(void* context, int frame) {
    if (frame == 0) ++static_cast<VideoEditWorker*>(context)->ends;
  }
  // Polls every 10 ms for up to 1000 rounds, about ten seconds, so a worker that never becomes
  // idle fails the test instead of hanging it.
  bool wait_idle(video_edit_worker& worker) {
    for (int i = 0; i < 1000; ++i) {
      if (worker.idle()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Returns -1 for a missing picture, a value that no real byte can have, so it cannot pass for a
  // black pixel.
  int strip_pixel(int strip, int f) {
    const std::vector<std::uint8_t> raw = unpack(data.strips.get(strip, f));
    return raw.empty() ? -1 : raw[0];
  }
};

TEST_F(VideoEditWorker, KeepsTheStripsUpToDateAsTheEffectsChange) {
  open({effect(VEFFECT_INVERT, 12, 16)});
  video_edit_worker worker;
  ASSERT_TRUE(worker.start(data, z_compress, z_uncompress, on_progress, this));
  // A worker that is already running refuses a second start and carries on with the first.
  EXPECT_FALSE(worker.start(data, z_compress, z_uncompress, on_progress, this));
  ASSERT_TRUE(wait_idle(worker));
  // Frame 3 is source frame 13, grey 23, inside 12..15 and so inverted to 232. Frame 8 is source
  // frame 18, grey 28, outside the range and unchanged.
  EXPECT_EQ(strip_pixel(1, 3), 255 - 23);
  EXPECT_EQ(strip_pixel(1, 8), 28);
  EXPECT_GE(ends.load(), 1);

  // The window moves the effect to frames 16..19 and asks for a refresh.
  {
    // Both lists change under one hold, so the worker cannot see them disagree. The hold ends with
    // this block, before the new pass is requested and waited for.
    auto hold = worker.hold_lists();
    data.working[0].start_frame = data.preview[0].start_frame = 16;
    data.working[0].end_frame = data.preview[0].end_frame = 20;
  }
  worker.request(0);
  ASSERT_TRUE(wait_idle(worker));
  // The old range must be undone as well as the new one drawn: frame 3 returns to its source grey
  // 23, and frame 8 now inverts from 28 to 227.
  EXPECT_EQ(strip_pixel(1, 3), 23);
  EXPECT_EQ(strip_pixel(1, 8), 255 - 28);
  for (int f = 0; f < data.frame_count; ++f) EXPECT_TRUE(data.done(f)) << f;
  worker.stop();
  EXPECT_FALSE(worker.running());
}

TEST_F(VideoEditWorker, StopsAtOnceInTheMiddleOfAPass) {
  open({effect(VEFFECT_BLUR, 10, 30), effect(VEFFECT_SHARPEN, 10, 30)});
  video_edit_worker worker;
  // The progress callback is optional; null is accepted for it and its context.
  ASSERT_TRUE(worker.start(data, z_compress, z_uncompress, nullptr, nullptr));
  const auto before = std::chrono::steady_clock::now();
  // Called without waiting for idle, so the blur and sharpen pass over 20 frames may still be
  // under way. The stop must return within two seconds and leave the worker not running.
  worker.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  EXPECT_FALSE(worker.running());
}

}  // namespace
