// The library's exported interface, as the hosts call it: the lifecycle, the
// record's round trip and loading the library by name.
#include "audiofx/zarvmix.h"
#include "platform/kernel.h"
#include "record_fields.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

// The library makes its window, and with it the UI, in this test's own
// main: fontconfig keeps a few caches until exit on purpose; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using audiofx::test::get_i32;
using audiofx::test::put_f32;
using audiofx::test::put_i32;

// Get leaves some bytes of the record as the caller had them, so starting from zero gives those
// bytes a known value.
zarvmix_param_rec current() {
  zarvmix_param_rec r{};
  zarvmix_get(&r);
  return r;
}

// The block is taken by value, so a caller can compare the result with its own untouched input.
// The length goes in bytes, two to a sample: four samples are passed as 8, and the call must
// return 8.
std::vector<short> process(std::vector<short> block) {
  EXPECT_EQ(zarvmix_change(block.data(), static_cast<int>(block.size() * 2)), static_cast<int>(block.size() * 2));
  return block;
}

// Runs first: a process that has begun nothing processes nothing.
TEST(Exports, ChangeBeforeAnyInitReturnsTheBytesAndChangesNothing) {
  const std::vector<short> in = {100, -100, 32767, -32768};
  EXPECT_EQ(process(in), in);
}

class Lifecycle : public testing::Test {
protected:
  // Begin is called here and not in a main, so that the Exports test above still meets a library
  // that has not begun. This rests on the suites running in the order they are written; shuffling
  // them would break that test.
  static void SetUpTestSuite() { zarvmix_begin(); }
};

TEST_F(Lifecycle, SetIsIgnoredOutsideTheFourRatesAndTwoChannels) {
  struct format {
    int rate, channels;
  };
  // Two entries have a wrong rate with a good channel count, two a good rate with a wrong channel
  // count, so each condition is seen to block the set by itself.
  for (const format f : {format{8000, 2}, format{44100, 6}, format{32000, 2}, format{44100, 0}}) {
    zarvmix_init(f.rate, f.channels, 0);
    zarvmix_param_rec rec = current();
    rec.bytes[492] = 1;    // invert on
    put_i32(rec, 340, 7);  // compressor slope
    zarvmix_set(rec);
    const zarvmix_param_rec after = current();
    EXPECT_EQ(after.bytes[492], 0) << f.rate << "/" << f.channels;
    EXPECT_EQ(get_i32(after, 340), 5) << f.rate << "/" << f.channels;
  }
}

TEST_F(Lifecycle, InitLoadsTheDefaults) {
  zarvmix_init(22050, 2, 0);
  const zarvmix_param_rec r = current();
  EXPECT_EQ(get_i32(r, 4 + 64), 10);
  EXPECT_EQ(get_i32(r, 204), 12);
  EXPECT_EQ(get_i32(r, 228), 2048);
  // Both sizes count samples over all channels and divide as integers: 22050 * 2 / 500 is 88, and
  // the next one is 22050.
  EXPECT_EQ(get_i32(r, 432), 22050 * 2 / 500);
  EXPECT_EQ(get_i32(r, 436), 22050 * 2 / 2);
  EXPECT_EQ(get_i32(r, 428), 500);
  EXPECT_EQ(get_i32(r, 444), 410);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r.bytes[493 + i], i + 1);
}

TEST_F(Lifecycle, RecordRoundTripKeepsEveryFieldAndTheCallersOtherBytes) {
  zarvmix_init(48000, 2, 0);
  zarvmix_param_rec rec;
  std::memset(rec.bytes, 0, sizeof rec.bytes);
  const int enables[] = {0, 208, 220, 236, 260, 284, 308, 332, 352, 384, 400, 424, 448, 468, 480, 492};
  // Indices 0, 3, 6, 9, 12 and 15 get 2 instead of 1, which shows that an enable byte comes back
  // as stored and is not reduced to 0 or 1.
  for (int i = 0; i < 16; ++i) rec.bytes[enables[i]] = i % 3 == 0 ? 2 : 1;
  put_i32(rec, 4 + 64, 25);
  // The gains climb from -20 at band 0 to 10 at band 30, no two alike, so bands that were swapped
  // or shifted would show.
  for (int b = 0; b < 31; ++b) put_i32(rec, 4 + 68 + 4 * b, b % 41 - 20);
  rec.bytes[200] = 1;
  put_i32(rec, 204, 20);
  const std::pair<int, float> floats[] = {{212, 1.2f}, {216, 0.3f}, {224, -0.4f}, {288, 300},
                                          {292, 2000}, {296, 25},   {300, 40},    {304, 7}};
  for (auto [offset, v] : floats) put_f32(rec, offset, v);
  const std::pair<int, std::int32_t> ints[] = {
      {228, 4096}, {232, 8},    {240, 150},  {244, 30},   {248, 128},  {252, 64},   {256, 12},   {264, 20},
      {268, 9},    {272, 200},  {276, 100},  {280, 50},   {312, -40},  {316, 60},   {320, 250},  {328, 1},
      {336, -30},  {340, 8},    {344, 20},   {348, 300},  {356, 40},   {360, 30},   {364, 7},    {368, 100},
      {372, 55},   {376, -20},  {380, -6},   {388, 2000}, {392, 1200}, {396, 1},    {404, 3000}, {408, 100},
      {412, 300},  {416, 1000}, {420, 5000}, {428, 600},  {432, 480},  {436, 9600}, {440, 96},   {444, 300},
      {452, 30},   {456, 55},   {460, 40},   {464, 12},   {472, 150},  {476, 20},   {484, 50},   {488, 40}};
  for (auto [offset, v] : ints) put_i32(rec, offset, v);
  // The reversed order differs from the default 1 to 16 in every place, so a set that dropped it
  // could not pass.
  const BYTE order[16] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  std::memcpy(rec.bytes + 493, order, 16);
  zarvmix_set(rec);

  zarvmix_param_rec out;
  // The fill marks what get writes: a byte that is still 0xAB afterwards was left alone.
  std::memset(out.bytes, 0xAB, sizeof out.bytes);
  zarvmix_get(&out);
  for (int e : enables) EXPECT_EQ(out.bytes[e], rec.bytes[e]) << "enable at " << e;
  for (int i = 0; i < 64; ++i) ASSERT_EQ(out.bytes[4 + i], 0) << "preset name";
  EXPECT_EQ(out.bytes[4 + 192], 0);
  // The 32 values are the band count at 68 followed by the 31 gains, ending at byte 195.
  for (int b = 0; b < 32; ++b) EXPECT_EQ(get_i32(out, 4 + 64 + 4 * b), get_i32(rec, 4 + 64 + 4 * b)) << b;
  EXPECT_EQ(out.bytes[200], 1);
  EXPECT_EQ(get_i32(out, 204), 20);
  // The floats are compared as raw bits, so the round trip has to be exact, with no tolerance.
  for (auto [offset, v] : floats) EXPECT_EQ(get_i32(out, offset), get_i32(rec, offset)) << offset;
  for (auto [offset, v] : ints) EXPECT_EQ(get_i32(out, offset), v) << offset;
  // This field is not among those put above. Its expected value is worked out from -40, the number
  // put at 312: 10 to the power -2 is 0.01, which the cast cuts to 0.
  EXPECT_EQ(get_i32(out, 324), static_cast<std::int32_t>(std::pow(10.0, -40 / 20.0)));
  EXPECT_EQ(std::memcmp(out.bytes + 493, order, 16), 0);
  // Padding and the trailing bytes keep what the caller's buffer held.
  for (int offset : {1, 2, 3, 201, 209, 221, 237, 261, 285, 309, 333, 353, 385, 401, 425, 449, 469, 481, 509, 527})
    EXPECT_EQ(out.bytes[offset], 0xAB) << offset;
}

TEST_F(Lifecycle, OnlyTheListsRowsAreWrittenAsOrderBytes) {
  zarvmix_init(44100, 2, 0);
  zarvmix_param_rec rec = current();
  // The thirteen bytes not named are 0 too. A 0 makes no row, so the list closes up to 3, 7 and
  // get writes two order bytes, leaving the other fourteen at 0x55.
  const BYTE order[16] = {3, 0, 7};
  std::memcpy(rec.bytes + 493, order, 16);
  zarvmix_set(rec);
  zarvmix_param_rec out;
  std::memset(out.bytes, 0x55, sizeof out.bytes);
  zarvmix_get(&out);
  EXPECT_EQ(out.bytes[493], 3);
  EXPECT_EQ(out.bytes[494], 7);
  for (int i = 495; i < 509; ++i) EXPECT_EQ(out.bytes[i], 0x55) << i;
}

TEST_F(Lifecycle, DisplayStatusModeAndHostAreKept) {
  zarvmix_begin();  // a second begin makes no second window
  zarvmix_setdisp(2);
  EXPECT_EQ(zarvmix_get_dispstatus(), 2);
  zarvmix_setdisp(0);
  EXPECT_EQ(zarvmix_get_dispstatus(), 0);
  // The third argument of init becomes the display status, here 1 after the 0 set just before.
  zarvmix_init(44100, 2, 1);
  EXPECT_EQ(zarvmix_get_dispstatus(), 1);
  zarvmix_setdisp(0);
  zarvmix_set_dispmode(1);
  // The handle belongs to no real window; the test only checks that the same value is handed back.
  auto* host = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
  EXPECT_EQ(zarvmix_set_mainwnd(host), host);
}

TEST_F(Lifecycle, EqualiserAndEchoSwitchesAndClose) {
  zarvmix_init(44100, 1, 0);
  zarvmix_setiir(1);
  zarvmix_setecho(1);
  zarvmix_param_rec rec = current();
  EXPECT_EQ(rec.bytes[0], 1);
  EXPECT_EQ(rec.bytes[208], 1);
  rec.bytes[492] = 1;
  zarvmix_set(rec);
  zarvmix_close();
  // Get still answers after close. The invert enable is back at 0, while the equaliser and echo
  // switches outlive the close.
  const zarvmix_param_rec after = current();
  EXPECT_EQ(after.bytes[492], 0);
  EXPECT_EQ(after.bytes[0], 1);
  EXPECT_EQ(after.bytes[208], 1);
  EXPECT_EQ(zarvmix_get_dispstatus(), 0);
  // The suite's set-up runs once only, so the library is begun again here for the tests that
  // follow.
  zarvmix_begin();
}

// An impulse's echo arrives 0.6 s later unless the histories were cleared.
bool echo_survives_refresh(int rate) {
  zarvmix_init(rate, 1, 0);
  zarvmix_setecho(1);
  // The stream is mono, so frames and samples count alike: 26460 at 44100 Hz, 19200 at 32000 Hz.
  const int delay = static_cast<int>(static_cast<float>(rate) * 0.6f);
  std::vector<short> block(1024, 0);
  block[0] = 10000;
  process(block);
  // The refresh falls between the impulse entering the history and its echo coming due, so the
  // echo is heard only if the history was kept.
  zarvmix_datarefresh();
  bool heard = false;
  // The impulse block was the first 1024 samples. At 44100 Hz the silent blocks run on to sample
  // 28671, well past the echo at 26460.
  for (int done = 1024; done < delay + 2048; done += 1024) {
    const auto out = process(std::vector<short>(1024, 0));
    for (short s : out) heard |= s != 0;
  }
  return heard;
}

TEST_F(Lifecycle, DataRefreshClearsTheEchoOnlyAtTheEqualiserRates) {
  EXPECT_FALSE(echo_survives_refresh(44100));
  EXPECT_TRUE(echo_survives_refresh(32000));
}

// A host's audio thread processes while the window's side reads and writes
// the configuration: every call completes and the sound stays whole.
TEST_F(Lifecycle, ProcessingWhileTheConfigurationChanges) {
  zarvmix_init(44100, 2, 0);
  zarvmix_param_rec rec = current();
  for (int offset : {208, 236, 260, 284, 352, 492}) rec.bytes[offset] = 1;
  std::atomic<bool> done{false};
  std::atomic<bool> changing{false};
  // The checks inside process run on this thread, so each of the 200 calls must return its full
  // byte count while the settings change.
  std::thread audio([&] {
    while (!changing) std::this_thread::yield();  // overlap the changes, however the threads are scheduled
    std::vector<short> block(4096, 1000);
    for (int k = 0; k < 200; ++k) process(block);
    done = true;
  });
  int rounds = 0;
  // The body must run once before the test of done: it sets the flag the audio thread waits for,
  // and without it neither thread would finish. The rounds then go on until the last block is
  // processed.
  do {
    put_i32(rec, 244, rounds % 50);  // flanger depth
    zarvmix_set(rec);
    zarvmix_param_rec out;
    zarvmix_get(&out);
    zarvmix_setecho(static_cast<char>(rounds & 1));
    ++rounds;
    changing = true;
  } while (!done);
  // The thread uses the two flags by reference, so it has to end before they go out of scope;
  // destroying a thread that was not joined would also end the process.
  audio.join();
  EXPECT_GT(rounds, 0);
}

TEST(Loading, TheLibraryIsFoundByNameWithItsFourteenEntryPoints) {
  HMODULE module = LoadLibraryA("zarvaudiofx.dll");
  ASSERT_NE(module, nullptr);
  const char* names[] = {"zarvmix_begin",        "zarvmix_close",      "zarvmix_change",   "zarvmix_init",
                         "zarvmix_setiir",       "zarvmix_setecho",    "zarvmix_setlevel", "zarvmix_setdisp",
                         "zarvmix_datarefresh",  "zarvmix_get",        "zarvmix_set",      "zarvmix_get_dispstatus",
                         "zarvmix_set_dispmode", "zarvmix_set_mainwnd"};
  for (const char* name : names) EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  // An internal function must not be reachable by name.
  EXPECT_EQ(GetProcAddress(module, "engine_change"), nullptr);
  auto init = reinterpret_cast<int (*)(int, int, int)>(GetProcAddress(module, "zarvmix_init"));
  auto change = reinterpret_cast<int (*)(short*, int)>(GetProcAddress(module, "zarvmix_change"));
  auto set = reinterpret_cast<void (*)(zarvmix_param_rec)>(GetProcAddress(module, "zarvmix_set"));
  auto get = reinterpret_cast<int (*)(zarvmix_param_rec*)>(GetProcAddress(module, "zarvmix_get"));
  init(11025, 1, 0);
  zarvmix_param_rec rec{};
  get(&rec);
  rec.bytes[492] = 1;
  // With the order list cleared and 15 as its one row, only the invert effect can touch the sound,
  // so 1000 must come out as exactly -1000.
  std::memset(rec.bytes + 493, 0, 16);
  rec.bytes[493] = 15;
  set(rec);
  short block[2] = {1000, -2000};
  EXPECT_EQ(change(block, 4), 4);
  EXPECT_EQ(block[0], -1000);
  EXPECT_EQ(block[1], 2000);
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
