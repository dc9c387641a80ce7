// The exported interface: PCM hand-back in pieces, the own-output modes,
// refusals of data that holds no decodable frame, and the checks that stop
// or repair a frame, on ffmpeg streams and on frames built here.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/mmsystem.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "a52_bitstream.h"
#include "a52_reference.h"
#include "zarva52.h"
#include "zarvtest/library.h"
#include "zarvtest/tools.h"

namespace {

// Writes fields most significant bit first.
class bit_writer {
public:
  void put(unsigned value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (bits_ % 8 == 0) out_.push_back(0);
      if ((value >> i) & 1u) out_.back() |= static_cast<std::uint8_t>(0x80 >> (bits_ % 8));
      ++bits_;
    }
  }
  bytes frame(std::size_t size) {
    bytes f = out_;
    f.resize(std::max(size, f.size()), 0);
    return f;
  }

private:
  bytes out_;
  int bits_ = 0;
};

constexpr int FRAME_BYTES = 1536;  // 48 kHz, 384 kbit/s: frame-size code 28

// Sync information and headers of a 48 kHz frame without LFE.
void put_headers(bit_writer& w, int acmod) {
  w.put(0x0B77, 16);
  w.put(0, 16);  // CRC1
  w.put(0, 2);   // 48 kHz
  w.put(28, 6);  // 384 kbit/s
  w.put(8, 5);   // bsid
  w.put(0, 3);   // bsmod
  w.put(static_cast<unsigned>(acmod), 3);
  if (acmod == 2) w.put(0, 2);  // dsurmod
  w.put(0, 1);                  // lfeon
  w.put(27, 5);                 // dialnorm
  w.put(0, 3);                  // no compr, langcod, audprod
  w.put(1, 2);                  // copyright, original
  w.put(0, 3);                  // no time codes, no additional info
}

// One mono block; new exponents (all equal to exp, with bad_group set
// to 127 when not negative) when new_exponents, and the SNR offsets.
void put_mono_block(bit_writer& w, bool first, bool new_exponents, int exp, int bad_group, int csnr, int fsnr) {
  w.put(0, 1);                          // blksw
  w.put(0, 1);                          // dithflag
  w.put(0, 1);                          // dynrnge
  w.put(first ? 2 : 0, first ? 2 : 1);  // cplstre (+ cplinu 0 in block 0)
  w.put(new_exponents ? 1 : 0, 2);      // D15 or reuse
  if (new_exponents) {
    w.put(0, 6);  // chbwcod 0: 73 bins
    w.put(static_cast<unsigned>(exp), 4);
    for (int g = 0; g < 24; ++g) w.put(g == bad_group ? 127 : 62, 7);  // 62: no change
    w.put(0, 2);                                                       // gainrng
  }
  w.put(first ? 1 : 0, 1);  // baie
  if (first) w.put(0b10'01'10'01'100, 11);
  w.put(first ? 1 : 0, 1);  // snroffste
  if (first) {
    w.put(static_cast<unsigned>(csnr), 6);
    w.put(static_cast<unsigned>(fsnr), 4);
    w.put(0, 3);
  }
  w.put(0, 1);  // deltbaie
  w.put(0, 1);  // skiple
}

int read_frame(const bytes& f, std::vector<unsigned char>& pcm, int cap, int& len) {
  len = -7;
  return ac3buf_readdata(f.data(), static_cast<int>(f.size()), pcm.data(), cap, &len);
}

class ac3_interface : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!zarvtest::have_tool("ffmpeg")) return;
    const zarvtest::temp_dir dir;
    stereo48_ = split_frames(encode_ac3(dir.path(), "stereo", 48000, 192, 2.0));
  }
  void SetUp() override {
    if (stereo48_.size() < 16) GTEST_SKIP() << "ffmpeg is not installed";
    pcm_.assign(50000, 0);
    ASSERT_EQ(ac3buf_init(0, 1), 0);
  }
  void TearDown() override { ac3buf_close(); }
  static inline std::vector<bytes> stereo48_;
  std::vector<unsigned char> pcm_;
};

TEST(a52_library, exports_its_entry_points_by_name) {
  const zarvtest::program_library lib("zarva52");
  ASSERT_TRUE(lib.loaded()) << dlerror();
  for (const char* name : {"WEP", "ac3buf_init", "ac3buf_close", "ac3buf_readdata", "ac3buf_get_handle"})
    EXPECT_NE(lib.symbol(name), nullptr) << name;
  // The decoder's inner functions stay hidden (by their C++ names).
  EXPECT_EQ(lib.symbol("_ZN3a5210imdct_initEv"), nullptr);
}

// 32 blocks make a piece: the sixth frame completes the 32nd block.
TEST_F(ac3_interface, pcm_comes_back_in_pieces_of_32_blocks) {
  int len = 0;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(read_frame(stereo48_[i], pcm_, 50000, len), 0);
    EXPECT_EQ(len, -7) << "frame " << i;
  }
  EXPECT_EQ(read_frame(stereo48_[5], pcm_, 50000, len), 0);
  EXPECT_EQ(len, 32768);
  EXPECT_EQ(ac3buf_get_handle(), nullptr);
  EXPECT_EQ(WEP(0), 1);
}

TEST_F(ac3_interface, a_small_capacity_takes_a_piece_over_several_calls) {
  const int expected[] = {-7, -7, -7, -7, -7, 10000, 10000, 10000, 2768, -7, 10000};
  for (int i = 0; i < 11; ++i) {
    int len = 0;
    read_frame(stereo48_[i], pcm_, 10000, len);
    EXPECT_EQ(len, expected[i]) << "frame " << i;
  }
}

// Without a sound device, asking for the library's own output decodes
// nothing.
TEST_F(ac3_interface, own_output_without_a_device_decodes_nothing) {
  const std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  for (int mode : {1, 2}) {
    ASSERT_EQ(ac3buf_init(mode, 1), 0);
    for (int i = 0; i < 8; ++i) {
      int len = 0;
      EXPECT_EQ(read_frame(stereo48_[i], pcm_, 50000, len), 0);
      EXPECT_EQ(len, -7);
    }
    EXPECT_EQ(ac3buf_get_handle(), nullptr);
  }
  setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
}

// With a device, every full store is played once, in order, and closing
// waits until the queued pieces have been heard.
TEST_F(ac3_interface, own_output_plays_every_piece_it_hands_back) {
  waveout_test::use_recording_sink(true, 50.0);
  ASSERT_EQ(ac3buf_init(2, 1), 0);
  std::string handed_back;
  for (int i = 0; i < 64 && i < static_cast<int>(stereo48_.size()); ++i) {
    int len = 0;
    EXPECT_EQ(read_frame(stereo48_[i], pcm_, 50000, len), 0);
    if (len > 0) handed_back.append(reinterpret_cast<const char*>(pcm_.data()), static_cast<std::size_t>(len));
  }
  EXPECT_NE(ac3buf_get_handle(), nullptr);
  ASSERT_GE(handed_back.size(), 8u * 32768) << "more pieces than the ring holds";
  ac3buf_close();
  EXPECT_EQ(waveout_test::played(), handed_back);
  waveout_test::use_recording_sink(false);
}

// The dither is the decoder's own: decoding leaves the host program's
// rand() where it was, and a stream started afresh decodes the same again.
TEST_F(ac3_interface, dither_is_the_decoders_own_and_repeats_per_stream) {
  std::srand(77);
  const int next_of_host = std::rand();
  std::srand(77);
  const auto first = zarva52_decode(stereo48_);
  EXPECT_EQ(std::rand(), next_of_host);
  EXPECT_EQ(zarva52_decode(stereo48_), first);
  // The stream has dithered bins: without its dither flags it decodes
  // otherwise.
  std::vector<bytes> undithered = stereo48_;
  rewrite_block_flags(undithered, false);
  EXPECT_NE(zarva52_decode(undithered), first);
}

TEST_F(ac3_interface, reserved_rate_code_is_reported_and_never_decoded) {
  bytes f = stereo48_[0];
  f[4] |= 0xC0;  // fscod 3
  int len = 0;
  EXPECT_EQ(read_frame(f, pcm_, 50000, len), 99999);
  for (int i = 0; i < 5; ++i) read_frame(stereo48_[i], pcm_, 50000, len);
  // Once the rate is fixed such a frame still has no threshold table.
  EXPECT_EQ(read_frame(f, pcm_, 50000, len), 99999);
  EXPECT_EQ(read_frame(stereo48_[5], pcm_, 50000, len), 0);
  EXPECT_EQ(len, 32768);
}

TEST_F(ac3_interface, data_without_a_frame_is_refused) {
  const bytes ones(2000, 0xFF), zeros(2000, 0);
  const bytes too_long(4001, 0);
  int len = 0;
  EXPECT_EQ(read_frame(ones, pcm_, 50000, len), -1);
  EXPECT_EQ(read_frame(zeros, pcm_, 50000, len), -1);
  EXPECT_EQ(read_frame(too_long, pcm_, 50000, len), -1);
  EXPECT_EQ(ac3buf_readdata(stereo48_[0].data(), 0, pcm_.data(), 50000, &len), -1);
  EXPECT_EQ(ac3buf_readdata(nullptr, 100, pcm_.data(), 50000, &len), -1);
  EXPECT_EQ(len, -7);
  ac3buf_close();
  EXPECT_EQ(read_frame(stereo48_[0], pcm_, 50000, len), -1);
}

// Truncated and corrupted frames decode what they hold, without reading
// or writing outside the frame (the sanitizer build watches this).
TEST_F(ac3_interface, truncated_and_corrupted_frames_are_survived) {
  std::mt19937 rng(52);
  for (int i = 0; i < 200; ++i) {
    bytes f = stereo48_[static_cast<std::size_t>(i) % stereo48_.size()];
    if (i % 2) {
      f.resize(rng() % f.size());
    } else {
      for (int k = 0; k < 8; ++k) f[6 + rng() % (f.size() - 6)] = static_cast<std::uint8_t>(rng());
    }
    if (f.empty()) continue;
    int len = 0;
    const int r = read_frame(f, pcm_, 50000, len);
    EXPECT_TRUE(r == -1 || r == 99999 || (r >= 0 && r < 10)) << r;
    EXPECT_TRUE(len == -7 || (len > 0 && len <= 32768));
  }
}

TEST_F(ac3_interface, a_piece_waits_when_no_buffer_is_given) {
  int len = -7;
  for (int i = 0; i < 6; ++i)
    ac3buf_readdata(stereo48_[i].data(), static_cast<int>(stereo48_[i].size()), nullptr, 50000, &len);
  EXPECT_EQ(len, -7);
  read_frame(stereo48_[6], pcm_, 50000, len);
  EXPECT_EQ(len, 32768);
}

// A new stream starts from an empty store and no overlap: its first piece
// holds nothing of the stream before it.
TEST_F(ac3_interface, a_new_stream_starts_clean) {
  std::vector<bytes> f = stereo48_;
  rewrite_block_flags(f, false);
  const std::vector<bytes> first(f.begin(), f.begin() + 6);
  const auto fresh = zarva52_decode(first);
  ASSERT_EQ(fresh.size(), 16384u);
  ac3buf_init(0, 1);
  int len = 0;
  for (int i = 8; i < 11; ++i) read_frame(f[static_cast<std::size_t>(i)], pcm_, 50000, len);
  EXPECT_EQ(zarva52_decode(first), fresh);
}

// Past the end of a frame the reader gives zeros, whatever a longer frame
// before left in the area, and at the area's end it reports the end.
TEST(a52_bit_reader, reads_zeros_past_a_frame_and_reports_the_area_end) {
  a52::bit_reader bits;
  const bytes ones(a52::bit_reader::AREA_BYTES, 0xFF);
  bits.load(ones.data(), static_cast<int>(ones.size()));
  const bytes shorter = {0x0B, 0x77, 0x80};
  bits.load(shorter.data(), static_cast<int>(shorter.size()));
  EXPECT_EQ(bits.get(16), 0x0B77u);
  EXPECT_EQ(bits.get(1), 1u);
  long zero_bits = 0;
  while (!bits.at_end() && bits.get(31) == 0) zero_bits += 31;
  EXPECT_TRUE(bits.at_end());
  EXPECT_GE(zero_bits, (a52::bit_reader::AREA_BYTES - 3) * 8L - 31);
  EXPECT_EQ(bits.get(8), 0u);
  EXPECT_EQ(bits.consumed(), 17 + zero_bits + 8);
}

TEST(ac3_built_frames, three_exponent_errors_stop_the_frame) {
  // Blocks 0-2 each carry one unusable exponent group: the third error
  // stops the frame in block 2, so each frame gives 2 blocks.
  bit_writer w;
  put_headers(w, 1);
  for (int b = 0; b < 6; ++b) put_mono_block(w, b == 0, b < 3, 10, b < 3 ? 5 : -1, 0, 0);
  const bytes frame = w.frame(FRAME_BYTES);
  ASSERT_EQ(ac3buf_init(0, 1), 0);
  std::vector<unsigned char> pcm(50000);
  for (int i = 0; i < 16; ++i) {
    int len = -7;
    EXPECT_EQ(ac3buf_readdata(frame.data(), FRAME_BYTES, pcm.data(), 50000, &len), 0);
    EXPECT_EQ(len, i == 15 ? 32768 : -7) << "frame " << i;
  }
  ac3buf_close();
}

TEST(ac3_built_frames, bandwidth_codes_above_60_are_repaired_or_stop_the_frame) {
  for (int bad_channels : {1, 2}) {
    SCOPED_TRACE(bad_channels);
    bit_writer w;
    put_headers(w, 2);
    w.put(0, 2);       // blksw
    w.put(0, 2);       // dithflag
    w.put(0, 1);       // dynrnge
    w.put(0b10, 2);    // cplstre, cplinu 0
    w.put(0, 1);       // rematstr
    w.put(0b0101, 4);  // D15 for both channels
    w.put(63, 6);
    w.put(bad_channels == 2 ? 63 : 60, 6);
    for (int ch = 0; ch < 2; ++ch) {
      w.put(10, 4);
      for (int g = 0; g < 84; ++g) w.put(62, 7);
      w.put(0, 2);
    }
    w.put(0, 5);  // no allocation parameters, offsets, delta, skip
    const bytes frame = w.frame(FRAME_BYTES);
    ASSERT_EQ(ac3buf_init(0, 1), 0);
    std::vector<unsigned char> pcm(50000);
    int len = -7;
    int result = 0;
    for (int i = 0; i < 6; ++i) result = ac3buf_readdata(frame.data(), FRAME_BYTES, pcm.data(), 50000, &len);
    // One repair lets the frames decode (the sixth completes a piece); two
    // stop each frame before its first block.
    EXPECT_EQ(result, bad_channels == 2 ? 2 : 0);
    EXPECT_EQ(len, bad_channels == 2 ? -7 : 32768);
    ac3buf_close();
  }
}

// Full-scale mantissas on every bin drive the mono output far beyond 16
// bits: the samples saturate instead of wrapping around.
TEST(ac3_built_frames, output_beyond_16_bits_saturates) {
  bit_writer w;
  put_headers(w, 1);
  for (int b = 0; b < 6; ++b) {
    put_mono_block(w, b == 0, b == 0, 0, -1, 63, 15);  // every bap 15: 16-bit mantissas
    for (int bin = 0; bin < 73; ++bin) w.put(0x7FFF, 16);
  }
  const bytes frame = w.frame(FRAME_BYTES);
  ASSERT_EQ(ac3buf_init(0, 1), 0);
  std::vector<unsigned char> pcm(50000);
  int len = -7;
  for (int i = 0; i < 6; ++i) ac3buf_readdata(frame.data(), FRAME_BYTES, pcm.data(), 50000, &len);
  ASSERT_EQ(len, 32768);
  int at_rails = 0, total = 0;
  for (int i = 512 * 2; i < len; i += 2, ++total) {  // past the first block's overlap
    const auto v =
        static_cast<std::int16_t>(pcm[static_cast<std::size_t>(i)] | (pcm[static_cast<std::size_t>(i) + 1] << 8));
    if (v == 32767 || v == -32768) ++at_rails;
  }
  EXPECT_GT(at_rails, total / 4);
  ac3buf_close();
}

}  // namespace

namespace {

// Grouped exponent codes for a random walk that stays within 0..24.
void put_random_exponents(bit_writer& w, std::mt19937& rng, int groups, int start) {
  int e = start;
  for (int g = 0; g < groups; ++g) {
    int d[3];
    for (int& x : d) {
      x = static_cast<int>(rng() % 5) - 2;
      if (e + x < 0 || e + x > 24) x = -x;
      e += x;
    }
    w.put(static_cast<unsigned>((d[0] + 2) * 25 + (d[1] + 2) * 5 + (d[2] + 2)), 7);
  }
}

// A dual-mono frame with random allocation parameters, delta bit
// allocation in both channels and random mantissa bits: both decoders must
// allocate the same bits to read the block alike.
bytes random_dual_mono_frame(std::mt19937& rng) {
  bit_writer w;
  w.put(0x0B77, 16);
  w.put(0, 16);
  w.put(static_cast<unsigned>(rng() % 3), 2);  // any of the three rates
  w.put(28, 6);
  w.put(8, 5);
  w.put(0, 3);
  w.put(0, 3);  // acmod 0: two independent channels
  w.put(0, 1);  // no LFE
  for (int programme = 0; programme < 2; ++programme) {
    w.put(27, 5);
    w.put(0, 3);
  }
  w.put(0, 5);
  w.put(0, 2);       // blksw
  w.put(0, 2);       // no dither
  w.put(0, 2);       // dynrnge, dynrng2e
  w.put(0b10, 2);    // cplstre, cplinu 0
  w.put(0b0101, 4);  // D15, D15 (rng-chosen strategies would change group counts)
  const int bw[2] = {static_cast<int>(rng() % 61), static_cast<int>(rng() % 61)};
  for (int c : bw) w.put(static_cast<unsigned>(c), 6);
  for (int c : bw) {
    const int start = static_cast<int>(rng() % 25);
    w.put(static_cast<unsigned>(start % 16), 4);
    put_random_exponents(w, rng, (c * 3 + 73 - 1) / 3, start % 16);
    w.put(0, 2);
  }
  w.put(1, 1);
  w.put(rng() & 0x7ff, 11);  // decay, gain, knee and floor codes
  w.put(1, 1);
  w.put(static_cast<unsigned>(20 + rng() % 30), 6);
  for (int c = 0; c < 2; ++c) w.put(rng() & 0x7f, 7);  // fine offset, fast gain
  w.put(1, 1);                                         // delta bit allocation
  w.put(0b0101, 4);                                    // new for both channels
  for (int c = 0; c < 2; ++c) {
    // Segments within the 50 bands (liba52 refuses others).
    const unsigned segments = rng() % 4;
    w.put(segments, 3);
    for (unsigned s = 0; s <= segments; ++s) {
      w.put(rng() % 8, 5);
      w.put(rng() % 5, 4);
      w.put(rng() % 8, 3);
    }
  }
  w.put(0, 1);  // skiple
  for (int i = 0; i < 1200; ++i) w.put(rng() & 0xff, 8);
  return w.frame(FRAME_BYTES);
}

TEST(ac3_built_frames, random_allocations_read_like_liba52) {
  std::mt19937 rng(2024);
  int compared = 0;
  for (int i = 0; i < 40; ++i) {
    const bytes frame = random_dual_mono_frame(rng);
    const auto ref = liba52_first_block(frame);
    if (ref.empty()) continue;
    const auto ours = zarva52_first_block(frame);
    ASSERT_EQ(ours.size(), ref.size()) << "frame " << i;
    EXPECT_LE(compare(ours, ref).max_diff, 2) << "frame " << i;
    ++compared;
  }
  EXPECT_GE(compared, 30);
}

}  // namespace
