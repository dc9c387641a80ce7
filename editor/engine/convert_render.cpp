/*
 * Decodes one stretch of an FLV file and writes it into the job's output. convert_range_of first
 * turns frame numbers into byte positions. convert_run::run then checks the range and the file,
 * starts the session, lets tags walk the file from the key frame to the end position, and closes
 * through the session's finish. Tags in front of the range's start are decoded as well, because
 * later pictures build on them, but their results are dropped. A failure inside tags or picture is
 * recorded in the session, which stops the walk and still leads to finish.
 */
#include "engine/convert_render.h"

#include "engine/audio_sink.h"
#include "engine/frame_fit.h"
#include "engine/frame_reader.h"
#include "engine/output_globals.h"
#include "engine/playback_source.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"

#include "bytes/byte_order.h"
#include "flash/flash_adpcm.h"
#include "layer3/mpa_kit.h"

#include "platform/msgbox.h"
#include "platform/winuser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The pattern must hold exactly one %s; a text longer than 899 bytes is cut.
std::string text_of(const char* pattern, const char* path) {
  char text[900];
  std::snprintf(text, sizeof text, pattern, path);
  return text;
}

// Whether the file starts as an FLV file does ("FLV" and version 1).
bool is_flv(std::FILE* f) {
  // Moves the file position by four bytes; tags seeks to an absolute position before it reads a
  // header, so nothing has to rewind.
  unsigned char head[4] = {};
  return std::fread(head, 1, 4, f) == 4 && std::memcmp(head, "FLV\x01", 4) == 0;
}

// Serves one conversion. It keeps a reference to the range, which must therefore outlive it.
class convert_run {
public:
  convert_run(render_job& job, const convert_range& range) : s_(job), range_(range) {}
  int run();

private:
  void tags(std::FILE* in, const infile_rec& file);
  // The picture of the video tag video_tag_, at time ts.
  bool picture(int ts, bool in_range, const infile_rec& file);

  render_session s_;
  const convert_range& range_;
  frame_reader video_;
  int video_tag_ = 0;  // the number of the next video tag from the key frame
  sound_decoder sound_;
  std::unique_ptr<Crgbimage> source_;
  std::vector<unsigned char> decode_, data_;
  bool sized_ = false;
  // The time of the last video tag given to picture, from which durations are measured, and the
  // time of the last tag of whatever type, from which the total length is.
  int previous_ts_ = 0, last_ts_ = 0;
};

int convert_run::run() {
  render_job& job = s_.job();
  // Here and at the file check below the session has not started, so the output is given up
  // directly instead of through finish.
  if (range_.file < 0 || range_.file >= g_infile_count || range_.end_pos <= range_.start_pos) {
    job.output->abandon_output();
    return -1;
  }
  const infile_rec& file = g_infile_table[range_.file];
  file_ptr in(std::fopen(file.path, "rb"));
  if (!in || !is_flv(in.get())) {
    // A SWF, MTV or AMV file has no FLV tags to read.
    job.output->abandon_output();
    const std::string text = text_of(in ? TEXT_CONVERT_NOT_FLV : TEXT_CONVERT_OPEN_FAILED, file.path);
    if (job.status_label) SendMessageA(job.status_label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    MessageBoxA(nullptr, text.c_str(), EDITOR_CAPTION, MB_OK | MB_ICONWARNING);
    return -1;
  }
  // A start that failed after it took the flags ends like any failed conversion.
  const bool started = s_.start(static_cast<int>(range_.end_pos - range_.start_pos));
  if (!started && !s_.failed()) return -1;
  s_.detail_range(static_cast<int>(range_.end_pos - range_.start_pos));
  if (started) tags(in.get(), file);
  in.reset();
  const render_end end =
      s_.finish(std::max(0, last_ts_ - range_.start_ms), TEXT_CONVERT_DONE_QUESTION, TEXT_CONVERT_DONE,
                TEXT_CONVERT_MPEG_QUESTION, TEXT_CONVERT_MPEG_DONE, TEXT_CONVERT_MPEG_DONE);
  return end == render_end::complete ? 0 : end == render_end::stopped ? 1 : -1;
}

// Walks the tags by their sizes alone. Once the decoders are bound, failures fall through to the
// stops at the end, so the handles opened on the way are closed.
void convert_run::tags(std::FILE* in, const infile_rec& file) {
  const bool bound = codec_load_sh263dec() >= 0 && codec_load_zarvvpdecode() >= 0;
  const bool aac = codec_load_zarvaac_decode() >= 0;
  struct release {
    bool aac;
    ~release() {
      codec_free_sh263dec();
      codec_free_zarvvpdecode();
      if (aac) codec_free_zarvaac_decode();
    }
  } const bindings{aac};
  const int codec = media_video_codec(file.media_kind);
  if (!bound || !video_.start(codec, range_.avc_config.data(), static_cast<int>(range_.avc_config.size()))) {
    s_.fail("无法装载解码器，输出失败");
    return;
  }
  mpa_handle* mpa = nullptr;
  mpa_open(&mpa, 0, 0, 0, 1);
  sound_.kind = AUDIOSRC_SOURCE;
  sound_.format = media_sound_format(file.media_kind);
  sound_.channels = file.channels;
  sound_.mpa = mpa;
  if (!range_.aac_config.empty())
    sound_.start_aac(range_.aac_config.data(), static_cast<int>(range_.aac_config.size()));
  flvadpcm_reset();
  const int rate = static_cast<int>(file.sample_rate);
  // A record without a rate or without channels gives a product of 0 and counts as silent; 44100
  // Hz with 2 channels gives 88200 and passes.
  const bool sound = g_audio_to_encoder && rate * file.channels > 10 && sound_format_playable(sound_.format);
  try {
    audio_sink_set_source(sound ? rate : 0, sound ? file.channels : 0);
    source_ = std::make_unique<Crgbimage>(std::max(file.width, 1), std::max(file.height, 1), 0);
    // The decoder is told 1990 bytes less than the buffer holds, so it may fill the rows and 10
    // bytes more while the rest stays spare.
    decode_.assign(static_cast<std::size_t>(Crgbimage::stride_for(file.width)) * std::max(file.height, 1) + 2000, 0);
  } catch (const std::bad_alloc&) { s_.fail(TEXT_RENDER_NO_MEMORY); }
  s_.job().output->convert_rate_from(file.frame_rate);
  // If the range begins at its key frame, the first duration comes out as 0 and picture puts one
  // frame's time in its place.
  previous_ts_ = range_.start_ms;
  long pos = range_.key_pos;
  video_.begin_tags(in, pos, 0);
  int shown_second = -1;
  // pos stands on a previous-tag-size field here. The end position is that of the end frame's
  // field, so the walk stops before that frame.
  while (!s_.failed() && s_.running() && static_cast<unsigned long>(pos) < static_cast<unsigned long>(range_.end_pos)) {
    // The position is left alone and the loop condition is tested again, so a stop also works
    // during a pause.
    if (s_.paused()) {
      Sleep(10);
      continue;
    }
    unsigned char head[15];
    if (std::fseek(in, pos, SEEK_SET) != 0 || std::fread(head, 1, 15, in) != 15) break;
    pos += 15;
    const int type = head[4];
    const int size = static_cast<int>(read_be24(head + 5));
    // The fourth time byte is the highest one: 00 13 88 with 00 is 5000 ms, with 01 it is 16782216
    // ms.
    const int ts = static_cast<int>(read_be24(head + 8) | (static_cast<std::uint32_t>(head[11]) << 24));
    last_ts_ = ts;
    if (ts / 1000 != shown_second && s_.job().status_label) {
      shown_second = ts / 1000;
      char text[700];
      std::snprintf(text, sizeof text, "正在转换文件[%d/%d] 秒 %s", shown_second, file.duration_s, file.path);
      SendMessageA(s_.job().status_label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    if ((type == 8 || type == 9) && size > 1) {
      // The header byte, then the data the decoders take.
      if (!read_packet(in, pos + 1, size - 1, data_, PACKET_LIMIT)) break;
      // pos is now 15 bytes past the field that start_pos names. With a start of 1000 the first
      // tag of the range compares as 1015, while a tag before it with 50 data bytes compares as
      // 950 and stays out.
      const bool in_range = pos >= range_.start_pos;
      if (type == 9) {
        if (!picture(ts, in_range, file)) break;
      } else if (sound) {
        aidx_entry_rec entry{};
        sound_.decode(data_.data(), size - 1, entry);
        // Sound before the range is decoded to carry the decoder's state forward, then dropped by
        // clearing the block length.
        if (g_pcm_block_len > 0 && in_range) s_.write_sound();
        g_pcm_block_len = 0;
      }
    }
    // Counts tags too short to decode as well, so that the number keeps matching the tag's place
    // after the key frame.
    if (type == 9) ++video_tag_;
    pos += size;
  }
  // The sound decoder holds the mpa handle, so it is stopped before the handle is closed.
  video_.stop();
  sound_.stop();
  mpa_close(mpa);
  audio_sink_drain(s_.sound_stream());
}

// Returns false only to end the walk; a picture that is missing, out of range or unusable is
// skipped with true.
bool convert_run::picture(int ts, bool in_range, const infile_rec& file) {
  int n = video_.picture(video_tag_, decode_.data(), static_cast<int>(decode_.size()) - 1990);
  int w = 0, h = 0;
  if (n > 0 && !sized_ && video_.picture_size(w, h)) {
    // The first picture tells the real size: the buffers follow it, the
    // picture itself kept (and written when it lies in the range).
    sized_ = true;
    if (w != source_->width || h != source_->height) {
      try {
        source_ = std::make_unique<Crgbimage>(w, h, 0);
        // Never shrinks, and resize keeps the bytes already decoded, so this first picture can
        // still be used below.
        decode_.resize(std::max(decode_.size(), static_cast<std::size_t>(Crgbimage::stride_for(w)) * h + 2000), 0);
      } catch (const std::bad_alloc&) {
        s_.fail(TEXT_RENDER_NO_MEMORY);
        return false;
      }
    }
  }
  // Measured before the range test, so the first picture written gets its distance from the frame
  // in front of the range.
  const int duration = ts - previous_ts_;
  previous_ts_ = ts;
  if (n <= 0 || !in_range || !picture_from_rows(*source_, decode_.data(), n)) return true;
  fit_frame_taking(*source_, s_.picture(), g_fit_mode);  // the next picture is decoded into it anew
  // Stands in for a duration that is not positive: 25 frames a second give 40 ms, 30 give 33, and
  // an unknown rate is taken as 40 ms.
  const int frame_ms = file.frame_rate > 0 ? static_cast<int>(1000 / file.frame_rate) : 40;
  const int time = s_.picture_time(ts - range_.start_ms, duration > 0 ? duration : frame_ms);
  if (!s_.write_picture(time, file.frame_rate)) return false;
  return true;
}

}  // namespace

// The end must be at least start + 6, and it must be an existing entry because its offset closes
// the range. The decoder configurations stay empty here.
std::optional<convert_range> convert_range_of(int file, const vidx_entry_rec* entries, int count, int start, int end) {
  if (entries == nullptr || start < 0 || end >= count || end <= start + 5) return std::nullopt;
  // With key frames at 0 and 12, a start of 20 goes back to 12. Entry 0 is taken even if it is no
  // key frame.
  int key = start;
  while (key > 0 && entries[key].frame_type != 1) --key;
  // The tag's data follows its 11-byte header and the codec byte; the
  // previous tag's size stands 4 bytes before the tag.
  constexpr long IN_FRONT = 16;
  convert_range r;
  r.file = file;
  // The 16 bytes are 4 for the size field, 11 for the header and 1 for the codec byte: an offset
  // of 1016 gives position 1000.
  r.key_pos = entries[key].offset - IN_FRONT;
  r.start_pos = entries[start].offset - IN_FRONT;
  r.end_pos = entries[end].offset - IN_FRONT;
  r.start_ms = entries[start].time_ms;
  return r;
}

int render_convert_run(render_job& job, const convert_range& range) { return convert_run(job, range).run(); }
