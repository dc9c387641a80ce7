// The zarvlayer3 entry points and the decoder core's frame facts: record
// handling, PCM capacity, tags, refused headers, instances.
#include "layer3/mp3_exports.h"
#include "layer3/mpa_decoder.h"
#include "mpa_test_support.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>

using namespace mpa_test;

namespace {

// A stream encoded once per test program.
const std::vector<unsigned char>& encoded(const std::string& name, const std::string& sox_args,
                                          const std::string& encoder) {
  // Entries stay put when the map grows, so callers may hold the returned reference, or a pointer
  // to it, while other streams are encoded.
  static std::map<std::string, std::vector<unsigned char>> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  const std::string wav = zarvtest::temp_path(name) + ".wav", out = zarvtest::temp_path(name) + ".mpa";
  std::vector<unsigned char> data;
  // The text before the bar goes ahead of the WAV name as its format, the rest after it as
  // effects: "-r 48000 -c 1|synth 1 sine 500 gain -6" gives "sox -R -n -r 48000 -c 1 X.wav synth 1
  // sine 500 gain -6". With -R, sox seeds its random numbers the same way on each run.
  if (zarvtest::run_quiet("sox -R -n " + sox_args.substr(0, sox_args.find('|')) + " " + wav + " " +
                          sox_args.substr(sox_args.find('|') + 1)) &&
      zarvtest::run_quiet(encoder + " " + wav + " " + out))
    data = zarvtest::read_file(out);
  // An empty result after a failed command is stored as well, so the commands are not tried again.
  return cache[name] = data;
}

const std::vector<unsigned char>& stereo_128k() {
  return encoded("stereo128", "-r 44100 -c 2|synth 1 sine 440 sine 660 gain -6", "lame --quiet -b 128 -m s");
}

const std::vector<unsigned char>& vbr_xing() {
  return encoded("vbr", "-r 44100 -c 2|synth 1 sine 440 sine 550 gain -6", "lame --quiet -V 2");
}

// Frames come to 72 * 24000 / 22050 = 78.4 bytes, so 78 or 79, well under the 156-byte minimum,
// and hold 576 samples (1152 PCM bytes).
const std::vector<unsigned char>& mpeg2_mono_24k() {
  return encoded("mono24", "-r 22050 -c 1|synth 1 sine 300 gain -6", "lame --quiet -b 24 -m m --resample 22.05");
}

// Frames are 144 * 64000 / 48000 = 192 bytes, above the minimum size, and each gives 1152 mono
// samples, or 2304 PCM bytes.
const std::vector<unsigned char>& layer2_mono() {
  return encoded("l2mono", "-r 48000 -c 1|synth 1 sine 500 gain -6", "twolame --quiet -b 64 -m m");
}

bool have_tools() {
  return zarvtest::have_tool("sox") && zarvtest::have_tool("lame") && zarvtest::have_tool("twolame");
}

// The length is the frame's full size even where the copy is cut to the record; bytes after a
// shorter frame stay zero.
std::vector<mp3_frame_rec> records(const std::vector<std::vector<unsigned char>>& frames) {
  std::vector<mp3_frame_rec> recs(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    std::memset(&recs[i], 0, sizeof recs[i]);
    std::memcpy(recs[i].frame, frames[i].data(), std::min(frames[i].size(), sizeof recs[i].frame));
    recs[i].length = int32_t(frames[i].size());
  }
  return recs;
}

// Numbered instances outlive a test, so each test ends by closing them and the next one starts
// with none open. A skip in SetUp keeps the test body from running, but TearDown still runs.
class mp3_interface : public testing::Test {
protected:
  void SetUp() override {
    if (!have_tools()) GTEST_SKIP() << "sox, lame or twolame missing";
  }
  void TearDown() override {
    for (int i = 0; i < MPA_INSTANCES; ++i) mp3_close(i);
  }
};

// The PCM count must stay strictly below the capacity: ten frames make 46080 bytes, which is
// refused at a capacity of 46080 and accepted at 46081. This is why other tests here add one byte
// to their buffers.
TEST_F(mp3_interface, pcm_that_would_reach_the_capacity_is_not_copied) {
  auto frames = split_frames(stereo_128k());
  ASSERT_GT(frames.size(), 12u);
  auto recs = records({frames.begin() + 1, frames.begin() + 11});
  ASSERT_EQ(mp3_init(0), 0);
  ASSERT_EQ(mp3_open(0, &recs[0]), 0);
  std::vector<unsigned char> pcm(46080 + 16, 0xAB);
  // Nine frames of 4608 bytes fit below 46080; the tenth would reach it.
  EXPECT_EQ(mp3_play(0, recs.data(), 10, pcm.data(), 46080), -1);
  // This byte is the high half of a sample. The tones peak near 16400 at -6 dB, while a high byte
  // of 0xAB would need a sample around -21600, so real PCM cannot pass for the filler.
  EXPECT_NE(pcm[9 * 4608 - 1], 0xAB);  // written up to nine frames...
  EXPECT_EQ(pcm[9 * 4608], 0xAB);      // ...and not beyond
  EXPECT_EQ(mp3_play(0, recs.data(), 10, pcm.data(), 46081), 46080);
  EXPECT_EQ(mp3_play(0, recs.data(), 10, nullptr, 46081), -1);
  EXPECT_EQ(mp3_play(0, recs.data(), 0, pcm.data(), 46081), 0);
}

// The sizes follow from 144 * 128000 / 44100 = 417.96: 417 bytes, or 418 with the padding byte.
// The PCM is 1152 samples * 2 channels * 2 bytes = 4608.
TEST_F(mp3_interface, frame_facts_of_a_stereo_stream) {
  auto frames = split_frames(stereo_128k());
  ASSERT_GT(frames.size(), 2u);
  std::unique_ptr<mpa_decoder, decltype(&mpa_decoder_destroy)> dec(mpa_decoder_create(), mpa_decoder_destroy);
  mpa_frame_facts f;
  ASSERT_EQ(mpa_frame_info(*dec, frames[1].data(), int(frames[1].size()), &f, 1), 1);
  EXPECT_EQ(f.version, 1);
  EXPECT_EQ(f.layer, 3);
  EXPECT_EQ(f.sample_rate, 44100);
  EXPECT_EQ(f.bit_rate, 128000);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.short_frame_size, 417);
  EXPECT_EQ(f.long_frame_size, 418);
  EXPECT_EQ(f.pcm_bytes, 4608);
  EXPECT_EQ(f.tag_frames, 0);
  EXPECT_EQ(f.tag_frame_size, 0);
  EXPECT_EQ(mpa_frame_bytes(f), int(frames[1].size()));
}

TEST_F(mp3_interface, xing_tag_gives_counts_and_no_bit_rate) {
  const auto& file = vbr_xing();
  auto frames = split_frames(file);
  ASSERT_GT(frames.size(), 3u);
  mpa_frame_facts f;
  auto& dec = mpa_instance(0);
  ASSERT_EQ(mpa_frame_info(dec, frames[0].data(), int(frames[0].size()), &f, 0), 1);
  EXPECT_EQ(f.bit_rate, 0);
  // The tag's count leaves out the tag frame itself, while its byte count below covers the whole
  // file.
  EXPECT_EQ(f.tag_frames, int(frames.size()) - 1);
  EXPECT_EQ(f.tag_bytes, int(file.size()));
  EXPECT_EQ(f.tag_frame_size, int(frames[0].size()));
  EXPECT_EQ(mpa_frame_bytes(f), int(frames[0].size()));
  // Smallest (32 kbit/s) and largest (320 kbit/s) frame of the table row.
  EXPECT_EQ(f.short_frame_size, 104);
  // At 44100 Hz, 144 * 32000 / 44100 gives 104 and 144 * 320000 / 44100 gives 1044, plus one
  // padding byte for the long size.
  EXPECT_EQ(f.long_frame_size, 1045);

  // A Xing tag with neither the frame nor the byte flag refuses the frame.
  auto bad = frames[0];
  // The tag follows the 4 header bytes and the 32 bytes of side information of a two-channel
  // MPEG-1 Layer III frame. Another mode or version would move it.
  const int tag = 4 + 32;
  ASSERT_EQ(std::memcmp(&bad[tag], "Xing", 4), 0);
  std::memset(&bad[tag + 4], 0, 4);
  EXPECT_EQ(mpa_frame_info(dec, bad.data(), int(bad.size()), &f, 0), 0);

  // The whole stream still decodes through the tag frame.
  auto recs = records(frames);
  ASSERT_EQ(mp3_init(1), 0);
  ASSERT_EQ(mp3_open(1, &recs[0]), 0);
  std::vector<unsigned char> pcm(recs.size() * 4608 + 1);
  // The tag frame counts as a frame of PCM here too, so the total is the record count times 4608.
  EXPECT_EQ(mp3_play(1, recs.data(), int(recs.size()), pcm.data(), int(pcm.size())), int(recs.size()) * 4608);
}

TEST_F(mp3_interface, vbri_tag_is_read_at_the_tag_position) {
  auto frame = split_frames(stereo_128k()).at(1);
  const int tag = 4 + 32;
  std::memcpy(&frame[tag], "VBRI", 4);
  const unsigned char counts[8] = {0x00, 0x01, 0x02, 0x03, 0x00, 0x00, 0x01, 0x2C};
  // The counts start 10 bytes into the tag, as big-endian 32-bit values, bytes first and then
  // frames: 00 00 01 2C is 300.
  std::memcpy(&frame[tag + 10], counts, 8);
  mpa_frame_facts f;
  ASSERT_EQ(mpa_frame_info(mpa_instance(0), frame.data(), int(frame.size()), &f, 0), 1);
  EXPECT_EQ(f.tag_bytes, 0x00010203);
  EXPECT_EQ(f.tag_frames, 300);
  EXPECT_EQ(f.bit_rate, 0);
}

TEST_F(mp3_interface, reserved_and_free_format_headers_are_refused) {
  const auto base = split_frames(stereo_128k()).at(1);
  struct patch {
    const char* what;
    int byte;
    unsigned char mask, value;
  };
  const patch patches[] = {
      {"free format", 2, 0xF0, 0x00},   {"bit-rate index 15", 2, 0xF0, 0xF0}, {"sample-rate index 3", 2, 0x0C, 0x0C},
      {"layer bits 00", 1, 0x06, 0x00}, {"bad sync", 0, 0xFF, 0xFE},          {"version bits 01", 1, 0xF0, 0xD0},
  };
  mpa_frame_facts f;
  for (const patch& p : patches) {
    auto frame = base;
    // Only the masked bits change, so the rest of a valid header stays in place. For free format,
    // a third byte of 0x90 becomes 0x00, which clears the bit-rate index and keeps the low four
    // bits.
    frame[size_t(p.byte)] = (frame[size_t(p.byte)] & ~p.mask) | p.value;
    EXPECT_EQ(mpa_header_parse(frame.data(), &f), 0) << p.what;
    EXPECT_EQ(mpa_frame_info(mpa_instance(0), frame.data(), int(frame.size()), &f, 0), 0) << p.what;
    auto recs = records({frame});
    EXPECT_EQ(mp3_open(2, &recs[0]), -1) << p.what;
  }
}

// For a number outside the table mp3_init hands the number itself back, where a usable one gives
// 0; mp3_open and mp3_play answer -1.
TEST_F(mp3_interface, instance_numbers_outside_the_table) {
  EXPECT_EQ(mp3_init(12), 12);
  EXPECT_EQ(mp3_init(40), 40);
  auto recs = records({split_frames(stereo_128k()).at(1)});
  unsigned char pcm[8];
  EXPECT_EQ(mp3_open(12, &recs[0]), -1);
  EXPECT_EQ(mp3_play(12, recs.data(), 1, pcm, 8), -1);
  EXPECT_EQ(mp3_play(-1, recs.data(), 1, pcm, 8), -1);
  // An instance that was never opened has no PCM to give.
  EXPECT_EQ(mp3_init(3), 0);
  EXPECT_EQ(mp3_play(3, recs.data(), 1, pcm, 8), -1);
}

// Frames under 156 bytes are refused by the library's instances.
TEST_F(mp3_interface, frames_under_156_bytes) {
  const auto& file = mpeg2_mono_24k();
  auto frames = split_frames(file);
  ASSERT_GT(frames.size(), 10u);
  ASSERT_LT(frames[1].size(), 156u);
  auto recs = records(frames);
  ASSERT_EQ(mp3_init(0), 0);
  ASSERT_EQ(mp3_open(0, &recs[1]), 0);  // the open estimate is 156 bytes
  std::vector<unsigned char> pcm(recs.size() * 1152 + 1);
  // The instance is open, so undersized frames are passed over and the result is 0 bytes, not the
  // -1 of an instance that is not open.
  EXPECT_EQ(mp3_play(0, recs.data() + 1, int(recs.size()) - 1, pcm.data(), int(pcm.size())), 0);

  // A numbered instance of a host's own build, with the minimum lifted,
  // decodes them like the reference.
  mpa_decoder& dec = mpa_instance(7);
  mpa_set_min_frame_bytes(dec, 0);
  ASSERT_EQ(mpa_decode_init(7, frames[0].data(), int(frames[0].size())), 1);
  pcm_stream ours;
  std::vector<int16_t> out(576);
  // Starts past a tag frame, which carries no audio to compare with the reference.
  for (size_t i = is_tag_frame(frames[0]) ? 1 : 0; i < frames.size(); ++i) {
    mpa_frame_facts f;
    ASSERT_EQ(mpa_frame_info(7, frames[i].data(), int(frames[i].size()), &f, 1), 1);
    mpa_decode_request req{};
    req.frame = frames[i].data();
    req.available = int(frames[i].size());
    req.frame_size = int(frames[i].size());
    req.pcm = out.data();
    ASSERT_EQ(mpa_decode_frame(7, &req), 1);
    EXPECT_EQ(req.pcm_bytes, 1152);
    ours.samples.insert(ours.samples.end(), out.begin(), out.end());
  }
  // The limit belongs to the instance, which lives on after this test, so it is put back for later
  // users.
  mpa_set_min_frame_bytes(dec, MPA_MIN_FRAME_BYTES);
  const pcm_stream ref = reference_decode(file);
  const difference d = compare(ours, ref);
  // One second at 22050 Hz gives over 20000 samples; this bound keeps the comparison below from
  // passing on a short or empty overlap.
  EXPECT_GT(d.compared, 10000u);
  EXPECT_LE(d.max_abs, 2.0);

  // MPEG-1 at 32 kbit/s (104-byte frames): not even opened.
  const auto& low =
      encoded("mpeg1_32k", "-r 44100 -c 2|synth 1 sine 300 gain -6", "lame --quiet -b 32 -m j --resample 44.1");
  auto low_frames = split_frames(low);
  ASSERT_GT(low_frames.size(), 10u);
  ASSERT_LT(low_frames[2].size(), 156u);
  ASSERT_TRUE(low_frames[2][1] & 0x08);  // MPEG-1
  auto low_recs = records(low_frames);
  EXPECT_EQ(mp3_open(0, &low_recs[2]), -1);
  // Instance 0 was open for the MPEG-2 stream until the refused open above. The -1 shows that a
  // failed open does not leave the earlier stream playable.
  EXPECT_EQ(mp3_play(0, low_recs.data() + 2, 4, pcm.data(), int(pcm.size())), -1);
}

// A record whose stream differs from the opened one adds no PCM and does not stop the call: three
// stereo frames out of five records give 3 * 4608 bytes.
TEST_F(mp3_interface, frames_of_another_stream_are_skipped) {
  auto stereo = split_frames(stereo_128k());
  auto mono = split_frames(layer2_mono());
  ASSERT_GT(stereo.size(), 5u);
  ASSERT_GT(mono.size(), 5u);
  auto recs = records({stereo[1], stereo[2], mono[1], stereo[3], mono[2]});
  ASSERT_EQ(mp3_open(0, &recs[0]), 0);
  std::vector<unsigned char> pcm(5 * 4608 + 1);
  EXPECT_EQ(mp3_play(0, recs.data(), 5, pcm.data(), int(pcm.size())), 3 * 4608);
  // And the other way round: a Layer II mono instance given Layer III stereo frames.
  auto recs2 = records({mono[1], stereo[1], mono[2]});
  ASSERT_EQ(mp3_open(1, &recs2[0]), 0);
  EXPECT_EQ(mp3_play(1, recs2.data(), 3, pcm.data(), int(pcm.size())), 2 * 2304);
}

// Playing copies out the instance's PCM buffer even when a frame is too short to decode, so the
// result depends on what was played before. The first two frames must be played first to fill that
// buffer.
TEST_F(mp3_interface, a_record_shorter_than_its_frame_is_not_decoded) {
  auto frames = split_frames(stereo_128k());
  auto recs = records({frames[1], frames[2], frames[3]});
  ASSERT_EQ(mp3_open(0, &recs[0]), 0);
  std::vector<unsigned char> a(3 * 4608 + 1), b(3 * 4608 + 1);
  ASSERT_EQ(mp3_play(0, recs.data(), 2, a.data(), int(a.size())), 2 * 4608);
  // The third frame, cut: the instance's buffer (the second frame's PCM)
  // is copied again.
  recs[2].length = 200;
  ASSERT_EQ(mp3_play(0, recs.data() + 2, 1, b.data(), int(b.size())), 4608);
  EXPECT_EQ(std::memcmp(a.data() + 4608, b.data(), 4608), 0);
  // Lengths beyond the record are taken as the record's size.
  recs[2].length = 1 << 30;
  EXPECT_EQ(mp3_play(0, recs.data() + 2, 1, b.data(), int(b.size())), 4608);
  recs[2].length = -5;
  // A negative length adds nothing at all, unlike the cut frame above, which repeats the old PCM.
  EXPECT_EQ(mp3_play(0, recs.data() + 2, 1, b.data(), int(b.size())), 0);
}

TEST_F(mp3_interface, missing_reservoir_data_leaves_the_first_frame_silent) {
  auto frames = split_frames(stereo_128k());
  // A frame from the middle refers back into frames it was not given.
  size_t start = 0;
  // The first 9 bits after the header say how many bytes back the frame's main data begins: bytes
  // 0x01 0x80 give 3. The search stops at the first non-zero value, and a start of 0 means none
  // was found.
  for (size_t i = 5; i < frames.size() && !start; ++i)
    if (((frames[i][4] << 1) | (frames[i][5] >> 7)) > 0) start = i;
  ASSERT_NE(start, 0u);
  auto recs = records({frames.begin() + long(start), frames.begin() + long(start) + 3});
  ASSERT_EQ(mp3_open(0, &recs[0]), 0);
  std::vector<unsigned char> pcm(3 * 4608 + 1);
  ASSERT_EQ(mp3_play(0, recs.data(), 3, pcm.data(), int(pcm.size())), 3 * 4608);
  EXPECT_TRUE(std::all_of(pcm.begin(), pcm.begin() + 4608, [](unsigned char c) { return c == 0; }));
  // The second frame is left unchecked because it may still reach too far back. One 417-byte frame
  // brings about 417 - 36 = 381 bytes of main data and the reach is up to 511, but two frames
  // bring 762, enough for the third.
  EXPECT_FALSE(std::all_of(pcm.begin() + 2 * 4608, pcm.begin() + 3 * 4608, [](unsigned char c) { return c == 0; }));
}

// Streams of different layers and modes decode side by side on two
// instances exactly as they do alone.
TEST_F(mp3_interface, instances_are_independent) {
  auto ra = records(split_frames(stereo_128k())), rb = records(split_frames(layer2_mono()));
  // Plays a single record per call so that calls to two instances can alternate. The assertion
  // ends only this lambda on failure, not the test.
  auto play_one = [](int inst, const mp3_frame_rec& rec, std::vector<int16_t>& out) {
    unsigned char buf[4608 + 1];
    int n = mp3_play(inst, &rec, 1, buf, int(sizeof buf));
    ASSERT_GT(n, 0);
    out.insert(out.end(), reinterpret_cast<int16_t*>(buf), reinterpret_cast<int16_t*>(buf + n));
  };
  std::vector<int16_t> alone_a, alone_b, pa, pb;
  ASSERT_EQ(mp3_open(6, &ra[0]), 0);
  for (const auto& r : ra) play_one(6, r, alone_a);
  // Opens the second stream on instance 6 without closing it. State left from the first stream
  // would make this result differ from that of instance 5 below.
  ASSERT_EQ(mp3_open(6, &rb[0]), 0);
  for (const auto& r : rb) play_one(6, r, alone_b);

  ASSERT_EQ(mp3_open(4, &ra[0]), 0);
  ASSERT_EQ(mp3_open(5, &rb[0]), 0);
  // Alternates frame by frame until the longer stream ends, so decoder state shared between
  // instances would change the samples.
  for (size_t i = 0; i < std::max(ra.size(), rb.size()); ++i) {
    if (i < ra.size()) play_one(4, ra[i], pa);
    if (i < rb.size()) play_one(5, rb[i], pb);
  }
  EXPECT_EQ(pa, alone_a);
  EXPECT_EQ(pb, alone_b);
}

// Damaged streams (flipped bits, cut records, garbage) decode to bounded
// results: -1 or a PCM count below the capacity, never a fault.
TEST_F(mp3_interface, damaged_streams_give_bounded_results) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(2024);
  for (const auto* file : {&stereo_128k(), &vbr_xing(), &layer2_mono(), &mpeg2_mono_24k()}) {
    const auto frames = split_frames(*file);
    ASSERT_GT(frames.size(), 4u);
    for (int round = 0; round < 40; ++round) {
      // Fresh records each round, so damage does not pile up from one round to the next.
      auto recs = records(frames);
      for (int k = 0; k < 30; ++k) {
        mp3_frame_rec& r = recs[rng() % recs.size()];
        switch (rng() % 4) {
          // The four kinds of damage are a flipped bit in the first 64 bytes, a random byte
          // anywhere in the record, a length from -100 to 1899, and 40 equal bytes right after the
          // header, which leave the header itself intact.
          case 0: r.frame[rng() % 64] ^= uint8_t(1u << (rng() % 8)); break;
          case 1: r.frame[rng() % sizeof r.frame] = uint8_t(rng()); break;
          case 2: r.length = int32_t(rng() % 2000) - 100; break;
          default: std::memset(r.frame + 4, int(rng() & 0xFF), 40); break;
        }
      }
      const int inst = round % MPA_INSTANCES;
      mp3_init(inst);
      if (mp3_open(inst, &recs[rng() % recs.size()]) != 0) continue;
      std::vector<unsigned char> pcm(8 * 4608);
      for (size_t i = 0; i < recs.size(); i += 8) {
        const int count = int(std::min<size_t>(8, recs.size() - i));
        const int cap = int(rng() % pcm.size());
        const int n = mp3_play(inst, &recs[i], count, pcm.data(), cap);
        // With a capacity of 0 the bound becomes 1, so a result of 0 still passes; otherwise the
        // count must be below the capacity.
        ASSERT_TRUE(n == -1 || (n >= 0 && n < std::max(cap, 1))) << n << " cap " << cap;
      }
      mp3_close(inst);
    }
  }
}

}  // namespace

namespace {

// The library is found by name at run time: the four entry points are its
// only exports, so the decoder core inside it cannot clash with another
// copy of the core in the same process.
TEST(zarvlayer3_library, exports_only_the_entry_points) {
  Dl_info self{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&mp3_play), &self), 0);
  // The path comes from the address of mp3_play, so this opens the library already loaded and only
  // adds a reference, which dlclose drops.
  void* lib = dlopen(self.dli_fname, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char* name : {"mp3_init", "mp3_close", "mp3_open", "mp3_play"})
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
  // These are the mangled names of C++ functions and include the parameter types. If a signature
  // changes, the name here must change too, or the lookup finds nothing whether or not the
  // function is exported.
  for (const char* name :
       {"_Z12mpa_instancei", "_Z16mpa_decode_frameiP18mpa_decode_request", "_Z16mpa_header_parsePKhP15mpa_frame_facts"})
    EXPECT_EQ(dlsym(lib, name), nullptr) << name;
  dlclose(lib);
}

}  // namespace
