// The cached data of the index entries and the source frame decoder: the
// frames of an FLV made by ffmpeg decode as ffmpeg decodes them, their
// thumbnails come back exactly as stored, cached PCM round-trips and a
// damaged block counts as missing, levels are the mean amplitude, and the
// H.264 length rewrite never leaves the frame.
#include "engine/index_cache.h"
#include "engine/source_frames.h"
#include "project/codec_binding.h"
#include "project/index_files.h"
#include "project/media_probe.h"
#include "project/project_tables.h"

#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = double(a[i]) - double(b[i]);
    sum += d * d;
  }
  const double mse = sum / double(a.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The picture's pixels without row padding.
std::vector<std::uint8_t> packed_rows(const Crgbimage& p) {
  std::vector<std::uint8_t> out;
  // Rows are copied one by one because ffmpeg's raw bgr24 output has no padding between them; with
  // padding left in, the two buffers could not be compared byte for byte.
  for (int y = 0; y < p.height; ++y) out.insert(out.end(), p.row(y), p.row(y) + 3 * p.width);
  return out;
}

// The clip is made once for the suite, while the codecs, the probe result and the index are set up
// afresh for each test.
class SourceFrames : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!zarvtest::have_tool("ffmpeg")) return;
    // 25 pictures a second for 2 seconds make the 50 index entries SetUp expects, and a key frame
    // every 10 pictures makes 5 key frames: 0, 10, 20, 30 and 40.
    flv = zarvtest::ffmpeg_make("frames.flv",
                                "-f lavfi -i testsrc=size=160x120:rate=25 -t 2 -c:v flv -g 10 -q:v 3 -an -f flv");
  }
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(flv.empty());
    ASSERT_GE(codec_load_zirezo(), 0);
    ASSERT_GE(codec_load_sh263dec(), 0);
    // The probe's index files go to a folder of the test's own, never beside the program.
    index_dat_folder_set(zarvtest::temp_path("dat").c_str());
    // The probe fills in the paths of the index files, so it has to run before the video index is
    // read back.
    ASSERT_EQ(media_analyse_file(flv.c_str(), &file), 0);
    ASSERT_EQ(vidx_read(file.video_index_path, false, index), INDEX_READ_OK);
    ASSERT_EQ(index.entries.size(), 50u);
  }
  // Undoes SetUp in reverse order. GoogleTest also calls this when SetUp stopped at a failed
  // assertion, so it can meet a probe result that was never filled.
  void TearDown() override {
    index_file_remove(file.video_index_path);
    index_file_remove(file.audio_index_path);
    index_dat_folder_set(nullptr);
    codec_free_sh263dec();
    codec_free_zirezo();
  }
  // Cuts one frame out of the FLV by its index entry, the offset counting from the start of the
  // file. k must be below the number of entries. The copy is exactly as long as the frame.
  std::vector<std::uint8_t> frame_bytes(int k) {
    const vidx_entry_rec& e = index.entries[std::size_t(k)];
    const zarvtest::bytes all = zarvtest::read_file(flv);
    return {all.begin() + e.offset, all.begin() + e.offset + e.length};
  }
  static std::string flv;
  infile_rec file{};
  vidx_file index;
};
std::string SourceFrames::flv;

TEST_F(SourceFrames, KeyFramesDecodeAsFfmpegDecodesThemAndTheirThumbnailsComeBack) {
  source_frame_decoder decoder;
  ASSERT_TRUE(decoder.open(mediakind_flv_video_codec(file.media_kind), file.width, file.height, nullptr, 0));
  const std::string raw = zarvtest::temp_path("frames.bgr");
  // Passthrough stops ffmpeg from repeating or dropping pictures to fit a rate, so picture k of
  // the raw file is entry k of the index. One picture is 160 * 120 * 3 = 57600 bytes.
  ASSERT_TRUE(zarvtest::run_ffmpeg("-i " + flv + " -fps_mode passthrough -f rawvideo -pix_fmt bgr24 " + raw));
  const zarvtest::bytes reference = zarvtest::read_file(raw);
  const std::size_t frame_size = 160 * 120 * 3;
  ASSERT_EQ(reference.size(), 50 * frame_size);
  int key_frames = 0;
  for (int k = 0; k < 50; ++k) {
    std::vector<std::uint8_t> bytes = frame_bytes(k);
    // The frames between key frames are decoded too, in file order, since they build on the
    // picture before them; this also shows that a key frame decodes properly after them.
    ASSERT_TRUE(decoder.decode(bytes.data(), int(bytes.size()))) << "frame " << k;
    // In FLV, frame type 1 is a key frame. Only these are compared with ffmpeg, so differences
    // that add up over predicted frames do not count.
    if (index.entries[std::size_t(k)].frame_type != 1) continue;
    ++key_frames;
    const std::vector<std::uint8_t> ours = packed_rows(decoder.picture());
    const std::vector<std::uint8_t> theirs(reference.begin() + std::ptrdiff_t(k * frame_size),
                                           reference.begin() + std::ptrdiff_t((k + 1) * frame_size));
    EXPECT_GT(psnr(ours, theirs), 35.0) << "frame " << k;

    vidx_entry_rec entry{};
    ASSERT_TRUE(thumb_store(entry, decoder.picture()));
    EXPECT_GT(entry.thumb_len, 3);
    EXPECT_LT(entry.thumb_len, THUMB_BYTES);
    // The stored thumbnail is the picture scaled down, so the expected one goes through the same
    // resize. The bytes must then match exactly, which holds only if the packing loses nothing.
    Crgbimage expected(decoder.picture());
    img_resize(expected, THUMB_WIDTH, THUMB_HEIGHT);
    Crgbimage back(THUMB_WIDTH, THUMB_HEIGHT, 0xFFFFFF);
    ASSERT_TRUE(thumb_load(entry, back));
    EXPECT_EQ(back.data, expected.data);
    thumb_clear(entry);
  }
  EXPECT_EQ(key_frames, 5);
}

TEST_F(SourceFrames, AHeaderOfAnotherSizeGivesNoPicture) {
  // The buffer follows the index's size; a decoder reporting another size is refused.
  source_frame_decoder decoder;
  // The decoder is opened for 80x60 while the frame's own header says 160x120. Writing the larger
  // picture into a buffer of the smaller size would run past its end.
  ASSERT_TRUE(decoder.open(2, 80, 60, nullptr, 0));
  std::vector<std::uint8_t> bytes = frame_bytes(0);
  EXPECT_FALSE(decoder.decode(bytes.data(), int(bytes.size())));
  EXPECT_FALSE(decoder.has_picture());
  EXPECT_FALSE(decoder.open(2, 0, 120, nullptr, 0));
  // A side one above the limit is refused when opening, before any frame is given.
  EXPECT_FALSE(decoder.open(2, 160, SOURCE_FRAME_MAX_SIDE + 1, nullptr, 0));
}

TEST_F(SourceFrames, ADamagedThumbnailCountsAsMissing) {
  source_frame_decoder decoder;
  ASSERT_TRUE(decoder.open(2, 160, 120, nullptr, 0));
  std::vector<std::uint8_t> bytes = frame_bytes(0);
  ASSERT_TRUE(decoder.decode(bytes.data(), int(bytes.size())));
  vidx_entry_rec entry{};
  ASSERT_TRUE(thumb_store(entry, decoder.picture()));
  // Only the recorded length shrinks; the block itself stays whole in memory, so the loader has to
  // notice the damage from the shortened data.
  entry.thumb_len /= 2;  // a truncated block
  Crgbimage back(THUMB_WIDTH, THUMB_HEIGHT, 0xFFFFFF);
  EXPECT_FALSE(thumb_load(entry, back));
  // A failed load must leave the target as it was, here still all white.
  EXPECT_EQ(back.data, Crgbimage(THUMB_WIDTH, THUMB_HEIGHT, 0xFFFFFF).data);
  Crgbimage wrong_size(100, 100, 0xFFFFFF);
  entry.thumb_len *= 2;
  EXPECT_FALSE(thumb_load(entry, wrong_size));
  thumb_clear(entry);
  EXPECT_EQ(entry.thumb, nullptr);
  EXPECT_EQ(entry.thumb_len, 0);
}

TEST(PcmCache, RoundTripAndDamagedPayloads) {
  ASSERT_GE(codec_load_zirezo(), 0);
  std::vector<std::uint8_t> pcm(4608);
  // The products wrap at 256, and as 7 is odd the pattern runs through all 256 byte values before
  // it repeats.
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::uint8_t(i * 7);
  aidx_entry_rec e{};
  ASSERT_TRUE(pcm_cache_store(e, pcm.data(), int(pcm.size())));
  // The buffer is far larger than the PCM, so the 4608 returned must come from the cached block
  // and not from the capacity.
  std::vector<std::uint8_t> out(184320);
  ASSERT_EQ(pcm_cache_load(e, out.data(), int(out.size())), 4608);
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), out.begin()));
  // A capacity below the PCM, a corrupted or a truncated block: nothing.
  EXPECT_EQ(pcm_cache_load(e, out.data(), 1000), 0);
  // One byte in the middle and one at the end are flipped, so the block keeps its length and only
  // its content is wrong.
  e.data[e.data_len / 2] ^= 0xFF;
  e.data[e.data_len - 1] ^= 0xFF;
  EXPECT_EQ(pcm_cache_load(e, out.data(), int(out.size())), 0);
  e.data_len = 1;
  EXPECT_EQ(pcm_cache_load(e, out.data(), int(out.size())), 0);
  e.data_len = 2;
  pcm_cache_clear(e);
  EXPECT_EQ(e.data, nullptr);
  codec_free_zirezo();
}

TEST(PcmLevels, MeanAmplitudePerChannel) {
  const std::int16_t stereo[] = {100, -300, -100, 300, 100, -300, -100, 301};
  // Samples are interleaved, left first. The left ones all have amplitude 100; their signed sum
  // would be 0, so this also shows that absolute values are averaged.
  const pcm_levels s = pcm_measure_levels(reinterpret_cast<const std::uint8_t*>(stereo), sizeof stereo, 2);
  EXPECT_EQ(s.left, 100);
  EXPECT_EQ(s.right, 300);  // 1201 / 4, the remainder dropped
  const pcm_levels m = pcm_measure_levels(reinterpret_cast<const std::uint8_t*>(stereo), sizeof stereo, 1);
  EXPECT_EQ(m.right, 0);
  // Read as one channel, the same eight samples add up to 1601, and 1601 / 8 gives 200 in whole
  // numbers.
  EXPECT_EQ(m.left, (100 + 300 + 100 + 300 + 100 + 300 + 100 + 301) / 8);
  // Full-scale negative samples stay within the level's range.
  const std::int16_t loud[] = {-32768, -32768};
  // The amplitude of -32768 is 32768, one more than a signed 16-bit value holds, so the level
  // stops at 32767.
  EXPECT_EQ(pcm_measure_levels(reinterpret_cast<const std::uint8_t*>(loud), sizeof loud, 2).left, 32767);
  // Less than one whole frame: no level.
  EXPECT_EQ(pcm_measure_levels(reinterpret_cast<const std::uint8_t*>(loud), 2, 2).left, 0);
  aidx_entry_rec e{};
  entry_set_levels(e, {5, 6});
  entry_set_levels(e, {7, 8});  // the old arrays go
  EXPECT_EQ(e.level_count, 1);
  EXPECT_EQ(e.levels_left[0], 7);
  EXPECT_EQ(e.levels_right[0], 8);
  // The level arrays belong to the entry's holder and come from new[], so the test frees them
  // here.
  delete[] e.levels_left;
  delete[] e.levels_right;
}

// The rewrite works on an exact-size heap copy, so ASan sees any step past the frame.
std::vector<std::uint8_t> rewritten(const std::vector<std::uint8_t>& frame) {
  auto copy = std::make_unique<std::uint8_t[]>(frame.size());
  std::memcpy(copy.get(), frame.data(), frame.size());
  avc_frame_lengths_to_start_codes(copy.get(), int(frame.size()));
  return {copy.get(), copy.get() + frame.size()};
}

// The first length field is bytes 4 to 7. In the first row it holds 2, which covers bytes 8 and 9,
// so the next field is at 10 to 13; both become 0, 0, 0, 1. A length running past the end still
// gets its start code, then the walk stops. The frame keeps its size in each row.
TEST(AvcRewrite, LengthsBecomeStartCodesInsideTheFrame) {
  struct row {
    const char* what;
    std::vector<std::uint8_t> in, out;
  } const rows[] = {
      {"two NAL units",
       {0x17, 1, 0, 0, 0, 0, 0, 2, 0xAA, 0xBB, 0, 0, 0, 1, 0xCC},
       {0x17, 1, 0, 0, 0, 0, 0, 1, 0xAA, 0xBB, 0, 0, 0, 1, 0xCC}},
      {"a length past the frame's end stops there",
       {0x17, 1, 0, 0, 0, 0, 0, 2, 0xAA, 0xBB, 0x7F, 0xFF, 0xFF, 0xFF, 0xCC},
       {0x17, 1, 0, 0, 0, 0, 0, 1, 0xAA, 0xBB, 0, 0, 0, 1, 0xCC}},
      {"a field cut by the frame's end is left",
       {0x17, 1, 0, 0, 0, 0, 0, 2, 0xAA, 0xBB, 0, 0},
       {0x17, 1, 0, 0, 0, 0, 0, 1, 0xAA, 0xBB, 0, 0}},
      {"a first value of 1 is taken for a start code already",
       {0x17, 1, 0, 0, 0, 0, 0, 1, 0x65, 0x88},
       {0x17, 1, 0, 0, 0, 0, 0, 1, 0x65, 0x88}},
      {"a huge first length", {0x17, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, {0x17, 1, 0, 0, 0, 0, 0, 1}},
      {"shorter than a length field", {0x17, 1, 0, 0, 0, 0, 9}, {0x17, 1, 0, 0, 0, 0, 9}},
  };
  for (const row& r : rows) EXPECT_EQ(rewritten(r.in), r.out) << r.what;
}

}  // namespace
