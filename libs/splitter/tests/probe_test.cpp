// The stream probe through its exports, on files made by ffmpeg and on small
// hand-made heads, checked against ffprobe where it can describe the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <set>

#include "splitter/splitter.h"
#include "zarvtest/bytes.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

using namespace zarvtest;

namespace {

// Snapshot of one opened file. The values are copies, so a later probe leaves them alone, whereas
// getters called directly in a test answer for the file opened last.
struct probe_result {
  int open = 0, main = 0, video_mode = 0, audio_mode = 0, video_pid = 0, audio_pid = 0;
  mpeg_video_desc_rec video{};
  mpeg_audio_desc_rec audio{};
  ac3_desc_rec ac3{};
};

// The getters take no handle and read state shared by the whole module, so the order is fixed:
// mux_init, open_stream, then the reads. mux_init does not wipe the descriptions, so a field that
// the new file does not set can still hold the value of an earlier one.
probe_result probe(const std::string& path) {
  probe_result r;
  mux_init();
  r.open = open_stream(path.c_str());
  r.main = mux_get_main_stream();
  r.video_mode = mux_get_video_mode();
  r.audio_mode = mux_get_audio_mode();
  r.video_pid = mux_get_video_pid();
  r.audio_pid = mux_get_audio_pid();
  mux_get_video_disp(&r.video);
  mux_get_audio_disp(&r.audio);
  mux_get_ac3_disp(&r.ac3);
  return r;
}

// ffprobe's view of one stream kind ("v" or "a") of a file: key=value lines.
std::map<std::string, std::string> stream_info(const std::string& path, const char* kind) {
  // The path is put in single quotes for the shell, so it must not contain a quote itself. With
  // nw=1 ffprobe leaves out the section wrappers and prints bare key=value lines.
  const std::string out = capture(std::string("ffprobe -v error -select_streams ") + kind +
                                  " -show_entries stream=codec_name,id,width,height,r_frame_rate,sample_rate,channels,"
                                  "bit_rate -of default=nw=1 '" +
                                  path + "'");
  std::map<std::string, std::string> info;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto eq = line.find('=');
    // Splits at the first equals sign and keeps the first value of a key, so a stream listed a
    // second time cannot overwrite what was read before.
    if (eq != std::string::npos && !info.count(line.substr(0, eq))) info[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return info;
}

// Turns ffprobe's fraction into a number: "25/1" gives 25 and "30000/1001" about 29.97. The text
// must contain a slash.
double rate_of(const std::string& fraction) {
  const auto slash = fraction.find('/');
  return std::stod(fraction.substr(0, slash)) / std::stod(fraction.substr(slash + 1));
}

// PTS values of all packets of the file, as the probe keeps them (low 32
// bits of the 33-bit stamp, in seconds).
std::vector<double> packet_pts(const std::string& path) {
  std::vector<double> out;
  // Packets without a stamp are skipped. The mask drops bit 32, so a stamp of 2^32 ticks, about
  // 47721.86 s, becomes 0, and the comparison follows the probe's own range.
  for (const auto& row : ffprobe_rows(path, "-show_entries packet=pts"))
    if (!row.empty() && row[0] != "N/A") out.push_back(double(std::stoll(row[0]) & 0xFFFFFFFFll) / 90000.0);
  return out;
}

// The frame rate gets a tolerance because the probe reports rounded values such as 29.97, where
// ffprobe gives 30000/1001. A key absent from ffprobe's output makes at() throw and fails the
// test.
void expect_video_desc_matches(const probe_result& r, const std::string& path) {
  const auto v = stream_info(path, "v");
  EXPECT_EQ(r.video.width, std::stoi(v.at("width")));
  EXPECT_EQ(r.video.height, std::stoi(v.at("height")));
  EXPECT_NEAR(r.video.frame_rate, rate_of(v.at("r_frame_rate")), 0.01);
  EXPECT_DOUBLE_EQ(r.video.aspect, 1.0);  // square pels
}

// The layer counts from zero: 1 is Layer II and 2 is Layer III. The description holds kbit/s while
// mux_get_audio_bit gives bit/s, so 192 must match 192000. That getter reads module state, so call
// this before probing another file.
void expect_audio_desc_matches(const probe_result& r, const std::string& path, int layer) {
  const auto a = stream_info(path, "a");
  EXPECT_EQ(r.audio.layer, layer);
  EXPECT_EQ(r.audio.sample_rate, std::stod(a.at("sample_rate")));
  EXPECT_EQ(r.audio.channels, std::stoi(a.at("channels")));
  EXPECT_EQ(r.audio.bit_rate * 1000, std::stoi(a.at("bit_rate")));
  EXPECT_EQ(mux_get_audio_bit(), std::stoi(a.at("bit_rate")));
}

// Both strings end in a space so that further options can be appended. The -ac 2 follows its input
// and is therefore an output option, which a later -ac in the same command overrides.
const char* VIDEO_IN = "-f lavfi -i testsrc=size=176x144:rate=25 ";
const char* AUDIO_IN = "-f lavfi -i sine=frequency=500:sample_rate=48000 -ac 2 ";

}  // namespace

// The offset of 150 s lifts the time stamps above the 99 s that the getter reports as its floor;
// without it the comparison with the file's own stamps would prove nothing.
TEST(StreamProbe, TransportStreamPidsDescriptionsAndTimeStamps) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string ts = ffmpeg_make("a.ts", std::string(VIDEO_IN) + AUDIO_IN +
                                                 "-t 1 -c:v mpeg2video -b:v 800k -c:a mp2 -b:a 192k "
                                                 "-streamid 0:0x150 -streamid 1:0x160 -output_ts_offset 150 -f mpegts");
  ASSERT_FALSE(ts.empty());
  const probe_result r = probe(ts);
  EXPECT_EQ(r.open, 1);
  EXPECT_EQ(r.main, SPLITTER_TS);
  EXPECT_EQ(r.video_mode, SPLITTER_VIDEO_MPEG);
  EXPECT_EQ(r.audio_mode, SPLITTER_AUDIO_MPEG);
  // ffprobe prints the PID as hexadecimal text such as 0x150, hence base 16.
  EXPECT_EQ(r.video_pid, std::stoi(stream_info(ts, "v").at("id"), nullptr, 16));
  EXPECT_EQ(r.audio_pid, std::stoi(stream_info(ts, "a").at("id"), nullptr, 16));
  EXPECT_EQ(r.video_pid, 0x150);
  expect_video_desc_matches(r, ts);
  expect_audio_desc_matches(r, ts, 1);
  // Time stamps beyond 99 s: the getter reports the largest one recorded,
  // which must be one of the stream's own.
  const double top = mux_get_min_pts();
  const auto all = packet_pts(ts);
  ASSERT_FALSE(all.empty());
  EXPECT_GT(top, 150.0);
  // One tick of the 90 kHz clock is about 1.1e-5 s, so a tolerance of 1e-6 accepts only the same
  // stamp and not its neighbour.
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](double t) { return std::fabs(t - top) < 1e-6; })) << top;
  EXPECT_EQ(mux_get_max_pts(), 0.0);
  EXPECT_EQ(mux_get_filelen(), static_cast<int>(read_file(ts).size()));
}

// AC-3 travels here as a private stream, which the probe does not take as the audio PID. The video
// must still be found, and the audio mode stays at none.
TEST(StreamProbe, TransportStreamWithPrivateStreamAudioHasNoAudioPid) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string ts =
      ffmpeg_make("ac3.ts", std::string(VIDEO_IN) + AUDIO_IN + "-t 1 -c:v mpeg2video -c:a ac3 -f mpegts");
  ASSERT_FALSE(ts.empty());
  const probe_result r = probe(ts);
  EXPECT_EQ(r.main, SPLITTER_TS);
  EXPECT_EQ(r.video_mode, SPLITTER_VIDEO_MPEG);
  EXPECT_EQ(r.video_pid, std::stoi(stream_info(ts, "v").at("id"), nullptr, 16));
  EXPECT_EQ(r.audio_pid, SPLITTER_NO_PID);
  EXPECT_EQ(r.audio_mode, SPLITTER_AUDIO_NONE);
}

// Program streams by their sound: MPEG audio, AC-3, LPCM and DTS in private
// stream 1.
TEST(StreamProbe, ProgramStreamsBySoundKind) {
  ZARVTEST_REQUIRE_FFMPEG();
  struct row {
    const char* name;
    const char* args;
    int audio_mode;
  };
  const row rows[] = {
      {"mp2.mpg", "-c:v mpeg1video -c:a mp2 -b:a 128k -f mpeg", SPLITTER_AUDIO_MPEG},
      {"ac3.vob", "-c:v mpeg2video -c:a ac3 -b:a 192k -f vob", SPLITTER_AUDIO_AC3},
      {"lpcm.vob", "-c:v mpeg2video -c:a pcm_s16be -f vob", SPLITTER_AUDIO_LPCM},
      {"dts.vob", "-c:v mpeg2video -c:a dca -strict -2 -f vob", SPLITTER_AUDIO_DTS},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    // The offset comes before the row's own arguments, which choose the codec and container. It
    // keeps the stamps above the 99 s floor, so the check on the largest stamp has something to
    // compare.
    const std::string path =
        ffmpeg_make(c.name, std::string(VIDEO_IN) + AUDIO_IN + "-t 1 -output_ts_offset 150 " + c.args);
    ASSERT_FALSE(path.empty());
    const probe_result r = probe(path);
    EXPECT_EQ(r.open, 1);
    EXPECT_EQ(r.main, SPLITTER_PS);
    EXPECT_EQ(r.video_mode, SPLITTER_VIDEO_MPEG);
    EXPECT_EQ(r.audio_mode, c.audio_mode);
    // PIDs belong to transport streams, so a program stream must report that it has none.
    EXPECT_EQ(r.video_pid, SPLITTER_NO_PID);
    expect_video_desc_matches(r, path);
    // MPEG-1 packet headers in the system stream, MPEG-2 ones in the VOB
    // files: the largest time stamp the walk recorded is one of the file's.
    const double top = mux_get_min_pts();
    const auto all = packet_pts(path);
    EXPECT_GE(top, 150.0);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](double t) { return std::fabs(t - top) < 1e-6; })) << top;
    if (c.audio_mode == SPLITTER_AUDIO_MPEG) expect_audio_desc_matches(r, path, 1);
    if (c.audio_mode == SPLITTER_AUDIO_AC3) {
      // The AC-3 description uses kHz and kbit/s, while mux_get_ac3_bit uses bit/s: 48, 192 and
      // 192000 describe the same stream.
      EXPECT_FLOAT_EQ(r.ac3.sample_rate, 48.0f);
      EXPECT_EQ(r.ac3.bit_rate, 192);
      EXPECT_EQ(r.ac3.acmod, 2);  // 2/0
      EXPECT_EQ(mux_get_ac3_bit(), 192000);
    } else {
      // For the other sound kinds the AC-3 rate must read zero, even when the row before was AC-3;
      // the row order of ac3.vob before lpcm.vob checks that the rate does not carry over.
      EXPECT_EQ(mux_get_ac3_bit(), 0);
    }
  }
}

TEST(StreamProbe, ElementaryStreams) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string m1v = ffmpeg_make("v.m1v", std::string(VIDEO_IN) + "-t 1 -c:v mpeg1video -b:v 1000k -f mpeg1video");
  const std::string mp2 = ffmpeg_make("a.mp2", std::string(AUDIO_IN) + "-t 1 -c:a mp2 -b:a 160k -f mp2");
  const std::string mp3 =
      ffmpeg_make("a.mp3", std::string(AUDIO_IN) + "-t 1 -ar 22050 -ac 1 -c:a libmp3lame -b:a 64k -f mp3");
  const std::string ac3 =
      ffmpeg_make("a.ac3", "-f lavfi -i sine=sample_rate=44100 -ac 6 -t 1 -c:a ac3 -b:a 384k -f ac3");
  ASSERT_FALSE(m1v.empty() || mp2.empty() || mp3.empty() || ac3.empty());

  probe_result r = probe(m1v);
  EXPECT_EQ(r.open, 1);
  EXPECT_EQ(r.main, SPLITTER_ES);
  EXPECT_EQ(r.video_mode, SPLITTER_VIDEO_MPEG);
  EXPECT_EQ(r.audio_mode, SPLITTER_AUDIO_NONE);
  expect_video_desc_matches(r, m1v);
  // The header's rate counts the top byte as 392000 bit/s and drops the two
  // lowest bits of the 18-bit field; the buffer size drops its lowest bit.
  const int units = std::stoi(stream_info(m1v, "v").at("bit_rate")) / 400;
  // For example, a rate of 1000000 bit/s is 2500 units of 400. The top part is 2500 >> 10 = 2 and
  // the middle byte is 625 & 0xFF = 113, so the probe reports 2 * 392000 + 113 * 1600 = 964800.
  EXPECT_EQ(mux_get_video_bit(), (units >> 10) * 392000 + ((units >> 2) & 0xFF) * 1600);
  EXPECT_EQ(r.video.bit_rate, mux_get_video_bit());

  r = probe(mp2);
  EXPECT_EQ(r.main, SPLITTER_ES);
  EXPECT_EQ(r.audio_mode, SPLITTER_AUDIO_MPEG);
  expect_audio_desc_matches(r, mp2, 1);

  // ffmpeg's MP3 starts with an ID3v2 tag; MPEG-2 Layer III mono.
  ASSERT_EQ(read_file(mp3)[0], 'I');
  r = probe(mp3);
  EXPECT_EQ(r.open, 1);
  EXPECT_EQ(r.main, SPLITTER_ES);
  EXPECT_EQ(r.audio_mode, SPLITTER_AUDIO_MPEG);
  expect_audio_desc_matches(r, mp3, 2);

  r = probe(ac3);
  EXPECT_EQ(r.main, SPLITTER_ES);
  EXPECT_EQ(r.audio_mode, SPLITTER_AUDIO_AC3);
  EXPECT_FLOAT_EQ(r.ac3.sample_rate, 44.1f);
  EXPECT_EQ(r.ac3.bit_rate, 384);
  EXPECT_EQ(r.ac3.acmod, 7);  // 3/2

  // MPEG audio after leading zero bytes.
  bytes zero_led(64, 0);
  const bytes body = read_file(mp2);
  zero_led.insert(zero_led.end(), body.begin(), body.end());
  r = probe(write_temp_file("zero.mp2", zero_led));
  EXPECT_EQ(r.open, 1);
  EXPECT_EQ(r.main, SPLITTER_ES);
  // Compared with the unpadded file, because the zeros in front must not change what is read from
  // the first frame.
  expect_audio_desc_matches(r, mp2, 1);
}

namespace {

// Wraps an elementary stream into PES packets of stream id `id`, the first
// with an MPEG-2 header carrying `pts` (90 kHz ticks).
bytes to_pes(const bytes& es, std::uint8_t id, std::uint64_t pts) {
  bytes out;
  for (std::size_t at = 0; at < es.size(); at += 2000) {
    // The last packet takes whatever remains, so it can be shorter than 2000 bytes; an empty
    // stream gives no packets.
    const std::size_t n = std::min<std::size_t>(2000, es.size() - at);
    const bool first = at == 0;
    const std::size_t header = first ? 8 : 3;
    // The length field counts the bytes that follow it: three header bytes, five more for a time
    // stamp, then the payload. A full first packet has 2000 + 8 = 2008 bytes, stored as 0x07 0xD8.
    out.insert(out.end(), {0, 0, 1, id, std::uint8_t((n + header) >> 8), std::uint8_t(n + header)});
    out.insert(out.end(), {0x81, std::uint8_t(first ? 0x80 : 0), std::uint8_t(first ? 5 : 0)});
    // The 33-bit stamp is split into 3, 15 and 15 bits, each group closed by a marker bit of 1.
    // For 200 s, or 18000000 ticks, the five bytes are 0x21 0x04 0x4B 0x51 0x01.
    if (first)
      out.insert(out.end(), {std::uint8_t(0x21 | ((pts >> 29) & 0x0E)), std::uint8_t(pts >> 22),
                             std::uint8_t((pts >> 14) | 1), std::uint8_t(pts >> 7), std::uint8_t((pts << 1) | 1)});
    out.insert(out.end(), es.begin() + static_cast<long>(at), es.begin() + static_cast<long>(at + n));
  }
  return out;
}

}  // namespace

TEST(StreamProbe, PesStreams) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string m1v = ffmpeg_make("p.m1v", std::string(VIDEO_IN) + "-t 1 -c:v mpeg1video -f mpeg1video");
  const std::string mp2 = ffmpeg_make("p.mp2", std::string(AUDIO_IN) + "-t 1 -c:a mp2 -b:a 128k -f mp2");
  ASSERT_FALSE(m1v.empty() || mp2.empty());

  probe_result r = probe(write_temp_file("v.pes", to_pes(read_file(m1v), 0xE0, 200 * 90000ull)));
  EXPECT_EQ(r.open, 1);
  EXPECT_EQ(r.main, SPLITTER_PES);
  EXPECT_EQ(r.video_mode, SPLITTER_VIDEO_MPEG);
  expect_video_desc_matches(r, m1v);
  EXPECT_DOUBLE_EQ(mux_get_min_pts(), 200.0);

  r = probe(write_temp_file("a.pes", to_pes(read_file(mp2), 0xC0, 0)));
  EXPECT_EQ(r.main, SPLITTER_PES);
  EXPECT_EQ(r.audio_mode, SPLITTER_AUDIO_MPEG);
  expect_audio_desc_matches(r, mp2, 1);
  EXPECT_DOUBLE_EQ(mux_get_min_pts(), 99.0);  // time stamps below 99 s
}

TEST(StreamProbe, VcdFileStartsAtItsFirstPack) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string mpg =
      ffmpeg_make("vcd.mpg", std::string(VIDEO_IN) + AUDIO_IN + "-t 1 -c:v mpeg1video -c:a mp2 -f mpeg");
  ASSERT_FALSE(mpg.empty());
  bytes vcd;
  append_str(vcd, "RIFF");
  append_le32(vcd, 0);
  append_str(vcd, "CDXAfmt ");
  append_le32(vcd, 16);
  vcd.resize(vcd.size() + 16 + 24, 0x11);  // format chunk and a sector header
  // The pack starts after 4 + 4 + 8 + 4 + 16 + 24 = 60 bytes, and mux_get_begin must report that
  // offset.
  const std::size_t begin = vcd.size();
  const bytes ps = read_file(mpg);
  vcd.insert(vcd.end(), ps.begin(), ps.end());
  probe_result r = probe(write_temp_file("a.dat", vcd));
  EXPECT_EQ(r.open, 1);
  EXPECT_EQ(r.main, SPLITTER_PS);
  EXPECT_EQ(mux_get_begin(), static_cast<int>(begin));
  expect_video_desc_matches(r, mpg);

  bytes no_pack(vcd.begin(), vcd.begin() + static_cast<long>(begin));
  // The 0x11 filler can never form a 00 00 01 start code, so the search finds no pack. The open
  // call still returns 1, and only the stream kind tells that nothing was recognised.
  no_pack.resize(90000, 0x11);
  r = probe(write_temp_file("b.dat", no_pack));
  EXPECT_EQ(r.open, 1);
  EXPECT_EQ(r.main, SPLITTER_NONE);
}

TEST(StreamProbe, WaveMidiAndAvi) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string wav = ffmpeg_make("a.wav", std::string(AUDIO_IN) + "-t 0.2 -f wav");
  const std::string avi =
      ffmpeg_make("a.avi", std::string(VIDEO_IN) + AUDIO_IN + "-t 1 -c:v mpeg4 -c:a libmp3lame -f avi");
  ASSERT_FALSE(wav.empty() || avi.empty());
  // For wave and MIDI files open_stream returns the kind itself, not 1. An AVI file returns 0, as
  // an unknown head can, so callers must ask mux_get_main_stream to tell those two apart.
  EXPECT_EQ(probe(wav).open, SPLITTER_WAVE);
  EXPECT_EQ(mux_get_main_stream(), SPLITTER_WAVE);

  // A format-0 MIDI file: one track, one note.
  bytes midi;
  append_str(midi, "MThd");
  // Header length 6, format 0, one track, 96 ticks per quarter note. The track below is 12 bytes
  // long, so its length fits the last byte of the four-byte field.
  midi.insert(midi.end(), {0, 0, 0, 6, 0, 0, 0, 1, 0, 96});
  append_str(midi, "MTrk");
  const bytes track = {0, 0x90, 60, 100, 96, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
  midi.insert(midi.end(), {0, 0, 0, std::uint8_t(track.size())});
  midi.insert(midi.end(), track.begin(), track.end());
  EXPECT_EQ(probe(write_temp_file("a.mid", midi)).open, SPLITTER_MIDI);
  EXPECT_EQ(mux_get_main_stream(), SPLITTER_MIDI);

  const probe_result r = probe(avi);
  EXPECT_EQ(r.open, 0);
  EXPECT_EQ(r.main, SPLITTER_AVI);
  EXPECT_EQ(r.video_mode, SPLITTER_VIDEO_AVI);
}

// Each outcome has its own return value. The two x-filled files lie on either side of the
// 752000-byte probe window: 500000 bytes give the short-tail code, while 800000 bytes give 0 with
// no stream kind.
TEST(StreamProbe, OpenFailuresAndUnknownHeads) {
  EXPECT_EQ(probe(temp_path("missing.ts")).open, SPLITTER_OPEN_NO_LENGTH);
  EXPECT_EQ(probe(write_temp_file("empty.bin", {})).open, SPLITTER_OPEN_EMPTY);
  EXPECT_EQ(probe(write_temp_file("small.bin", bytes(500000, 'x'))).open, SPLITTER_OPEN_SHORT_TAIL);
  const probe_result big = probe(write_temp_file("big.bin", bytes(800000, 'x')));
  EXPECT_EQ(big.open, 0);
  EXPECT_EQ(big.main, SPLITTER_NONE);
  EXPECT_EQ(mux_get_allbit(), 0);
  EXPECT_EQ(mux_play_time(), 0);

  // An ID3v2 tag that leaves fewer than 200 bytes of the head after it.
  bytes id3(800000, 0);
  const std::uint32_t size = 751800;
  id3[0] = 'I', id3[1] = 'D', id3[2] = '3', id3[3] = 4;
  // The tag size is stored seven bits to a byte: 751800 becomes 0, 45, 113, 56. With the 10-byte
  // tag header, 752000 - 751810 = 190 bytes of the head are left.
  id3[6] = (size >> 21) & 0x7F, id3[7] = (size >> 14) & 0x7F, id3[8] = (size >> 7) & 0x7F, id3[9] = size & 0x7F;
  const probe_result tag = probe(write_temp_file("tag.mp3", id3));
  EXPECT_EQ(tag.open, 0);
  EXPECT_EQ(tag.main, SPLITTER_NONE);
}

namespace {

// A program-stream head with a sequence header whose rate bytes are 0x02
// 0xCE and a 224 kbit/s Layer II frame; its video PES carries an MPEG-1 PTS.
bytes figures_head(std::uint64_t pts) {
  bytes b = {0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0, 1};
  // The header parse leaves out the last six bytes of a packet: a group
  // start code follows the sequence header.
  const bytes seq = {0, 0, 1, 0xB3, 0x0B, 0x00, 0x90, 0x14, 0x02, 0xCE, 0x20 | 0x01, 0x40, 0, 0, 1, 0xB8, 0, 8};
  // In an MPEG-1 packet the stamp directly follows the length field, without flag bytes, so the
  // length is 5 + 18 = 23.
  b.insert(b.end(), {0, 0, 1, 0xE0, 0, std::uint8_t(5 + seq.size())});
  b.insert(b.end(), {std::uint8_t(0x21 | ((pts >> 29) & 0x0E)), std::uint8_t(pts >> 22), std::uint8_t((pts >> 14) | 1),
                     std::uint8_t(pts >> 7), std::uint8_t((pts << 1) | 1)});
  b.insert(b.end(), seq.begin(), seq.end());
  // The byte 0x0F says that no time stamp follows. The six zeros after the four-byte frame header
  // are the packet tail that the header parse leaves out, so the length is 1 + 4 + 6 = 11.
  b.insert(b.end(), {0, 0, 1, 0xC0, 0, 11, 0x0F, 0xFF, 0xFD, 0xB4, 0x00, 0, 0, 0, 0, 0, 0});
  return b;
}

}  // namespace

TEST(StreamProbe, PlayFiguresFromTheHeaderRates) {
  const std::string path = write_temp_file("fig.mpg", figures_head(150 * 90000ull));
  // Only the length grows and the headers stay as written, so the play time can be tested on a
  // large file without writing its data.
  ASSERT_EQ(truncate(path.c_str(), 100000000), 0);  // sparse
  probe_result r = probe(path);
  EXPECT_EQ(r.main, SPLITTER_PS);
  // The rate bytes 0x02 and 0xCE give 2 * 392000 + 206 * 1600 = 1113600; adding the 224000 of the
  // audio makes the total below.
  EXPECT_EQ(mux_get_video_bit(), 1113600);
  EXPECT_EQ(mux_get_audio_bit(), 224000);
  EXPECT_EQ(mux_get_allbit(), 1337600);
  EXPECT_EQ(mux_play_num(), 22);
  EXPECT_EQ(mux_get_autonum(), 3840);
  // 1337600 bit/s is 167200 bytes per second, so 5 ms take 836 bytes; the next three figures are
  // the same for 10, 20 and 30 ms.
  EXPECT_EQ(mux_get_5num(), 836);
  EXPECT_EQ(mux_get_10num(), 1672);
  EXPECT_EQ(mux_get_20num(), 3344);
  EXPECT_EQ(mux_get_30num(), 5016);
  EXPECT_EQ(mux_play_time(), 592);
  EXPECT_DOUBLE_EQ(mux_get_min_pts(), 150.0);
  EXPECT_EQ(r.video.width, 176);
  EXPECT_EQ(r.video.height, 144);
  EXPECT_DOUBLE_EQ(r.video.frame_rate, 29.97);
  // The buffer-size field is built from the low five bits of 0x21 and the top bits of 0x40, giving
  // 32 + 8 = 40 units of 16384 bits.
  EXPECT_EQ(r.video.vbv_size, (1 * 32 + 4 * 2) * 16384);

  // With the same headers and a tenth of the length, the play time must drop to a tenth. The file
  // has to be probed again for the new length to count.
  ASSERT_EQ(truncate(path.c_str(), 10000000), 0);
  probe(path);
  EXPECT_EQ(mux_play_time(), 59);
}

// Pins down which state survives a new open: the picture size remains from the program stream, the
// video rate goes back to zero, and the audio fields are replaced by those of the new file.
TEST(StreamProbe, DescriptionsOutliveTheFileThatSetThem) {
  const std::string mpg = write_temp_file("keep.mpg", figures_head(0));
  probe(mpg);
  bytes mp2 = {0xFF, 0xFD, 0x84, 0xC0};  // 128 kbit/s, 48 kHz, single channel
  mp2.resize(400, 0x55);
  const probe_result r = probe(write_temp_file("keep.mp2", mp2));
  EXPECT_EQ(r.main, SPLITTER_ES);
  EXPECT_EQ(r.video.width, 176);  // from the program stream before it
  EXPECT_EQ(r.video.bit_rate, 0);
  EXPECT_EQ(r.audio.channels, 1);
  EXPECT_EQ(r.audio.bit_rate, 128);
}

TEST(StreamProbe, DamagedStreamsAreRefusedOrReadPartly) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string ts =
      ffmpeg_make("dmg.ts", std::string(VIDEO_IN) + AUDIO_IN + "-t 1 -c:v mpeg2video -c:a mp2 -f mpegts");
  const std::string ps =
      ffmpeg_make("dmg.vob", std::string(VIDEO_IN) + AUDIO_IN + "-t 1 -c:v mpeg2video -c:a ac3 -f vob");
  ASSERT_FALSE(ts.empty() || ps.empty());
  const std::set<int> allowed = {SPLITTER_OPEN_SHORT_TAIL, 1};
  for (const std::string& src : {ts, ps}) {
    const bytes whole = read_file(src);
    // The cuts fall at awkward places: 5 bytes is less than one 188-byte transport packet, 190 is
    // one packet and two bytes, and 377 is two packets and one byte.
    for (std::size_t cut : {std::size_t(5), std::size_t(190), std::size_t(377), std::size_t(2100), whole.size() / 3}) {
      const probe_result r =
          probe(write_temp_file("cut.bin", bytes(whole.begin(), whole.begin() + static_cast<long>(cut))));
      EXPECT_TRUE(allowed.count(r.open)) << src << " cut at " << cut << " gave " << r.open;
    }
    // Every length field set to its largest value.
    bytes broken = whole;
    // The loop bound keeps i + 5 inside the buffer. Every start code is hit, not just those of
    // packets, so bytes inside the video data change too.
    for (std::size_t i = 0; i + 6 < broken.size(); ++i)
      if (broken[i] == 0 && broken[i + 1] == 0 && broken[i + 2] == 1) broken[i + 4] = broken[i + 5] = 0xFF;
    EXPECT_EQ(probe(write_temp_file("lengths.bin", broken)).open, 1);
  }
}

// ffmpeg's MPEG-2 streams carry the variable-rate marker in the sequence
// header: the play time comes from the first and last time stamps, and the
// video rate is the stream's average, not the marker's.
TEST(StreamProbe, VariableRateStreamsAreTimedByTheirTimeStamps) {
  ZARVTEST_REQUIRE_FFMPEG();
  struct rate_case {
    const char* name;
    const char* args;
    int main;
  };
  // The two transport rows differ in their offset, so the timing is checked with stamps below the
  // 99 s floor and with stamps above it.
  const rate_case cases[] = {
      {"vbr.mpg", "-c:v mpeg2video -c:a mp2 -ac 1 -f mpeg", SPLITTER_PS},
      {"vbr.ts", "-c:v mpeg2video -c:a mp2 -f mpegts", SPLITTER_TS},
      {"vbr_offset.ts", "-c:v mpeg2video -c:a mp2 -output_ts_offset 150 -f mpegts", SPLITTER_TS},
  };
  for (const rate_case& c : cases) {
    SCOPED_TRACE(c.name);
    // 24 s: more than one probe window at each end.
    const std::string path = ffmpeg_make(c.name, "-f lavfi -i testsrc=size=320x240:rate=25 " + std::string(AUDIO_IN) +
                                                     "-t 24 -aspect 4:3 -b:v 3000k " + c.args);
    ASSERT_FALSE(path.empty());
    // Guarantees that the windows at the head and the tail do not overlap, so the first and last
    // stamps come from separate reads.
    ASSERT_GT(read_file(path).size(), 2u * 752000u);
    const probe_result r = probe(path);
    EXPECT_EQ(r.main, c.main);
    EXPECT_NEAR(mux_play_time(), 24, 1);
    const double bits = double(read_file(path).size()) * 8;
    // The total rate must be close to the file size over its duration: 6000000 bytes in 24 s would
    // be 2000000 bit/s, with 120000 allowed either way.
    EXPECT_NEAR(mux_get_allbit(), bits / 24, bits / 24 * 0.06);
    // 9999999 is what the header parse gives for the variable-rate marker, so a smaller value
    // shows that it was replaced.
    EXPECT_LT(r.video.bit_rate, 9999999);
    EXPECT_GT(mux_play_num(), 0);
    // An MPEG-2 sequence header's code 2 is the display aspect 4:3.
    EXPECT_NEAR(r.video.aspect, 4.0 / 3.0, 1e-9);
  }
}
