// The decoder on broken, unsupported and out-of-order input: clear refusals,
// nothing read outside the frame, nothing taken from uninitialised memory.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "mpeg4_test_support.h"

using namespace m4v_test;

namespace {

// The results allowed for damaged input. MPEG4DEC_BAD_ARGUMENT is not among them, so a broken
// frame reported as a wrong call fails the test.
bool known_result(int r) {
  return r == MPEG4DEC_OK || r == MPEG4DEC_NO_VOP || r == MPEG4DEC_CORRUPT || r == MPEG4DEC_UNSUPPORTED;
}

TEST(mpeg4_robustness, truncated_and_corrupted_frames_are_refused_or_decoded_without_overruns) {
  // With -g 2 the four frames alternate between I-VOPs and P-VOPs, so both kinds get damaged.
  const auto frames = split_frames(make_stream(96, 64, 4, "-threads 1 -g 2 -qscale:v 4 -flags +mv4+aic"));
  if (frames.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  // One decoder takes all the damaged frames in turn, so whatever state a broken frame leaves
  // behind is carried into the next call.
  decoder dec(96, 64);
  std::vector<std::uint8_t> picture(96 * 64 * 3 / 2);
  // The fixed seed repeats the same damage on each run over the same stream.
  std::mt19937 rng(7);
  for (const auto& f : frames) {
    // Starts with an empty buffer and takes about 23 prefixes of a longer frame: 1000 bytes give
    // steps of 44, so cuts at 0, 44 and so on up to 968. Frames under 23 bytes are cut at each
    // byte.
    for (std::size_t cut = 0; cut < f.size(); cut += 1 + f.size() / 23) {
      // Exactly the cut bytes in a buffer of their own: any read past it is caught.
      std::vector<std::uint8_t> part(f.begin(), f.begin() + static_cast<long>(cut));
      EXPECT_TRUE(known_result(dec.decode(part, picture.data(), 96)));
    }
    for (int round = 0; round < 20; ++round) {
      auto broken = f;
      // Flips one bit at a time. split_frames returns no empty frame, so the modulo never divides
      // by zero. Two flips may hit the same bit and cancel out.
      for (int k = 0; k < 4; ++k) broken[rng() % broken.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      const int r = dec.decode(broken, picture.data(), 96);
      EXPECT_TRUE(known_result(r)) << r;
    }
  }
  // The truncated key frame itself is reported as corrupt.
  std::vector<std::uint8_t> half(frames[0].begin(), frames[0].begin() + static_cast<long>(frames[0].size() / 2));
  EXPECT_EQ(dec.decode(half, picture.data(), 96), MPEG4DEC_CORRUPT);
  // 64 zero bytes hold no 00 00 01 prefix, so there is no VOP to find, which is told apart from a
  // damaged one.
  EXPECT_EQ(dec.decode(std::vector<std::uint8_t>(64, 0), picture.data(), 96), MPEG4DEC_NO_VOP);
}

TEST(mpeg4_robustness, b_vops_are_refused_and_the_other_frames_still_decode) {
  // make_stream puts these options after its own -bf 0, and ffmpeg lets the later -bf 2 win.
  const auto frames = split_frames(make_stream(96, 64, 7, "-threads 1 -g 7 -bf 2 -qscale:v 4"));
  if (frames.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  decoder dec(96, 64);
  int refused = 0;
  // Frames arrive in coding order. No other frame is predicted from a B-VOP, so refusing one must
  // not disturb those that follow.
  for (const auto& f : frames) {
    mpeg4_header_rec hdr{};
    std::vector<std::uint8_t> picture(96 * 64 * 3 / 2);
    const int r = dec.decode(f, picture.data(), 96, &hdr);
    if (r == MPEG4DEC_UNSUPPORTED) {
      ++refused;
    } else {
      EXPECT_EQ(r, MPEG4DEC_OK);
    }
  }
  // Without this the test would also pass on a stream that holds no B-VOPs.
  EXPECT_GT(refused, 0);
}

// A P-VOP with no I-VOP before it predicts from black, whatever the
// picture blocks held when they were handed over.
TEST(mpeg4_robustness, p_vop_before_any_i_vop_predicts_from_a_cleared_picture) {
  // -g 10 is longer than the clip, so the second frame is a P-VOP.
  const auto frames = split_frames(make_stream(96, 64, 2, "-threads 1 -g 10 -qscale:v 4"));
  if (frames.size() < 2) GTEST_SKIP() << "ffmpeg is not installed";
  // The VOL of the first frame in front of the second frame's P-VOP.
  const auto& first = frames[0];
  // Finds the VOP start code 00 00 01 B6; the bytes in front of it are the headers alone.
  std::size_t vop = 0;
  for (std::size_t i = 0; i + 3 < first.size(); ++i)
    if (first[i] == 0 && first[i + 1] == 0 && first[i + 2] == 1 && first[i + 3] == 0xB6) vop = i;
  std::vector<std::uint8_t> p_only(first.begin(), first.begin() + static_cast<long>(vop));
  p_only.insert(p_only.end(), frames[1].begin(), frames[1].end());

  // Decodes p_only in a fresh set of blocks. The first three start with the fill value and the
  // others with zero, so any of the fill that reaches the picture makes the two runs differ.
  auto decode_with_blocks = [&](std::uint8_t fill) {
    mpeg4dec_param p{96, 64, MPEG4DEC_FORMAT_PLANAR, 15, {}};
    mpeg4dec_memory_needs needs{};
    mpeg4dec_entry(1, MPEG4DEC_OP_MEMORY_NEEDS, &p, &needs);
    std::vector<std::vector<std::uint8_t>> blocks;
    for (int i = 0; i < 6; ++i) {
      blocks.emplace_back(needs.size[i], i < 3 ? fill : 0);
      // The pointer stays good while blocks grows: moving an inner vector keeps its heap buffer.
      p.blocks[i] = blocks.back().data();
    }
    EXPECT_EQ(mpeg4dec_entry(1, MPEG4DEC_OP_INIT, &p, nullptr), MPEG4DEC_OK);
    std::vector<std::uint8_t> picture(96 * 64 * 3 / 2);
    mpeg4dec_frame f{picture.data(), p_only.data(), static_cast<std::int32_t>(p_only.size()), 1, 96};
    EXPECT_EQ(mpeg4dec_entry(1, MPEG4DEC_OP_DECODE, &f, nullptr), MPEG4DEC_OK);
    return picture;
  };
  // Compares whole pictures, chroma included.
  EXPECT_EQ(decode_with_blocks(0x00), decode_with_blocks(0xA5));
}

TEST(mpeg4_robustness, sizes_beyond_the_stores_and_foreign_vols_are_refused) {
  // 736 x 576 is 46 x 36 macroblocks. The blocks get the sizes the decoder itself reports, and the
  // refusal is expected from INIT.
  mpeg4dec_param big{736, 576, MPEG4DEC_FORMAT_PLANAR, 15, {}};
  std::vector<std::vector<std::uint8_t>> blocks;
  mpeg4dec_memory_needs needs{};
  mpeg4dec_entry(1, MPEG4DEC_OP_MEMORY_NEEDS, &big, &needs);
  for (int i = 0; i < 6; ++i) {
    blocks.emplace_back(needs.size[i], 0);
    big.blocks[i] = blocks.back().data();
  }
  EXPECT_EQ(mpeg4dec_entry(1, MPEG4DEC_OP_INIT, &big, nullptr), MPEG4DEC_UNSUPPORTED);

  // A stream of 96 x 64 into a decoder set up for 64 x 48.
  const auto frames = split_frames(make_stream(96, 64, 1, "-threads 1 -qscale:v 4"));
  if (frames.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  decoder dec(64, 48);
  // Holds 64 x 48 x 3 / 2 = 4608 bytes, half of what a 96 x 64 picture takes, so the refusal has
  // to come before any output of the stream's size.
  std::vector<std::uint8_t> picture(64 * 48 * 3 / 2);
  EXPECT_EQ(dec.decode(frames[0], picture.data(), 64), MPEG4DEC_UNSUPPORTED);
}

TEST(mpeg4_interface, memory_needs_handles_and_postproc_levels) {
  mpeg4dec_param p{352, 288, MPEG4DEC_FORMAT_YUY2, 15, {}};
  mpeg4dec_memory_needs needs{};
  EXPECT_EQ(mpeg4dec_entry(1, MPEG4DEC_OP_MEMORY_NEEDS, &p, &needs), MPEG4DEC_OK);
  EXPECT_EQ(needs.size[0], 246272u);
  EXPECT_EQ(needs.size[1], 246272u);
  // Equals 352 x 288 x 3 / 2, one 4:2:0 picture without borders, although the output format asked
  // for is YUY2.
  EXPECT_EQ(needs.size[2], 152064u);
  EXPECT_EQ(needs.size[3], 703488u);
  EXPECT_EQ(needs.size[4], 11332u);
  EXPECT_EQ(needs.size[5], 2216u);
  // The same call with handle 0 is refused.
  EXPECT_EQ(mpeg4dec_entry(0, MPEG4DEC_OP_MEMORY_NEEDS, &p, &needs), MPEG4DEC_BAD_ARGUMENT);
  decoder dec(64, 48);
  EXPECT_EQ(dec.set_postproc(101), MPEG4DEC_BAD_ARGUMENT);
  EXPECT_EQ(dec.set_postproc(30), MPEG4DEC_OK);
  EXPECT_EQ(dec.set_postproc(0), MPEG4DEC_OK);
}

// Headers only: the header record, and a loaded header that decodes VOPs
// without a VOL of their own.
TEST(mpeg4_interface, loaded_header_decodes_frames_without_a_vol) {
  const auto frames = split_frames(make_stream(96, 64, 3, "-threads 1 -g 10 -qscale:v 4"));
  if (frames.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  decoder first(96, 64);
  yuv_picture a, b, c;
  mpeg4_header_rec hdr{};
  std::vector<std::uint8_t> picture(96 * 64 * 3 / 2);
  ASSERT_EQ(first.decode(frames[0], picture.data(), 96, &hdr), MPEG4DEC_OK);
  EXPECT_EQ(hdr.video_object_layer_width, 96);
  EXPECT_EQ(hdr.video_object_layer_height, 64);
  EXPECT_EQ(hdr.vop_coding_type, 0);
  // 96 x 64 is 6 x 4 macroblocks of 16 x 16.
  EXPECT_EQ(hdr.mb_count, 24);
  EXPECT_EQ(hdr.frame_count, 1);
  // This P-VOP is predicted from the key frame, so its luma later also shows whether the second
  // decoder rebuilt the key frame correctly. Both decoder objects use one handle, so the first
  // finishes its work before the second is built.
  ASSERT_EQ(first.decode_planes(frames[1], a), MPEG4DEC_OK);

  // The key frame without its VOL, into a decoder that was given the header.
  const auto& key = frames[0];
  std::size_t vop = 0;
  for (std::size_t i = 0; i + 3 < key.size(); ++i)
    if (key[i] == 0 && key[i + 1] == 0 && key[i + 2] == 1 && key[i + 3] == 0xB6) vop = i;
  // Starts exactly at the VOP start code, so the picture size can only come from outside the
  // frame.
  const std::vector<std::uint8_t> bare(key.begin() + static_cast<long>(vop), key.end());
  decoder second(96, 64);
  mpeg4_header_rec loaded = hdr;
  // Comes after the second decoder's INIT and before its first frame, which has no VOL to read.
  mpeg4dec_entry(1, MPEG4DEC_OP_LOAD_HEADER, &loaded, nullptr);
  ASSERT_EQ(second.decode(bare, picture.data(), 96), MPEG4DEC_OK);
  ASSERT_EQ(second.decode_planes(frames[1], b), MPEG4DEC_OK);
  EXPECT_EQ(a.y, b.y);
}

}  // namespace
