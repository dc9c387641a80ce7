// The media probe: the file's kind from its extension, then its figures
// from the library that reads that kind (zarvpmp, the SWF reader,
// zarvmp4decode, the FLV tags, zarvsplitter). Every refusal shows one
// message box that names the file.
#include "shared/player_file.h"

#include "shared/player_bindings.h"
#include "dshow_playback.h"
#include "engine_frame.h"
#include "midi_length.h"
#include "swf_playback.h"
#include "wav_playback.h"
#include "wmv_reader.h"

#include "bytes/byte_order.h"
#include "flash/swf_loader.h"
#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* NO_STREAMS = "文件%s:没有发现音视频编码信息";

// Text too long for its field is cut, and the field still ends with a zero byte.
void set_text(char* field, std::size_t size, const char* text) { std::snprintf(field, size, "%s", text); }
// Takes the size from the array itself. It does not accept a plain pointer, whose size would be
// unknown.
template <std::size_t N>
void set_text(char (&field)[N], const char* text) {
  set_text(field, N, text);
}

// The last n characters in upper case, or the whole path when it is shorter. With n = 4,
// "movie.rmvb" gives "RMVB" and "clip.flv" gives ".FLV". The cast is needed because toupper is
// undefined for negative char values.
std::string upper_tail(const char* path, std::size_t n) {
  const std::size_t len = std::strlen(path);
  std::string tail(path + (len > n ? len - n : 0));
  for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
  return tail;
}

// Hands the result back so that a probe can show its message and leave in one statement.
int refuse(const char* format, const char* path, int result) {
  player_message_format(format, path);
  return result;
}

// ---- MTV and AMV -----------------------------------------------------------------------

int probe_pmp(const char* path, player_file_rec* rec, bool mtv) {
  if (bind_zarvpmp() != 0) return -1;
  const zarvpmp_bindings& p = g_zarvpmp;
  int result = 0;
  // A failed init does not return at once: control still passes through the close and unbind at
  // the end, so each exit after the binding releases the library.
  if ((mtv ? p.mtv_init(path) : p.amv_init(path)) < 0) {
    result = refuse(NO_STREAMS, path, -1);
  } else {
    int width = 0, height = 0, video_rate = 0, sample_rate = 0, channels = 0, audio_rate = 0;
    double fps = 0, duration = 0;
    const int frames = mtv ? p.mtv_getvideo(&width, &height, &fps, &video_rate, &duration)
                           : p.amv_getvideo(&width, &height, &fps, &video_rate, &duration);
    if (mtv)
      p.mtv_getaudio(&sample_rate, &channels, &audio_rate);
    else
      p.amv_getaudio(&sample_rate, &channels, &audio_rate);
    // A damaged header may claim any size: the product in 64 bits, and no
    // picture larger than the engine takes.
    const bool accepted = static_cast<long long>(width) * height > 10 && stream_picture_fits(width, height) &&
                          frames > 1 && (!mtv || audio_rate > 10);
    // The record is filled only once the figures are accepted; a refused file leaves it as it was,
    // apart from the file size set by probe_media_file.
    if (!accepted) {
      result = refuse("文件%s:分析错误", path, -2);
    } else {
      set_text(rec->path, path);
      rec->width = width;
      rec->height = height;
      rec->frame_rate = fps;
      rec->sample_rate = sample_rate;
      rec->channels = channels;
      // This field holds the sum of the sound and picture rates, not the sound's alone.
      rec->audio_bit_rate = audio_rate + video_rate;
      // For these two kinds play_unit carries the number of pictures.
      rec->play_unit = frames;
      rec->seconds = int(duration);
      rec->type = mtv ? PLAYER_TYPE_MTV : PLAYER_TYPE_AMV;
      set_text(rec->type_name, mtv ? "MTV" : "AMV");
    }
  }
  if (mtv)
    p.mtv_close();
  else
    p.amv_close();
  unbind_zarvpmp();
  return result;
}

// ---- SWF -------------------------------------------------------------------------------

int probe_swf(const char* path, player_file_rec* rec) {
  swfparse_rec* swf = swf_parser_new();
  if (swf == nullptr) return refuse(NO_STREAMS, path, -1);
  // Set before the load so that a file without the matching tags is recognised afterwards: no
  // pictures fails the first check below, and a sound format of -1 stands for no sound.
  swf->video_codec = 0;
  swf->video_frames = 0;
  swf->sound_format = -1;
  g_swf_tag_count = 0;
  swf_load_file(swf, path);
  int result = 0;
  if (swf->video_frames < 1) {
    result = refuse("文件%s:没有发现视频编码信息", path, -1);
  } else if (swf->video_codec != 2) {
    result = refuse("不支持该文件%s:视频编码", path, -1);
  } else {
    set_text(rec->path, path);
    rec->width = swf->video_width;
    rec->height = swf->video_height;
    rec->frame_rate = swf->frame_rate;
    rec->play_unit = swf->video_frames;
    rec->sample_rate = swf->sound_rate;
    rec->channels = swf->sound_channels;
    // A movie without a sound stream head gets the format of no sound (-1),
    // which no engine path plays as sound.
    rec->audio_mode = swf->sound_format;
    rec->audio_figure = swf->sound_bits;
    // No sound (-1) and PCM (0) give the same type code; audio_mode, set above, tells them apart.
    // Without the lower limit, -1 would fall below the SWF codes.
    rec->type = PLAYER_TYPE_SWF + std::max(swf->sound_format, 0);
    set_text(rec->type_name, "SWF");
    // 300 pictures at 12 a second make 25 seconds. A rate of 0 gives 0 instead of a division by
    // zero.
    rec->seconds = swf->frame_rate > 0 ? int(swf->video_frames / swf->frame_rate) : 0;
  }
  // The needed figures have been copied into the record by now, so the parser and the file image
  // can go.
  swf_parser_free(swf);
  swf_free_image();
  g_swf_tag_count = 0;  // the entries pointed into the freed image
  return result;
}

// ---- MP4 and 3GP -----------------------------------------------------------------------

int probe_mp4(const char* path, player_file_rec* rec) {
  if (bind_zarvmp4decode() != 0) return -1;
  const zarvmp4decode_bindings& m = g_zarvmp4decode;
  if (m.mp4de_init(path) < 0) {
    unbind_zarvmp4decode();
    return refuse(NO_STREAMS, path, -1);
  }
  // A kind of 0 means no usable track; otherwise it is the codec's place in the tables below,
  // counted from 1.
  int video_kind = 0, audio_kind = 0, video_track = 0, audio_track = 0;
  const int tracks = m.mp4_gettracknum();
  for (int t = 0; t < tracks; ++t) {
    char type[5] = {}, codec[5] = {};
    // A track the library cannot describe is passed over and the others are still looked at.
    if (m.mp4_gettrackinfo(t, type, codec) < 0) continue;
    static const char* const video_codecs[] = {"s263", "mp4v", "avc1"};
    static const char* const sound_codecs[] = {"samr", "sawb", "mp4a"};
    // Both the handler type and the codec must match. When several tracks qualify, the last one
    // replaces those before it.
    for (int k = 0; k < 3; ++k) {
      if (std::strcmp(type, "vide") == 0 && std::strcmp(codec, video_codecs[k]) == 0) {
        video_kind = k + 1;
        video_track = t;
      }
      if (std::strcmp(type, "soun") == 0 && std::strcmp(codec, sound_codecs[k]) == 0) {
        audio_kind = k + 1;
        audio_track = t;
      }
    }
  }
  double video_ms = 0, audio_ms = 0;
  if (video_kind > 0) {
    unsigned char config[1024];
    int width = 0, height = 0, rate = 0;
    double fps = 0;
    m.mp4_getvideo(&width, &height, &fps, &rate, &video_ms, config);
    rec->width = width;
    rec->height = height;
    rec->frame_rate = fps;
    rec->video_bit_rate = rate;
    // Starts the total with the picture rate; the sound rate is added below. 300000 and 64000 end
    // up as 364000. A file without pictures starts from 0, not from what the record held.
    rec->audio_bit_rate = rate;
  }
  if (audio_kind > 0) {
    int channels = 0, sample_rate = 0, rate = 0;
    m.mp4_getaudio(&channels, &sample_rate, &rate, &audio_ms);
    rec->sample_rate = sample_rate;
    rec->channels = audio_kind <= 2 ? 1 : channels;  // AMR is mono
    rec->audio_bit_rate = (video_kind > 0 ? rec->audio_bit_rate : 0) + rate;
  }
  // The library is let go before the verdict, so the refusal below has nothing to release. What
  // follows uses copied values.
  m.mp4de_close();
  unbind_zarvmp4decode();
  if (video_kind == 0 && audio_kind == 0) return refuse(NO_STREAMS, path, -1);
  set_text(rec->path, path);
  // The library's durations are in milliseconds. The pictures' length counts when there are
  // pictures, otherwise the sound's.
  rec->seconds = int((video_kind > 0 ? video_ms : audio_ms) * 0.001);
  // For MP4 these general fields carry other things: play_unit the sound kind, begin and
  // video_frames the picture track, audio_entries the sound track. Code that reads them must look
  // at the type first.
  rec->play_unit = audio_kind;
  rec->begin = video_track;
  rec->video_frames = video_track;
  rec->audio_entries = audio_track;
  // avc1 with mp4a gives 256 x 3 + 3 = 771 above the base; mp4v without usable sound gives 512.
  rec->type = PLAYER_TYPE_MP4 + 256 * video_kind + audio_kind;
  set_text(rec->type_name, "MP4");
  return 0;
}

// ---- FLV -------------------------------------------------------------------------------

int probe_flv(const char* path, player_file_rec* rec) {
  // Clears what an earlier probe may have left in the record, since a file without sound tags sets
  // none of the sound figures below.
  rec->width = rec->height = rec->seconds = 0;
  rec->frame_rate = 0;
  rec->video_bit_rate = rec->video_frames = 0;
  rec->sample_rate = 0;
  rec->channels = 0;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return refuse("暂时不支持文件%s:的FLV视频编码", path, -3);
  unsigned char head[9];
  if (std::fread(head, 1, 9, f) != 9 || std::memcmp(head, "FLV", 3) != 0 || head[3] != 1) {
    std::fclose(f);
    return refuse("文件%s:不是FLASH 的FLV编码文件", path, -3);
  }
  // The codec stays -1 until a picture tag is met, so a file with sound alone is turned down by
  // the codec check further on.
  int codec = -1, sound_format = 0, video_tags = 0, audio_tags = 0;
  long long last_timestamp = 0;
  long at = long(read_be32(head + 5));
  // Walks the whole file, because the length is known only from the last tag. Seeking past the end
  // can succeed; it is the short read that ends the loop.
  while (std::fseek(f, at, SEEK_SET) == 0) {
    unsigned char tag[16];
    if (std::fread(tag, 1, 15, f) != 15) break;
    const int type = tag[4];
    const long size = long(read_be24(tag + 5));
    // Taken from tags of every type, so the last one in the file gives the length. The byte at 11
    // holds the top 8 bits of the time.
    last_timestamp = long(read_be24(tag + 8)) | (long(tag[11]) << 24);
    unsigned char first = 0;
    const bool has_body = size > 0 && std::fread(&first, 1, 1, f) == 1;
    if (type == 9 && has_body) {
      // The first picture tag decides the codec: the low 4 bits of its first byte.
      if (video_tags++ == 0) codec = first & 0x0F;
    } else if (type == 8 && has_body) {
      if (audio_tags++ == 0) {
        // Raised by one so that 0 can stand for no sound; the engine takes the one off again. A
        // first byte of 2F (hex) gives 2 + 1 = 3, 44100 Hz, 16 bits and stereo.
        sound_format = (first >> 4) + 1;
        static const int rates[4] = {5500, 11025, 22050, 44100};
        rec->sample_rate = rates[(first >> 2) & 3];
        rec->channels = (first & 1) ? 2 : 1;
        rec->audio_figure = (first & 2) ? 16 : 8;
      }
    }
    at += 15 + size;
  }
  std::fclose(f);
  if (video_tags == 0 && audio_tags == 0) return refuse(NO_STREAMS, path, -1);
  if (codec != 2 && codec != 3) return refuse("暂时不支持文件%s:的FLV视频编码", path, -3);
  if (audio_tags > 0 && rec->audio_figure == 8) return refuse("暂时不支持文件%s:是8位 的FLV音频编码", path, -3);
  set_text(rec->path, path);
  set_text(rec->type_name, "FLV");
  rec->seconds = int(last_timestamp / 1000);
  rec->play_unit = audio_tags + 1;
  // Codec 2 with MP3 sound gives 2 x 256 + 3 = 515 above the base, which flv_play_thread takes
  // apart again. Both sides must change together.
  rec->type = PLAYER_TYPE_FLV + 256 * codec + (audio_tags > 0 ? sound_format : 0);
  return 0;
}

// ---- the filter-graph kinds ------------------------------------------------------------

// This platform has no filter graphs: the probe ends as it does where
// none can be made.
// An ASF file's pictures counted sample by sample: the frame count, and the
// frame rate over the seconds. A file the reader cannot open keeps the
// graph's figures (after an empty message box).
void count_asf_frames(const char* path, player_file_rec* rec) {
  // Runs after the graph's figures are in the record, and replaces the frame count and rate only
  // when the counting succeeds.
  Cwmvreader reader;
  reader.set_range(0, 0, 1, 0, 1, 1);
  if (reader.open(path) != S_OK) {
    MessageBoxA(nullptr, "", "", MB_OK);
    return;
  }
  if (reader.count_samples() == S_OK) {
    rec->video_frames = reader.result;
    // 3000 samples over 120 seconds give 25 a second. With a length of 0 the graph's rate stays.
    if (rec->seconds > 0) rec->frame_rate = double(reader.result) / rec->seconds;
  }
  reader.close();
}

// The figures of an ASF, RM or MOV file from the platform's filter graphs:
// the picture graph's, then the sound graph's; which of the two succeed
// gives the type code's marks.
int probe_filter_graph(const char* path, player_file_rec* rec) {
  // Kinds: 3 is ASF, 1 is RM, 2 is everything else that is sent here, such as MOV and QT. RM is
  // searched for in four characters because a two-letter extension does not fill three.
  const std::string ext = upper_tail(path, 3), tail = upper_tail(path, 4);
  const int kind = ext == "WMA" || ext == "WMV" || ext == "ASF"             ? 3
                   : tail.find("RM") != std::string::npos || tail == "RMVB" ? 1
                                                                            : 2;
  if (platform_file_length(path) < 100) return refuse("文件%s:打开多媒体文件出错", path, -1);
  set_text(rec->path, path);
  rec->width = rec->height = rec->video_bit_rate = 0;
  rec->frame_rate = 0;
  rec->video_frames = 0;
  rec->sample_rate = 0;
  rec->channels = 0;
  int v = 0;
  Cdshowvideo video;
  BITMAPINFOHEADER picture{};
  int seconds = 0, duration = 0, bit_rate = 0;
  float fps = 0;
  const int r = video.probe(path, &picture, &seconds, &duration, &bit_rate, &fps);
  // These two results end the probe. Any other failure goes on to the sound graph, since a file
  // with sound alone has no pictures to find but can still be played.
  if (r == DSHOW_NO_GRAPH) {
    player_message("加载多媒体播放组件失败");
    return -1;
  }
  if (r == DSHOW_NO_SOURCE) {
    player_message("系统没有安装该文件的相关解码软件,多媒体文件不支持");
    return -2;
  }
  if (r == 0) {
    rec->width = picture.biWidth;
    rec->height = picture.biHeight;
    rec->frame_rate = fps;
    rec->video_bit_rate = bit_rate;
    rec->seconds = seconds;
    rec->video_frames = int(video.frame_count);
    v = PLAYER_TYPE_MARK_VIDEO;
    // Must come after the seconds are set: the new frame rate is divided by them.
    if (kind == 3) count_asf_frames(path, rec);
  }
  Cdshowaudio audio;
  WAVEFORMATEX sound{};
  int sound_seconds = 0;
  const int a = audio.probe(path, &sound, &sound_seconds, &duration);
  const int base = kind == 3 ? PLAYER_TYPE_ASF : kind == 1 ? PLAYER_TYPE_RM : PLAYER_TYPE_MOV;
  set_text(rec->type_name, kind == 3 ? "ASF/WMV/WMA" : kind == 1 ? "RM/RMVB" : "MOV/MP4/QT");
  // When both graphs succeed, the sound's length replaces the pictures'. For sound alone v is
  // still 0, so the type carries just the sound mark.
  if (a == 0) {
    rec->channels = sound.nChannels;
    rec->sample_rate = sound.nSamplesPerSec;
    rec->seconds = sound_seconds;
    rec->type = base + v + PLAYER_TYPE_MARK_SOUND;
    return 0;
  }
  // Pictures without usable sound are accepted, with the picture mark alone.
  if (r == 0) {
    rec->type = base + v;
    return 0;
  }
  // Both graphs found the format unusable, so the file itself is blamed. When the sound graph
  // failed in another way, the last message speaks of a missing decoder instead.
  if (a == DSHOW_BAD_FORMAT && r == DSHOW_BAD_FORMAT)
    return refuse("分析多媒体文件错误 多媒体文件[%s]无音视频信息，无法播放", path, -2);
  if (a == DSHOW_BAD_FORMAT) return refuse("文件[%s]无音视频信息，无法播放", path, -2);
  return refuse("文件[%s]没有安装相关解码软件", path, -2);
}

// ---- the stream probe library ----------------------------------------------------------

// A WAVE file describes itself by its header (the filter graph that would
// describe it is not on this platform); its type code sends it through the
// stream probe to the WAV engine.
int probe_wave(const char* path, player_file_rec* rec) {
  wav_layout layout;
  int channels = 0;
  WAVEFORMATEX fmt{};
  // The header is read straight from the file, not through the stream library that recognised it.
  if (wav_read_header(path, &channels, &fmt, &layout) < 0) return refuse("文件%s:不确定文件类型错", path, -2);
  set_text(rec->path, path);
  rec->channels = channels;
  rec->sample_rate = fmt.nSamplesPerSec;
  rec->seconds = wav_seconds(layout);
  rec->type = PLAYER_TYPE_WAVE;
  set_text(rec->type_name, "其他");
  return 0;
}

// A MIDI file is synthesised by the player itself: its header is enough
// here, the MIDI player reads the rest when it plays.
int probe_midi(const char* path, player_file_rec* rec) {
  // Songs are small; a file of more than 16 MB is timed by its first 16 MB.
  std::vector<std::uint8_t> song(std::size_t(std::clamp<std::int64_t>(platform_file_length(path), 0, 16 << 20)));
  std::FILE* f = std::fopen(path, "rb");
  // Cut to the bytes really read. A file that cannot be opened leaves the song empty, and the
  // length check below refuses it.
  song.resize(f != nullptr ? std::fread(song.data(), 1, song.size(), f) : 0);
  if (f != nullptr) std::fclose(f);
  const BYTE* head = song.data();
  // The smallest song has an 8-byte chunk head and 6 bytes of header data, 14 in all. Bytes 4 to 7
  // are that length, high byte first, and must read 0, 0, 0, 6.
  if (song.size() < 14 || std::memcmp(head, "MThd", 4) != 0 || head[7] != 6 || head[4] != 0 || head[5] != 0 ||
      head[6] != 0)
    return refuse("文件%s:不确定文件类型错", path, -2);
  set_text(rec->path, path);
  // Fixed figures, not read from the file: a MIDI song holds notes, not samples.
  rec->channels = 2;
  rec->sample_rate = 44100;
  rec->seconds = int(midi_song_seconds(song.data(), int(song.size())));
  rec->type = PLAYER_TYPE_MIDI;
  set_text(rec->type_name, "其他");
  return 0;
}

// Needs the file already opened by probe_stream: the figures are read from the splitter's current
// stream, and path is used for the record and the message.
int probe_avi(const char* path, player_file_rec* rec) {
  const zarvsplitter_bindings& s = g_zarvsplitter;
  set_text(rec->path, path);
  set_text(rec->type_name, "MPEG4 AVI");
  rec->type = PLAYER_TYPE_MPEG4_AVI;
  rec->video_frames = s.get_mpeg4_vindex_num();
  rec->audio_entries = s.get_mpeg4_aindex_num();
  rec->audio_bit_rate = 0;
  s.get_mpeg4_video(&rec->avi_video);
  s.get_mpeg4_audio(&rec->avi_audio);
  rec->frame_rate = rec->avi_video.fps;
  rec->width = rec->avi_video.width;
  rec->height = rec->avi_video.height;
  // Has to stand before the two divisions below. The record is partly filled by then, so a caller
  // must go by the result and not by the fields.
  if (rec->frame_rate == 0) return refuse("文件%s:MPEG4分析属性错", path, -4);
  // At 25 pictures a second this is 1200 / 25 = 48.
  rec->play_unit = int(1200 / rec->frame_rate);
  rec->seconds = int(rec->video_frames / rec->frame_rate);
  rec->sample_rate = rec->avi_audio.sample_rate;
  rec->audio_mode = rec->channels = rec->avi_audio.channels;
  rec->file_size = s.mux_get_filelen();
  return 0;
}

// Like probe_avi, reads the stream that probe_stream has opened. The kind is also the index into
// names, so the caller's range check from SPLITTER_TS to SPLITTER_ES must stay.
int probe_mpeg(const char* path, player_file_rec* rec, int kind) {
  const zarvsplitter_bindings& s = g_zarvsplitter;
  static const char* const names[] = {"MPEG2 TS", "MPEG1/2 PS", "MPEG1/2 PES", "MPEG1/2 ES"};
  set_text(rec->path, path);
  set_text(rec->type_name, names[kind]);
  rec->play_unit = s.mux_play_num();
  rec->seconds = s.mux_play_time();
  rec->file_size = s.mux_get_filelen();
  rec->begin = s.mux_get_begin();
  const int am = s.mux_get_audio_mode(), vm = s.mux_get_video_mode();
  // -1 means that no engine code has been found yet; the end of the function settles such streams.
  int type = -1;
  if (kind == SPLITTER_TS) type = PLAYER_TYPE_MPEG_TS;
  if (kind == SPLITTER_PS)
    type = am == SPLITTER_AUDIO_MPEG ? PLAYER_TYPE_MPEG_PS : (am == SPLITTER_AUDIO_AC3 ? PLAYER_TYPE_MPEG_PS_AC3 : -1);
  if (kind == SPLITTER_PES) type = PLAYER_TYPE_MPEG_PS;
  if (kind == SPLITTER_ES) {
    if (vm == SPLITTER_VIDEO_MPEG && am == SPLITTER_AUDIO_NONE) type = PLAYER_TYPE_MPEG_VIDEO_ES;
    if (am == SPLITTER_AUDIO_MPEG) type = PLAYER_TYPE_MPEG_AUDIO_ES;
    if (am == SPLITTER_AUDIO_AC3) type = PLAYER_TYPE_AC3_ES;
  }
  if (type == PLAYER_TYPE_MPEG_VIDEO_ES) player_message_format("文件%s:无音频的多媒体文件", path);
  // Zeroed first, so that figures the library does not fill in are stored as 0.
  mpeg_video_desc_rec video{};
  s.mux_get_video_disp(&video);
  rec->frame_rate = video.frame_rate;
  rec->video_bit_rate = video.bit_rate;
  rec->width = video.width;
  rec->height = video.height;
  rec->aspect = int(video.aspect);
  rec->vbv_size = video.vbv_size;
  // An estimate from length and rate, not a count: 60 seconds at 29.97 give 1798.
  rec->video_frames = int(rec->seconds * video.frame_rate);
  mpeg_audio_desc_rec audio{};
  ac3_desc_rec ac3{};
  s.mux_get_audio_disp(&audio);
  s.mux_get_ac3_disp(&ac3);
  // A bit rate above 0 is the sign that a description is present, and MPEG audio goes before AC-3.
  // audio_figure is the layer for MPEG audio and 0 for AC-3.
  if (audio.bit_rate > 0) {
    rec->audio_mode = audio.channels;
    rec->audio_bit_rate = audio.bit_rate;
    rec->audio_figure = audio.layer;
    rec->sample_rate = audio.sample_rate;
  } else if (ac3.bit_rate > 0) {
    rec->audio_bit_rate = ac3.bit_rate;
    rec->sample_rate = ac3.sample_rate;
    rec->audio_mode = ac3.acmod;
    rec->audio_figure = 0;
  } else {
    return refuse("文件%s:无音频格式的多媒体文件", path, -1);
  }
  rec->channels = rec->audio_mode;
  // Audio that is neither MPEG audio nor AC-3 (DTS, LPCM) in a program or
  // elementary stream: the MPEG engine plays its pictures.
  rec->type = type >= 0 ? type : PLAYER_TYPE_MPEG_PS;
  return 0;
}

int probe_stream(const char* path, player_file_rec* rec) {
  const zarvsplitter_bindings& s = g_zarvsplitter;
  // The library stays bound when the probe ends, so a later probe finds the module set and skips
  // the binding.
  if (s.module == nullptr && bind_zarvsplitter() != 0) return -1;
  s.mux_init();
  if (s.open_stream(path) < 0) return refuse("文件%s:打开多媒体文件出错", path, -1);
  // The stream's content decides from here on, not the extension. The WAVE and MIDI kinds are
  // tested before the check for negative values.
  const int kind = s.mux_get_main_stream();
  int result;
  if (kind == SPLITTER_WAVE)
    result = probe_wave(path, rec);
  else if (kind == SPLITTER_MIDI)
    result = probe_midi(path, rec);
  else if (kind < 0)
    result = refuse("文件%s:不确定文件类型错", path, -2);
  else if (kind == SPLITTER_AVI)
    result = probe_avi(path, rec);
  else if (kind >= SPLITTER_TS && kind <= SPLITTER_ES)
    result = probe_mpeg(path, rec, kind);
  else
    result = refuse("文件%s:无法识别的多媒体文件错", path, -8);
  // A rate below 500 is taken to be in kHz: 48 becomes 48000, while 44100 stays as it is.
  if (result == 0 && (kind == SPLITTER_AVI || kind <= SPLITTER_ES) && rec->sample_rate < 500) rec->sample_rate *= 1000;
  return result;
}

}  // namespace

// Entry point: the extension picks the probe, and names that match no test go to probe_stream,
// which looks at the content. 0 means the record is filled; negative values are refusals.
int probe_media_file(const char* path, player_file_rec* rec) {
  if (path == nullptr || rec == nullptr) return -1;
  const std::string ext = upper_tail(path, 3), tail = upper_tail(path, 4);
  // Lengths beyond what an int holds are stored as INT32_MAX, and a negative one as 0. The AVI and
  // MPEG probes later replace this with the splitter's own length.
  rec->file_size = int(std::clamp<std::int64_t>(platform_file_length(path), 0, INT32_MAX));
  int result;
  if (ext == "MTV" || ext == "AMV")
    result = probe_pmp(path, rec, ext == "MTV");
  else if (ext == "SWF")
    result = probe_swf(path, rec);
  else if (ext == "MP4" || ext == "3GP")
    result = probe_mp4(path, rec);
  else if (ext == "FLV")
    result = probe_flv(path, rec);
  else if (tail.find("RM") != std::string::npos || tail.find("QT") != std::string::npos || ext == "MOV" ||
           ext == "RMA" || ext == "WMA" || ext == "WMV" || ext == "ASF")
    result = probe_filter_graph(path, rec);
  else
    result = probe_stream(path, rec);
  if (result != 0) return result;
  // Copied on success only, so a refused file does not change type_copy.
  rec->type_copy = rec->type;
  return 0;
}

// Returns 0, not true, when the file is there. The test is opening it for reading, so a file that
// exists but cannot be read gives -1 as well.
int file_exists(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return -1;
  std::fclose(f);
  return 0;
}
