// The AMV reader on ffmpeg's AMV files, checked against ffprobe's packets,
// and on edited copies for the limits and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "pmp/pmp.h"
#include "zarvtest/bytes.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

using namespace zarvtest;

namespace {

// The static path makes ffmpeg run once per process, and later tests get the same file. It holds 2
// s at 10 pictures a second; 22050 / 10 = 2205 samples of sound go with each picture, hence the
// block size.
std::string make_amv() {
  static const std::string path =
      ffmpeg_make("a.amv",
                  "-f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 2 "
                  "-c:v amv -pix_fmt yuvj420p -c:a adpcm_ima_amv -ac 1 -block_size 2205 -strict -1 -f amv");
  return path;
}

struct packet {
  std::size_t pos, size;
};

// ffprobe prints the size before the position whatever order was asked for, so row[1] is the size
// and row[2] the position. A failed ASSERT here leaves only this function, so the callers check
// the vectors themselves.
void ffprobe_packets(const std::string& path, std::vector<packet>& video, std::vector<packet>& audio) {
  for (const auto& row : ffprobe_rows(path, "-show_entries packet=codec_type,pos,size")) {
    ASSERT_EQ(row.size(), 3u);
    (row[0] == "video" ? video : audio).push_back({std::stoul(row[2]), std::stoul(row[1])});
  }
}

}  // namespace

TEST(AmvReader, MatchesFfprobe) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string path = make_amv();
  ASSERT_FALSE(path.empty());
  const bytes file = read_file(path);
  std::vector<packet> video, audio;
  ffprobe_packets(path, video, audio);
  ASSERT_FALSE(video.empty());

  // ffmpeg writes a header list size of 0: the header is read as 280 bytes.
  ASSERT_EQ(get_le32(file, 16), 0u);
  ASSERT_EQ(amv_init(path.c_str()), 0);
  int w, h, value, sr, ch, avalue;
  double fps, duration;
  const int vcount = amv_getvideo(&w, &h, &fps, &value, &duration);
  const int acount = amv_getaudio(&sr, &ch, &avalue);
  EXPECT_EQ(vcount, static_cast<int>(video.size()));
  EXPECT_EQ(acount, static_cast<int>(audio.size()));
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
  EXPECT_EQ(fps, 10.0);
  EXPECT_EQ(value, 1);
  EXPECT_DOUBLE_EQ(duration, vcount / 10.0);
  EXPECT_EQ(sr, 22050);
  EXPECT_EQ(ch, 1);
  EXPECT_EQ(avalue, 0);

  bytes sound(15360), picture(std::size_t(w) * h * 6);
  // Index k names a pair: the k-th picture and the k-th sound chunk. Both must equal the file's
  // own bytes at the positions ffprobe gives; past the last sound chunk the sound is empty while
  // the picture still comes.
  for (int k = 0; k < vcount; ++k) {
    SCOPED_TRACE(k);
    int picture_len = -1;
    const int n = amv_getdata(k, sound.data(), int(sound.size()), picture.data(), &picture_len);
    ASSERT_EQ(std::size_t(picture_len), video[std::size_t(k)].size);
    EXPECT_TRUE(
        std::equal(picture.begin(), picture.begin() + picture_len, file.begin() + long(video[std::size_t(k)].pos)));
    EXPECT_EQ(picture[0], 0xFF);  // a JPEG start of image
    EXPECT_EQ(picture[1], 0xD8);
    if (std::size_t(k) < audio.size()) {
      ASSERT_EQ(std::size_t(n), audio[std::size_t(k)].size);
      EXPECT_TRUE(std::equal(sound.begin(), sound.begin() + n, file.begin() + long(audio[std::size_t(k)].pos)));
    } else {
      EXPECT_EQ(n, 0);
    }
  }
  // A sound buffer exactly the chunk's size is too small.
  int picture_len = 0;
  EXPECT_EQ(amv_getdata(0, sound.data(), int(audio[0].size), nullptr, &picture_len), -2);
  EXPECT_EQ(picture_len, 0);
  // One byte more is enough: the capacity must be greater than the chunk, not equal to it.
  EXPECT_EQ(amv_getdata(0, sound.data(), int(audio[0].size) + 1, nullptr, &picture_len), int(audio[0].size));
  // An index past the end is an empty read with result 0; -1 is the answer when no file is open,
  // as after amv_close below.
  EXPECT_EQ(amv_getdata(vcount + 5, sound.data(), 15360, picture.data(), &picture_len), 0);
  EXPECT_EQ(picture_len, 0);

  amv_close();
  EXPECT_EQ(amv_getvideo(&w, &h, &fps, &value, &duration), -1);
  EXPECT_EQ(amv_getaudio(&sr, &ch, &avalue), -1);
  EXPECT_EQ(amv_getdata(0, sound.data(), 15360, picture.data(), &picture_len), -1);
}

TEST(AmvReader, OversizedChunksAreNotRead) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string path = make_amv();
  ASSERT_FALSE(path.empty());
  bytes file = read_file(path);
  std::vector<packet> video, audio;
  ffprobe_packets(path, video, audio);
  ASSERT_GE(video.size(), 3u);

  // The second picture claims more than a picture buffer holds but still
  // fits in the file; the last chunk claims more than the file has.
  bytes big = file;
  // 115202 bytes, two more than the 115200 the picture buffer below holds.
  const std::size_t huge_picture = 160 * 120 * 6 + 2;
  // A chunk's length field is the four bytes just before its data, and ffprobe's position points
  // at the data.
  put_le32(big, video[1].pos - 4, std::uint32_t(huge_picture));
  ASSERT_EQ(amv_init(write_temp_file("big.amv", big).c_str()), 0);
  bytes sound(15360), picture(160 * 120 * 6);
  int picture_len = -1;
  amv_getdata(1, sound.data(), 15360, picture.data(), &picture_len);
  EXPECT_EQ(picture_len, 0);
  amv_close();

  bytes lying = file;
  put_le32(lying, video.back().pos - 4, 0x7FFFFFF0);
  ASSERT_EQ(amv_init(write_temp_file("lying.amv", lying).c_str()), 0);
  // The chunk that claims to run past the end of the file is not counted; the pictures before it
  // still are.
  EXPECT_EQ(amv_getvideo(nullptr, nullptr, nullptr, nullptr, nullptr), int(video.size()) - 1);
  amv_close();
}

TEST(AmvReader, Refusals) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string path = make_amv();
  ASSERT_FALSE(path.empty());
  const bytes file = read_file(path);
  EXPECT_EQ(amv_init(temp_path("none.amv").c_str()), -1);
  struct row {
    const char* what;
    std::size_t at;
    const char* text;
  };
  const row rows[] = {
      {"form type", 8, "AVI "}, {"first chunk", 12, "JUNK"}, {"list type", 20, "strl"}, {"main header", 24, "amvx"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    bytes bad = file;
    // Each row spoils one four-byte tag in a fresh copy, so a refusal comes from that tag alone.
    std::memcpy(bad.data() + r.at, r.text, 4);
    EXPECT_EQ(amv_init(write_temp_file("bad.amv", bad).c_str()), -1);
    // A refused file leaves nothing open, so the getter answers -1 and not a count of 0.
    EXPECT_EQ(amv_getvideo(nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  }
  bytes no_time = file;
  // Offset 84: the main header's tag is at 24, its data begin 8 bytes later at 32, and the field
  // lies 52 bytes into them.
  std::memset(no_time.data() + 32 + 52, 0, 4);  // 0 s long: no frames expected
  EXPECT_EQ(amv_init(write_temp_file("zero.amv", no_time).c_str()), -1);
  // All four cuts fall inside the 280 bytes read as the header, from an empty file up to 200
  // bytes.
  for (std::size_t cut : {std::size_t(0), std::size_t(11), std::size_t(30), std::size_t(200)})
    EXPECT_EQ(amv_init(write_temp_file("cut.amv", bytes(file.begin(), file.begin() + long(cut))).c_str()), -1) << cut;
  // Cut after the header: opens with the chunks that are whole.
  ASSERT_EQ(amv_init(write_temp_file("half.amv", bytes(file.begin(), file.begin() + long(file.size() / 2))).c_str()),
            0);
  EXPECT_GT(amv_getvideo(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  amv_close();
}
