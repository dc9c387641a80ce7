/*
 * Plays sound through the waveOut calls and checks the bytes heard, the order of the callbacks and
 * the position. A test opens a device, prepares and queues blocks, and waits until their headers
 * are marked done. Most tests use a recording sink that keeps what was played, so the sound can be
 * compared byte by byte. Those at the end use SDL's dummy driver to check the timing, and are
 * skipped without it. Callbacks may come from another thread, so what they record is guarded by a
 * lock.
 */
#include "platform/mmsystem.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Derives the two dependent fields from the others: 2 channels of 16 bits make a 4-byte frame, and
// at 44100 frames a second 176400 bytes a second.
WAVEFORMATEX pcm_format(WORD channels, DWORD rate, WORD bits = 16) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// Makes 16-bit samples, low byte first, with the same value in every channel. The peak of 12000
// stays well inside the 16-bit range.
std::string sine_bytes(int frames, int channels, double hz, double rate) {
  std::string out;
  for (int i = 0; i < frames; ++i) {
    auto s = static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * hz * i / rate)));
    for (int c = 0; c < channels; ++c) {
      out.push_back(static_cast<char>(s & 0xFF));
      out.push_back(static_cast<char>((s >> 8) & 0xFF));
    }
  }
  return out;
}

// What the callback saw, in order.
struct callback_log {
  // Guards both lists, which the callback fills while the test reads them.
  std::mutex mutex;
  std::vector<UINT> messages;
  std::vector<WAVEHDR*> done;
};

// The instance value is the pointer to the log given at the open, so the log must outlive the
// device.
void record_callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  auto* log = reinterpret_cast<callback_log*>(instance);
  std::lock_guard lock(log->mutex);
  log->messages.push_back(message);
  // The first parameter is a header only for this message.
  if (message == WOM_DONE) log->done.push_back(reinterpret_cast<WAVEHDR*>(param1));
}

// Blocks cut from one sound, each with its header.
struct blocks {
  blocks(const std::string& sound, std::size_t block_bytes) : data(sound) {
    for (std::size_t at = 0; at < data.size(); at += block_bytes) {
      WAVEHDR h{};
      // Headers point into this object's own copy of the sound, so it must not be copied, and its
      // data must not change size while they are in use.
      h.lpData = data.data() + at;
      // The last block takes what is left and may be shorter.
      h.dwBufferLength = static_cast<DWORD>(std::min(block_bytes, data.size() - at));
      headers.push_back(h);
    }
  }
  std::string data;
  std::vector<WAVEHDR> headers;
};

// Swaps the sound card for the recording sink around each test, and collects the callbacks in one
// log.
class RecordingSink : public ::testing::Test {
protected:
  // The tests that measure playing time set the sink up again with a speed of 1.0 before they open
  // the device.
  void SetUp() override { waveout_test::use_recording_sink(true, 8.0); }
  void TearDown() override { waveout_test::use_recording_sink(false); }

  // A failed open is reported but still returns null, and the test goes on with it.
  HWAVEOUT open(const WAVEFORMATEX& format) {
    HWAVEOUT device = nullptr;
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&record_callback),
                          reinterpret_cast<DWORD_PTR>(&log), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    return device;
  }

  // The device keeps the addresses of these headers, so the list must not grow or move until they
  // are handed back.
  void queue_all(HWAVEOUT device, blocks& b) {
    for (auto& h : b.headers) {
      ASSERT_EQ(waveOutPrepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
      ASSERT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_NOERROR);
    }
  }

  std::size_t done_count() {
    std::lock_guard lock(log.mutex);
    return log.done.size();
  }

  // Polls rather than sleeping a fixed time, so a fast run ends early and a slow one has ten
  // seconds. The last check counts a block that came just at the deadline.
  bool wait_done(std::size_t count, int ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (done_count() < count && std::chrono::steady_clock::now() < end) Sleep(2);
    return done_count() >= count;
  }

  callback_log log;
};

}  // namespace

TEST_F(RecordingSink, SinePlaysCompleteInOrderWithOneDonePerBlock) {
  const WAVEFORMATEX format = pcm_format(2, 44100);
  // 22050 frames of 4 bytes are 88200 bytes: 21 full blocks of 4096 and a last one of 2184, so a
  // short block is tested as well.
  blocks b(sine_bytes(44100 / 2, 2, 1000.0, 44100.0), 4096);
  HWAVEOUT device = open(format);
  queue_all(device, b);
  ASSERT_TRUE(wait_done(b.headers.size()));
  EXPECT_EQ(waveout_test::played(), b.data) << "every byte, in order, nothing between blocks";
  {
    // The lock is held only inside these braces. Kept until waveOutClose, it would block the
    // callback that reports the closing.
    std::lock_guard lock(log.mutex);
    for (std::size_t i = 0; i < b.headers.size(); ++i) EXPECT_EQ(log.done[i], &b.headers[i]) << "block " << i;
  }
  for (auto& h : b.headers) {
    // A block that has come back is marked done and no longer queued, and only then may it be
    // unprepared.
    EXPECT_TRUE(h.dwFlags & WHDR_DONE);
    EXPECT_FALSE(h.dwFlags & WHDR_INQUEUE);
    EXPECT_EQ(waveOutUnprepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
  }
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  std::lock_guard lock(log.mutex);
  ASSERT_GE(log.messages.size(), 2u);
  // The open message comes before the blocks' messages and the close message after them.
  EXPECT_EQ(log.messages.front(), WOM_OPEN);
  EXPECT_EQ(log.messages.back(), WOM_CLOSE);
}

TEST_F(RecordingSink, ResetAndCloseHandEveryQueuedBlockBack) {
  // At speed 1.0 the sound lasts its full ten seconds, so the reset finds blocks still queued.
  waveout_test::use_recording_sink(true, 1.0);
  const WAVEFORMATEX format = pcm_format(1, 8000);
  // A hundred blocks of 100 ms: ten seconds, more than a loaded machine
  // stalls the test between its queueing and its reset.
  blocks b(sine_bytes(80000, 1, 440.0, 8000.0), 1600);
  HWAVEOUT device = open(format);
  queue_all(device, b);
  Sleep(120);
  EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
  // Checked without waiting: the callbacks must have run before the reset returned.
  EXPECT_EQ(done_count(), b.headers.size()) << "reset returns only once every block is back";
  const std::string heard = waveout_test::played();
  // Less than the whole sound was heard, though every block came back as done: a block given back
  // by a reset counts as done unplayed.
  EXPECT_LT(heard.size(), b.data.size());
  EXPECT_EQ(heard, b.data.substr(0, heard.size())) << "what played before the reset is the start of the sound";

  // Queued again and closed at once: close hands them back before WOM_CLOSE.
  for (auto& h : b.headers) ASSERT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_NOERROR);
  // The headers were still prepared after the reset, so they could be queued again as they were.
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  std::lock_guard lock(log.mutex);
  // Each block came back twice, once from the reset and once from the close.
  EXPECT_EQ(log.done.size(), 2 * b.headers.size());
  EXPECT_EQ(log.messages.back(), WOM_CLOSE);
}

TEST_F(RecordingSink, RefusesWhatWindowsRefuses) {
  HWAVEOUT device = nullptr;
  WAVEFORMATEX bad = pcm_format(2, 44100);
  // Two channels of 16 bits need a frame of 4 bytes, so 3 contradicts the other fields.
  bad.nBlockAlign = 3;
  EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &bad, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  // This format is consistent in itself; it is refused for its six channels.
  WAVEFORMATEX six = pcm_format(6, 48000);
  EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &six, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  const WAVEFORMATEX good = pcm_format(2, 22050);
  // A query only asks whether the format would do, so it needs no place for a handle.
  EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &good, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutOpen(&device, 5, &good, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);

  device = open(good);
  std::string data(4096, '\0');
  WAVEHDR h{};
  h.lpData = data.data();
  h.dwBufferLength = static_cast<DWORD>(data.size());
  // A block must be prepared before it can be queued.
  EXPECT_EQ(waveOutWrite(device, &h, sizeof h), WAVERR_UNPREPARED);
  // Without the pause the block could finish before the next checks, and they would no longer find
  // it queued.
  waveOutPause(device);  // keeps the block queued
  ASSERT_EQ(waveOutPrepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutUnprepareHeader(device, &h, sizeof h), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutWrite(device, &h, sizeof h), WAVERR_STILLPLAYING) << "a block is queued once";
  // Closing a paused device must not wait for sound that will never play; the block is handed back
  // as done.
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  EXPECT_TRUE(h.dwFlags & WHDR_DONE);
  EXPECT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_INVALHANDLE) << "a closed device is refused";
}

TEST_F(RecordingSink, VolumeScalesEachChannel) {
  const WAVEFORMATEX format = pcm_format(2, 44100);
  std::string frame;
  for (std::int16_t s : {std::int16_t(20000), std::int16_t(-20000)}) {
    frame.push_back(static_cast<char>(s & 0xFF));
    frame.push_back(static_cast<char>((s >> 8) & 0xFF));
  }
  std::string data;
  for (int i = 0; i < 1024; ++i) data += frame;
  // The whole sound is one block, so a single hand-back means that all of it has played.
  blocks b(data, data.size());
  HWAVEOUT device = open(format);
  // The low 16 bits are the left volume and the high 16 bits the right.
  ASSERT_EQ(waveOutSetVolume(device, 0xFFFF0000u | 0x7FFF), MMSYSERR_NOERROR);  // left half, right full
  DWORD volume = 0;
  waveOutGetVolume(device, &volume);
  EXPECT_EQ(volume, 0xFFFF7FFFu);
  queue_all(device, b);
  ASSERT_TRUE(wait_done(1));
  const std::string heard = waveout_test::played();
  ASSERT_EQ(heard.size(), data.size());
  std::int16_t left, right;
  std::memcpy(&left, heard.data(), 2);
  std::memcpy(&right, heard.data() + 2, 2);
  // 20000 * 32767 / 65535 is 9999 after the fraction is dropped, while the full volume leaves
  // -20000 as it is.
  EXPECT_EQ(left, 20000 * 0x7FFF / 0xFFFF);
  EXPECT_EQ(right, -20000);
  waveOutClose(device);
}

// Also checks that the answer is in bytes, since the device may reply in another unit and say so
// in wType.
DWORD position_bytes(HWAVEOUT device) {
  MMTIME t{};
  t.wType = TIME_BYTES;
  EXPECT_EQ(waveOutGetPosition(device, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.wType, UINT(TIME_BYTES));
  return t.u.cb;
}

// The position is what the device has played, not what it was given; a
// pause stops the playing at once (within the period being played) and
// the position with it; a reset starts the position again.
TEST_F(RecordingSink, PositionIsWhatWasPlayedAndPauseStopsAtOnce) {
  // The sink runs at real speed here, so a second of sound is 8000 samples or 16000 bytes.
  waveout_test::use_recording_sink(true, 1.0);
  const WAVEFORMATEX format = pcm_format(1, 8000);
  blocks b(sine_bytes(8000 * 4, 1, 440.0, 8000.0), 1600);  // 4 s in blocks of 100 ms
  HWAVEOUT device = open(format);
  EXPECT_EQ(position_bytes(device), 0u);
  queue_all(device, b);
  // 1600 bytes are one block, or 100 ms.
  const auto played_some = [] { return waveout_test::played().size() >= 1600; };
  // Ends as soon as one block was heard and gives up after 5000 rounds, so a stuck device fails
  // the test instead of hanging it.
  for (int i = 0; i < 5000 && !played_some(); ++i) Sleep(1);
  ASSERT_TRUE(played_some());
  EXPECT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
  // Read after the pause call returned; 160 bytes more, 10 ms at 16000 bytes a second, may still
  // follow.
  const std::size_t at_pause = waveout_test::played().size();
  Sleep(150);
  const std::size_t after = waveout_test::played().size();
  EXPECT_LE(after - at_pause, 160u) << "no more than the 10 ms period being played goes on after a pause";
  EXPECT_EQ(position_bytes(device), after) << "the position is what was played, not the 4 s queued";
  EXPECT_LT(after, b.data.size() / 2);
  // Rounded down: with 1760 bytes played, one block is back and the second is still in use.
  EXPECT_EQ(done_count(), after / 1600) << "a block is handed back when its last byte has played";
  Sleep(100);
  EXPECT_EQ(waveout_test::played().size(), after) << "paused, nothing plays";

  MMTIME ms{};
  ms.wType = TIME_MS;
  ASSERT_EQ(waveOutGetPosition(device, &ms, sizeof ms), MMSYSERR_NOERROR);
  // Bytes turned into time: 1600 * 1000 / 16000 is 100 ms.
  EXPECT_EQ(ms.u.ms, after * 1000 / 16000);
  MMTIME samples{};
  samples.wType = TIME_SAMPLES;
  ASSERT_EQ(waveOutGetPosition(device, &samples, sizeof samples), MMSYSERR_NOERROR);
  // A mono 16-bit sample has two bytes, so 1600 bytes are 800 samples.
  EXPECT_EQ(samples.u.sample, after / 2);

  EXPECT_EQ(waveOutRestart(device), MMSYSERR_NOERROR);
  const auto moved_on = [&] { return waveout_test::played().size() >= after + 1600; };
  for (int i = 0; i < 5000 && !moved_on(); ++i) Sleep(1);
  EXPECT_TRUE(moved_on()) << "restart plays on from where the pause stopped";
  EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
  // The position counts from the last reset, while the sink's record keeps all that was heard, as
  // the next check shows.
  EXPECT_EQ(position_bytes(device), 0u);
  EXPECT_EQ(waveout_test::played(), b.data.substr(0, waveout_test::played().size()));
  EXPECT_EQ(waveOutGetPosition(device, nullptr, sizeof(MMTIME)), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  MMTIME t{};
  EXPECT_EQ(waveOutGetPosition(device, &t, sizeof t), MMSYSERR_INVALHANDLE);
}

// On the sound card the device takes a period at a time and plays it over
// that period: neither the position nor the hand-back of a block may run
// ahead of the clock (a slow machine only makes them later).
TEST(WaveOutSdl, PositionAndDoneFollowTheClockNotTheTaking) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver == nullptr || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
  const WAVEFORMATEX format = pcm_format(2, 48000);
  // 24000 frames of 4 bytes are 96000 bytes, so 9600 a block makes ten; at 192000 bytes a second
  // each lasts 50 ms.
  blocks b(sine_bytes(48000 / 2, 2, 1000.0, 48000.0), 9600);  // ten blocks of 50 ms
  HWAVEOUT device = nullptr;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  // Taken after the open and before the first block is queued, so the time measured covers all of
  // the playing.
  const auto start = std::chrono::steady_clock::now();
  for (auto& h : b.headers) {
    waveOutPrepareHeader(device, &h, sizeof h);
    waveOutWrite(device, &h, sizeof h);
  }
  const auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  // The number of blocks stands for none done yet.
  std::size_t first_done = b.headers.size();
  double first_done_at = 0;
  // The ten-second limit keeps a stuck device from hanging the test. The flags are read through
  // the platform's own call because the device may change them meanwhile.
  while (since() < 10 && !(waveout_header_flags(&b.headers.back()) & WHDR_DONE)) {
    const DWORD position = position_bytes(device);
    // The device takes 512 frames (2048 bytes) at a time: a position that
    // counted what was taken would run up to that far ahead. (The dummy
    // driver waits whole milliseconds, 10 for 10.67: it runs 7 % fast.)
    EXPECT_LE(position, since() * format.nAvgBytesPerSec * 1.07 + 512) << "the position runs ahead of the clock";
    EXPECT_EQ(position % format.nBlockAlign, 0u) << "whole frames";
    // Stops at the first block found done and does not search again, so the time noted is that of
    // the first sighting.
    for (std::size_t i = 0; i < b.headers.size() && first_done == b.headers.size(); ++i)
      if (waveout_header_flags(&b.headers[i]) & WHDR_DONE) first_done = i, first_done_at = since();
    Sleep(1);
  }
  ASSERT_TRUE(waveout_header_flags(&b.headers.back()) & WHDR_DONE);
  ASSERT_EQ(first_done, 0u);
  // A 7 % fast driver plays 50 ms in about 46.7 ms, just above this limit; 500 ms take about 467
  // ms in the same way.
  EXPECT_GE(first_done_at, 0.046) << "the first 50 ms block is done only once it has played";
  EXPECT_GE(since(), 0.46) << "500 ms of sound at the dummy driver's pace";
  // With all blocks played the position stands at the full length.
  EXPECT_EQ(position_bytes(device), b.data.size());
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

// SDL's dummy driver (what CI has) consumes at real-time pace.
TEST(WaveOutSdl, DummyDriverPlaysAtRealTimePace) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver == nullptr || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
  ASSERT_GE(waveOutGetNumDevs(), 1u);
  const WAVEFORMATEX format = pcm_format(2, 48000);
  // 14400 frames of 4 bytes are 57600 bytes, cut into three blocks of 19200.
  blocks b(sine_bytes(48000 * 3 / 10, 2, 1000.0, 48000.0), 48000 * 4 / 10);  // three blocks of 100 ms
  HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HWAVEOUT device = nullptr;
  // With CALLBACK_EVENT the callback argument is an event handle, which the device signals instead
  // of calling a function.
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT),
            MMSYSERR_NOERROR);
  const auto start = std::chrono::steady_clock::now();
  for (auto& h : b.headers) {
    waveOutPrepareHeader(device, &h, sizeof h);
    waveOutWrite(device, &h, sizeof h);
  }
  // Looks at the last block's flag instead of counting signals: two signals before one wait merge
  // into one on an auto-reset event. The 50 ms limit on each wait also lets the loop check its
  // deadline.
  auto last_done = [&] { return (waveout_header_flags(&b.headers.back()) & WHDR_DONE) != 0; };
  while (!last_done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    WaitForSingleObject(done, 50);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(last_done());
  EXPECT_GE(elapsed, std::chrono::milliseconds(200)) << "300 ms of sound cannot be done much sooner";
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  // The event is closed after the device, which may signal it up to its own closing.
  CloseHandle(done);
}

// A program with sound playing still ends on the signals that ask it to
// (a desktop logging out, `kill`): the sound library must not take them.
TEST(WaveOutSdl, AnOpenDeviceLeavesTheTerminationSignalsToTheProgram) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver == nullptr || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
  const int signals[] = {SIGTERM, SIGINT};
  struct sigaction before[2]{};
  // A null new action only reads the current one, so the test itself changes no handler.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(sigaction(signals[i], nullptr, &before[i]), 0);
  const WAVEFORMATEX format = pcm_format(2, 44100);
  HWAVEOUT device = nullptr;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  for (int i = 0; i < 2; ++i) {
    struct sigaction now {};
    // Read while the device is open, when a handler installed by the sound library would be in
    // place.
    ASSERT_EQ(sigaction(signals[i], nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, before[i].sa_handler) << "signal " << signals[i];
  }
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}
