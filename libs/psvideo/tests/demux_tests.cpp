// The demultiplexer and the audio splitters on hand-made packets and on
// audio elementary streams made by ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "audio_split.h"
#include "platform/msgbox.h"
#include "psvideo_state.h"
#include "stream_fixtures.h"
#include "zarvpsvideo.h"
#include "zarvtest/tools.h"

namespace {

using packet = std::array<uint8_t, 188>;

packet ts_packet(int pid, bool start) {
  packet p;
  p.fill(0xFF);
  p[0] = 0x47;
  p[1] = static_cast<uint8_t>((start ? 0x40 : 0) | (pid >> 8));
  p[2] = static_cast<uint8_t>(pid);
  p[3] = 0x10;
  return p;
}

// A PAT listing the PMT PIDs, programs numbered from 1.
packet pat(std::initializer_list<int> pmt_pids) {
  packet p = ts_packet(0, true);
  p[4] = 0;  // pointer field
  const int n = static_cast<int>(pmt_pids.size());
  const int section_length = 9 + 4 * n;
  p[5] = 0;
  p[6] = static_cast<uint8_t>(0xB0 | (section_length >> 8));
  p[7] = static_cast<uint8_t>(section_length);
  int at = 13, number = 1;
  for (int pid : pmt_pids) {
    p[at] = 0;
    p[at + 1] = static_cast<uint8_t>(number++);
    p[at + 2] = static_cast<uint8_t>(0xE0 | (pid >> 8));
    p[at + 3] = static_cast<uint8_t>(pid);
    at += 4;
  }
  return p;
}

// A PMT with (stream_type, pid) entries.
packet pmt(int pid, std::initializer_list<std::pair<int, int>> streams, int section_length = -1) {
  packet p = ts_packet(pid, true);
  p[4] = 0;
  p[5] = 2;
  const int n = static_cast<int>(streams.size());
  if (section_length < 0) section_length = 13 + 5 * n;
  p[6] = static_cast<uint8_t>(0xB0 | (section_length >> 8));
  p[7] = static_cast<uint8_t>(section_length);
  p[15] = 0xF0;
  p[16] = 0;  // program_info_length
  int at = 17;
  for (auto [type, es] : streams) {
    p[at] = static_cast<uint8_t>(type);
    p[at + 1] = static_cast<uint8_t>(0xE0 | (es >> 8));
    p[at + 2] = static_cast<uint8_t>(es);
    p[at + 3] = 0xF0;
    p[at + 4] = 0;
    at += 5;
  }
  return p;
}

bytes join(std::initializer_list<packet> packets) {
  bytes out;
  for (const packet& p : packets) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Demux : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(open_session(1), 0);
    psvideo_state_rec& s = psv();
    s.pmt_pid = s.video_pid = 0;
    s.program_count = 0;
    msgbox_record::clear();
  }
  void TearDown() override { mpeg_close(); }
};

TEST_F(Demux, ProgramsAreTriedInTableOrderUntilOneHasVideo) {
  psvideo_state_rec& s = psv();
  mpeg_setstreammode(PSVIDEO_TS_FIND_PAT);
  const bytes first = join({pat({0x100, 0x200, 0x300}), pmt(0x100, {{3, 0x101}})});
  ASSERT_EQ(mpeg_readdata(first.data(), static_cast<int>(first.size())), 0);
  EXPECT_EQ(s.pmt_pid, 0x200);
  EXPECT_EQ(s.audio_pid, 0x101);
  const bytes second = join({pmt(0x200, {{4, 0x201}}), pmt(0x300, {{2, 0x301}, {3, 0x302}, {1, 0x303}})});
  ASSERT_EQ(mpeg_readdata(second.data(), static_cast<int>(second.size())), 0);
  EXPECT_EQ(s.stream_mode, PSVIDEO_TS_KNOWN_PIDS);
  EXPECT_EQ(s.video_pid, 0x303);  // the last video entry wins
  EXPECT_EQ(s.audio_pid, 0x302);
}

TEST_F(Demux, APmtLoopStaysInsideItsPacket) {
  psvideo_state_rec& s = psv();
  mpeg_setstreammode(PSVIDEO_TS_FIND_PAT);
  // A section length far beyond the packet: the loop reads only what the
  // packet holds.
  const bytes chunk = join({pat({0x100}), pmt(0x100, {{3, 0x101}}, 1021)});
  ASSERT_EQ(mpeg_readdata(chunk.data(), static_cast<int>(chunk.size())), 0);
  EXPECT_EQ(s.stream_mode, PSVIDEO_TS_FIND_PAT);
  // A PAT claiming 44 programs in a packet that holds 43 of them.
  packet big = pat({});
  big[6] = 0xB0;
  big[7] = 9 + 4 * 44;
  for (int i = 13; i + 3 < 188; i += 4) big[i + 1] = 1;
  const bytes pat_chunk(big.begin(), big.end());
  s.pmt_pid = 0;
  ASSERT_EQ(mpeg_readdata(pat_chunk.data(), 188), 0);
  EXPECT_EQ(s.program_count, 43);
}

TEST_F(Demux, TransportChunksKeepWholePacketsAndNeedTheSyncByte) {
  mpeg_setvideopid(0x44);
  mpeg_setstreammode(PSVIDEO_TS_KNOWN_PIDS);
  bytes chunk(3800, 0);
  for (int i = 0; i < 20; ++i) {
    const packet p = ts_packet(0x55, false);
    std::copy(p.begin(), p.end(), chunk.begin() + i * 188);
  }
  EXPECT_EQ(mpeg_readdata(chunk.data(), 3800), 0);  // the last 40 bytes are dropped
  chunk[5 * 188] = 0x46;
  EXPECT_EQ(mpeg_readdata(chunk.data(), 3760), -2);
}

TEST_F(Demux, UnknownPackHeaderStopsTheStream) {
  mpeg_setstreammode(PSVIDEO_PROGRAM);
  const uint8_t bad[16] = {0, 0, 1, 0xBA, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(mpeg_readdata(bad, sizeof bad), 0);
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "AC3分析错误，应用退出");
  EXPECT_EQ(msgbox_record::shown()[0].caption, "");
  EXPECT_EQ(mpeg_readdata(bad, sizeof bad), -1);
}

TEST_F(Demux, ForeignStreamIdInATransportStreamStopsTheStream) {
  mpeg_setvideopid(0x44);
  mpeg_setstreammode(PSVIDEO_TS_KNOWN_PIDS);
  packet p = ts_packet(0x44, true);
  const uint8_t padding_pes[] = {0, 0, 1, 0xBE, 0, 20};
  std::memcpy(p.data() + 4, padding_pes, sizeof padding_pes);
  EXPECT_EQ(mpeg_readdata(p.data(), 188), 0);
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "MPEG2 TS流分析错误，应用退出");
}

TEST_F(Demux, VideoPayloadOwedByAPacketIsPassedFirstInTheNextChunk) {
  psvideo_state_rec& s = psv();
  mpeg_setstreammode(PSVIDEO_PES);
  // MPEG-1 PES of video with 100 payload bytes, cut after 40 of them.
  bytes pes = {0, 0, 1, 0xE0, 0, 101, 0x0F};
  pes.resize(7 + 100, 0x11);
  ASSERT_EQ(mpeg_readdata(pes.data(), 47), 0);
  EXPECT_EQ(s.pes_state, PES_VIDEO_DATA);
  EXPECT_EQ(s.pending_bytes, 60);
  const uint8_t end_code[4] = {0, 0, 1, 0xB9};
  bytes rest(pes.begin() + 47, pes.end());
  rest.insert(rest.end(), end_code, end_code + 4);
  ASSERT_EQ(mpeg_readdata(rest.data(), static_cast<int>(rest.size())), 0);
  EXPECT_EQ(s.pending_bytes, 0);

  // A header cut after 5 bytes is completed from the next chunk.
  const uint8_t head[5] = {0, 0, 1, 0xE0, 0};
  ASSERT_EQ(mpeg_readdata(head, 5), 0);
  EXPECT_EQ(s.pes_state, PES_HEADER);
  EXPECT_EQ(s.pending_bytes, 5);
  const uint8_t tail[5] = {3, 0x0F, 0x22, 0x22, 0};
  ASSERT_EQ(mpeg_readdata(tail, 4), 0);
  EXPECT_EQ(s.pes_state, PES_HEADER);
  EXPECT_EQ(s.pending_bytes, 0);
}

TEST_F(Demux, TooMuchStuffingEndsTheHeaderAfterItsTwentyFourthByte) {
  psvideo_state_rec& s = psv();
  mpeg_setstreammode(PSVIDEO_PES);
  // An MPEG-1 video PES of 100 bytes after its length field, with 20
  // stuffing bytes: the header is cut at 24 bytes, so the payload owed is
  // 6 + 100 - 24 = 82 bytes, 8 of them in this chunk.
  bytes pes = {0, 0, 1, 0xE0, 0, 100};
  pes.insert(pes.end(), 20, 0xFF);
  pes.push_back(0x0F);
  pes.resize(32, 0x33);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(mpeg_readdata(pes.data(), static_cast<int>(pes.size())), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "too much stuffing\n");
  EXPECT_EQ(s.pes_state, PES_VIDEO_DATA);
  EXPECT_EQ(s.pending_bytes, 74);
}

TEST_F(Demux, PrivateStreamOfAnotherSubStreamIsDiscarded) {
  psvideo_state_rec& s = psv();
  mpeg_setstreammode(PSVIDEO_PROGRAM_AC3);
  bytes pes = {0, 0, 1, 0xBD, 0, 40, 0x81, 0x80, 0, 0x81, 1, 0, 1};
  pes.resize(46, 0x0B);
  ASSERT_EQ(mpeg_readdata(pes.data(), static_cast<int>(pes.size())), 0);
  EXPECT_EQ(s.sync_state, 0);
}

bytes g_frames;
std::vector<int> g_lengths;
void collect(const uint8_t* f, int n) {
  g_frames.insert(g_frames.end(), f, f + n);
  g_lengths.push_back(n);
}

// The length a frame's own header gives it.
int frame_length(const uint8_t* f, bool ac3) {
  if (ac3) return 1792;  // 448 kbit/s at 48 kHz
  return mpa_header_frame_length(f) + ((f[2] >> 1) & 1);
}

struct Splitters : Demux {
  void SetUp() override {
    if (!have_ffmpeg()) GTEST_SKIP();
    Demux::SetUp();
    g_frames.clear();
    audio_split_set_tap(collect);
  }
  void TearDown() override {
    audio_split_set_tap(nullptr);
    Demux::TearDown();
  }
  static bytes make_audio(const std::string& name, const std::string& args) {
    if (!ffmpeg("-f lavfi -i sine=frequency=300:sample_rate=48000:duration=1 " + args + " " + name)) return {};
    return read_file(fixture_dir() + "/" + name);
  }
};

struct audio_case {
  const char *name, *args;
  int mode, chunk;
};

TEST_F(Splitters, ElementaryStreamsAreSplitIntoTheirFrames) {
  const audio_case cases[] = {
      // 320 kbit/s Layer III frames (1044/1045 bytes) fit the slots.
      {"l3_320.mp3", "-ar 44100 -c:a libmp3lame -b:a 320k -write_xing 0 -id3v2_version 0 -f mp3", PSVIDEO_MPA_ES, 4096},
      // 419-byte chunks cut the second header after its second byte.
      {"l2_128.mp2", "-ar 44100 -c:a mp2 -b:a 128k -f mp2", PSVIDEO_MPA_ES, 419},
      // MPEG-2 Layer III at 22.05 kHz: frame lengths from its own tables.
      {"l3_lsf.mp3", "-ar 22050 -ac 1 -c:a libmp3lame -b:a 32k -write_xing 0 -id3v2_version 0 -f mp3", PSVIDEO_MPA_ES,
       4096},
      // One-channel Layer II at ffmpeg's default 384 kbit/s: 1152-byte frames.
      {"l2_mono_384.mp2", "-ac 1 -c:a mp2 -f mp2", PSVIDEO_MPA_ES, 2000},
      {"ac3_448.ac3", "-c:a ac3 -b:a 448k -f ac3", PSVIDEO_AC3_ES, 3900},
  };
  for (const audio_case& c : cases) {
    const bytes es = make_audio(c.name, c.args);
    ASSERT_FALSE(es.empty()) << c.name;
    g_frames.clear();
    g_lengths.clear();
    audio_split_clear();
    mpeg_setstreammode(c.mode);
    ASSERT_EQ(feed(es, c.chunk), 0);
    // One frame at a time, also where a header is cut by a chunk end.
    size_t at = 0;
    for (int n : g_lengths) {
      ASSERT_EQ(n, frame_length(g_frames.data() + at, c.mode == PSVIDEO_AC3_ES)) << c.name << " at " << at;
      at += static_cast<size_t>(n);
    }
    ASSERT_LE(g_frames.size(), es.size()) << c.name;
    EXPECT_TRUE(std::equal(g_frames.begin(), g_frames.end(), es.begin())) << c.name;
    EXPECT_LT(es.size() - g_frames.size(), 1800u) << c.name;  // only the last frame waits
  }
}

// The chunk whose PMT gives the PIDs goes on with the packets after it:
// they are the stream's first (its only sequence header, in a stream of few
// pictures). Here the sound of a PES that starts right after the tables.
TEST_F(Splitters, ThePacketsAfterThePmtInItsChunkArePlayed) {
  const bytes es = make_audio("after_pmt.mp2", "-c:a mp2 -b:a 128k -f mp2");
  ASSERT_GT(es.size(), 1200u);
  // One audio PES of three 384-byte frames, then the start of the next.
  bytes pes = {0, 0, 1, 0xC0, 0, 0, 0x80, 0x80, 5, 0x21, 0, 1, 0, 1};
  pes.insert(pes.end(), es.begin(), es.begin() + 3 * 384);
  const int length = static_cast<int>(pes.size()) - 6;
  pes[4] = static_cast<uint8_t>(length >> 8);
  pes[5] = static_cast<uint8_t>(length);
  std::vector<packet> packets = {pat({0x100}), pmt(0x100, {{2, 0x101}, {3, 0x102}})};
  for (size_t at = 0; at < pes.size(); at += 184) {
    packet p = ts_packet(0x102, at == 0);
    std::copy(pes.begin() + long(at), pes.begin() + long(std::min(pes.size(), at + 184)), p.begin() + 4);
    packets.push_back(p);
  }
  packet next = ts_packet(0x102, true);
  std::copy(pes.begin(), pes.begin() + 14, next.begin() + 4);
  packets.push_back(next);
  bytes chunk;
  for (const packet& p : packets) chunk.insert(chunk.end(), p.begin(), p.end());
  ASSERT_LE(chunk.size(), 4096u);
  mpeg_setstreammode(PSVIDEO_TS_FIND_PAT);
  ASSERT_EQ(mpeg_readdata(chunk.data(), static_cast<int>(chunk.size())), 0);
  EXPECT_EQ(psv().audio_pid, 0x102);
  // The frames whose ends the splitter has seen.
  ASSERT_GE(g_frames.size(), 2u * 384);
  EXPECT_TRUE(std::equal(g_frames.begin(), g_frames.end(), es.begin()));
}

TEST_F(Splitters, ResetAudioResynchronisesInTheMiddleOfAFrame) {
  const bytes es = make_audio("l2_mid.mp2", "-ar 44100 -c:a mp2 -b:a 128k -f mp2");
  ASSERT_FALSE(es.empty());
  mpeg_setstreammode(PSVIDEO_MPA_ES);
  ASSERT_EQ(feed(bytes(es.begin(), es.begin() + 4000), 4096), 0);
  reset_audio();
  g_frames.clear();
  const bytes rest(es.begin() + 5000, es.end());
  ASSERT_EQ(feed(rest, 4096), 0);
  ASSERT_FALSE(g_frames.empty());
  // What is passed on after the reset is a run of whole frames of the stream.
  const auto at = std::search(es.begin(), es.end(), g_frames.begin(), g_frames.end());
  EXPECT_NE(at, es.end());
}

}  // namespace

namespace {

// A program stream's one-channel 384 kbit/s MP2: every frame of the
// stream reaches the slots whole, in order.
TEST_F(Splitters, ProgramStreamFramesOfOneChannelAt384kbit) {
  const std::string dir = fixture_dir();
  ASSERT_TRUE(
      ffmpeg("-f lavfi -i testsrc=size=352x288:rate=25:duration=1.6 -f lavfi -i "
             "sine=frequency=300:sample_rate=48000:duration=1.6 -ac 1 -c:v mpeg2video -b:v 800k -c:a mp2 "
             "-f vob mono.vob"));
  ASSERT_TRUE(ffmpeg("-i " + dir + "/mono.vob -c:a copy -f mp2 mono_es.mp2"));
  const bytes ps = read_file(dir + "/mono.vob");
  const bytes es = read_file(dir + "/mono_es.mp2");
  ASSERT_GT(es.size(), 50000u);
  g_frames.clear();
  g_lengths.clear();
  audio_split_clear();
  mpeg_setstreammode(PSVIDEO_PROGRAM);
  ASSERT_EQ(feed(ps, 2048), 0);
  ASSERT_FALSE(g_lengths.empty());
  for (size_t i = 0, at = 0; i < g_lengths.size(); at += size_t(g_lengths[i++]))
    ASSERT_EQ(g_lengths[i], 1152) << "frame " << i << " at " << at;
  EXPECT_TRUE(std::equal(g_frames.begin(), g_frames.end(), es.begin()));
  EXPECT_LE(es.size() - g_frames.size(), 1152u);
}

}  // namespace

namespace {

// Program streams as ffmpeg writes them, with the black pictures and the
// silence broken by beeps of a sync test, jumped into as the player seeks:
// at a multiple of its 3760-byte chunk, inside a pack and inside a packet.
// After reset_audio the splitter gets the sound from the next pack on,
// whole and in order, to the end: the packet that was being read is not
// continued with the new place's bytes, nor is a start code inside a
// payload taken for a header (a long false packet hid the rest of the
// sound).
struct seek_case {
  const char* name;
  const char* codecs;
  int mode;
};

// The elementary-stream offset of the first audio frame whose packet
// begins at or after file position `from` (ffprobe gives a packet's file
// position with the first frame of each).
long es_offset_of_packet_after(const std::string& path, long from) {
  long es = 0;
  for (const auto& row : zarvtest::ffprobe_rows(path, "-select_streams a:0 -show_entries packet=size,pos")) {
    if (row.size() < 2) continue;
    if (row[1] != "N/A" && std::atol(row[1].c_str()) >= from) return es;
    es += std::atol(row[0].c_str());
  }
  return es;
}

TEST_F(Splitters, ASeekInAProgramStreamGoesOnWithItsSoundFromTheNextPack) {
  // Two channels of digital silence: its AC-3 frames hold "00 00 01 DD".
  const std::string sources =
      "-f lavfi -i color=c=black:s=176x144:r=25:d=10 -f lavfi -i sine=f=1000:r=48000:d=10 -filter_complex "
      "\"[1:a]volume=0:enable='not(between(t,3,3.1)+between(t,6,6.1)+between(t,9,9.1))',"
      "aformat=channel_layouts=stereo[a]\" -map 0:v -map \"[a]\" ";
  const seek_case cases[] = {
      {"seek_ac3.vob", "-c:v mpeg2video -c:a ac3 -f vob", PSVIDEO_PROGRAM_AC3},
      {"seek_ac3_448.vob", "-c:v mpeg2video -c:a ac3 -b:a 448k -f vob", PSVIDEO_PROGRAM_AC3},
      {"seek_mp2.vob", "-c:v mpeg2video -c:a mp2 -f vob", PSVIDEO_PES},
      {"seek_mp2.mpg", "-c:v mpeg1video -c:a mp2 -f mpeg", PSVIDEO_PES},
  };
  const std::string dir = fixture_dir();
  for (const seek_case& c : cases) {
    ASSERT_TRUE(ffmpeg(sources + c.codecs + " " + c.name)) << c.name;
    const std::string es_name = std::string(c.name) + (c.mode == PSVIDEO_PES ? ".mp2" : ".ac3");
    ASSERT_TRUE(
        ffmpeg("-i " + dir + "/" + c.name + " -c:a copy -f " + (c.mode == PSVIDEO_PES ? "mp2 " : "ac3 ") + es_name));
    const bytes ps = read_file(dir + "/" + c.name);
    const bytes es = read_file(dir + "/" + es_name);
    ASSERT_GT(es.size(), 50000u) << c.name;
    for (int percent : {30, 50, 70, 90}) {
      SCOPED_TRACE(std::string(c.name) + " sought to " + std::to_string(percent) + " %");
      audio_split_clear();
      mpeg_setstreammode(c.mode);
      // Played up to the middle of an audio packet.
      const std::array<uint8_t, 4> audio_start{0, 0, 1, uint8_t(c.mode == PSVIDEO_PES ? 0xC0 : 0xBD)};
      const auto packet = std::search(ps.begin() + 40000, ps.end(), audio_start.begin(), audio_start.end());
      ASSERT_NE(packet, ps.end());
      ASSERT_EQ(feed(bytes(ps.begin(), packet + 100), 3760), 0);
      reset_audio();
      g_frames.clear();
      const long seek = long(ps.size()) * percent / 100 / 3760 * 3760;
      ASSERT_EQ(feed(bytes(ps.begin() + seek, ps.end()), 3760), 0);
      ASSERT_FALSE(g_frames.empty());
      const auto at = std::search(es.begin(), es.end(), g_frames.begin(), g_frames.end());
      ASSERT_NE(at, es.end()) << "what follows the seek is a run of the stream's sound";
      // From the first packet of the pack after the next one at the latest...
      EXPECT_LE(at - es.begin(), es_offset_of_packet_after(dir + "/" + c.name, seek + 2 * 2048));
      // ...to the end: only the last frame waits.
      EXPECT_LT(es.end() - (at + long(g_frames.size())), 1800);
    }
  }
}

}  // namespace
