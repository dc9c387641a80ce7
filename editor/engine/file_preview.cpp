/*
 * Plays input files with sound on the wave output and pictures in the preview popup. The entry
 * functions at the end check the file number and run one of two players on the calling thread:
 * tag_play walks the tags of an FLV file, and chunk_play goes through the entries of an audio
 * index. Both raise the caller's running flag and g_playing once their checks have passed, test
 * them as they go, and clear them as their last step, so clearing either one from outside ends the
 * playback. They share the global PCM block: a decoder fills it and sets its length, and the audio
 * sink writes it out.
 */
#include "engine/file_preview.h"

#include "shared/command_codes.h"
#include "engine/audio_sink.h"
#include "engine/frame_reader.h"
#include "engine/index_cache.h"
#include "engine/preview_popup.h"
#include "engine/wave_out.h"
#include "project/codec_binding.h"
#include "project/media_probe_internal.h"
#include "project/window_globals.h"

#include "bytes/byte_order.h"
#include "flash/flash_adpcm.h"
#include "layer3/mpa_kit.h"
#include "yuv/yuv_convert.h"

#include "platform/winuser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int TAG_HEADER_BYTES = 15;  // previous tag size, type, size, time, stream id
// The size of the decode buffer until the first picture is known, used whenever a view is given.
constexpr int CONVERT_DECODE_BYTES = 1920000;

// One preview of an FLV file's tags.
struct tag_play_config {
  // Must be a valid row of the input file table, because tag_play takes a reference to that row
  // without a check.
  int file = -1;
  const char* path = nullptr;
  std::atomic<std::uint8_t>* running = nullptr;  // busy, or the dialog's previewing flag
  std::atomic<std::uint8_t>* paused = nullptr;
  // May be left null, as the conversion preview does; that playback is ended through its running
  // flag.
  const std::atomic<std::uint8_t>* stop = nullptr;
  // Points at the caller's handle variable: start opens into it, end closes it and sets it back to
  // null.
  mpa_handle** mpa = nullptr;
  HWND status = nullptr;
  // The conversion preview and a source window's range: the window that
  // is told of the start and end, and its view; null for the file preview.
  HWND dialog = nullptr;
  const playback_view* view = nullptr;
  HWND slider = nullptr;  // a source window's: the frame reached
  // A video window's: where its thumbnails go, and its clip's video index.
  source_job_report* report = nullptr;
  const char* index_path = nullptr;
};

// Clip time between the thumbnails the playback makes.
constexpr int PLAY_THUMB_SPACING_MS = 500;

// Runs one playback: start, tags, end. It keeps a reference to the configuration, which has to
// outlive it. Whether a view is given decides between playing a selection and playing the whole
// file.
class tag_play {
public:
  explicit tag_play(const tag_play_config& c) : c_(c), rec_(g_infile_table[c.file]) {}
  int run();

private:
  // True for a source window's playback as well as for the conversion dialog's, since both give a
  // view.
  bool convert() const { return c_.view != nullptr; }
  // Three independent ways to stop; whichever comes first ends the loop before its next tag.
  bool running() const { return g_playing != 0 && c_.running->load() != 0 && !stop_asked(c_.stop); }
  bool start();
  void tags();
  void end();
  bool video_tag(unsigned char* data, int size);
  void audio_tag(const unsigned char* data, int size);
  bool picture(int bytes);
  bool thumbnails() const { return convert() && c_.report != nullptr; }
  void thumbnail(int bytes);
  void rewrite_index();
  void set_text(const std::string& text) { playback_set_text(c_.status, text.c_str()); }

  const tag_play_config& c_;
  const infile_rec& rec_;
  file_ptr file_;
  // These record what start obtained, so that end releases just that. failed_ means that memory
  // ran out: nothing is played, but end still runs.
  bool bound_ = false, bound_aac_ = false, ring_ = false, has_sound_ = false, failed_ = false;
  int codec_ = 0;
  frame_reader video_;
  sound_decoder sound_;
  std::vector<unsigned char> decode_, tag_, yuy2_, scratch_;
  // How many bytes the decoder may write into decode_, which can be less than the buffer holds.
  int capacity_ = 0;
  std::unique_ptr<Crgbimage> picture_;
  int width_ = 0, height_ = 0;
  long long position_ = 0;
  // Without a view it counts the video tags from the beginning of the file.
  int j_ = 0;  // the conversion preview's frame entry
  int last_second_ = -1;
  // The thumbnails made on the way: the cached length of each frame as the
  // window had it at the start (then 1 for those made), the time of the
  // last thumbnail passed, and whether any was made.
  std::vector<std::int32_t> cached_;
  int last_thumb_ms_ = 0;
  bool index_changed_ = false;
};

std::string printf_text(const char* format, const char* s) {
  char text[700];
  std::snprintf(text, sizeof text, format, s);
  return text;
}

// When start returns false it has already released what it took, so end must not run. After true,
// end has to run even if failed_ is set.
int tag_play::run() {
  if (!start()) return 0;
  tags();
  end();
  return 0;
}

// Refusals come first and undo their own loads; none of them has touched the playing flags yet.
// From the point where the flags are raised, trouble is only noted in failed_ and the result is
// true.
bool tag_play::start() {
  if (rec_.media_kind < MEDIAKIND_FLV) {
    set_text(printf_text(TEXT_NOT_FLV, c_.path));
    return false;
  }
  if (codec_load_sh263dec() < 0) return false;
  if (codec_load_zarvvpdecode() < 0) {
    codec_free_sh263dec();
    return false;
  }
  // The file preview needs the AAC decoder bound before anything else.
  bound_aac_ = codec_load_zarvaac_decode() >= 0;
  // With a view the playback goes on without the AAC decoder; without one it is refused.
  if (!convert() && !bound_aac_) {
    codec_free_sh263dec();
    codec_free_zarvvpdecode();
    return false;
  }
  bound_ = true;
  if (!zarvx264decode_binding.module) codec_load_zarvx264decode();
  file_.reset(std::fopen(c_.path, "rb"));
  unsigned char header[9] = {};
  const bool flv = file_ && std::fread(header, 1, 9, file_.get()) == 9 && std::memcmp(header, "FLV", 3) == 0;
  if (!flv) {
    if (file_) set_text(printf_text(TEXT_NOT_FLV, c_.path));
    file_.reset();
    codec_free_sh263dec();
    codec_free_zarvvpdecode();
    if (bound_aac_) codec_free_zarvaac_decode();
    return false;
  }
  codec_ = media_video_codec(rec_.media_kind);
  const int format = media_sound_format(rec_.media_kind);
  // A sound the threads cannot play is no sound: the tags are then paced by
  // their times.
  has_sound_ = static_cast<double>(rec_.channels) * rec_.sample_rate > 10 && sound_format_playable(format);
  if (has_sound_) {
    const int opened = wave_out_open(pcm_wave_format(static_cast<int>(rec_.sample_rate), rec_.channels));
    ring_ = opened == 0;
    failed_ = opened == WAVE_OUT_NO_MEMORY;
  }
  // Raised before the walk, since running() would otherwise be false at its first test.
  c_.running->store(1);
  g_playing = 1;
  c_.paused->store(0);
  if (!pcm_block_allocate(convert() ? PCM_BLOCK_BYTES : PCM_BLOCK_BYTES_FILE)) failed_ = true;
  // Sends the decoded blocks to the wave output and not to an encoder.
  g_audio_to_waveout = 1;
  g_audio_to_encoder = 0;
  audio_sink_set_source(0, 0);
  // The last four header bytes tell the header's length, usually 9, which is where the first
  // previous-tag-size field stands. A playback with a view replaces this position below.
  position_ = read_be32(header + 5);
  // The video decoder, with the H.264 configuration of the index or the view.
  unsigned char config[INDEX_CONFIG_CAPACITY] = {};
  int config_len = 0;
  if (codec_ == FLVCODEC_H264) {
    if (convert()) {
      config_len = std::min(c_.view->avc_config_len, INDEX_CONFIG_CAPACITY);
      if (config_len > 0) std::memcpy(config, c_.view->avc_config, config_len);
    } else {
      // An index that cannot be opened gives -1, taken here as no configuration; the sequence
      // header in the file can then still supply the parameter sets.
      config_len = std::max(0, vidx_read_avc_config(c_.file, config));
    }
  }
  video_.start(codec_, config, config_len);
  // The record's picture size; a record that tells too little still gets
  // a buffer for a picture of 800 x 600.
  long long bytes =
      convert()
          ? CONVERT_DECODE_BYTES
          : std::max(static_cast<long long>(Crgbimage::stride_for(rec_.width)) * std::max(0, rec_.height), 1440000LL);
  // The configuration may describe a larger picture than the sizes assumed so far, so the larger
  // need wins.
  if (codec_ == FLVCODEC_H264) bytes = std::max(bytes, h264_stream_picture_bytes(config, config_len));
  try {
    decode_.assign(static_cast<std::size_t>(std::max<long long>(bytes, 0)) + (convert() ? 0 : 2000), 0);
  } catch (const std::bad_alloc&) { failed_ = true; }
  // Leaves out the 2000 spare bytes that the file preview's buffer has at its end.
  capacity_ = static_cast<int>(std::max<long long>(bytes, 0));
  mpa_open(c_.mpa, 0, 0, 0, 1);
  sound_.kind = AUDIOSRC_SOURCE;
  sound_.format = format;
  sound_.channels = rec_.channels;
  // Read only after mpa_open has filled in the caller's handle.
  sound_.mpa = *c_.mpa;
  if (convert() && format == 10 && c_.view->aac_config_len > 0)
    sound_.start_aac(c_.view->aac_config, c_.view->aac_config_len);
  if (convert()) {
    view_scroll_to_entry(*c_.view, c_.view->sel_start);
    // From the key frame at or before the selection start (the first entry
    // when there is none); its tag begins 16 bytes before its data.
    j_ = std::max(0, key_frame_at_or_before(*c_.view, c_.view->sel_start));
    // An entry offset of 5016 gives position 5000. Without an entry the position is -1, which ends
    // the walk at its first step.
    position_ = c_.view->video_count > j_ ? static_cast<long long>(c_.view->video[j_].offset) - 16 : -1;
    if (thumbnails() && c_.view->video_count > j_) {
      cached_.resize(static_cast<std::size_t>(c_.view->video_count));
      // Lengths are copied so that thumbnail can mark frames as done without writing to the
      // window's entries.
      for (int k = 0; k < c_.view->video_count; ++k) cached_[std::size_t(k)] = c_.view->video[k].thumb_len;
      last_thumb_ms_ = c_.view->video[j_].time_ms;
    }
    if (c_.dialog) SendMessageA(c_.dialog, WM_EDITCMD, CMD_EDIT_PLAYBACK, 1);
  }
  // Needs the final position and frame number, so it comes after the view has had its say.
  video_.begin_tags(file_.get(), position_, j_);
  yuv_float_tables_init();
  flvadpcm_reset();
  if (failed_) set_text(TEXT_NO_MEMORY);
  return true;
}

// Shows the picture just decoded. False ends the playback, either for lack of memory or because
// the popup did not present the frame; a picture that cannot be used is passed over with true.
bool tag_play::picture(int bytes) {
  const bool yuy2_out = codec_ == FLVCODEC_H264;
  // The real size is known only once a picture has been decoded, so the buffers and the popup are
  // set up here. If the size is not available yet, the next picture tries again.
  if (!picture_) {
    int w = 0, h = 0;
    if (!video_.picture_size(w, h)) return true;
    width_ = w;
    height_ = h;
    try {
      picture_ = std::make_unique<Crgbimage>(w, h, 0);
      yuy2_.assign(static_cast<std::size_t>(w) * h * 2, 0);
      // Must come before the swap below, while decode_ still holds this picture's rows.
      if (!yuy2_out) picture_from_rows(*picture_, decode_.data(), bytes);
      // Four bytes a pixel are enough for YUY2's two and for the three of 24-bit rows.
      std::vector<unsigned char> next(static_cast<std::size_t>(w) * h * 4, 0);
      if (yuy2_out) std::memcpy(next.data(), decode_.data(), std::min<std::size_t>(decode_.size(), next.size()));
      decode_.swap(next);
    } catch (const std::bad_alloc&) {
      set_text(TEXT_NO_MEMORY);
      failed_ = true;
      return false;
    }
    // The new buffer can be smaller than the first one: 320 x 240 needs 307200 bytes where a
    // view's playback began with at least 1920000. The decoder's limit has to follow it.
    capacity_ = static_cast<int>(decode_.size());
    pvw_show(0, 0, w & ~1, h & ~1, c_.path);
  } else if (!yuy2_out && !picture_from_rows(*picture_, decode_.data(), bytes)) {
    return true;
  }
  // Rounded down to even, because YUY2 stores pixels in pairs: 321 becomes 320.
  const int w = width_ & ~1, h = height_ & ~1;
  if (yuy2_out) {
    // A short picture is not shown. Neither is one of odd width, since its rows, 642 bytes at a
    // width of 321, would not line up with the 640 the popup is told.
    if (bytes < width_ * height_ * 2 || w != width_) return true;
    return pvw_present_frame(decode_.data(), w, h) == PVW_PRESENTED;
  }
  if (picture_to_yuy2(*picture_, yuy2_.data(), scratch_) != 0) return true;
  return pvw_present_frame(yuy2_.data(), w, h) == PVW_PRESENTED;
}

// The tag's bytes serve only to find sequence headers; the picture itself is asked from the frame
// reader by its number. False is passed on from picture and ends the playback.
bool tag_play::video_tag(unsigned char* data, int size) {
  if (size < 2) return true;
  // H.264 sequence headers configure the decoder (from the record at byte
  // 5: the first SPS and PPS behind start codes); they carry no picture.
  if (codec_ == FLVCODEC_H264 && !convert() && data[1] == 0) {
    std::vector<unsigned char> sets;
    const unsigned char* p = data + 5;
    const int n = size - 5;
    if (n >= 8) {
      // The SPS length is at byte 6 and its data at byte 8; one count byte and the PPS length
      // follow. With an SPS of 25 bytes and a PPS of 4, the PPS length is at byte 34, its data at
      // 36, and the record needs 40 bytes. Each length is tested before it is used, and a record
      // too short changes nothing.
      const int sps = read_be16(p + 6);
      if (8 + sps + 3 <= n) {
        const int pps = read_be16(p + 8 + sps + 1);
        if (8 + sps + 3 + pps <= n) {
          static const unsigned char start[4] = {0, 0, 0, 1};
          sets.insert(sets.end(), start, start + 4);
          sets.insert(sets.end(), p + 8, p + 8 + sps);
          sets.insert(sets.end(), start, start + 4);
          sets.insert(sets.end(), p + 8 + sps + 3, p + 8 + sps + 3 + pps);
          video_.parameter_sets(sets.data(), static_cast<int>(sets.size()));
        }
      }
    }
    return true;
  }
  const int n = video_.picture(j_, decode_.data(), capacity_, codec_ == FLVCODEC_H264);
  if (n <= 0) return true;
  // Comes before the thumbnail, which needs picture_ to exist and, for codecs other than H.264, to
  // hold this frame already.
  const bool shown = picture(n);
  if (thumbnails()) thumbnail(n);
  return shown;
}

// Frame j_ just decoded: its thumbnail when it has none and half a second
// of clip time has passed since the last one (made here or found cached).
void tag_play::thumbnail(int bytes) {
  if (j_ < 0 || j_ >= static_cast<int>(cached_.size()) || !picture_) return;
  const int time = c_.view->video[j_].time_ms;
  const std::int32_t cached = cached_[std::size_t(j_)];
  // A length above 3 counts as a real thumbnail and restarts the spacing. After one at 1000 ms, a
  // frame at 1500 is still too early and one at 1520 is taken.
  if (cached > 3) last_thumb_ms_ = time;
  if (cached != 0 || time <= last_thumb_ms_ + PLAY_THUMB_SPACING_MS) return;
  if (codec_ == FLVCODEC_H264) {
    // The H.264 decoder gives YUY2: the picture is made of it only here.
    if (bytes < width_ * height_ * 2 || (width_ & 1) != 0) return;
    yuy2_to_bgr24(width_, height_, decode_.data(), picture_->data.data());
  } else if (bytes < width_ * height_ * 3) {
    return;  // too few rows: the picture still holds the frame before
  }
  // A temporary entry that owns the thumbnail until its bytes have been copied into the report;
  // thumb_clear then releases it.
  vidx_entry_rec made{};
  if (!thumb_store(made, *picture_)) return;
  c_.report->cached_frame(j_, std::vector<std::uint8_t>(made.thumb, made.thumb + made.thumb_len));
  thumb_clear(made);
  cached_[std::size_t(j_)] = 1;
  last_thumb_ms_ = time;
  index_changed_ = true;
}

// The window's frames, with the thumbnails it now holds, written over the
// video index through a temporary file; the progress window counts the
// frames written.
void tag_play::rewrite_index() {
  // Copies of the window's frames, which have to be released after writing. If the window gives
  // none, the index is left alone.
  std::vector<vidx_entry_rec> frames;
  if (!c_.report->copy_frames(frames)) return;
  const int count = static_cast<int>(frames.size());
  vidx_header_rec header;
  // The size of the decoded picture is preferred to the record's, which serves when no picture was
  // shown.
  header.width = width_ > 0 ? width_ : rec_.width;
  header.height = height_ > 0 ? height_ : rec_.height;
  header.frame_rate = rec_.frame_rate;
  const bool avc = codec_ == FLVCODEC_H264;
  c_.report->progress_show(c_.path, count);
  const int result = vidx_replace(c_.index_path, header, frames.data(), count, avc ? c_.view->avc_config : nullptr,
                                  avc ? std::clamp(c_.view->avc_config_len, 0, INDEX_CONFIG_CAPACITY) : 0,
                                  [&](int written, int total) {
                                    char text[64];
                                    std::snprintf(text, sizeof text, TEXT_SAVING_FRAMES, written, total);
                                    c_.report->progress_step(text, written);
                                  });
  c_.report->progress_hide();
  release_copies(frames);
  if (result != INDEX_REPLACE_OK) set_text(TEXT_INDEX_KEPT_SHORT);
}

void tag_play::audio_tag(const unsigned char* data, int size) {
  // Cleared first, so that a tag that yields no sound does not play the previous block again.
  g_pcm_block_len = 0;
  if (size < 1) return;
  static const aidx_entry_rec none{};
  sound_.decode(data + 1, size - 1, none);
  // With a view, sound between the key frame and the selection start is decoded for the decoder's
  // state but not heard.
  if (g_pcm_block_len > 0 && (!convert() || j_ >= c_.view->sel_start)) audio_sink_write(nullptr, 1.0);
}

// Steps from tag to tag until a stop, the selection's end or a failed read. The selection's end is
// exclusive and read anew for each tag.
void tag_play::tags() {
  if (failed_) return;
  long long previous_time = -1;
  DWORD tick = 0;
  while (running() && (!convert() || j_ < c_.view->sel_end)) {
    if (c_.paused->load()) {
      Sleep(10);  // holds the current tag
      continue;
    }
    if (position_ < 0 || std::fseek(file_.get(), static_cast<long>(position_), SEEK_SET) != 0) break;
    // Taken before the tag is read and decoded, so that this work counts towards the wait below.
    if (!has_sound_) tick = GetTickCount();
    unsigned char h[TAG_HEADER_BYTES];
    if (std::fread(h, 1, TAG_HEADER_BYTES, file_.get()) != TAG_HEADER_BYTES) break;
    const int type = h[4];
    const int size = static_cast<int>(read_be24(h + 5));
    const long long time = static_cast<long long>(h[11]) << 24 | read_be24(h + 8);
    const long long next = position_ + TAG_HEADER_BYTES + size;
    // A selection starts its clock at its first tag, else it would first wait for all the time
    // that lies before it.
    if (previous_time < 0) previous_time = convert() ? time : 0;
    const int second = static_cast<int>(time / 1000);
    if (second != last_second_) {
      last_second_ = second;
      char text[700];
      if (convert())
        std::snprintf(text, sizeof text, TEXT_PLAYING_SECOND, second, rec_.duration_s);
      else
        std::snprintf(text, sizeof text, "正在播放%s[%d/%d]秒", rec_.path, second, rec_.duration_s);
      set_text(text);
      if (c_.slider) SendMessageA(c_.slider, TBM_SETPOS, TRUE, j_);
    }
    if (type == 9 || type == 8) {
      // Frames between the key frame and the selection start are decoded and shown, but the view's
      // position is not moved for them.
      if (type == 9 && convert() && j_ >= c_.view->sel_start && c_.view->hwnd)
        SendMessageA(c_.view->hwnd, WM_EDITCMD, CMD_EDIT_POSITION, j_);
      if (!read_packet(file_.get(), static_cast<long>(position_ + TAG_HEADER_BYTES), size, tag_, PACKET_LIMIT)) break;
      if (type == 9) {
        if (!video_tag(tag_.data(), size)) break;
        // Advances for tags without a picture too, keeping j_ in step with the file's video tags.
        ++j_;
      } else {
        audio_tag(tag_.data(), size);
      }
    }
    if (!has_sound_) {
      // Without sound the tag times set the pace: tags 40 ms apart with 12 ms spent on the work
      // leave 28 ms to sleep. A gap in the times costs at most 10 seconds.
      const long long wait = (time - previous_time) - static_cast<long long>(GetTickCount() - tick);
      if (wait > 0) Sleep(static_cast<DWORD>(std::min<long long>(wait, 10000)));
      previous_time = time;
    }
    position_ = next;
  }
}

// Runs after each start that returned true, whether the playback finished, was stopped or never
// had memory.
void tag_play::end() {
  if (convert() && c_.dialog) SendMessageA(c_.dialog, WM_EDITCMD, CMD_EDIT_PLAYBACK, 2);
  file_.reset();
  picture_.reset();
  // A source window names its file already: its line says only that the playback ended.
  if (!failed_) set_text(c_.slider ? std::string(TEXT_PLAY_END) : printf_text("%s播放结束", c_.path));
  // The sound decoder uses the mpa handle, so it stops before the handle is closed and cleared.
  sound_.stop();
  mpa_close(*c_.mpa);
  *c_.mpa = nullptr;
  if (ring_) wave_out_close();
  pcm_block_free();
  video_.stop();
  pvw_release();
  if (bound_) {
    codec_free_sh263dec();
    codec_free_zarvvpdecode();
  }
  if (bound_aac_) codec_free_zarvaac_decode();
  if (c_.slider) SendMessageA(c_.slider, TBM_SETPOS, TRUE, 0);
  // Also after a stop: what was decoded is kept. The window stays busy
  // until its index is whole again.
  if (index_changed_) rewrite_index();
  g_playing = 0;
  c_.running->store(0);
}

// The sound of a chunk range, chunk by chunk.
class chunk_play {
public:
  // Holds a reference to the caller's play record, so a selection end changed during the playback
  // is seen here.
  explicit chunk_play(source_range_play& p) : p_(p) {}
  int run();

private:
  bool running() const { return g_playing != 0 && p_.busy->load() != 0 && !stop_asked(p_.stop); }
  void report_second(int i, int time_ms);

  source_range_play& p_;
  std::vector<unsigned char> packet_;
  int last_second_ = -1;
};

// Messages go out only when a new second is reached; a negative result means there is nothing to
// tell.
void chunk_play::report_second(int i, int time_ms) {
  const int second =
      playback_show_second(p_.status_label, last_second_, time_ms, g_infile_table[p_.file_index].duration_s);
  if (second < 0) return;
  if (g_main_hwnd) SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_PLAY_POSITION, second);
  if (p_.slider) SendMessageA(p_.slider, TBM_SETPOS, TRUE, i);
}

int chunk_play::run() {
  const infile_rec& rec = g_infile_table[p_.file_index];
  // An MP3 sound takes rate and channels from the play record and the fixed format 2, FLV's code
  // for MP3; otherwise they come from the input file's record.
  const bool mp3 = p_.sound_kind == AUDIOSRC_MP3;
  const int rate = mp3 ? p_.mp3_rate : static_cast<int>(rec.sample_rate);
  const int channels = mp3 ? p_.mp3_channels : rec.channels;
  const int format = mp3 ? 2 : media_sound_format(rec.media_kind);
  const playback_view& v = p_.view;
  // Returns before a flag is raised or the window is told of a start, so no end message is owed
  // either.
  if (v.audio == nullptr || v.audio_count <= 0 || static_cast<long long>(rate) * channels <= 10 ||
      (!mp3 && !sound_format_playable(format)))
    return 0;
  file_ptr file(std::fopen(p_.path, "rb"));
  if (!file) {
    playback_set_text(p_.status_label, TEXT_PLAY_FAILED);
    return 0;
  }
  // Remembers whether the decoder was really loaded, as only then is it freed below.
  const bool aac = !mp3 && format == 10 && codec_load_zarvaac_decode() >= 0;
  const int opened = wave_out_open(pcm_wave_format(rate, channels));
  bool failed = opened == WAVE_OUT_NO_MEMORY;
  p_.busy->store(1);
  g_playing = 1;
  p_.paused->store(0);
  if (!pcm_block_allocate(PCM_BLOCK_BYTES)) failed = true;
  g_audio_to_waveout = 1;
  g_audio_to_encoder = 0;
  audio_sink_set_source(0, 0);
  mpa_open(p_.mpa, 0, 0, 0, 1);
  sound_decoder sound;
  sound.kind = mp3 ? AUDIOSRC_MP3 : AUDIOSRC_SOURCE;
  sound.format = format;
  sound.channels = channels;
  sound.mpa = *p_.mpa;
  if (aac && v.aac_config_len > 0) sound.start_aac(v.aac_config, v.aac_config_len);
  flvadpcm_reset();
  view_scroll_to_entry(v, v.sel_start);
  if (p_.window) SendMessageA(p_.window, WM_EDITCMD, CMD_EDIT_PLAYBACK, 1);
  // The loop is then skipped by its own condition, and the releases after it still run.
  if (failed) playback_set_text(p_.status_label, TEXT_NO_MEMORY);
  // The end is read anew on every pass: the window may move it.
  for (int i = std::max(0, v.sel_start); !failed && i < std::min(p_.view.sel_end, v.audio_count) && running(); ++i) {
    while (p_.paused->load() && running()) Sleep(10);  // holds the chunk
    const aidx_entry_rec& e = v.audio[i];
    report_second(i, e.time_ms);
    // Only an entry that yields no PCM by itself is read from the file and decoded.
    if (!pcm_from_packed(e)) {
      if (!read_packet(file.get(), e.offset, e.length, packet_, PACKET_LIMIT)) break;
      sound.decode(packet_.data(), e.length, e);
    }
    if (g_pcm_block_len > 0) audio_sink_write(nullptr, 1.0);
    if (v.hwnd) SendMessageA(v.hwnd, WM_EDITCMD, CMD_EDIT_POSITION, i);
  }
  if (p_.window) SendMessageA(p_.window, WM_EDITCMD, CMD_EDIT_PLAYBACK, 2);
  file.reset();
  if (!failed) playback_set_text(p_.status_label, TEXT_PLAY_END);
  sound.stop();
  mpa_close(*p_.mpa);
  *p_.mpa = nullptr;
  if (opened == 0) wave_out_close();
  pcm_block_free();
  if (aac) codec_free_zarvaac_decode();
  if (p_.slider) SendMessageA(p_.slider, TBM_SETPOS, TRUE, 0);
  // Cleared last, after the device, the block and the decoders have been let go.
  g_playing = 0;
  p_.busy->store(0);
  return 0;
}

}  // namespace

// The buffer must hold INDEX_CONFIG_CAPACITY bytes. Gives the configuration's length, -1 for a bad
// argument or an index that cannot be opened, and 0 when the index is unreadable otherwise or its
// configuration is empty or too long.
int vidx_read_avc_config(int i, unsigned char* buffer) {
  if (i < 0 || i >= g_infile_count || !buffer) return -1;
  vidx_file f;
  const int r = vidx_read(g_infile_table[i].video_index_path, true, f);
  if (r == INDEX_READ_OPEN) return -1;
  if (r != INDEX_READ_OK) return 0;
  const int len = static_cast<int>(f.avc_config.size());
  if (len <= 0 || len > INDEX_CONFIG_CAPACITY - 8) return 0;
  std::memcpy(buffer, f.avc_config.data(), len);
  // Eight zero bytes follow the data, which is why the limit above is 8 less than the capacity.
  // They are not counted: 40 bytes of configuration give 40, with bytes 40 to 47 zero.
  std::memset(buffer + len, 0, 8);
  return len;
}

// Gives no view, so the file is played from its first tag. The mpa handle can be a local because
// it is closed before run returns.
int preview_infile_run(preview_job& job) {
  if (job.play_file < 0 || job.play_file >= g_infile_count) return 0;
  mpa_handle* mpa = nullptr;
  tag_play_config c;
  c.file = job.play_file;
  c.path = g_infile_table[job.play_file].path;
  c.running = job.busy;
  c.paused = job.paused;
  c.stop = job.stop;
  c.mpa = &mpa;
  c.status = job.status_label;
  return tag_play(c).run();
}

// The view limits the playback to the selection, and the report turns on the thumbnails and the
// rewriting of the index.
int preview_source_video_run(source_range_play& p) {
  if (p.file_index < 0 || p.file_index >= g_infile_count) return 0;
  tag_play_config c;
  c.file = p.file_index;
  c.path = p.path;
  c.running = p.busy;
  c.paused = p.paused;
  c.stop = p.stop;
  c.mpa = p.mpa;
  c.status = p.status_label;
  c.dialog = p.window;
  c.view = &p.view;
  c.slider = p.slider;
  c.report = p.report;
  c.index_path = p.index_path;
  return tag_play(c).run();
}

int preview_source_sound_run(source_range_play& p) {
  if (p.file_index < 0 || p.file_index >= g_infile_count || p.sound_kind == AUDIOSRC_SILENCE) return 0;
  return chunk_play(p).run();
}

// The parameter must stay alive until the thread ends, because the configuration points into it.
// No report is given, so no thumbnails are made.
DWORD WINAPI preview_convert_thread(LPVOID parameter) {
  auto& d = *static_cast<convert_preview*>(parameter);
  if (d.file_index < 0 || d.file_index >= g_infile_count) return 0;
  tag_play_config c;
  c.file = d.file_index;
  c.path = d.source_path;
  c.running = &d.previewing;
  c.paused = &d.paused;
  c.mpa = &d.mpa;
  c.status = d.status_line;
  c.dialog = d.dialog;
  c.view = &d.view;
  tag_play(c).run();
  return 0;
}
