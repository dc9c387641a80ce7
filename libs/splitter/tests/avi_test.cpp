// The AVI reader: through the exports on ffmpeg's AVI files (checked against
// ffprobe's packet positions and sizes), and on hand-made files for the
// index kinds, the header quirks and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "avi_reader.h"
#include "splitter/splitter.h"
#include "zarvtest/bytes.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

using namespace zarvtest;
using splitter::avi_last_error;

namespace {

// The tag is written out as it stands, so it has to be four characters long for the file to parse.
struct avi_chunk {
  std::string tag;
  bytes data;
};

// How the idx1 offsets count: from the "movi" fourcc, from the start of the file, or no idx1 chunk
// at all.
enum class index_kind { relative, absolute, none };

// A small AVI file laid out chunk by chunk.
struct avi_layout {
  // An empty handler or compression is written as four zero bytes.
  std::string handler = "XVID";
  std::string compression = "XVID";
  std::size_t video_strf = 40;  // bytes of the video "strf" chunk
  bool audio = true;
  std::uint16_t audio_tag = 0x55;
  index_kind index = index_kind::relative;
  bool hdrl = true;
  // When false, the movie list is written under the tag JUNK, so its bytes are there but no LIST
  // leads to them.
  bool movi = true;
  // Three video chunks, one of them tagged "00db", and two audio chunks of 80 bytes together. The
  // odd length of 51 makes a pad byte necessary, so a reader that ignores padding loses its place
  // after the third chunk.
  std::vector<avi_chunk> chunks = {{"00dc", bytes(100, 1)},
                                   {"01wb", bytes(40, 2)},
                                   {"00dc", bytes(51, 3)},
                                   {"01wb", bytes(40, 4)},
                                   {"00db", bytes(10, 5)}};
};

// The finished file along with the positions the reader is expected to report.
struct built_avi {
  bytes file;
  std::vector<std::size_t> data_pos;  // per chunk of the layout
  std::size_t movi_position = 0;      // just past the "movi" fourcc
};

// The size field holds the length without the pad byte, which is added after odd data to keep
// chunks on even offsets.
void append_chunk(bytes& out, const std::string& tag, const bytes& data) {
  append_str(out, tag.c_str());
  append_le32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
}

// Builds only the inside of a list, its type followed by the body; the "LIST" tag and the size
// come from append_chunk.
bytes list(const std::string& type, const bytes& body) {
  bytes out;
  append_str(out, type.c_str());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A 56-byte "strh" body: type at 0, handler at 4, scale at 20, rate at 24, start at 28 and length
// at 32, with zeros elsewhere. The frame rate is rate / scale, so 25 and 1 give 25 fps.
bytes stream_header(const char* type, const std::string& handler, std::uint32_t scale, std::uint32_t rate,
                    std::uint32_t length) {
  bytes h;
  append_str(h, type);
  bytes fcc(4, 0);
  std::memcpy(fcc.data(), handler.data(), std::min<std::size_t>(4, handler.size()));
  h.insert(h.end(), fcc.begin(), fcc.end());
  h.resize(20, 0);
  append_le32(h, scale);
  append_le32(h, rate);
  append_le32(h, 0);
  append_le32(h, length);
  h.resize(56, 0);
  return h;
}

// Writes headers, movie list and index in file order. The sizes of the movie list and of the whole
// RIFF are unknown at first, so zeros are written and patched once the contents are in place.
built_avi build_avi(const avi_layout& s) {
  bytes hdrl;
  append_chunk(hdrl, "avih", bytes(56, 0));
  bytes vstrl;
  append_chunk(vstrl, "strh", stream_header("vids", s.handler, 1, 25, 3));
  bytes bih;
  append_le32(bih, 40);
  append_le32(bih, 64);  // width
  append_le32(bih, 48);  // height
  append_le16(bih, 1);
  append_le16(bih, 24);
  bytes comp(4, 0);
  std::memcpy(comp.data(), s.compression.data(), std::min<std::size_t>(4, s.compression.size()));
  bih.insert(bih.end(), comp.begin(), comp.end());
  bih.resize(40, 0);
  // Each byte past the 40-byte bitmap header holds the low byte of its own offset, so the first
  // byte of extra data is 40.
  for (std::size_t i = 40; i < s.video_strf; ++i) bih.push_back(std::uint8_t(i));
  append_chunk(vstrl, "strf", bih);
  append_chunk(hdrl, "LIST", list("strl", vstrl));
  if (s.audio) {
    bytes astrl;
    append_chunk(astrl, "strh", stream_header("auds", "", 1, 22050, 80));
    bytes wf;
    append_le16(wf, s.audio_tag);
    append_le16(wf, 2);
    append_le32(wf, 22050);
    append_le32(wf, 8000);
    append_le16(wf, 1);
    append_le16(wf, 16);
    // Twelve extra bytes follow the 18 bytes of WAVEFORMATEX, which makes the 30 that the next
    // line fills up to.
    append_le16(wf, 12);
    wf.resize(30, 7);
    append_chunk(astrl, "strf", wf);
    append_chunk(hdrl, "LIST", list("strl", astrl));
  }

  built_avi out;
  bytes& f = out.file;
  append_str(f, "RIFF");
  append_le32(f, 0);
  append_str(f, "AVI ");
  if (s.hdrl) append_chunk(f, "LIST", list("hdrl", hdrl));
  // A filler chunk between the lists, which the reader has to step over to reach the movie list.
  append_chunk(f, "JUNK", bytes(6, 0));
  const std::size_t movi_list = f.size();
  append_str(f, s.movi ? "LIST" : "JUNK");
  append_le32(f, 0);
  append_str(f, "movi");
  out.movi_position = f.size();
  for (const avi_chunk& c : s.chunks) {
    // The chunk's tag and size take eight bytes ahead of its data.
    out.data_pos.push_back(f.size() + 8);
    append_chunk(f, c.tag, c.data);
  }
  // A list's size leaves out its own tag and size field, hence the 8.
  put_le32(f, movi_list + 4, static_cast<std::uint32_t>(f.size() - movi_list - 8));
  if (s.index != index_kind::none) {
    bytes idx;
    for (std::size_t k = 0; k < s.chunks.size(); ++k) {
      append_str(idx, s.chunks[k].tag.c_str());
      // The key frame flag of an idx1 entry.
      append_le32(idx, 0x10);
      // Index offsets point at the chunk's header, not its data. In the relative form the first
      // chunk gets 4, since its header directly follows the four bytes of "movi".
      const std::size_t header = out.data_pos[k] - 8;
      append_le32(
          idx, static_cast<std::uint32_t>(s.index == index_kind::absolute ? header : header - (out.movi_position - 4)));
      append_le32(idx, static_cast<std::uint32_t>(s.chunks[k].data.size()));
    }
    append_chunk(f, "idx1", idx);
  }
  put_le32(f, 4, static_cast<std::uint32_t>(f.size() - 8));
  return out;
}

// Everything the exports report about one file, gathered so that a test can compare it after the
// library has moved on.
struct avi_view {
  int open = 0;
  video_stream_rec video{};
  avi_audio_rec audio{};
  std::vector<avi_index_entry> vindex, aindex;
  bytes extra;
};

// Resets the library, opens the file and calls the getters even when the open fails, so tests
// check v.open first. The index arrays are sized from the counts before they are filled.
avi_view open_avi(const std::string& path) {
  avi_view v;
  mux_init();
  v.open = open_stream(path.c_str());
  get_mpeg4_video(&v.video);
  get_mpeg4_audio(&v.audio);
  v.vindex.resize(static_cast<std::size_t>(get_mpeg4_vindex_num()));
  v.aindex.resize(static_cast<std::size_t>(get_mpeg4_aindex_num()));
  get_mpeg4_vindex(v.vindex.data());
  get_mpeg4_aindex(v.aindex.data());
  // The extra data length comes only with the copy, so a roomy buffer is offered first and then
  // cut to the returned size.
  v.extra.resize(4096);
  v.extra.resize(static_cast<std::size_t>(get_mpeg4_adddata(v.extra.data())));
  return v;
}

// Works out the expected index from the layout and compares it with the exports. The before field
// of an audio entry is the number of audio bytes in earlier chunks: 0 and 40 for the default
// layout, with a total of 80.
void expect_chunks(const avi_view& v, const built_avi& b, const avi_layout& s) {
  std::vector<avi_index_entry> video, audio;
  std::int32_t before = 0;
  for (std::size_t k = 0; k < s.chunks.size(); ++k) {
    const auto pos = static_cast<std::int32_t>(b.data_pos[k]);
    const auto len = static_cast<std::int32_t>(s.chunks[k].data.size());
    // The third character is 'd' for both "00dc" and "00db", so either counts as video.
    if (s.chunks[k].tag[2] == 'd') video.push_back({pos, len, 0});
    if (s.chunks[k].tag == "01wb" && s.audio) audio.push_back({pos, len, before}), before += len;
  }
  // The sizes are asserted first because the loops below index both vectors by the expected count.
  ASSERT_EQ(v.vindex.size(), video.size());
  ASSERT_EQ(v.aindex.size(), audio.size());
  for (std::size_t k = 0; k < video.size(); ++k) {
    EXPECT_EQ(v.vindex[k].position, video[k].position) << k;
    EXPECT_EQ(v.vindex[k].length, video[k].length) << k;
    EXPECT_EQ(v.vindex[k].before, 0);
  }
  for (std::size_t k = 0; k < audio.size(); ++k) {
    EXPECT_EQ(v.aindex[k].position, audio[k].position) << k;
    EXPECT_EQ(v.aindex[k].length, audio[k].length) << k;
    EXPECT_EQ(v.aindex[k].before, audio[k].before) << k;
  }
  EXPECT_EQ(v.video.chunk_count, static_cast<int>(video.size()));
  EXPECT_EQ(v.audio.chunk_count, static_cast<int>(audio.size()));
  EXPECT_EQ(v.audio.bytes, before);
}

}  // namespace

TEST(AviReader, FfmpegFileMatchesFfprobePackets) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string path =
      ffmpeg_make("m4.avi",
                  "-f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i sine=sample_rate=44100 -t 1 "
                  "-c:v mpeg4 -flags +global_header -c:a libmp3lame -b:a 64k -ac 2 -f avi");
  ASSERT_FALSE(path.empty());
  const avi_view v = open_avi(path);
  ASSERT_EQ(v.open, 0);
  EXPECT_EQ(mux_get_main_stream(), SPLITTER_AVI);

  std::vector<avi_index_entry> video, audio;
  for (const auto& row : ffprobe_rows(path, "-show_entries packet=stream_index,pos,size")) {
    ASSERT_EQ(row.size(), 3u);
    // The rows come as stream index, size, position, not in the order asked for, so the position
    // is taken from the third column.
    const avi_index_entry e{std::stoi(row[2]), std::stoi(row[1]), 0};
    (row[0] == "0" ? video : audio).push_back(e);
  }
  // ffprobe skips the empty chunks the muxer writes for dropped frames.
  std::vector<avi_index_entry> vnonempty;
  for (const auto& e : v.vindex)
    if (e.length > 0) vnonempty.push_back(e);
  ASSERT_EQ(vnonempty.size(), video.size());
  for (std::size_t k = 0; k < video.size(); ++k) {
    EXPECT_EQ(vnonempty[k].position, video[k].position);
    EXPECT_EQ(vnonempty[k].length, video[k].length);
  }
  ASSERT_EQ(v.aindex.size(), audio.size());
  std::int32_t before = 0;
  for (std::size_t k = 0; k < audio.size(); ++k) {
    EXPECT_EQ(v.aindex[k].position, audio[k].position);
    EXPECT_EQ(v.aindex[k].length, audio[k].length);
    EXPECT_EQ(v.aindex[k].before, before);
    before += v.aindex[k].length;
  }

  EXPECT_EQ(v.video.width, 160);
  EXPECT_EQ(v.video.height, 120);
  EXPECT_DOUBLE_EQ(v.video.fps, 10.0);
  EXPECT_STREQ(v.video.compressor,
               ffprobe_rows(path, "-select_streams v -show_entries stream=codec_tag_string")[0][0].c_str());
  EXPECT_EQ(std::string(v.video.chunk_tag, 4), "00db");
  EXPECT_EQ(v.video.stream_number, 0);
  // The reported position lies just behind the four characters of "movi".
  EXPECT_EQ(v.video.movi_position, static_cast<int>(find(read_file(path), "movi") + 4));
  // 160 is 0xA0 in the lowest byte of a little-endian 32-bit field.
  EXPECT_EQ(std::memcmp(v.video.bitmap_info + 4, "\xA0\0\0\0", 4), 0);  // biWidth
  // MP3 in AVI: the tag is in the WAVEFORMATEX; the field after the chunk
  // tag holds its high bytes only.
  EXPECT_EQ(v.audio.wave_format[0] | v.audio.wave_format[1] << 8, 0x55);
  EXPECT_EQ(v.audio.format_tag_high, 0);
  EXPECT_EQ(v.audio.channels, 2);
  EXPECT_EQ(v.audio.sample_rate, 44100);
  EXPECT_EQ(v.audio.stream_number, 1);
  EXPECT_EQ(std::string(v.audio.chunk_tag, 4), "01wb");
  EXPECT_EQ(v.audio.bytes, before);
  // With a global header the MPEG-4 configuration follows the 40 bytes of
  // the format chunk; the extra data run to the chunk's padded end.
  const auto extradata = ffprobe_rows(path, "-select_streams v -show_entries stream=extradata_size");
  ASSERT_FALSE(extradata.empty());
  const int configuration = std::stoi(extradata[0][0]);
  ASSERT_GT(configuration, 0);
  // Rounds up to an even length, as chunk data are padded: 45 becomes 46, and 46 stays 46.
  EXPECT_EQ(static_cast<int>(v.extra.size()), (configuration + 1) & ~1);
}

// The same chunks must be reported for each kind of index. Without one the reader has only the
// movie list to find them in.
TEST(AviReader, IndexKinds) {
  for (const index_kind kind : {index_kind::relative, index_kind::absolute, index_kind::none}) {
    SCOPED_TRACE(static_cast<int>(kind));
    avi_layout s;
    s.index = kind;
    const built_avi b = build_avi(s);
    const avi_view v = open_avi(write_temp_file("kind.avi", b.file));
    ASSERT_EQ(v.open, 0);
    expect_chunks(v, b, s);
    EXPECT_EQ(v.video.movi_position, static_cast<int>(b.movi_position));
  }
}

TEST(AviReader, IndexMatchingNeitherOffsetKindIsRebuilt) {
  avi_layout s;
  built_avi b = build_avi(s);
  const std::size_t idx = find(b.file, "idx1") + 8;
  // Index entries take 16 bytes with the offset at byte 8. The values 3 to 7 lead to no chunk
  // header under either way of counting, so the right positions can only come from the movie list.
  for (std::size_t k = 0; k < s.chunks.size(); ++k)
    put_le32(b.file, idx + 16 * k + 8, 3 + static_cast<std::uint32_t>(k));
  const avi_view v = open_avi(write_temp_file("scrambled.avi", b.file));
  ASSERT_EQ(v.open, 0);
  expect_chunks(v, b, s);
}

// Spoils the offset of one entry and the length of another, then expects just those two to be
// missing. Chunks 0 and 4 remain as video and chunk 1 as audio, which leaves 40 audio bytes.
TEST(AviReader, IndexEntriesOutsideTheFileAreLeftOut) {
  avi_layout s;
  built_avi b = build_avi(s);
  const std::size_t idx = find(b.file, "idx1") + 8;
  put_le32(b.file, idx + 16 * 2 + 8, 0x7FFFFFF0);  // the second video chunk
  put_le32(b.file, idx + 16 * 3 + 12, 1000000);    // the second audio chunk's length
  const avi_view v = open_avi(write_temp_file("outside.avi", b.file));
  ASSERT_EQ(v.open, 0);
  ASSERT_EQ(v.vindex.size(), 2u);
  EXPECT_EQ(v.vindex[1].position, static_cast<int>(b.data_pos[4]));
  ASSERT_EQ(v.aindex.size(), 1u);
  EXPECT_EQ(v.audio.bytes, 40);

  // A file cut inside its movie list, with the whole index kept behind it.
  built_avi whole = build_avi(s);
  const std::size_t at = find(whole.file, "idx1");
  // The cut falls 20 bytes into the 51 data bytes of the third chunk, so the index that is put
  // back behind it describes chunks that are no longer there.
  bytes cut(whole.file.begin(), whole.file.begin() + static_cast<long>(whole.data_pos[2] + 20));
  cut.insert(cut.end(), whole.file.begin() + static_cast<long>(at), whole.file.end());
  const avi_view c = open_avi(write_temp_file("cut.avi", cut));
  ASSERT_EQ(c.open, 0);
  // Only the bounds are checked here, not how many entries survive.
  for (const auto& e : c.vindex) EXPECT_LE(std::size_t(e.position + e.length), cut.size());
  for (const auto& e : c.aindex) EXPECT_LE(std::size_t(e.position + e.length), cut.size());
}

TEST(AviReader, HeaderFields) {
  avi_layout s;
  // With no handler in the stream header the compressor name has to come from the bitmap header.
  s.handler = "";
  s.compression = "DIV3";
  s.video_strf = 1064;
  avi_view v = open_avi(write_temp_file("hdr.avi", build_avi(s).file));
  ASSERT_EQ(v.open, 0);
  EXPECT_STREQ(v.video.compressor, "DIV3");
  EXPECT_DOUBLE_EQ(v.video.fps, 25.0);
  EXPECT_EQ(v.video.width, 64);
  // 1064 bytes of format chunk less the 40-byte header.
  ASSERT_EQ(v.extra.size(), 1024u);
  EXPECT_EQ(v.extra[0], 40);
  EXPECT_EQ(v.audio.sample_rate, 22050);
  EXPECT_EQ(v.audio.bits, 16);

  // This would be 2048 bytes of extra data; the reader is expected to report none at all rather
  // than a shortened piece.
  s.video_strf = 2088;
  v = open_avi(write_temp_file("hdr2.avi", build_avi(s).file));
  ASSERT_EQ(v.open, 0);
  EXPECT_TRUE(v.extra.empty());

  s.audio_tag = 0x1234;
  v = open_avi(write_temp_file("hdr3.avi", build_avi(s).file));
  // 0x1234 with its low byte cleared.
  EXPECT_EQ(v.audio.format_tag_high, 0x1200);

  // Filled with 0xEE first, so the zeros found afterwards must have been written by the call.
  bytes zeros(20, 0xEE);
  get_mpeg4_index(zeros.data());
  EXPECT_EQ(bytes(zeros.begin(), zeros.end()), bytes(20, 0));
}

// The "01wb" chunks are still in the movie list, but without an audio stream header they must not
// be counted. The stream number is then 99, which also shows in the chunk tag.
TEST(AviReader, NoAudioStream) {
  avi_layout s;
  s.audio = false;
  const built_avi b = build_avi(s);
  const avi_view v = open_avi(write_temp_file("mute.avi", b.file));
  ASSERT_EQ(v.open, 0);
  EXPECT_EQ(v.audio.stream_number, 99);
  EXPECT_EQ(std::string(v.audio.chunk_tag, 4), "99wb");
  EXPECT_EQ(v.audio.chunk_count, 0);
  EXPECT_EQ(get_mpeg4_aindex_num(), 0);
  EXPECT_EQ(get_mpeg4_vindex_num(), 3);
}

// open_avi has already asked for the records once, which is what saves them for later. After
// mux_init the counts and the video record are still there, while the extra data are gone with the
// reader.
TEST(AviReader, RecordsAndCountsSurviveTheClose) {
  avi_layout s;
  const avi_view v = open_avi(write_temp_file("keep.avi", build_avi(s).file));
  ASSERT_EQ(v.open, 0);
  mux_init();
  EXPECT_EQ(get_mpeg4_vindex_num(), 3);
  EXPECT_EQ(get_mpeg4_aindex_num(), 2);
  // Null is fine as a target because nothing is copied once the reader is closed.
  EXPECT_EQ(get_mpeg4_adddata(nullptr), 0);
  video_stream_rec again{};
  get_mpeg4_video(&again);
  EXPECT_EQ(std::memcmp(&again, &v.video, sizeof again), 0);
  EXPECT_EQ(mux_get_main_stream(), SPLITTER_NONE);
}

// Each file is opened twice: directly, since avi_last_error names the reason, and through
// open_stream, which reports the same code for all three.
TEST(AviReader, RefusalReasons) {
  struct row {
    const char* name;
    avi_layout spec;
    int reason;
  };
  avi_layout no_hdrl, no_movi, no_video;
  no_hdrl.hdrl = false;
  no_movi.movi = false;
  // Audio chunks alone: the headers announce a video stream but the movie list holds none of its
  // chunks.
  no_video.chunks = {{"01wb", bytes(8, 1)}};
  const row rows[] = {{"nohdrl.avi", no_hdrl, splitter::AVI_ERR_NO_HDRL},
                      {"nomovi.avi", no_movi, splitter::AVI_ERR_NO_MOVI},
                      {"novideo.avi", no_video, splitter::AVI_ERR_NO_VIDS}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = write_temp_file(r.name, build_avi(r.spec).file);
    EXPECT_EQ(splitter::avi_reader_open(path.c_str(), 1), nullptr);
    EXPECT_EQ(avi_last_error, r.reason);
    // Clears the main stream of any file opened earlier, so the check for SPLITTER_NONE speaks for
    // this open alone.
    mux_init();
    EXPECT_EQ(open_stream(path.c_str()), SPLITTER_OPEN_FAILED);
    EXPECT_EQ(mux_get_main_stream(), SPLITTER_NONE);
  }
  EXPECT_EQ(splitter::avi_reader_open(temp_path("none.avi").c_str(), 1), nullptr);
  EXPECT_EQ(avi_last_error, splitter::AVI_ERR_OPEN);
  bytes wave = build_avi(avi_layout{}).file;
  // Byte 8 is where the RIFF form type stands.
  std::memcpy(wave.data() + 8, "WAVE", 4);
  EXPECT_EQ(splitter::avi_reader_open(write_temp_file("wave.avi", wave).c_str(), 1), nullptr);
  EXPECT_EQ(avi_last_error, splitter::AVI_ERR_NO_AVI);
  bytes short_list = build_avi(avi_layout{}).file;
  // Offset 16 is the size field of the first list: 12 bytes of RIFF header and the four of its tag
  // come before it.
  put_le32(short_list, 16, 0x7FFFFFF0);  // header list longer than the file
  EXPECT_EQ(splitter::avi_reader_open(write_temp_file("long.avi", short_list).c_str(), 1), nullptr);
  EXPECT_EQ(avi_last_error, splitter::AVI_ERR_READ);
  EXPECT_STREQ(splitter::avi_error_text(splitter::AVI_ERR_NO_MOVI), "avilib - AVI file has no MOVI list (corrupted?)");
}

// Cuts the file at every seventh length, starting with an empty one. The reader may refuse a cut
// file, but when it opens one, no index entry may reach past the cut.
TEST(AviReader, TruncatedFilesNeverReadOutside) {
  const bytes whole = build_avi(avi_layout{}).file;
  for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
    const std::string path = write_temp_file("trunc.avi", bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    splitter::avi_reader_rec* r = splitter::avi_reader_open(path.c_str(), 1);
    if (r == nullptr) continue;
    for (const auto& e : r->video_index) EXPECT_LE(std::size_t(e.position) + e.length, cut);
    for (const auto& e : r->audio_index) EXPECT_LE(std::size_t(e.position) + e.length, cut);
    // A reader opened directly belongs to the test, so it is closed here and not by mux_init.
    splitter::avi_reader_close(r);
  }
}
