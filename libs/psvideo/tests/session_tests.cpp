// The session exports: their ranges, the settings they store and the
// capture buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "display_driver.h"
#include "psvideo_state.h"
#include "stream_fixtures.h"
#include "zarvpsvideo.h"

namespace {

// Each test gets its own session in capture mode. If opening fails, the fatal assertion in SetUp
// skips the test body, but TearDown still runs.
struct Session : ::testing::Test {
  void SetUp() override { ASSERT_EQ(open_session(1), 0); }
  void TearDown() override { mpeg_close(); }
};

TEST_F(Session, ChunkLengthAndModeAreChecked) {
  std::vector<unsigned char> chunk(4097, 0);
  mpeg_setstreammode(PSVIDEO_VIDEO_ES);
  // 4096 is the largest chunk taken. One byte more or a negative length gives -1 before the mode
  // matters.
  EXPECT_EQ(mpeg_readdata(chunk.data(), 4096), 0);
  EXPECT_EQ(mpeg_readdata(chunk.data(), 4097), -1);
  EXPECT_EQ(mpeg_readdata(chunk.data(), -1), -1);
  for (int mode : {7, 8, 9, 12}) {
    mpeg_setstreammode(mode);
    EXPECT_EQ(mpeg_readdata(chunk.data(), 100), -1) << mode;
  }
  // With the PID cleared there is no PMT to look for, so even a chunk of exactly one packet length
  // is refused.
  psv().pmt_pid = 0;
  mpeg_setstreammode(PSVIDEO_TS_FIND_PMT);
  EXPECT_EQ(mpeg_readdata(chunk.data(), 188), -1);
}

TEST_F(Session, SettersStoreWithinTheirRanges) {
  psvideo_state_rec& s = psv();
  // A PID has 13 bits, so 8191 is the highest, and 0 is refused because the PAT uses it.
  EXPECT_EQ(mpeg_setvideopid(0), -1);
  EXPECT_EQ(mpeg_setvideopid(8192), -1);
  EXPECT_EQ(mpeg_setvideopid(8191), 0);
  EXPECT_EQ(s.video_pid, 8191);
  // A zero x refuses the call, and disp_x still holds its earlier 10.
  EXPECT_EQ(mpeg_setdisp(0, 5, 5, 5), -1);
  EXPECT_EQ(s.disp_x, 10);
  EXPECT_EQ(mpeg_setdisp(1, 2, 3, 4), 0);
  EXPECT_EQ(s.disp_w, 3);

  mpeg_setplaymode(2);
  // An unknown play mode is ignored: the 2 set just before stays.
  mpeg_setplaymode(10);
  EXPECT_EQ(s.play_mode, 2);
  mpeg_setplaymode(PSVIDEO_PLAY_NO_VIDEO);
  EXPECT_EQ(s.play_mode, PSVIDEO_PLAY_NO_VIDEO);

  // The stream mode also selects the sound decoder: audio_kind is 2 for AC-3 and 1 for MPEG audio.
  mpeg_setstreammode(PSVIDEO_PROGRAM_AC3);
  EXPECT_EQ(s.audio_kind, 2);
  mpeg_setstreammode(PSVIDEO_PROGRAM);
  EXPECT_EQ(s.audio_kind, 1);

  // A class name longer than its field is cut to 79 characters.
  const std::string long_name(300, 'x');
  mpeg_setclassname(long_name.c_str());
  EXPECT_EQ(std::string(s.class_name), long_name.substr(0, 79));
}

TEST_F(Session, OverlayTextAndBlinkPeriod) {
  psvideo_state_rec& s = psv();
  EXPECT_EQ(std::string(s.overlay_text), "Quvel演示");
  // The packed word is the blink period plus 256 times the text length in bytes. Five Latin
  // letters and two three-byte UTF-8 characters make 11, and the period is 0.
  EXPECT_EQ(s.overlay_packed, 256 * 11);
  mpeg_setdispstr(std::string(255, 'a').c_str());
  EXPECT_EQ(s.overlay_len, 255);
  // Unlike the class name, a text that is too long is not cut: 256 characters leave the overlay
  // empty.
  mpeg_setdispstr(std::string(256, 'a').c_str());
  EXPECT_EQ(s.overlay_len, 0);
  EXPECT_STREQ(s.overlay_text, "");
  mpeg_setdispstr("abc");
  // The period is kept within a byte's range: 262 - 256 = 6, and the packed word becomes 6 + 3 *
  // 256 = 774. A negative period keeps its sign.
  mpeg_setdispstr_time(262);
  EXPECT_EQ(s.blink_period, 6);
  EXPECT_EQ(s.overlay_packed, 6 + 3 * 256);
  mpeg_setdispstr_time(-6);
  EXPECT_EQ(s.blink_period, -6);
}

TEST_F(Session, VolumeStepsStayWithinEachChannel) {
  psvideo_state_rec& s = psv();
  // The left volume is the low 16 bits and the right the high 16. Both halves start near the
  // limit, so a step must stop at 0xFFFF or 0 in each; a carry or borrow out of the low half would
  // change the right channel.
  s.volume = 0xFC00FC00u;
  mpeg_addvol();
  EXPECT_EQ(s.volume.load(), 0xFFFFFFFFu);
  s.volume = 0x03000300u;
  mpeg_decvol();
  EXPECT_EQ(s.volume.load(), 0u);
  mpeg_set_leftvol(0x1234);
  mpeg_set_rightvol(0x4321);
  EXPECT_EQ(s.volume.load(), 0x43211234u);
  // No output is open in capture mode: the halves read back from `volume`.
  EXPECT_EQ(mpeg_get_leftvol(), 0x1234);
  EXPECT_EQ(mpeg_get_rightvol(), 0x4321);
}

TEST_F(Session, CapturedSoundIsDrainedInPieces) {
  psvideo_state_rec& s = psv();
  // The pattern repeats every 256 bytes, so a byte's value shows where it came from: index 999
  // holds 231 and index 1000 holds 232.
  for (int i = 0; i < 3000; ++i) s.capture_buf[i] = static_cast<unsigned char>(i);
  s.capture_fill = 3000;
  std::vector<unsigned char> out(3000);
  EXPECT_EQ(mpeg_get_audiodata(out.data(), 1000), 1000);
  EXPECT_EQ(out[999], static_cast<unsigned char>(999));
  EXPECT_EQ(s.capture_fill, 2000);
  // Draining moves the rest to the front: the byte once at index 1000 is now first. The next call
  // asks for 3000 and gets the 2000 left, then an empty buffer gives 0.
  EXPECT_EQ(s.capture_buf[0], static_cast<unsigned char>(1000));
  EXPECT_EQ(mpeg_get_audiodata(out.data(), 3000), 2000);
  EXPECT_EQ(mpeg_get_audiodata(out.data(), 3000), 0);
}

TEST_F(Session, AGrabWithNoRoomIsRefusedAtOnce) {
  unsigned char dst[4];
  EXPECT_EQ(mpeg_getpicdata(dst, 0), -2);
}

TEST_F(Session, AGrabWithoutPicturesGivesUpAfterAboutASecond) {
  unsigned char dst[4];
  EXPECT_EQ(mpeg_getpicdata(dst, sizeof dst), -1);
  EXPECT_EQ(psv().grab_request.load(), 0u);  // a late picture is not copied for a caller that left
}

TEST(SessionInit, StatusWindowIsClearedByInit) {
  // Set before the session opens, so the null pointer afterwards shows that mpeg_init resets it.
  // The handle is a made-up value, not a real window.
  mpeg_setmsghandle(reinterpret_cast<HWND>(0x1234), 5);
  ASSERT_EQ(open_session(0), 0);
  EXPECT_EQ(psv().status_wnd, nullptr);
  EXPECT_EQ(psv().stream_mode, 0);
  mpeg_close();
}

TEST(SessionInit, AMissingDriverFailsInit) {
  display_driver_choose("no such driver");
  EXPECT_EQ(mpeg_init(0, 0), -3);
  // A failed init must leave the library able to open once a known driver is chosen.
  display_driver_choose("memory");
  EXPECT_EQ(mpeg_init(0, 0), 0);
  mpeg_close();
}

// The main window's timer asks for the picture count (and the menu sets the
// window mode) on its own thread while the engine opens and closes the
// library: each query meets a whole driver or none.
TEST(SessionThreads, PictureQueriesMeetTheDriverWholeOrNotAtAll) {
  std::atomic<bool> stop{false};
  std::atomic<long> queries{0};
  std::thread timer([&] {
    while (!stop) {
      EXPECT_GE(mpeg_getpicnum(), 0);
      mpeg_setwindispmode(0, 0);
      ++queries;
    }
  });
  // At least 40 open and close rounds, and more until the timer thread has made 100 queries, so a
  // thread that starts late still overlaps with them.
  for (int i = 0; i < 40 || queries < 100; ++i) {
    const int opened = open_session(1);
    mpeg_close();
    if (opened != 0) {
      // Not a fatal assertion: that would return with the thread still joinable, and its
      // destructor would end the program. Breaking out reaches the stop flag and the join.
      ADD_FAILURE() << "mpeg_init gave " << opened;
      break;
    }
  }
  stop = true;
  timer.join();
}

}  // namespace
