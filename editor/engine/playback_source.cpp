/*
 * Turns the units of a project into pictures and sound: it finds a unit's index entries, reads
 * their packets, decodes them and runs the unit's effects over the result. A view holds borrowed
 * pointers to the entries, taken from an open slot or else from index files. Decoded sound goes
 * into the shared g_pcm_block with its byte count in g_pcm_block_len, and the sound effects then
 * change it in place, so the block must be allocated before decoding. The decoders call codec
 * functions through binding tables and must be started before use. Caching of a second video's
 * entries, frame pacing and silence lengths complete it.
 */
#include "engine/playback_source.h"

#include "engine/audio_sink.h"
#include "engine/source_frames.h"
#include "project/codec_binding.h"
#include "project/edit_slots.h"
#include "project/media_probe_internal.h"

#include "audiofx/zarvmix.h"
#include "bytes/byte_order.h"
#include "effects/audio_effects.h"
#include "effects/veffect_render.h"
#include "flash/flash_adpcm.h"
#include "layer3/mpa_kit.h"
#include "yuv/yuv_convert.h"

#include "platform/commctrl.h"
#include "platform/winuser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

int g_pcm_block_capacity = 0;
// A replaceable hook through which unit_views and the second video cache read open slots; both
// also accept null, which means that no slot is asked.
slot_views_source g_slot_views = slot_views_from_data;

namespace {

// Falls back to the standard block size while no capacity has been recorded by pcm_block_allocate.
int pcm_capacity() { return g_pcm_block_capacity > 0 ? g_pcm_block_capacity : PCM_BLOCK_BYTES; }

// Bytes behind a packet read for the decoders, which may read a little past
// the data.
constexpr int PACKET_PADDING = 64;

}  // namespace

// The old block is freed first, so pointers into it end here, and the new one starts zeroed. On
// failure the capacity is 0 and the pointer null, which the decoders test.
bool pcm_block_allocate(int bytes) {
  pcm_block_free();
  g_pcm_block = new (std::nothrow) unsigned char[static_cast<std::size_t>(bytes)]();
  g_pcm_block_capacity = g_pcm_block ? bytes : 0;
  return g_pcm_block != nullptr;
}

void pcm_block_free() {
  delete[] g_pcm_block;
  g_pcm_block = nullptr;
  g_pcm_block_len = 0;
  g_pcm_block_capacity = 0;
}

// ---- views -------------------------------------------------------------------------------------

namespace {

// The view only borrows the vectors' storage: f must outlive it and must not be refilled while the
// view is in use.
void view_from_video_index(const vidx_file& f, playback_view& v) {
  v.video = f.entries.data();
  v.video_count = static_cast<int>(f.entries.size());
  v.avc_config = f.avc_config.data();
  v.avc_config_len = static_cast<int>(f.avc_config.size());
}

void view_from_audio_index(const aidx_file& f, playback_view& v) {
  v.audio = f.entries.data();
  v.audio_count = static_cast<int>(f.entries.size());
  v.aac_config = f.aac_config.data();
  v.aac_config_len = static_cast<int>(f.aac_config.size());
}

void view_from_data(const range_view_data& data, playback_view& v) {
  // No window belongs to such a view, so view_scroll_to_entry does nothing with it.
  v.hwnd = nullptr;
  v.video = data.video.data();
  v.video_count = static_cast<int>(data.video.size());
  v.avc_config = data.avc_config.data();
  v.avc_config_len = static_cast<int>(data.avc_config.size());
  v.audio = data.audio.data();
  v.audio_count = static_cast<int>(data.audio.size());
  v.aac_config = data.aac_config.data();
  v.aac_config_len = static_cast<int>(data.aac_config.size());
  v.sel_start = data.sel_start;
  v.sel_end = data.sel_end;
}

// The stored index counts only while the table still has the unit's path at that row; otherwise
// the file is searched for by path.
int unit_source_file(const unit_rec& unit) {
  if (unit.file_index >= 0 && unit.file_index < g_infile_count &&
      std::strcmp(g_infile_table[unit.file_index].path, unit.source_path) == 0)
    return unit.file_index;
  return infile_find(unit.source_path);
}

}  // namespace

bool slot_views_from_data(int slot, slot_views& views) {
  views = slot_views{};
  if (slot < 0 || slot >= SLOT_CAPACITY || !slot_usable(slot)) return false;
  view_from_data(g_slot_windows[slot].video.view, views.video);
  view_from_data(g_slot_windows[slot].audio.view, views.audio);
  return true;
}

// An open slot comes before the index files. Once the slot answers, its view is final: an empty
// video there returns false without trying the files. When the files are used, the views point
// into store, which must live as long as they do.
bool unit_views(int u, slot_views& views, unit_index_store& store) {
  views = slot_views{};
  if (u < 0 || u >= g_unit_count) return false;
  const unit_rec& unit = g_unit_table[u];
  if (g_slot_views && unit.slot >= 0 && unit.slot < SLOT_CAPACITY && g_slot_views(unit.slot, views))
    return views.video.video_count > 0;
  // Cleared again, as a hook that returned false may have filled part of it.
  views = slot_views{};
  const int file = unit_source_file(unit);
  if (file < 0) return false;
  const infile_rec& source = g_infile_table[file];
  const bool h264 = media_video_codec(source.media_kind) == FLVCODEC_H264;
  if (vidx_read(source.video_index_path, h264, store.video) != INDEX_READ_OK) return false;
  view_from_video_index(store.video, views.video);
  views.video.sel_start = unit.video_start;
  views.video.sel_end = unit.video_end;
  // Any other sound kind stays at -1 and leaves the sound view empty. A sound index that cannot be
  // read does the same; only missing video makes the call fail.
  int sound = -1;
  if (unit.sound_kind == AUDIOSRC_SOURCE) sound = file;
  if (unit.sound_kind == AUDIOSRC_MP3) sound = infile_find(unit.mp3_path);
  if (sound >= 0 && aidx_read(g_infile_table[sound].audio_index_path, store.audio) == INDEX_READ_OK) {
    view_from_audio_index(store.audio, views.audio);
    views.audio.sel_start = unit.audio_start;
    views.audio.sel_end = unit.audio_end;
  }
  return views.video.video_count > 0;
}

// Inter frames build on earlier pictures, so decoding from a chosen frame has to begin at this
// one. An index past the end is taken as the last entry; -1 means there is no key frame up to it.
int key_frame_at_or_before(const playback_view& view, int index) {
  if (view.video_count <= 0 || index < 0) return -1;
  for (int f = std::min(index, view.video_count - 1); f >= 0; --f)
    if (view.video[f].frame_type == 1) return f;
  return -1;
}

// Scale 0 gives 3 units per entry, scale 1 gives 50 per second, any other 250, less a margin of
// 60. Entry 100 at scale 0 lands at 300 - 60 = 240. The 64-bit product matters: at 250 per second,
// 32 bits would overflow after about 2.4 hours.
int view_scroll_position(const playback_view& view, int index) {
  long long p = 0;
  if (view.display_scale == 0) {
    p = 3LL * index;
  } else if (index >= 0 && index < view.video_count) {
    p = static_cast<long long>(view.video[index].time_ms) * (view.display_scale == 1 ? 50 : 250) / 1000;
  }
  return p <= 60 ? 0 : static_cast<int>(std::min<long long>(p - 60, INT32_MAX));
}

void view_scroll_to_entry(const playback_view& view, int index) {
  if (view.hwnd == nullptr) return;
  // WM_HSCROLL carries the position in the 16-bit high word of wParam; a larger value would wrap
  // to a wrong place.
  const int pos = std::min(view_scroll_position(view, index), 0xFFFF);
  SendMessageA(view.hwnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
}

// ---- video ---------------------------------------------------------------------------------------

int media_video_codec(std::int32_t media_kind) { return (media_kind - MEDIAKIND_FLV) / 256; }
// The low part holds the format plus one, so a remainder of 0 gives -1. An offset of 1795 is 7 *
// 256 + 3: codec 7, sound format 2.
int media_sound_format(std::int32_t media_kind) { return (media_kind - MEDIAKIND_FLV) % 256 - 1; }
// Keep this list in step with the cases of sound_decoder::decode, which gives no sound for any
// other format.
bool sound_format_playable(int format) { return format == 0 || format == 1 || format == 2 || format == 10; }

// Fails when a function that decoding needs is not bound. Any codec other than VP6 and H.264 goes
// to the H.263 decoder.
bool video_decoder::start(int codec, const std::uint8_t* avc_config, int avc_config_len) {
  codec_ = codec;
  if (codec == FLVCODEC_VP6) {
    if (!zarvvpdecode_binding.vpdecode_init) return false;
    zarvvpdecode_binding.vpdecode_init();
    return true;
  }
  if (codec == FLVCODEC_H264) {
    auto& d = zarvx264decode_binding;
    if (!d.zarv264decode_init || !d.zarv264decode_decode || !d.zarv264decode_decodeyuv) return false;
    d.zarv264decode_init(480, 360);
    // Forgets the size announced by an earlier stream, which would otherwise raise the room
    // demanded for this one.
    announced_bytes_ = 0;
    if (avc_config && avc_config_len > 0) parameter_sets(avc_config, avc_config_len);
    return true;
  }
  auto& h = sh263dec_binding;
  if (!h.sh263de_init || !h.sh263de_frame) return false;
  h.sh263de_init();
  if (h.sh263de_setdispmode) h.sh263de_setdispmode(0);
  return true;
}

void video_decoder::stop() {
  if (codec_ == FLVCODEC_VP6 && zarvvpdecode_binding.vpdecode_close) zarvvpdecode_binding.vpdecode_close();
  if (codec_ == FLVCODEC_H264 && zarvx264decode_binding.zarv264decode_close)
    zarvx264decode_binding.zarv264decode_close();
  if (codec_ >= 0 && codec_ != FLVCODEC_VP6 && codec_ != FLVCODEC_H264 && sh263dec_binding.sh263de_exit)
    sh263dec_binding.sh263de_exit();
  // Marks the decoder as stopped, so a second stop calls no close function.
  codec_ = -1;
}

int video_decoder::decode(unsigned char* packet, int length, unsigned char* out, int capacity, bool yuy2) {
  if (!packet || length <= 0 || !out || capacity <= 0) return -1;
  if (codec_ == FLVCODEC_VP6) return zarvvpdecode_binding.vpdecode_getvideo(packet, length, out, capacity);
  if (codec_ != FLVCODEC_H264) return sh263dec_binding.sh263de_frame(packet, length, out, capacity);
  // H.264: AVCPacketType, composition time, then the NAL units.
  if (length <= 4) return -1;
  // The packet is changed inside the caller's buffer, so read it afresh before decoding it a
  // second time.
  avc_frame_lengths_to_start_codes(packet, length);
  unsigned char* nal = packet + 4;
  const int nal_bytes = length - 4;
  // The decoder writes a whole picture without being told the room: a
  // picture that would not fit is not decoded.
  int w = 0, h = 0;
  long long need = picture_size(w, h) ? static_cast<long long>(w) * h * (yuy2 ? 2 : 3) : 0;
  // Takes the largest of the decoder's current size, the size announced by the parameter sets and
  // the one found in this packet, since a packet may bring a new size. For 640 x 360 the first is
  // 691200 bytes as RGB and 460800 as YUY2. With no size known, need is 0 and nothing is decoded.
  need = std::max({need, announced_bytes_, h264_stream_picture_bytes(nal, nal_bytes)});
  if (need <= 0 || need > capacity) return -1;
  auto& d = zarvx264decode_binding;
  return yuy2 ? d.zarv264decode_decodeyuv(nal, nal_bytes, out) : d.zarv264decode_decode(nal, nal_bytes, out);
}

// For use after the last packet: H.264 can hold pictures back to put them in display order. The
// room is checked as in decode, but without a packet to look into.
int video_decoder::drain(unsigned char* out, int capacity, bool yuy2) {
  if (codec_ != FLVCODEC_H264 || !out || capacity <= 0) return -1;
  int w = 0, h = 0;
  long long need = picture_size(w, h) ? static_cast<long long>(w) * h * (yuy2 ? 2 : 3) : 0;
  need = std::max(need, announced_bytes_);
  if (need <= 0 || need > capacity) return -1;
  // No data at all: the decoder gives what it holds.
  auto& d = zarvx264decode_binding;
  return yuy2 ? d.zarv264decode_decodeyuv(nullptr, 0, out) : d.zarv264decode_decode(nullptr, 0, out);
}

void video_decoder::parameter_sets(const unsigned char* sets, int length) {
  auto& d = zarvx264decode_binding;
  if (codec_ != FLVCODEC_H264 || !d.zarv264decode_decode || !sets || length <= 0) return;
  std::vector<unsigned char> padded(sets, sets + length);
  padded.resize(padded.size() + 8, 0);  // the decoder may read a little past the data
  // Passes the true length, not the padded one, and no output buffer, as parameter sets alone give
  // no picture.
  d.zarv264decode_decode(padded.data(), length, nullptr);
  announced_bytes_ = std::max(announced_bytes_, h264_stream_picture_bytes(sets, length));
}

bool video_decoder::picture_size(int& width, int& height) const {
  // Both stay 0 when no codec is started, so the final test then returns false.
  width = height = 0;
  if (codec_ == FLVCODEC_VP6) {
    if (!zarvvpdecode_binding.vpdecode_getpicsize) return false;
    zarvvpdecode_binding.vpdecode_getpicsize(&width, &height);
  } else if (codec_ == FLVCODEC_H264) {
    if (!zarvx264decode_binding.zarv264decode_getwh || zarvx264decode_binding.zarv264decode_getwh(&width, &height) < 0)
      return false;
  } else if (codec_ >= 0) {
    if (!sh263dec_binding.sh263de_getwidth || !sh263dec_binding.sh263de_getheight) return false;
    width = sh263dec_binding.sh263de_getwidth();
    height = sh263dec_binding.sh263de_getheight();
  }
  return width > 0 && height > 0;
}

// The rows must be packed at width * 3 bytes without padding. Extra bytes are ignored; too few are
// refused before anything is copied. The sign is tested first because a negative count would turn
// huge in the unsigned comparison.
bool picture_from_rows(Crgbimage& picture, const unsigned char* rows, int bytes) {
  const std::size_t row = static_cast<std::size_t>(picture.width) * 3;
  if (bytes < 0 || static_cast<std::size_t>(bytes) < row * picture.height) return false;
  for (int y = 0; y < picture.height; ++y) std::memcpy(picture.row(y), rows + y * row, row);
  return true;
}

// YUY2 shares colour between two pixels, so the width must be even; the height is rounded down
// too. A 641 x 361 picture gives 640 x 360, and out needs w * h * 2 bytes. The caller keeps
// scratch so its memory can be reused between pictures.
int picture_to_yuy2(const Crgbimage& picture, unsigned char* out, std::vector<unsigned char>& scratch) {
  const int w = picture.width & ~1, h = picture.height & ~1;
  const std::size_t row = static_cast<std::size_t>(w) * 3;
  // Rows that already lie without gaps are converted straight from the picture, with no copy.
  if (w == picture.width && static_cast<std::size_t>(picture.stride) == row)
    return rgb24_to_yuy2(w, h, picture.data.data(), out, 1);
  // Padded rows, or an odd size whose last column and row are left out.
  try {
    scratch.resize(row * h);
  } catch (const std::bad_alloc&) { return -2; }
  for (int y = 0; y < h; ++y) std::memcpy(&scratch[y * row], picture.row(y), row);
  return rgb24_to_yuy2(w, h, scratch.data(), out, 1);
}

// ---- a unit's streams ----------------------------------------------------------------------------

bool unit_streams_open(const unit_rec& unit, const infile_rec& source, unit_streams& out) {
  out = unit_streams{};
  out.source.reset(std::fopen(unit.source_path, "rb"));
  if (!out.source) return false;
  if (unit.sound_kind == AUDIOSRC_SOURCE) {
    // Sound and video then share one FILE and one file position, so every read has to seek first,
    // as read_packet does.
    out.sound = out.source.get();
    out.rate = static_cast<int>(source.sample_rate);
    out.channels = source.channels;
  } else if (unit.sound_kind == AUDIOSRC_MP3) {
    out.mp3.reset(std::fopen(unit.mp3_path, "rb"));
    if (!out.mp3) {
      // Nothing stays open after a failure: the source stream already opened is closed as well.
      out.source.reset();
      return false;
    }
    out.sound = out.mp3.get();
    // Searches from the end, so the last row with this path wins. Without a match, rate and
    // channels keep their initial values and the call still succeeds.
    for (int i = g_infile_count - 1; i >= 0; --i)
      if (std::strcmp(g_infile_table[i].path, unit.mp3_path) == 0) {
        out.rate = static_cast<int>(g_infile_table[i].sample_rate);
        out.channels = g_infile_table[i].channels;
        break;
      }
  }
  return true;
}

// For 44100 Hz stereo: 4 bytes per sample frame and 176400 bytes per second.
WAVEFORMATEX pcm_wave_format(int rate, int channels) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.nAvgBytesPerSec = static_cast<DWORD>(rate * channels * 2);
  f.nBlockAlign = static_cast<WORD>(channels * 2);
  f.wBitsPerSample = 16;
  return f;
}

// ---- sound ---------------------------------------------------------------------------------------

int mpa_decode_to_pcm(mpa_handle* handle, const unsigned char* data, int bytes) {
  g_pcm_block_len = 0;
  if (!handle || !g_pcm_block) return 0;
  const int capacity = pcm_capacity();
  int done = 0;
  // Feeding and decoding alternate because one feed may take only part of the data. The inner loop
  // empties the decoder before more is fed; clearing g_playing ends both loops early.
  for (;;) {
    int consumed = 0;
    if (done < bytes) mpa_feed(handle, data + done, bytes - done, &consumed);
    done += consumed;
    int produced = 0;
    bool any = false;
    do {
      mpa_decode(handle, g_pcm_block + g_pcm_block_len, capacity - g_pcm_block_len, &produced);
      if (produced > 0) {
        g_pcm_block_len += produced;
        any = true;
      }
    } while (produced > 0 && g_playing != 0);
    if (g_playing == 0 || g_pcm_block_len >= capacity) break;
    if (done >= bytes && !any) break;
    // Neither input taken nor sound made: another round would change nothing, and the loop would
    // never end.
    if (consumed == 0 && !any) break;
  }
  // The return value is always 0; the result is g_pcm_block_len.
  return 0;
}

void sound_decoder::start_aac(const std::uint8_t* config, int len) {
  // Does nothing for other formats, for sound from an MP3 file or without a configuration, so
  // callers need not test the format first.
  if (format != 10 || kind != AUDIOSRC_SOURCE || !config || len <= 0) return;
  auto& a = zarvaac_decode_binding;
  if (!a.aacdecodebuf_init) return;
  int rate = 0, ch = 0;
  a.aacdecodebuf_init(config, len, 1000, 44100, &rate, &ch);
  aac_started = true;
}

void sound_decoder::stop() {
  if (aac_started && zarvaac_decode_binding.aacdecodebuf_close) zarvaac_decode_binding.aacdecodebuf_close();
  aac_started = false;
}

// Unpacks PCM that the index entry itself carries; the media file is not read. out goes in as the
// room and comes back as the size. A result under 4 bytes, less than one 16-bit stereo sample
// frame, counts as nothing.
bool pcm_from_packed(const aidx_entry_rec& entry) {
  g_pcm_block_len = 0;
  if (!g_pcm_block || entry.data_len <= 1 || !entry.data || !zirezo_binding.uncompress) return false;
  const int capacity = pcm_capacity();
  unsigned long out = static_cast<unsigned long>(capacity);
  if (zirezo_binding.uncompress(g_pcm_block, &out, entry.data, static_cast<unsigned long>(entry.data_len)) == 0 &&
      out > 3 && out <= static_cast<unsigned long>(capacity))
    g_pcm_block_len = static_cast<int>(out);
  return g_pcm_block_len > 0;
}

// The result is g_pcm_block_len alone: 0 means that this packet gave no sound, for whatever
// reason.
void sound_decoder::decode(const unsigned char* payload, int length, const aidx_entry_rec& entry) {
  g_pcm_block_len = 0;
  if (!g_pcm_block || length < 0) return;
  const int capacity = pcm_capacity();
  auto* pcm = reinterpret_cast<short*>(g_pcm_block);
  if (kind == AUDIOSRC_MP3) {
    // The entry's packed sound replaces the payload. If unpacking fails there is no fallback to
    // the MP3 data: the block stays empty.
    if (packed_pcm && entry.data_len > 1 && entry.data && zirezo_binding.uncompress) {
      pcm_from_packed(entry);
      return;
    }
    mpa_decode_to_pcm(mpa, payload, length);
    return;
  }
  if (kind != AUDIOSRC_SOURCE || length == 0) return;
  switch (format) {
    case 10: {  // AAC: AACPacketType, then a frame or the AudioSpecificConfig
      if (payload[0] == 0) {
        // A packet of type 0 brings a new configuration, not sound, so the decoder is restarted
        // with it and the block stays empty.
        stop();
        start_aac(payload + 1, length - 1);
        return;
      }
      if (!aac_started || !zarvaac_decode_binding.aacbuf_decode) return;
      const int n = zarvaac_decode_binding.aacbuf_decode(payload + 1, length - 1, 2048, pcm);
      if (n > 0 && n <= capacity) g_pcm_block_len = n;
      return;
    }
    case 2: mpa_decode_to_pcm(mpa, payload, length); return;
    case 1: {
      // At most one sample per two bits, with the headers: what does not
      // fit the block is not decoded.
      if (static_cast<long long>(length) * 8 + 16 > capacity) return;
      g_pcm_block_len = 2 * flvadpcm_decode(payload, length, channels == 2 ? 2 : 1, pcm);
      return;
    }
    case 0:
      // Raw sound needs no decoding; what exceeds the block is cut off.
      g_pcm_block_len = std::min(length, capacity);
      std::memcpy(g_pcm_block, payload, g_pcm_block_len);
      return;
    default: return;
  }
}

// limit keeps a wrong length in an index from asking for a huge buffer. The buffer only grows, so
// one vector can serve many packets; a short read fails as a whole.
bool read_packet(std::FILE* file, long offset, int length, std::vector<unsigned char>& buffer, int limit) {
  if (!file || offset < 0 || length < 0 || length > limit) return false;
  try {
    if (buffer.size() < static_cast<std::size_t>(length) + PACKET_PADDING) buffer.resize(length + PACKET_PADDING);
  } catch (const std::bad_alloc&) { return false; }
  if (std::fseek(file, offset, SEEK_SET) != 0) return false;
  if (std::fread(buffer.data(), 1, static_cast<std::size_t>(length), file) != static_cast<std::size_t>(length))
    return false;
  // Clears the padding each time, as a longer packet read earlier may have left its bytes there.
  std::memset(buffer.data() + length, 0, PACKET_PADDING);
  return true;
}

// ---- effects -------------------------------------------------------------------------------------

void audio_effect_run::begin(unit_rec& unit) {
  // Dropping the runs and clearing started makes apply set up each effect afresh, so no filter
  // history from an earlier pass leaks into the new one.
  runs_.clear();
  for (int k = 0; k < unit.aeffect_count && unit.aeffects; ++k) unit.aeffects[k].started = 0;
}

void audio_effect_run::apply(unit_rec& unit, int entry, int rate, int channels, int only) {
  if (!unit.aeffects || g_pcm_block_len <= 0) return;
  // runs_ runs parallel to unit.aeffects: run k belongs to effect k. Changing the order of the
  // effects during a pass would mix up their states.
  if (runs_.size() < static_cast<std::size_t>(unit.aeffect_count)) runs_.resize(unit.aeffect_count);
  const std::uint32_t at = static_cast<std::uint32_t>(entry);
  for (int k = 0; k < unit.aeffect_count; ++k) {
    if (only >= 0 && k != only) continue;
    aeffect_rec& e = unit.aeffects[k];
    // The range is half-open: end_entry itself is no longer affected.
    if (at < e.start_entry || at >= e.end_entry) continue;
    if (!e.started || !runs_[k]) {
      auto run = std::unique_ptr<running>(new (std::nothrow) running);
      if (!run) continue;
      run->copy = e;
      // The extra block stays with the record; the copy must not point to it. The filter taps are
      // copied into the run below instead.
      run->copy.extra = nullptr;
      run->copy.extra_len = 0;
      e.started = 1;
      e.position = 0;
      if (e.kind == AEFFECT_SOUND_FX && e.extra_len == ZARVMIX_PARAM_BYTES && e.extra) {
        auto& fx = zarvaudiofx_binding;
        if (fx.zarvmix_init && fx.zarvmix_set && fx.zarvmix_setdisp) {
          fx.zarvmix_init(rate, channels, 0);
          fx.zarvmix_set(*static_cast<const zarvmix_param_rec*>(e.extra));
          fx.zarvmix_setdisp(0);
        }
      }
      if (e.kind >= AEFFECT_BAND_PASS && e.kind <= AEFFECT_BAND_STOP && e.extra && e.extra_len >= 8) {
        // The tap count is the record's; the taps must be in its block.
        const int held = e.extra_len / 8;
        // A tap is an 8-byte double, so a block of 408 bytes holds 51; a record that claims 64 is
        // cut to 51.
        const int n = std::min({e.fx_index > 0 ? e.fx_index : held, held, AEFFECT_MAX_TAPS});
        fir_state& f = run->fir;
        try {
          f.taps.assign(static_cast<const double*>(e.extra), static_cast<const double*>(e.extra) + n);
          f.left.assign(n, 0.0);
          f.right.assign(n, 0.0);
          f.tap_count = n;
        } catch (const std::bad_alloc&) { f = fir_state{}; }
      }
      runs_[k] = std::move(run);
    }
    running& r = *runs_[k];
    const int range = e.end_byte - e.start_byte;
    for (int off = 0; off < g_pcm_block_len;) {
      const int left = g_pcm_block_len - off;
      // Pieces are 4096 bytes while more than 8192 remain, then the rest goes in one. 10000 bytes
      // are done as 4096 and 5904, which avoids a tiny last piece.
      const int piece = left - 4096 > 4096 ? 4096 : left;
      // The filter histories and e.position carry on across pieces and packets, so the effect runs
      // without a seam.
      aeffect_apply(r.copy, reinterpret_cast<short*>(g_pcm_block + off), piece, e.position, range, r.fir.taps.data(),
                    r.fir.tap_count, r.fir.left.data(), r.fir.right.data(), rate, channels);
      e.position += piece;
      off += piece;
    }
  }
}

void apply_video_effects(unit_rec& unit, int f, int time_ms, Crgbimage& picture, int only) {
  // Effects work on the same picture in table order, each on the result of the one before; only >=
  // 0 picks a single one.
  for (int k = 0; k < unit.veffect_count && unit.veffects; ++k) {
    if (only >= 0 && k != only) continue;
    veffect_rec& e = unit.veffects[k];
    if (f < e.start_frame || f >= e.end_frame) continue;
    if (!e.started) {
      e.started = 1;
      e.reserved_96 = 0;
    }
    // A second video is followed by time, so it gets the milliseconds since the unit's start;
    // other kinds get the frame's place in the range and the range's length.
    if (e.kind == VEFFECT_SECOND_VIDEO)
      veffect_apply(e, 0, picture, time_ms - unit.video_start_ms, 0);
    else
      veffect_apply(e, 0, picture, f - e.start_frame, e.end_frame - e.start_frame);
  }
}

// ---- the second video's frames --------------------------------------------------------------------

namespace {

// A malloc'd copy of the entries, the thumbnails kept only inside [first, end).
bool cache_entries(veffect_rec& e, const vidx_entry_rec* from, int n, int first, int end) {
  auto* entries = static_cast<vidx_entry_rec*>(std::calloc(static_cast<std::size_t>(n), sizeof(vidx_entry_rec)));
  if (!entries) return false;
  for (int j = 0; j < n; ++j) {
    entries[j] = from[j];
    // The source's thumbnail pointer is dropped before anything else: it belongs to the source,
    // and veffect_video_cache_free would free it.
    entries[j].thumb = nullptr;
    entries[j].thumb_len = 0;
    if (j < first || j >= end || from[j].thumb_len <= 0 || !from[j].thumb) continue;
    auto* copy = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(from[j].thumb_len)));
    // Without memory for one thumbnail, its entry is kept without a picture and the rest goes on.
    if (!copy) continue;
    std::memcpy(copy, from[j].thumb, static_cast<std::size_t>(from[j].thumb_len));
    entries[j].thumb = copy;
    entries[j].thumb_len = from[j].thumb_len;
  }
  e.extra = entries;
  e.extra_len = n;
  return true;
}

}  // namespace

int veffect_video_cache_load(int u, int k) {
  // Frees the old cache first, so loading again does not leak it. Open slots are searched before
  // the input files. Only an index file that cannot be opened gives -1; 0 may also mean that
  // nothing was cached, so test e.extra.
  veffect_video_cache_free(u, k);
  if (u < 0 || u >= g_unit_count || k < 0 || k >= g_unit_table[u].veffect_count) return 0;
  veffect_rec& e = g_unit_table[u].veffects[k];
  if (e.kind != VEFFECT_SECOND_VIDEO) return 0;
  for (int s = 0; s < SLOT_CAPACITY && g_slot_views; ++s) {
    const editslot_rec& slot = g_slot_table[s];
    slot_views views;
    if (slot.state != 1 || std::strcmp(slot.path, e.second_video_path) != 0 || !g_slot_views(s, views)) continue;
    if (views.video.video_count < 1) continue;
    cache_entries(e, views.video.video, views.video.video_count, e.param1, e.param2);
    return 0;
  }
  for (int i = 0; i < g_infile_count; ++i) {
    const infile_rec& f = g_infile_table[i];
    if (f.media_kind <= 10 || std::strcmp(f.path, e.second_video_path) != 0) continue;
    vidx_file index;
    // After any other read error, the entries that were read are still used.
    if (vidx_read(f.video_index_path, false, index) == INDEX_READ_OPEN) return -1;
    if (!index.entries.empty())
      cache_entries(e, index.entries.data(), static_cast<int>(index.entries.size()), e.param1, e.param2);
    return 0;
  }
  return 0;
}

// Uses std::free to match the calloc and malloc in cache_entries. The kind is tested because extra
// is an entry array only for a second video.
int veffect_video_cache_free(int u, int k) {
  if (u < 0 || u >= g_unit_count || k < 0 || k >= g_unit_table[u].veffect_count) return 0;
  veffect_rec& e = g_unit_table[u].veffects[k];
  if (e.kind != VEFFECT_SECOND_VIDEO || !e.extra) return 0;
  auto* entries = static_cast<vidx_entry_rec*>(e.extra);
  for (int j = 0; j < e.extra_len; ++j) std::free(entries[j].thumb);
  std::free(entries);
  e.extra = nullptr;
  e.extra_len = 0;
  return 0;
}

void veffect_video_cache_load_all(int u) {
  if (u < 0 || u >= g_unit_count) return;
  // Results are ignored, so one video that cannot be loaded does not keep the others from loading.
  for (int k = 0; k < g_unit_table[u].veffect_count; ++k) veffect_video_cache_load(u, k);
}

void veffect_video_cache_free_all(int u) {
  if (u < 0 || u >= g_unit_count) return;
  for (int k = 0; k < g_unit_table[u].veffect_count; ++k) veffect_video_cache_free(u, k);
}

// ---- pacing --------------------------------------------------------------------------------------

void wait_for_frame_time(unsigned long start_tick, int t, int& previous_t) {
  // Sleeps for what is left of the step between two frames: from 1000 to 1040 ms with 15 ms
  // already spent, 25 ms remain. The unsigned subtraction stays right when GetTickCount wraps. A
  // late frame is not waited for, and its delay is not made up later.
  const int wait = (t - previous_t) - static_cast<int>(GetTickCount() - start_tick);
  if (wait > 0) Sleep(static_cast<DWORD>(wait));
  previous_t = t;
}

// ---- silence --------------------------------------------------------------------------------------

int silence_clock::bytes_for(long long ms) {
  if (ms <= 0 || rate_ <= 0 || channels_ <= 0) return 0;
  // The carry keeps the part of a sample that a call cannot give, so rounding does not add up to
  // drift. At 44100 Hz, 33 ms give 1455300 thousandths: 1455 samples, 5820 bytes in stereo, with
  // 300 carried to the next call.
  const long long thousandths = ms * rate_ + carry_;
  carry_ = thousandths % 1000;
  return static_cast<int>(std::min<long long>(thousandths / 1000 * channels_ * 2, INT32_MAX));
}
