// The building blocks of the writers: colour conversion, bit writer, H.263
// source formats, screen video, the AVI writer's layout, the audio sink's
// chunking and tags, and the injector on hand-made FLV files.
#include "zarvtest/output_harness.h"

#include "engine/audio_sink.h"
#include "engine/avi_writer.h"
#include "engine/bit_writer.h"
#include "engine/flv_metadata.h"
#include "engine/h263_frontend.h"
#include "engine/output_globals.h"
#include "engine/screen_video.h"
#include "flv_reading.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"
#include "project/settings_file.h"
#include "zarvtest/bytes.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

using zarvtest::read_file;
using zarvtest::write_file;

class TempFolder : public ::testing::Test {
protected:
  // Declared before folder, because members are initialised in this order and folder takes its
  // path from dir. Each test gets its own fixture object and so its own directory.
  const zarvtest::temp_dir dir;
  const std::string folder = dir.path();
};

// ---- bit writer and H.263 ---------------------------------------------------------------

TEST(BitWriter, PacksMostSignificantBitFirst) {
  unsigned char buffer[8] = {};
  g_bits_buffer = buffer;
  g_bits_pos = 0;
  bits_reset();
  // 5 in three bits is 101 and 1 in five bits is 00001. Together they make 10100001, or 0xA1, and
  // the full byte is stored at once.
  bits_put(5, 3);
  bits_put(1, 5);
  EXPECT_EQ(g_bits_pos, 1);
  EXPECT_EQ(buffer[0], 0xA1);
  // A count of zero adds no bits whatever the value, so the flush after it finds nothing to store.
  bits_put(7, 0);
  bits_flush();
  EXPECT_EQ(g_bits_pos, 1) << "nothing pending, nothing stored";
  // A single 1 bit is pending here. The flush fills the rest of the byte with zeros on the right,
  // giving 0x80.
  bits_put(1, 1);
  bits_flush();
  EXPECT_EQ(g_bits_pos, 2);
  EXPECT_EQ(buffer[1], 0x80);
  // The writer's global pointer would otherwise keep pointing at this test's stack buffer.
  g_bits_buffer = nullptr;
}

TEST(H263Frontend, SourceFormatsAndIntraPictures) {
  EXPECT_EQ(h263_source_format(352, 288), 1);
  EXPECT_EQ(h263_source_format(176, 144), 0);
  EXPECT_EQ(h263_source_format(128, 96), 4);
  // 352 by 240 matches none of the three sizes above and gives 99, the answer for a size without a
  // code of its own.
  EXPECT_EQ(h263_source_format(352, 240), 99);
  ASSERT_EQ(h263_init(176, 144), 0);
  // The input is planar 4:2:0, so it takes 1.5 bytes per pixel: 38016 bytes for 176 by 144. The
  // value 128 makes it plain grey, and the output buffer has twice that room.
  std::vector<unsigned char> picture(176 * 144 * 3 / 2, 128), out(176 * 144 * 3);
  // Encoded twice, so that the second picture is also checked to start properly with the encoder's
  // state left by the first.
  for (int i = 0; i < 2; ++i) {
    const int n = h263_encode(picture.data(), 1, out.data());
    ASSERT_GT(n, 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    // The start code is 22 bits long, so only the upper six bits of the third byte belong to it.
    // The mask drops the two bits of the picture's time reference.
    EXPECT_EQ(out[2] & 0xFC, 0x80) << "picture start code";
  }
  h263_close();
}

// ---- screen video ----------------------------------------------------------------------------

TEST(ScreenVideo, HeaderUnchangedBlocksAndRefusals) {
  harness_bind_libraries();
  ASSERT_NE(zirezo_binding.compress, nullptr);
  const int stride = 320 * 3;
  std::vector<unsigned char> picture(static_cast<std::size_t>(stride) * 240, 0x40), out(400000);
  int n = screenvideo_encode(picture.data(), stride, 320, 240, 32, 32, SCREEN_KEY_FRAME, out.data());
  ASSERT_GT(n, 5);
  // 0x13 is a key frame (1) of codec 3. Each following pair holds the block size divided by 16,
  // less 1, in four bits and the picture size in twelve: 32 and 320 give 0x1140, 32 and 240 give
  // 0x10F0.
  const unsigned char header[5] = {0x13, 0x11, 0x40, 0x10, 0xF0};
  EXPECT_EQ(std::memcmp(out.data(), header, 5), 0);
  n = screenvideo_encode(picture.data(), stride, 320, 240, 32, 32, SCREEN_INTER_FRAME, out.data());
  // 320 / 32 is 10 columns and 240 / 32 rounds up to 8 rows, so there are 80 blocks. An unchanged
  // block is just a two-byte zero length, which makes 165 bytes with the header.
  EXPECT_EQ(n, 5 + 2 * 80) << "every block unchanged";
  EXPECT_EQ(out[0], 0x23);
  // The picture is still the same, so only the frame type can make the encoder send the blocks
  // again.
  n = screenvideo_encode(picture.data(), stride, 320, 240, 32, 32, SCREEN_KEY_FRAME, out.data());
  EXPECT_GT(n, 5 + 2 * 80) << "a key frame has every block present";
  // Neither side is a multiple of 32: the right column is 16 pixels wide and one row is only 8
  // high. Such cut blocks must be accepted, and so must a picture size that differs from the
  // previous call's.
  EXPECT_EQ(screenvideo_encode(picture.data(), 48 * 3, 48, 40, 32, 32, 1, out.data()) > 0, true);
  // Each refusal has its own code: a picture smaller than one block, a block width that is no
  // multiple of 16, a block height below 16, and a grid of 16 by 16 blocks. The last call names
  // 256 rows while the buffer holds 240, so it must be refused before the picture is read.
  EXPECT_EQ(screenvideo_encode(picture.data(), stride, 16, 16, 32, 32, 1, out.data()), -2);
  EXPECT_EQ(screenvideo_encode(picture.data(), stride, 320, 240, 24, 32, 1, out.data()), -3);
  EXPECT_EQ(screenvideo_encode(picture.data(), stride, 320, 240, 32, 8, 1, out.data()), -4);
  EXPECT_EQ(screenvideo_encode(picture.data(), stride, 256, 256, 16, 16, 1, out.data()), -6);
}

// ---- AVI writer -------------------------------------------------------------------------------

TEST_F(TempFolder, AviWithoutSoundOddChunksAndIndex) {
  const std::string path = folder + "/a.avi";
  write_file(path, std::vector<unsigned char>(100000, 0xEE));  // a longer file of the same name
  avi_writer_rec* avi = AVI_create_output(path.c_str());
  ASSERT_NE(avi, nullptr);
  AVI_describe_video(avi, 64, 48, 25.0, "h263");
  const unsigned char data[3] = {1, 2, 3};
  ASSERT_EQ(AVI_put_video_chunk(avi, data, 3, true), 0);
  ASSERT_EQ(AVI_put_video_chunk(avi, data, 2, false), 0);
  ASSERT_EQ(AVI_release(avi), 0);
  const auto d = read_file(path);
  // The data starts at 2048. The chunks take 8 + 3 + 1 pad and 8 + 2 bytes, the index header 8 and
  // its two entries 16 each, 2110 bytes in all.
  ASSERT_EQ(d.size(), 2048u + 12 + 10 + 8 + 32) << "cut to the written data";
  EXPECT_EQ(zarvtest::get_le32(d, 4), d.size() - 8);
  EXPECT_EQ(zarvtest::get_le32(d, 16), 200u);
  // Microseconds per picture, from 1000000 / 25. Offsets 44, 48 and 56 hold the main header's
  // flags, picture count and stream count. Of the flags, 0x10 says that the file has an index.
  EXPECT_EQ(zarvtest::get_le32(d, 32), 40000u);
  EXPECT_EQ(zarvtest::get_le32(d, 44), 0x10010u);
  EXPECT_EQ(zarvtest::get_le32(d, 48), 2u);
  EXPECT_EQ(zarvtest::get_le32(d, 56), 1u);
  EXPECT_EQ(std::memcmp(&d[220], "JUNK", 4), 0);
  // The padding fills the header area up to the data: 220 + 8 + 1808 = 2036, and the 12 bytes of
  // the movi list header end at 2048.
  EXPECT_EQ(zarvtest::get_le32(d, 224), 1808u);
  EXPECT_EQ(std::memcmp(&d[2048], "00dc", 4), 0);
  EXPECT_EQ(zarvtest::get_le32(d, 2052), 3u);
  EXPECT_EQ(d[2059], 0) << "pad byte";
  EXPECT_EQ(std::memcmp(&d[2060], "00dc", 4), 0) << "next chunk at an even offset";
  // The second chunk starts at 2060 and takes 10 bytes, so the index follows at 2070. Its entries
  // start 8 bytes later, each with tag, flags, offset and length of four bytes: the second entry's
  // flags are at idx + 28.
  const std::size_t idx = 2070;
  EXPECT_EQ(std::memcmp(&d[idx], "idx1", 4), 0);
  EXPECT_EQ(zarvtest::get_le32(d, idx + 12), 0x10u) << "key picture flagged";
  EXPECT_EQ(zarvtest::get_le32(d, idx + 20), 3u);
  EXPECT_EQ(zarvtest::get_le32(d, idx + 28), 0u) << "inter picture not flagged";
}

TEST_F(TempFolder, AviIndexGrowsAndTheSizeLimitRefuses) {
  const std::string path = folder + "/b.avi";
  avi_writer_rec* avi = AVI_create_output(path.c_str());
  ASSERT_NE(avi, nullptr);
  const unsigned char byte = 7;
  // One chunk more than 4096, so the index has to grow past that size and keep its earlier
  // entries.
  for (int i = 0; i < 4097; ++i) { ASSERT_EQ(AVI_put_audio_chunk(avi, &byte, 1, 2), 0); }
  EXPECT_EQ(avi->index.size(), 4097u);
  EXPECT_GE(avi->index.capacity(), 8192u);
  // A one-byte chunk takes 8 + 1 + 1 pad = 10 bytes. The last entry's offset is therefore 2048 +
  // 40960 = 43008, counted from the start of the file.
  EXPECT_EQ(avi->index[4096].offset, 2048u + 4096u * 10u);
  const long long saved = avi->position;
  avi->position = AVI_SIZE_LIMIT - 100;  // as if nearly 2 GB were written
  // A refused chunk must leave no index entry, or the index would name data that was never
  // written.
  EXPECT_EQ(AVI_put_video_chunk(avi, &byte, 1), -1);
  EXPECT_EQ(avi->index.size(), 4097u);
  // Put back before the release, which finishes the file from this position.
  avi->position = saved;
  // The sound may be described after its chunks are written, as long as this happens before the
  // release.
  AVI_describe_audio(avi, 2, 44100, 16, 0x55, 128);
  EXPECT_EQ(AVI_release(avi), 0);
}

TEST_F(TempFolder, AviWithMp3SoundCountsFramesAndSecondsByStream) {
  // Four pictures and one second of Layer III sound at each sample rate
  // (MPEG-1 frames of 1152 samples, MPEG-2 ones of 576): the main header's
  // frame count is the pictures' alone, and the sound stream's length over
  // its rate is the sound's duration.
  ZARVTEST_REQUIRE_FFMPEG();
  for (const int rate : {44100, 22050, 16000}) {
    SCOPED_TRACE(rate);
    // Without the Xing frame and the ID3 tag, the file holds sound frames only, so all its bytes
    // count towards the duration.
    const std::string mp3 = zarvtest::ffmpeg_make("sound" + std::to_string(rate) + ".mp3",
                                                  "-f lavfi -i sine=sample_rate=" + std::to_string(rate) +
                                                      ":duration=1 -ac 2 -c:a libmp3lame -b:a 64k -write_xing 0 "
                                                      "-id3v2_version 0 -f mp3");
    ASSERT_FALSE(mp3.empty());
    const auto sound = read_file(mp3);
    const std::string pcm = zarvtest::ffmpeg_make("sound" + std::to_string(rate) + ".raw",
                                                  "-i " + mp3 + " -f s16le -ac 2 -ar " + std::to_string(rate));
    // Measured from the decoded sound, 4 bytes per stereo sample frame, and not taken as 1 second,
    // because an MP3 is made of whole frames and runs a little longer.
    const double seconds = double(read_file(pcm).size()) / (4.0 * rate);
    const std::string path = folder + "/mp3_" + std::to_string(rate) + ".avi";
    avi_writer_rec* avi = AVI_create_output(path.c_str());
    ASSERT_NE(avi, nullptr);
    AVI_describe_video(avi, 64, 48, 4.0, "h263");
    AVI_describe_audio(avi, 2, rate, 16, 0x55, 64);
    const unsigned char picture[5] = {1, 2, 3, 4, 5};
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(AVI_put_video_chunk(avi, picture, 5, i == 0), 0);
      // All the sound goes in as one chunk after the first picture. It adds a chunk to the file
      // but must not raise the picture count from 4.
      if (i == 0) ASSERT_EQ(AVI_put_audio_chunk(avi, sound.data(), int(sound.size()), 4 * rate), 0);
    }
    ASSERT_EQ(AVI_release(avi), 0);
    const auto d = read_file(path);
    EXPECT_EQ(zarvtest::get_le32(d, 48), 4u) << "total frames: the pictures only";
    EXPECT_EQ(zarvtest::get_le32(d, 56), 2u) << "streams";
    const auto auds = std::search(d.begin(), d.end(), std::begin("auds"), std::end("auds") - 1) - d.begin();
    ASSERT_LT(std::size_t(auds), 2048u);
    // The offsets count from the stream type, the first field of the stream header: scale at 20,
    // rate at 24, length at 32. With a scale of 1 and the length in bytes, the rate is bytes per
    // second.
    EXPECT_EQ(zarvtest::get_le32(d, auds + 20), 1u) << "scale";
    const std::uint32_t byte_rate = zarvtest::get_le32(d, auds + 24), length = zarvtest::get_le32(d, auds + 32);
    EXPECT_EQ(length, sound.size()) << "length in bytes";
    ASSERT_GT(byte_rate, 0u);
    // The tolerance is just above one frame at the two higher rates: 1152 / 44100 and 576 / 22050
    // are both about 0.026 s.
    EXPECT_NEAR(double(length) / byte_rate, seconds, 0.03) << "the sound's seconds";
  }
}

// ---- audio sink ------------------------------------------------------------------------------------

std::vector<int> g_ring_chunks;
// Takes the place of the ring's write function and keeps only the sizes, so these tests need no
// open device.
void record_chunk(const unsigned char*, int bytes) { g_ring_chunks.push_back(bytes); }

// The chunks in which a preview's block of `bytes` reaches the ring at `speed`.
std::vector<int> ring_chunks_of(int bytes, double speed) {
  std::vector<unsigned char> block(static_cast<std::size_t>(bytes), 1);
  g_pcm_block = block.data();
  g_pcm_block_len = bytes;
  g_audio_to_waveout = 1;
  g_audio_to_encoder = 0;
  // The real write function is kept and put back after the call, since the pointer is global and
  // later tests use it too.
  const auto ring = g_wave_out_write;
  g_wave_out_write = record_chunk;
  g_ring_chunks.clear();
  audio_sink_write(nullptr, speed);
  g_wave_out_write = ring;
  g_audio_to_waveout = 0;
  g_pcm_block = nullptr;
  g_pcm_block_len = 0;
  return g_ring_chunks;
}

TEST(AudioSink, PreviewChunksReachTheRing) {
  EXPECT_EQ(ring_chunks_of(20000, 1.0), (std::vector<int>{8192, 8192, 3616}));
}

// The chunk size by the speed factor: 2000 bytes above 2, 3072 below 0.5,
// 5120 from 0.5 to below 1, 8192 from 1 to 2.
TEST(AudioSink, ChunkSizeFollowsTheSpeed) {
  struct speed_case {
    double speed;
    int chunk;
  };
  // The speeds stand on both sides of each limit. 2.0 itself still gets 8192, 1.0 gets 8192 and
  // 0.5 gets 5120.
  for (const speed_case c :
       {speed_case{3.0, 2000}, speed_case{2.01, 2000}, speed_case{2.0, 8192}, speed_case{1.0, 8192},
        speed_case{0.99, 5120}, speed_case{0.5, 5120}, speed_case{0.49, 3072}}) {
    std::vector<int> expected(20000 / c.chunk, c.chunk);
    // The rest follows as a shorter last chunk: 20000 leaves 3616 after 8192s, 4640 after 5120s
    // and 1568 after 3072s. With 2000 nothing is left, and no empty chunk may be sent.
    if (20000 % c.chunk) expected.push_back(20000 % c.chunk);
    EXPECT_EQ(ring_chunks_of(20000, c.speed), expected) << "speed " << c.speed;
  }
}

// Encoders that count their calls, in place of the codec stand-ins' (the
// MP3 one scripted: what call k gives).
int g_encoder_calls = 0;
// Every later call gives a different length, 6 for call 2 up to 14 for call 10, so a queued block
// can be traced to the call that made it.
int fake_mp3_length(int call) { return call == 1 ? 0 : 4 + call; }  // the first call gives nothing yet
int fake_mp3(const short*, int, unsigned char* out) {
  const int n = fake_mp3_length(++g_encoder_calls);
  // An MP3 frame starts with 0xFF, so the zero bytes of call 5 look like output without a frame
  // start. The sink must drop them although the length is positive.
  if (n > 0) std::memset(out, g_encoder_calls == 5 ? 0x00 : 0xFF, n);  // call 5 gives no frame sync
  return n;
}
int fake_aac(const short*, int, unsigned char* out, int, int* duration, int* frames) {
  ++g_encoder_calls;
  out[0] = 0x21;
  *duration = 1024;
  // The frame count is optional, so a null pointer is allowed. The duration is the 1024 samples of
  // one AAC frame.
  if (frames) *frames = 1;
  return 8;
}
// These three report success without an MP4 file, so the MP4 mode's sound can be opened and fed on
// its own.
int fake_mp4_audio(int, const unsigned char*, int, int) { return 0; }
int fake_mp4_addaudio(int, int, int, int) { return 0; }
int fake_mp4_setaudioinfo(const unsigned char*, int) { return 0; }

// Opens the sound of `mode` for 44.1 kHz stereo with its encoder replaced by
// the counting one, and puts everything back at the end.
class counted_encoder {
public:
  explicit counted_encoder(OUTMODE mode) {
    harness_bind_libraries();
    // Saved after the libraries are bound, so that the copy holds the real functions. The whole
    // record is kept because three of its entries are replaced.
    saved_mp4_ = zarvmp4encode_binding;
    zarvmp4encode_binding.mp4en_audio = fake_mp4_audio;
    zarvmp4encode_binding.mp4en_addaudio = fake_mp4_addaudio;
    zarvmp4encode_binding.mp4en_setaudioinfo = fake_mp4_setaudioinfo;
    g_output_mode = mode;
    g_out_rate = 44100;
    g_out_channels = 2;
    g_mp3_encode_type = 0;
    g_mp3_cbr_rate = 128;
    // Opened with the real encoder still bound; the counting one goes in only afterwards. The
    // result is kept for the test to check, because a fatal assertion cannot be used in a
    // constructor.
    opened_ = audio_encoder_open() == 0;
    real_mp3_ = wave_enmp3_binding.wave_enmp3code;
    real_aac_ = zarvaac_encode_binding.aacbuf_encode;
    if (mode == OUTMODE_MP4)
      zarvaac_encode_binding.aacbuf_encode = fake_aac;
    else
      wave_enmp3_binding.wave_enmp3code = fake_mp3;
    // Reset last, so that only calls made through write() are counted.
    g_encoder_calls = 0;
    g_audio_to_encoder = 1;
  }
  ~counted_encoder() {
    g_audio_to_encoder = 0;
    g_pcm_block = nullptr;
    g_pcm_block_len = 0;
    if (real_mp3_) wave_enmp3_binding.wave_enmp3code = real_mp3_;
    if (real_aac_) zarvaac_encode_binding.aacbuf_encode = real_aac_;
    g_enc_carry_len = 0;
    audio_encoder_close(file_);
    audio_encoder_release();
    zarvmp4encode_binding = saved_mp4_;
    std::fclose(file_);
  }
  bool opened() const { return opened_; }
  // Hands `bytes` of PCM to the sink at speed 1.
  void write(int bytes) {
    // Held in a member because g_pcm_block keeps pointing at it after the call, until the
    // destructor clears the pointer.
    pcm_.assign(static_cast<std::size_t>(bytes), 0);
    g_pcm_block = pcm_.data();
    g_pcm_block_len = bytes;
    audio_sink_write(file_, 1.0);
  }

private:
  zarvmp4encode_binding_rec saved_mp4_;
  wave_enmp3code_fn real_mp3_ = nullptr;
  aacbuf_encode_fn real_aac_ = nullptr;
  bool opened_ = false;
  std::FILE* file_ = std::tmpfile();
  std::vector<unsigned char> pcm_;
};

// The MP3 path encodes every whole block; the AAC path keeps the last one
// back, so a lone waiting block is not encoded until more sound comes.
TEST(AudioSink, EncoderBlocksAndWhatIsKeptWaiting) {
  struct staging_case {
    const char* name;
    OUTMODE mode;
    int waiting_blocks, waiting_bytes;  // in g_enc_carry before the call
    int chunk_blocks, chunk_bytes;      // handed to the sink
    int encoded;
    int kept_blocks, kept_bytes;
  };
  // MP3 encodes while at least one block waits, AAC only while more than one does. One block and a
  // byte thus gives one call in both, but exactly two blocks in AAC give one call and keep one
  // block.
  const staging_case cases[] = {
      {"mp3 one block", OUTMODE_FLV, 0, 0, 1, 0, 1, 0, 0},
      {"mp3 one block and a byte", OUTMODE_FLV, 0, 0, 1, 1, 1, 0, 1},
      {"mp3 1000 waiting and a block", OUTMODE_FLV, 0, 1000, 1, 0, 1, 0, 1000},
      {"aac one block waits", OUTMODE_MP4, 0, 0, 1, 0, 0, 1, 0},
      {"aac one block and a byte", OUTMODE_MP4, 0, 0, 1, 1, 1, 0, 1},
      {"aac a waiting block and a byte", OUTMODE_MP4, 1, 0, 0, 1, 1, 0, 1},
      {"aac two blocks", OUTMODE_MP4, 1, 0, 1, 0, 1, 1, 0},
  };
  for (const staging_case& c : cases) {
    SCOPED_TRACE(c.name);
    counted_encoder enc(c.mode);
    ASSERT_TRUE(enc.opened());
    // Read once the encoder is open, and again for each case, because the two modes need not use
    // the same block size.
    const int block = g_enc_block_bytes;
    // The case with 1000 waiting bytes relies on this being less than a block.
    ASSERT_GT(block, 1000);
    // Sets only the length of the waiting sound. Its content does not matter, as the counting
    // encoders ignore their input.
    g_enc_carry_len = c.waiting_blocks * block + c.waiting_bytes;
    enc.write(c.chunk_blocks * block + c.chunk_bytes);
    EXPECT_EQ(g_encoder_calls, c.encoded);
    EXPECT_EQ(g_enc_carry_len, c.kept_blocks * block + c.kept_bytes);
  }
}

// Each queued SWF sound block carries the PCM bytes encoded through its
// end: every block the encoder gave bytes for counts, the ones dropped for
// want of a frame sync too; the blocks that gave nothing do not.
TEST(AudioSink, SwfSlotsCarryTheRunningCount) {
  counted_encoder enc(OUTMODE_SWF);
  ASSERT_TRUE(enc.opened());
  const int block = g_enc_block_bytes;
  enc.write(10 * block);
  ASSERT_EQ(g_encoder_calls, 10);
  // Nine of ten: call 1 gave no bytes and does not count, while call 5 counts although its output
  // is dropped.
  EXPECT_EQ(g_swf_sound_bytes, 9 * block);
  // Calls 1 and 5 are missing here, and only call 1 is missing from the counts. Slot 3 therefore
  // holds call 6, with a length of 10 and a count of 5 blocks, one more than its place in the
  // queue suggests.
  const int queued_calls[] = {2, 3, 4, 6, 7, 8, 9, 10};
  const int counted_blocks[] = {1, 2, 3, 5, 6, 7, 8, 9};
  EXPECT_EQ(g_swf_queue_in, 8);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const swf_sound_slot& slot = g_swf_sound_queue[i];
    EXPECT_EQ(slot.filled, 1);
    EXPECT_EQ(slot.length, fake_mp3_length(queued_calls[i]));
    EXPECT_EQ(slot.block_bytes, block);
    EXPECT_EQ(slot.running_count, counted_blocks[i] * block);
  }
  // The dropped output of call 5 must not have taken a slot of its own.
  EXPECT_EQ(g_swf_sound_queue[8].filled, 0);
}

// Feeds one MP3 block through the FLV path and returns the tag's sound byte.
struct flv_tag_case {
  int rate, channels;
  unsigned char sound_byte;
};

TEST(AudioSink, FlvAudioTagsCarryRateAndChannelsAndThePreviousTagSize) {
  harness_bind_libraries();
  // The upper four bits are 2 for MP3, then come two bits of rate, one for 16-bit samples and one
  // for stereo. 0x2B is 10, 1, 1: 22 kHz, 16-bit, stereo. 0x2E has rate 11 and a clear stereo bit.
  const flv_tag_case cases[] = {{22050, 2, 0x2B}, {44100, 1, 0x2E}, {44100, 2, 0x2F}};
  for (const auto& c : cases) {
    g_output_mode = OUTMODE_FLV;
    g_out_rate = c.rate;
    g_out_channels = c.channels;
    g_mp3_encode_type = 0;
    g_mp3_cbr_rate = 64;
    ASSERT_EQ(audio_encoder_open(), 0);
    std::FILE* f = std::tmpfile();
    const auto pcm = harness_tone(c.rate, c.channels, 440, 0, c.rate);
    std::vector<unsigned char> block(reinterpret_cast<const unsigned char*>(pcm.data()),
                                     reinterpret_cast<const unsigned char*>(pcm.data() + pcm.size()));
    g_pcm_block = block.data();
    g_pcm_block_len = static_cast<int>(block.size());
    g_audio_to_encoder = 1;
    // 1000 bytes already waiting: an 8192-byte chunk makes 9192 bytes.
    if (c.channels == 2) {
      g_pcm_block_len = 8192;
      g_enc_carry_len = 1000;
      audio_sink_write(f, 1.0);
      // One block of 4608 bytes, 1152 stereo sample frames, is encoded. The 4584 bytes left are
      // less than a block and wait.
      EXPECT_EQ(g_enc_carry_len, 9192 - 4608);
      g_pcm_block_len = static_cast<int>(block.size());
    }
    audio_sink_write(f, 1.0);
    // The encoder is closed before the file is read, so that whatever the close still writes is in
    // it.
    audio_encoder_close(f);
    audio_encoder_release();
    g_audio_to_encoder = 0;
    std::rewind(f);
    std::vector<unsigned char> d(1 << 20);
    d.resize(std::fread(d.data(), 1, d.size(), f));
    std::fclose(f);
    ASSERT_GT(d.size(), 16u);
    // The output starts with the four-byte size of the tag before, not with a file header. The tag
    // type is therefore at 4, the data size at 5 to 7, and the data, after the 11-byte tag header,
    // at 15.
    EXPECT_EQ(zarvtest::get_le32(d, 0), 0u) << "the first tag follows no tag";
    EXPECT_EQ(d[4], 8);
    EXPECT_EQ(d[15], c.sound_byte);
    // A tag's size is its data plus the 11 header bytes. The field after the first tag starts at
    // first_size + 4, and its low two bytes are compared with this sum.
    const std::uint32_t first_size = ((d[5] << 16) | (d[6] << 8) | d[7]) + 11;
    EXPECT_EQ(d[first_size + 4], 0) << "big-endian size of the tag before";
    EXPECT_EQ((d[first_size + 6] << 8) | d[first_size + 7], static_cast<int>(first_size));
  }
  g_pcm_block = nullptr;
  g_pcm_block_len = 0;
}

TEST(AudioSink, FullSwfQueueDropsTheBlock) {
  harness_bind_libraries();
  g_output_mode = OUTMODE_SWF;
  g_out_rate = 44100;
  g_out_channels = 2;
  g_mp3_cbr_rate = 128;
  ASSERT_EQ(audio_encoder_open(), 0);
  g_audio_to_encoder = 1;
  const auto pcm = harness_tone(44100, 2, 440, 0, 44100);  // about 38 blocks
  std::vector<unsigned char> block(reinterpret_cast<const unsigned char*>(pcm.data()),
                                   reinterpret_cast<const unsigned char*>(pcm.data() + pcm.size()));
  g_pcm_block = block.data();
  // Fed in pieces as a render would hand it over: 176400 bytes make 21 pieces of 8192 and one of
  // 4368. Nothing takes blocks out of the queue meanwhile, so it must fill up.
  for (std::size_t at = 0; at < block.size(); at += 8192) {
    g_pcm_block_len = static_cast<int>(std::min<std::size_t>(8192, block.size() - at));
    g_pcm_block = block.data() + at;
    audio_sink_write(nullptr, 1.0);
  }
  int filled = 0;
  for (const auto& slot : g_swf_sound_queue) filled += slot.filled;
  EXPECT_EQ(filled, SWF_QUEUE_SLOTS);
  // Equal positions alone could also mean an empty queue. Together with every slot being filled
  // they mean a full one, whose oldest blocks were not overwritten.
  EXPECT_EQ(g_swf_queue_in, g_swf_queue_out) << "the queue wrapped and stopped";
  audio_encoder_close(nullptr);
  audio_encoder_release();
  g_audio_to_encoder = 0;
  g_pcm_block = nullptr;
  g_pcm_block_len = 0;
}

// ---- metadata injector on hand-made files ---------------------------------------------------

using flvtest::flv_builder;

TEST_F(TempFolder, InjectorRefusesWhatIsNotFlv) {
  const std::string src = folder + "/x.flv", dst = folder + "/y.flv";
  write_file(src, {'N', 'O', 'T', 'F', 'L', 'V', 0, 0, 0, 9, 1, 2, 3});
  EXPECT_EQ(flv_inject_metadata(src.c_str(), dst.c_str()), -5);
  // The target is created before the source is found to be no FLV, so a refusal leaves an empty
  // file behind.
  EXPECT_TRUE(std::filesystem::exists(dst));
  EXPECT_EQ(std::filesystem::file_size(dst), 0u);
  // The signature is right but the file ends after it, so the length has to be checked as well.
  write_file(src, {'F', 'L', 'V'});
  EXPECT_EQ(flv_inject_metadata(src.c_str(), dst.c_str()), -5) << "shorter than its header";
  EXPECT_EQ(flv_inject_metadata((folder + "/none.flv").c_str(), dst.c_str()), -11);
}

TEST_F(TempFolder, InjectorDropsTruncatedAndScriptTags) {
  flv_builder b(5, 13);  // a header longer than 9 bytes
  // An old script tag holding the string "old". The injector writes its own metadata and must not
  // carry this one over.
  b.tag(18, 0, {2, 0, 3, 'o', 'l', 'd'});
  for (int i = 0; i < 10; ++i) {
    // Key pictures fall on i = 0 and i = 5, which gives the two key frames expected below. Size
    // code 5 stands for 320 by 240.
    b.video(i * 400, i % 5 == 0, 5);
    b.tag(8, i * 400, {0x2F, 0xFF, 0xFB});
  }
  b.tag(9, 4000, {0x22, 0, 0, 0, 0, 0});
  b.d.resize(b.d.size() - 5);  // the last tag cut short
  const std::string src = folder + "/s.flv", dst = folder + "/t.flv";
  write_file(src, b.d);
  ASSERT_EQ(flv_inject_metadata(src.c_str(), dst.c_str()), 0);
  const auto& m = g_flvmeta;
  EXPECT_EQ(m.keyframe_count, 2u);
  // The last whole picture is at 9 * 400 = 3600 ms. The cut tag at 4000 ms must not count, or the
  // duration would be 4.0.
  EXPECT_DOUBLE_EQ(m.duration, 3.6);
  EXPECT_DOUBLE_EQ(m.width, 320);
  EXPECT_DOUBLE_EQ(m.height, 240);
  EXPECT_DOUBLE_EQ(m.audio_sample_rate, 44100);
  EXPECT_EQ(m.stereo, 1);
  const auto out = read_file(dst);
  EXPECT_EQ(static_cast<double>(out.size()), m.file_size);
  EXPECT_EQ(out[8], 9) << "the target's header is 9 bytes";
  EXPECT_NE(m.onlastsecond_point, 0u);
  // The positions must hold for the target, whose shorter header and new metadata move every tag.
  // Each has to point at a video tag (9) whose first data byte, 11 further on, is 0x12: key frame,
  // codec 2.
  for (double p : m.keyframe_positions) {
    ASSERT_LT(static_cast<std::size_t>(p), out.size());
    EXPECT_EQ(out[static_cast<std::size_t>(p)], 9);
    EXPECT_EQ(out[static_cast<std::size_t>(p) + 11], 0x12);
  }
  int status = -1;
  // A separate program reads the result, so a mistake shared by the injector and this test's own
  // reading would still show.
  zarvtest::capture("flvmeta --check '" + dst + "' > /dev/null 2>&1", status);
  EXPECT_EQ(status, 0);
}

TEST_F(TempFolder, InjectorAudioOnlyAndShortVideo) {
  flv_builder audio(4);
  // 0x2A is MP3 at 22 kHz, 16-bit, mono. The metadata gives this rate as 22000, not 22050.
  for (int i = 0; i < 5; ++i) audio.tag(8, i * 26, {0x2A, 0xFF, 0xFB});
  write_file(folder + "/a.flv", audio.d);
  ASSERT_EQ(flv_inject_metadata((folder + "/a.flv").c_str(), (folder + "/b.flv").c_str()), 0);
  auto out = read_file(folder + "/b.flv");
  EXPECT_EQ(out[4], 0x04);
  EXPECT_EQ(g_flvmeta.has_keyframes, 0);
  EXPECT_EQ(g_flvmeta.onlastsecond_point, 0u);
  EXPECT_DOUBLE_EQ(g_flvmeta.audio_sample_rate, 22000);
  EXPECT_EQ(static_cast<double>(out.size()), g_flvmeta.file_size);

  flv_builder shortv(1);
  for (int i = 0; i < 5; ++i) shortv.video(i * 500, i == 0, 3);  // 2 s: no onLastSecond
  write_file(folder + "/c.flv", shortv.d);
  ASSERT_EQ(flv_inject_metadata((folder + "/c.flv").c_str(), (folder + "/d.flv").c_str()), 0);
  out = read_file(folder + "/d.flv");
  // g_flvmeta describes the latest injection only, so these values belong to the second file and
  // must be checked before another call.
  EXPECT_EQ(g_flvmeta.onlastsecond_point, 0u);
  EXPECT_DOUBLE_EQ(g_flvmeta.width, 176);
  EXPECT_EQ(static_cast<double>(out.size()), g_flvmeta.file_size);
}

TEST(InjectorPictureSize, SorensonSizeCodes) {
  const int sizes[5][2] = {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
  for (int code = 2; code <= 6; ++code) {
    // The size code is bits 30 to 32 of the picture header, so it crosses a byte: its upper two
    // bits end byte 3 and its lowest starts byte 4. Code 5, binary 101, gives 0x02 and 0x80.
    unsigned char p[9] = {0, 0, 0x84, static_cast<unsigned char>(code >> 1),
                          static_cast<unsigned char>((code & 1) << 7)};
    double w = 0, h = 0;
    ASSERT_TRUE(flvmeta_picture_size_h263(p, sizeof p, w, h));
    EXPECT_EQ(w, sizes[code - 2][0]);
    EXPECT_EQ(h, sizes[code - 2][1]);
  }
  // Code 7 in the same layout. It stands for no size, so the reader must refuse it.
  unsigned char seven[9] = {0, 0, 0x84, 0x03, 0x80};
  double w = 0, h = 0;
  EXPECT_FALSE(flvmeta_picture_size_h263(seven, sizeof seven, w, h));
  // The 1 in the second byte breaks the run of zeros that a start code needs.
  unsigned char no_start[9] = {0, 1, 0x84};
  EXPECT_FALSE(flvmeta_picture_size_h263(no_start, sizeof no_start, w, h));
  EXPECT_FALSE(flvmeta_picture_size_h263(no_start, 3, w, h)) << "too short to read";
}

// VP6 counts 16 pixels per step less the adjustments of the first byte; the
// alpha variant's counts stand three bytes later. A buffer that ends before
// the counts leaves the size alone.
TEST(InjectorPictureSize, Vp6AndVp6AlphaCounts) {
  using reader = bool (*)(const unsigned char*, std::size_t, double&, double&);
  struct row {
    reader read;
    // Index of the row count, with the column count right after it. The shortest readable buffer
    // is thus rows_at + 2 bytes: 5 for VP6 and 8 for the alpha variant.
    std::size_t rows_at;
  };
  for (const row r : {row{flvmeta_picture_size_vp6, 3}, row{flvmeta_picture_size_vp6a, 6}}) {
    unsigned char p[8] = {0x52};  // width less 5, height less 2
    p[r.rows_at] = 9;             // 144 rows
    p[r.rows_at + 1] = 11;        // 176 columns
    double w = -1, h = -1;
    // 11 * 16 - 5 = 171 columns and 9 * 16 - 2 = 142 rows, read from a buffer that ends right
    // after the counts.
    ASSERT_TRUE(r.read(p, r.rows_at + 2, w, h)) << r.rows_at;
    EXPECT_EQ(w, 171);
    EXPECT_EQ(h, 142);
    // Set back to -1, a value no picture has, so that a write by the refused call would show.
    w = h = -1;
    EXPECT_FALSE(r.read(p, r.rows_at + 1, w, h)) << "the width count is missing";
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
  }
}

}  // namespace
