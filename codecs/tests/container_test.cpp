// Files written through the container stand-ins as the editor's writers
// call them, accepted by ffprobe with the right codecs, sizes and
// durations, and read back through the MP4 reader.
#include "codecs/codec_api.h"
#include "zarvtest/codec_test.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

#include "zarvtest/bad_input.h"

using namespace codec_test;
using namespace zarvtest;

namespace {

// Drives the MP4 writer, the MP4 reader and the MPEG multiplexer as loaded libraries, fed by the
// encoder libraries or by ffmpeg. Coded pictures and sound go into an output file, ffprobe judges
// its codecs, sizes and durations, and for two of the MP4 layouts the reader must return the same
// picture bytes. Other tests give the reader cut, damaged and overclaiming files, and the
// multiplexer streams it cannot open. Durations come from ffprobe as text; one that is absent
// becomes -1, so the comparison fails instead of throwing.
double seconds(const std::map<std::string, std::string>& fields, const char* key) {
  const auto it = fields.find(key);
  return it == fields.end() ? -1.0 : std::atof(it->second.c_str());
}

struct mp4_writer {
  // Has to stay the first member: the initialisers below call lib.get, and members are built in
  // the order of their declaration.
  program_library lib{"zarvmp4encode"};
  mp4en_init_fn init = lib.get<mp4en_init_fn>("mp4en_init");
  mp4en_addvideo_fn addvideo = lib.get<mp4en_addvideo_fn>("mp4en_addvideo");
  mp4en_addaudio_fn addaudio = lib.get<mp4en_addaudio_fn>("mp4en_addaudio");
  mp4en_setaudioinfo_fn setaudioinfo = lib.get<mp4en_setaudioinfo_fn>("mp4en_setaudioinfo");
  mp4_add264_fn add264 = lib.get<mp4_add264_fn>("mp4_add264");
  mp4_add264pps_fn add264pps = lib.get<mp4_add264pps_fn>("mp4_add264pps");
  mp4_add264sps_fn add264sps = lib.get<mp4_add264sps_fn>("mp4_add264sps");
  mp4en_video_fn video = lib.get<mp4en_video_fn>("mp4en_video");
  mp4en_audio_fn audio = lib.get<mp4en_audio_fn>("mp4en_audio");
  mp4en_close_fn close = lib.get<mp4en_close_fn>("mp4en_close");
};

struct mp4_reader {
  // First for the same reason as in the writer; the pointers are looked up through it and are
  // valid only while it stays loaded.
  program_library lib{"zarvmp4decode"};
  mp4de_init_fn init = lib.get<mp4de_init_fn>("mp4de_init");
  mp4de_close_fn close = lib.get<mp4de_close_fn>("mp4de_close");
  mp4_gettracknum_fn tracknum = lib.get<mp4_gettracknum_fn>("mp4_gettracknum");
  mp4_gettrackinfo_fn trackinfo = lib.get<mp4_gettrackinfo_fn>("mp4_gettrackinfo");
  mp4_getvideonum_fn videonum = lib.get<mp4_getvideonum_fn>("mp4_getvideonum");
  mp4_getaudionum_fn audionum = lib.get<mp4_getaudionum_fn>("mp4_getaudionum");
  mp4_getvideo_fn getvideo = lib.get<mp4_getvideo_fn>("mp4_getvideo");
  mp4_getaudio_fn getaudio = lib.get<mp4_getaudio_fn>("mp4_getaudio");
  mp4_getmp4aconfig_fn mp4aconfig = lib.get<mp4_getmp4aconfig_fn>("mp4_getmp4aconfig");
  mp4_readvideo_fn readvideo = lib.get<mp4_readvideo_fn>("mp4_readvideo");
  mp4_readaudio_fn readaudio = lib.get<mp4_readaudio_fn>("mp4_readaudio");

  // "vide avc1", "soun mp4a", ... of every track.
  std::vector<std::string> tracks() {
    std::vector<std::string> out;
    for (int i = 0; i < tracknum(); ++i) {
      // Five zeroed bytes leave a terminator after a four-character code.
      char type[5] = {}, codec[5] = {};
      // A track whose info call fails is left out, so it shows up as a shorter list in the
      // caller's comparison.
      if (trackinfo(i, type, codec) == 0) out.push_back(std::string(type) + " " + codec);
    }
    return out;
  }
};

}  // namespace

TEST(Mp4Container, H264AndAacMp4IsAcceptedByFfprobeAndReadsBack) {
  constexpr int w = 160, h = 120, frames = 25;
  constexpr int stride = (3 * w + 3) & ~3;
  temp_dir dir;
  const std::string path = dir.file("out.mp4");
  mp4_writer mp4;
  program_library x264("zarvx264encode"), aac("zarvaac_encode");
  ASSERT_EQ(mp4.init(path.c_str(), 1), 0);

  // Sound first, as the render thread sets it up before the first picture.
  std::uint8_t asc[64];
  int asc_len = 0;
  const int samples = aac.get<aacbuf_init_fn>("aacbuf_init")(44100, 2, 128, 6, 2, "123", asc, &asc_len);
  ASSERT_GT(samples, 0);
  ASSERT_EQ(mp4.addaudio(2, 44100, 2, samples), 0);
  ASSERT_EQ(mp4.setaudioinfo(asc, asc_len), 0);

  auto enc_init = x264.get<zarv264encode_init_fn>("zarv264encode_init");
  auto encode = x264.get<zarv264encode_encode_fn>("zarv264encode_encode");
  ASSERT_EQ(enc_init(w, h, 20, 25), 0);
  auto aac_encode = aac.get<aacbuf_encode_fn>("aacbuf_encode");
  const auto tone = make_tone(44100, 2, 1.0);
  // Counts 16-bit values over both channels: 40 ms at 44100 Hz is 1764 * 2 = 3528 of them. The
  // first picture therefore pulls in two blocks of 2048, and later ones as many as it takes to
  // keep up.
  std::size_t tone_at = 0;
  std::vector<std::uint8_t> out(stride * h / 2), aac_out(2 * samples);
  bool track_added = false;
  std::vector<std::vector<std::uint8_t>> coded;
  for (int i = 0; i < frames; ++i) {
    const auto pic = make_picture(w, h, i, true);
    int key = 0;
    const int n = encode(pic.data(), int(pic.size()), out.data(), &key);
    // Each call must return its picture at once. The sample written below is paired with this
    // picture's key flag and duration, so a delayed picture would get the wrong ones.
    ASSERT_GT(n, 0);
    // The video track is set up after the first picture is coded, with the parameter sets read
    // from the encoder at that point, and before any picture is written.
    if (!track_added) {
      std::uint8_t sps[1024], pps[1024];
      const int pps_len = x264.get<zarv264encode_getpps_fn>("zarv264encode_getpps")(pps);
      const int sps_len = x264.get<zarv264encode_getsps_fn>("zarv264encode_getsps")(sps);
      int a = 0, b = 0, c = 0;
      x264.get<zarv264encode_getx264_fn>("zarv264encode_getx264")(&a, &b, &c);
      // The three values from getx264 go in reversed, the third one first.
      ASSERT_EQ(mp4.add264(w, h, c, b, a), 0);
      ASSERT_EQ(mp4.add264pps(pps, pps_len), 0);
      ASSERT_EQ(mp4.add264sps(sps, sps_len), 0);
      track_added = true;
    }
    // Kind 2 marks a key picture and 3 any other. The duration is in 90 kHz ticks, 40 * 90 = 3600,
    // and the reader gives it back as 40 ms; the H.263 tests pass plain milliseconds instead.
    mp4.video(key > 0 ? 2 : 3, out.data(), n, 40 * 90, 0);
    coded.emplace_back(out.begin(), out.begin() + n);
    // The sound of this picture's 40 ms.
    while (tone_at + samples <= tone.size() && tone_at < std::size_t(i + 1) * 1764 * 2) {
      int duration = 0, second = 0;
      const int m = aac_encode(&tone[tone_at], 2 * samples, aac_out.data(), int(aac_out.size()), &duration, &second);
      if (m > 0) mp4.audio(1, aac_out.data(), m, duration);
      tone_at += samples;
    }
  }
  x264.get<zarv264encode_close_fn>("zarv264encode_close")();
  aac.get<aacbuf_close_fn>("aacbuf_close")();
  // Close has to succeed before the file is probed or read back.
  ASSERT_EQ(mp4.close(), 0);

  const auto v = probe(path, "v:0"), a = probe(path, "a:0");
  EXPECT_EQ(v.at("codec_name"), "h264");
  EXPECT_EQ(v.at("width"), std::to_string(w));
  EXPECT_EQ(v.at("height"), std::to_string(h));
  EXPECT_EQ(v.at("nb_frames"), std::to_string(frames));
  EXPECT_NEAR(seconds(v, "duration"), 1.0, 0.01);
  EXPECT_EQ(a.at("codec_name"), "aac");
  EXPECT_EQ(a.at("sample_rate"), "44100");
  EXPECT_EQ(a.at("channels"), "2");
  // Looser than the video check, because sound comes in whole blocks of 1024 samples, about 23 ms
  // each, and the encoder may hold some back.
  EXPECT_NEAR(seconds(a, "duration"), 1.0, 0.1);
  EXPECT_NEAR(seconds(v, "format_duration"), 1.0, 0.1);

  mp4_reader reader;
  ASSERT_EQ(reader.init(path.c_str()), 0);
  // The video track is listed first although the sound track was added before it.
  EXPECT_EQ(reader.tracks(), (std::vector<std::string>{"vide avc1", "soun mp4a"}));
  int count = 0, largest = 0;
  // The return value tells the codec: 3 for H.264 here, 1 for H.263 in the 3GP test. The largest
  // sample size it reports sizes the read buffer below.
  EXPECT_EQ(reader.videonum(&count, &largest), 3);
  EXPECT_EQ(count, frames);
  int rw = 0, rh = 0, rate = 0;
  double fps = 0, duration = 0;
  std::uint8_t config[1024];
  const int config_len = reader.getvideo(&rw, &rh, &fps, &rate, &duration, config);
  EXPECT_EQ(rw, w);
  EXPECT_EQ(rh, h);
  EXPECT_NEAR(fps, 25.0, 0.01);
  EXPECT_NEAR(duration, 1000.0, 1.0);
  ASSERT_GT(config_len, 8);
  // The parameter sets come back behind a four-byte start code, not in the length-prefixed form an
  // MP4 file stores.
  EXPECT_EQ(std::memcmp(config, "\0\0\0\1", 4), 0);
  std::vector<std::uint8_t> sample(largest);
  for (int i = 0; i < frames; ++i) {
    int ts = -1, dur = 0, key = -1;
    const int n = reader.readvideo(sample.data(), i, &ts, &dur, &key);
    ASSERT_EQ(n, int(coded[i].size()));
    EXPECT_EQ(std::memcmp(sample.data(), coded[i].data(), n), 0);
    // The reader counts in milliseconds, so picture 24 starts at 960.
    EXPECT_EQ(ts, i * 40);
    EXPECT_EQ(dur, 40);
    EXPECT_EQ(key, i == 0 ? 1 : 0);
  }
  // Reuses count and largest, which from here on describe the sound track.
  EXPECT_EQ(reader.audionum(&count, &largest), 3);
  std::uint8_t back_asc[1024];
  ASSERT_EQ(reader.mp4aconfig(back_asc, 1024), asc_len);
  EXPECT_EQ(std::memcmp(back_asc, asc, asc_len), 0);
  int channels = 0, sample_rate = 0;
  ASSERT_EQ(reader.getaudio(&channels, &sample_rate, &rate, &duration), 0);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(sample_rate, 44100);
  reader.close();
}

TEST(Mp4Container, H263AndAmrThreeGpIsAcceptedByFfprobeAndReadsBack) {
  if (!have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  temp_dir dir;
  // H.263 pictures as the editor's own H.263 coder would hand them over.
  const std::string h263 = dir.file("in.h263");
  // The group size of 8 makes pictures 0 and 8 of the 16 key pictures, which the key check on
  // reading back relies on.
  ASSERT_TRUE(run("ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=10 -frames:v 16 -g 8 -c:v h263 -f h263 '" +
                  h263 + "'"));
  const auto pictures = read_packets(h263, 'v');
  ASSERT_EQ(pictures.size(), 16u);

  const std::string path = dir.file("out.3gp");
  mp4_writer mp4;
  program_library amr("zarvamr_encode");
  // The 2 goes with a 3GP file, confirmed by the format name further down; the MP4 tests pass 1.
  ASSERT_EQ(mp4.init(path.c_str(), 2), 0);
  ASSERT_EQ(mp4.addvideo(1, 176, 144, 12800), 0);
  ASSERT_EQ(mp4.addaudio(1, 8000, 1, 8), 0);
  void* state = nullptr;
  ASSERT_EQ(amr.get<amrbuf_init_fn>("amrbuf_init")(122, &state), 0);
  auto amr_encode = amr.get<amrbuf_encode_fn>("amrbuf_encode");
  const auto tone = make_tone(8000, 1, 1.6);
  std::vector<std::vector<std::uint8_t>> blocks;
  for (std::size_t at = 0; at + 1280 <= tone.size(); at += 1280) {
    std::uint8_t out[2048];
    int frames = 0;
    const int n = amr_encode(&tone[at], 2560, out, 2048, &frames);
    ASSERT_GT(n, 0);
    blocks.emplace_back(out, out + n);
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    mp4.video(1, pictures[i].data(), int(pictures[i].size()), 100, 0);
    // The two tracks differ in count but not in length: 16 pictures of 100 ms and 10 blocks of
    // 1280 samples, 160 ms each, both come to 1.6 s. Sound therefore runs out after the tenth
    // picture.
    if (i < blocks.size()) mp4.audio(1, blocks[i].data(), int(blocks[i].size()), 1280);
  }
  amr.get<amrbuf_close_fn>("amrbuf_close")();
  ASSERT_EQ(mp4.close(), 0);

  const auto v = probe(path, "v:0"), a = probe(path, "a:0");
  EXPECT_EQ(v.at("codec_name"), "h263");
  EXPECT_EQ(v.at("width"), "176");
  EXPECT_EQ(v.at("height"), "144");
  EXPECT_NEAR(seconds(v, "duration"), 1.6, 0.01);
  EXPECT_EQ(a.at("codec_name"), "amr_nb");
  EXPECT_EQ(a.at("sample_rate"), "8000");
  EXPECT_EQ(a.at("channels"), "1");
  EXPECT_NEAR(seconds(a, "duration"), 1.6, 0.01);
  EXPECT_NE(v.at("format_name").find("3gp"), std::string::npos);
  EXPECT_NEAR(decoded_audio_seconds(path), 1.6, 0.03);

  mp4_reader reader;
  ASSERT_EQ(reader.init(path.c_str()), 0);
  EXPECT_EQ(reader.tracks(), (std::vector<std::string>{"vide s263", "soun samr"}));
  int count = 0, largest = 0;
  EXPECT_EQ(reader.videonum(&count, &largest), 1);
  EXPECT_EQ(count, 16);
  std::vector<std::uint8_t> sample(largest);
  for (int i = 0; i < count; ++i) {
    int ts = 0, dur = 0, key = 0;
    ASSERT_EQ(reader.readvideo(sample.data(), i, &ts, &dur, &key), int(pictures[i].size()));
    EXPECT_EQ(std::memcmp(sample.data(), pictures[i].data(), pictures[i].size()), 0);
    EXPECT_EQ(key, i % 8 == 0 ? 1 : 0) << i;
  }
  EXPECT_EQ(reader.audionum(&count, &largest), 1);
  // Ten blocks were written but 80 samples come back, so the blocks are split into their eight
  // frames on the way.
  ASSERT_EQ(count, 80);
  // One AMR frame a sample, 20 ms each, that the AMR decoder takes.
  program_library dec("zarvamr_decode");
  auto decode = dec.get<amr_decode_fn>("amr_decode");
  ASSERT_EQ(dec.get<amrdecode_init_fn>("amrdecode_init")(), 0);
  std::vector<std::uint8_t> sound(largest);
  int ts = 0, dur = 0;
  // Sample 24 opens the fourth block, so its time of 24 * 20 = 480 ms holds only if the earlier
  // blocks were split correctly. 32 bytes is a whole frame of the mode chosen above.
  ASSERT_EQ(reader.readaudio(sound.data(), 24, &ts, &dur), 32);
  EXPECT_EQ(ts, 480);
  EXPECT_EQ(dur, 20);
  short pcm[160];
  EXPECT_EQ(decode(sound.data(), 32, pcm), 320);
  dec.get<amrdecode_close_fn>("amrdecode_close")();
  reader.close();
}

TEST(Mp4Container, ReaderRefusesWhatIsNoMp4) {
  temp_dir dir;
  mp4_reader reader;
  EXPECT_LT(reader.init(dir.file("absent.mp4").c_str()), 0);
  // Present and long enough, but without any MP4 box structure, unlike the absent file above.
  write_file(dir.file("junk.mp4"), std::vector<std::uint8_t>(4096, 0x47));
  EXPECT_LT(reader.init(dir.file("junk.mp4").c_str()), 0);
  mp4_writer mp4;
  EXPECT_LT(mp4.init((dir.file("no-such-folder") + "/x.mp4").c_str(), 1), 0);
}

namespace {

// The 312-byte block the editor's MPEG opener fills.
std::vector<std::uint8_t> mpeg_params(int width, int height, bool mpeg1, int aspect_code, int bit_rate, int vbv) {
  std::vector<std::uint8_t> block(312, 0);
  auto put = [&](int at, int v) {
    // Little-endian, the order in which mpeg_eninit reads its fields back.
    for (int i = 0; i < 4; ++i) block[at + i] = std::uint8_t(unsigned(v) >> (8 * i));
  };
  put(0, 12);
  // The P picture count; the encoder turns 4 into a group of 3 * (4 + 1) = 15 pictures.
  put(4, 4);
  put(8, mpeg1 ? 1 : 0);
  put(12, width);
  put(16, height);
  // The encoder's aspect codes start at 1, so case value 0 becomes square pixels and 1 becomes
  // 4:3.
  put(20, aspect_code + 1);
  // Neither 3 nor 4, so the encoder falls through to 24000/1001 pictures a second, the rate the
  // two-second length depends on.
  put(24, 1);
  put(28, bit_rate);
  put(32, vbv);
  put(36, 4);
  put(40, 8);
  put(44, 1);
  put(48, 1);
  put(308, 1);
  return block;
}

// An I420 picture of the test pattern.
std::vector<std::uint8_t> i420_picture(int w, int h, int frame) {
  const auto planes = make_int_planes(w, h, frame);  // Y, V, U
  std::vector<std::uint8_t> out(w * h * 3 / 2);
  const int q = w * h / 4;
  for (int i = 0; i < w * h; ++i) out[i] = std::uint8_t(planes[i]);
  for (int i = 0; i < q; ++i) {
    // The planes arrive with V before U while I420 wants U first, so the two are swapped here. At
    // 320x240 V starts at 76800 and U at 96000, and U is copied to 76800.
    out[w * h + i] = std::uint8_t(planes[w * h + q + i]);  // U
    out[w * h + q + i] = std::uint8_t(planes[w * h + i]);  // V
  }
  return out;
}

// The method goes unchanged to the multiplexer, where 0 and 1 name a fixed format and 2 chooses by
// codec and picture size. The vbv value counts units of 2048 bytes.
struct mpeg_case {
  const char* name;
  int width, height;
  bool mpeg1;
  int aspect, bit_rate, vbv, method;
  const char* video_codec;
};

}  // namespace

class MpegProgramStream : public ::testing::TestWithParam<mpeg_case> {};

TEST_P(MpegProgramStream, VideoAndMp3AreMultiplexedForFfprobe) {
  const mpeg_case c = GetParam();
  constexpr int frames = 48;  // two seconds at 23.976
  temp_dir dir;
  const std::string video_path = dir.file("tmp_v.mpv"), audio_path = dir.file("tmp_a.mp3"),
                    out_path = dir.file("out.mpg");
  program_library enc("mpeg12_encode"), mp3("wave_enmp3"), plex("zarvdvdplex");
  ASSERT_TRUE(enc.loaded() && mp3.loaded() && plex.loaded());
  const auto params = mpeg_params(c.width, c.height, c.mpeg1, c.aspect, c.bit_rate, c.vbv);
  ASSERT_EQ(enc.get<mpeg_eninit_fn>("mpeg_eninit")(params.data()), 0);
  auto encode2 = enc.get<mpeg_encode2_fn>("mpeg_encode2");
  const int stride = (3 * c.width + 3) & ~3, capacity = 2 * stride * c.height;
  std::vector<std::uint8_t> work(capacity), stream;
  for (int i = 0; i < frames; ++i) {
    const auto pic = i420_picture(c.width, c.height, i);
    int x = 0, y = 0;
    const int n = encode2(pic.data(), int(pic.size()), work.data(), capacity, &x, &y);
    ASSERT_GE(n, i == 0 ? 0 : 1) << i;  // the encoder keeps one picture back
    stream.insert(stream.end(), work.begin(), work.begin() + n);
  }
  // Enclose is given no capacity: it may write the whole VBV buffer plus 4 bytes. For the DVD case
  // that is 56 * 2048 + 4 = 114692, well within the two padded 24-bit pictures that work holds.
  const int tail = enc.get<mpeg_enclose_fn>("mpeg_enclose")(work.data());
  // The end code alone is 4 bytes, so more than that shows that the picture held back came out
  // too.
  ASSERT_GT(tail, 4);
  stream.insert(stream.end(), work.begin(), work.begin() + tail);
  write_file(video_path, stream);
  const auto es = probe(video_path, "v:0");
  EXPECT_EQ(es.at("codec_name"), c.video_codec);
  // One packet a picture, counting the one that only the close returned.
  EXPECT_EQ(read_packets(video_path, 'v').size(), std::size_t(frames));

  int samples = 0, cap = 0;
  ASSERT_EQ(mp3.get<wave_enmp3init_new_fn>("wave_enmp3init_new")(&samples, &cap, 44100, 128, 2, 1), 0);
  const auto tone = make_tone(44100, 2, 2.0);
  std::vector<std::uint8_t> out(cap), sound;
  for (std::size_t at = 0; at + samples <= tone.size(); at += samples) {
    const int n = mp3.get<wave_enmp3code_fn>("wave_enmp3code")(&tone[at], samples, out.data());
    if (n > 0) sound.insert(sound.end(), out.begin(), out.begin() + n);
  }
  mp3.get<wave_enmp3end_fn>("wave_enmp3end")(out.data());
  write_file(audio_path, sound);

  plex.get<zarvmplex_begin_fn>("zarvmplex_begin")();
  // Must follow begin, which clears the delays. Equal delays keep picture and sound together: both
  // streams start at 344 * 90 = 30960 ticks.
  plex.get<zarvmplex_setpara_fn>("zarvmplex_setpara")(0, 1, 1, 344, 344);
  ASSERT_EQ(plex.get<zarvmplex_change_fn>("zarvmplex_change")(audio_path.c_str(), video_path.c_str(), out_path.c_str(),
                                                              c.method),
            0);
  plex.get<zarvmplex_close_fn>("zarvmplex_close")();

  const auto v = probe(out_path, "v:0"), a = probe(out_path, "a:0");
  EXPECT_NE(v.at("format_name").find("mpeg"), std::string::npos);
  EXPECT_EQ(v.at("codec_name"), c.video_codec);
  EXPECT_EQ(v.at("width"), std::to_string(c.width));
  EXPECT_EQ(v.at("height"), std::to_string(c.height));
  EXPECT_EQ(a.at("codec_name"), "mp3");
  EXPECT_EQ(a.at("sample_rate"), "44100");
  // 48 pictures last 48 * 1001 / 24000 = 2.002 s; the start offset of 344 ms is not expected to
  // count towards the duration.
  EXPECT_NEAR(seconds(v, "format_duration"), 2.0, 0.2);
  EXPECT_EQ(read_packets(out_path, 'v').size(), std::size_t(frames));
  EXPECT_NEAR(decoded_audio_seconds(out_path), 2.0, 0.1);
}

// The cases reach four different output formats: mpeg for method 0, vob for method 1, and for
// method 2 vcd at 352x288 in MPEG-1 and dvd at 720x576 in MPEG-2.
INSTANTIATE_TEST_SUITE_P(Methods, MpegProgramStream,
                         ::testing::Values(mpeg_case{"mpeg1_system", 320, 240, true, 0, 1500000, 40, 0, "mpeg1video"},
                                           mpeg_case{"vcd", 352, 288, true, 1, 1120000, 20, 2, "mpeg1video"},
                                           mpeg_case{"dvd", 720, 576, false, 1, 3760000, 56, 2, "mpeg2video"},
                                           mpeg_case{"mpeg2_program", 320, 240, false, 0, 2000000, 40, 1,
                                                     "mpeg2video"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MpegProgramStreamInputs, MissingOrBrokenStreamsAreRefused) {
  temp_dir dir;
  program_library plex("zarvdvdplex");
  auto change = plex.get<zarvmplex_change_fn>("zarvmplex_change");
  plex.get<zarvmplex_begin_fn>("zarvmplex_begin")();
  // Neither input exists yet, so this fails on opening; the second call finds both files but no
  // usable stream in them.
  EXPECT_LT(change(dir.file("a.mp3").c_str(), dir.file("v.mpv").c_str(), dir.file("o.mpg").c_str(), 0), 0);
  write_file(dir.file("v.mpv"), std::vector<std::uint8_t>(5000, 0x33));
  write_file(dir.file("a.mp3"), std::vector<std::uint8_t>(5000, 0x44));
  EXPECT_LT(change(dir.file("a.mp3").c_str(), dir.file("v.mpv").c_str(), dir.file("o.mpg").c_str(), 0), 0);
}

namespace {

// A 3GP file of H.263 and AAC with its sample tables in front, made by
// ffmpeg; false when ffmpeg failed.
bool make_3gp(const std::string& path, int seconds) {
  return run("ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=10 -f lavfi -i sine=sample_rate=44100 -t " +
             std::to_string(seconds) + " -c:v h263 -c:a aac -movflags +faststart '" + path + "'");
}

}  // namespace

TEST(Mp4Container, TruncatedAndCorruptedFilesAreRefusedOrReadSafely) {
  if (!have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  temp_dir dir;
  const std::string good = dir.file("good.3gp");
  ASSERT_TRUE(make_3gp(good, 1));
  const auto bytes = read_file(good);
  ASSERT_GT(bytes.size(), 2000u);
  std::vector<std::vector<std::uint8_t>> broken;
  for (std::size_t keep : {std::size_t(8), std::size_t(100), bytes.size() / 3, bytes.size() / 2, bytes.size() - 10})
    broken.emplace_back(bytes.begin(), bytes.begin() + keep);
  for (int k = 0; k < 12; ++k) {
    auto bad = bytes;
    // Touches offsets 20 to 1519, which the size check above keeps inside the file. For k = 1 and
    // j = 2 it is (131 + 1954) % 1500 + 20 = 605.
    for (int j = 0; j < 4; ++j) bad[(k * 131 + j * 977) % 1500 + 20] ^= 0xA5;  // inside the sample tables
    broken.push_back(bad);
  }
  mp4_reader reader;
  for (std::size_t i = 0; i < broken.size(); ++i) {
    const std::string path = dir.file("broken" + std::to_string(i) + ".mp4");
    write_file(path, broken[i]);
    // Refusing a damaged file is as good an outcome as reading it; only files that open go through
    // the checks below.
    if (reader.init(path.c_str()) < 0) continue;
    int count = 0, largest = 0;
    reader.videonum(&count, &largest);
    // At least one byte, so that the reader gets a real buffer even when no sample is listed.
    std::vector<std::uint8_t> sample(std::max(largest, 1));
    for (int s = 0; s < count; ++s) {
      int ts = 0, dur = 0, key = 0;
      const int n = reader.readvideo(sample.data(), s, &ts, &dur, &key);
      // The buffer is sized from largest, so a longer result would mean a write past its end. A
      // negative result, a sample refused, passes.
      EXPECT_LE(n, largest);
    }
    reader.audionum(&count, &largest);
    sample.assign(std::max(largest, 1), 0);
    for (int s = 0; s < count; ++s) {
      int ts = 0, dur = 0;
      EXPECT_LE(reader.readaudio(sample.data(), s, &ts, &dur), largest);
    }
    reader.close();
  }
}

// A file cut short keeps its sample tables: the samples past its end are
// not listed, and every listed one reads whole.
TEST(Mp4Container, SamplesPastTheEndOfACutFileAreNotListed) {
  if (!have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  temp_dir dir;
  const std::string good = dir.file("good.3gp");
  ASSERT_TRUE(make_3gp(good, 2));
  mp4_reader reader;
  ASSERT_EQ(reader.init(good.c_str()), 0);
  int whole_video = 0, whole_audio = 0, largest = 0;
  // The counts of the whole file are the yardstick for the cut one, which the same reader opens
  // after closing this.
  reader.videonum(&whole_video, &largest);
  reader.audionum(&whole_audio, &largest);
  reader.close();
  const auto bytes = read_file(good);
  const std::string cut = dir.file("cut.3gp");
  // The tables stand in front of the media data, so half the file keeps the full sample lists but
  // only part of the samples they point to.
  write_file(cut, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)));
  ASSERT_EQ(reader.init(cut.c_str()), 0);
  for (const bool video : {true, false}) {
    SCOPED_TRACE(video ? "video" : "audio");
    int count = 0;
    (video ? reader.videonum : reader.audionum)(&count, &largest);
    EXPECT_GT(count, 0);
    EXPECT_LT(count, video ? whole_video : whole_audio);
    // No listed sample can be larger than the file that is left.
    EXPECT_LE(largest, static_cast<int>(bytes.size() / 2));
    std::vector<std::uint8_t> sample(std::max(largest, 1));
    for (int s = 0; s < count; ++s) {
      int ts = 0, dur = 0, key = 0;
      const int n =
          video ? reader.readvideo(sample.data(), s, &ts, &dur, &key) : reader.readaudio(sample.data(), s, &ts, &dur);
      EXPECT_GT(n, 0) << s;
    }
  }
  reader.close();
}

// Files whose tables claim more than they hold are refused before anything
// is sized from the claims: 880 bytes whose track fragment claims 16.7
// million samples, a chunk offset table of 202 million entries in a box of
// 36 bytes, and a sync sample table too short for its own count.
TEST(Mp4Container, FilesClaimingMoreThanTheyHoldAreRefused) {
  mp4_reader reader;
  for (const char* file :
       {"mp4-huge-sample-table.mp4", "mp4-huge-chunk-offset-table.mp4", "mp4-short-sync-sample-table.mp4"}) {
    SCOPED_TRACE(file);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_LT(reader.init(bad_input_path(file).c_str()), 0);
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is a peak that does not fall again, so the difference is the growth during init,
    // held under 64 MiB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // KiB
    // Starting from -1 shows that the reader itself writes the 0, even with no file open.
    int count = -1, largest = -1;
    reader.audionum(&count, &largest);
    EXPECT_EQ(count, 0);
    // Close follows a failed init here, so it has to cope with a reader that holds nothing.
    reader.close();
  }
}

TEST(Mp4Container, Mp4OutputWithH263PicturesIsReadable) {
  if (!have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  temp_dir dir;
  const std::string h263 = dir.file("in.h263"), path = dir.file("out.mp4");
  ASSERT_TRUE(
      run("ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=10 -frames:v 10 -c:v h263 -f h263 '" + h263 + "'"));
  const auto pictures = read_packets(h263, 'v');
  mp4_writer mp4;
  // Kind 1 with H.263 pictures: the codec does not force the 3GP form. Ten pictures of 100 ms give
  // the one second expected below.
  ASSERT_EQ(mp4.init(path.c_str(), 1), 0);
  ASSERT_EQ(mp4.addvideo(1, 176, 144, 12800), 0);
  for (const auto& p : pictures) mp4.video(1, p.data(), int(p.size()), 100, 0);
  ASSERT_EQ(mp4.close(), 0);
  const auto v = probe(path, "v:0");
  EXPECT_EQ(v.at("codec_name"), "h263");
  EXPECT_EQ(v.at("nb_frames"), "10");
  EXPECT_NEAR(seconds(v, "duration"), 1.0, 0.01);
}
