#include "demux.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio_split.h"
#include "bytes/byte_order.h"
#include "mpeg2_binding.h"
#include "psvideo_state.h"
#include "video_decode.h"

namespace {

constexpr int TS_PACKET = 188;

// ---- PES headers, possibly cut by a chunk end -------------------------------
//
// A header is read from the chunk in place; when the chunk ends inside it,
// its bytes are kept in header_store and the next chunk completes it there.
class header_reader {
public:
  header_reader(psvideo_state_rec& s, const uint8_t*& buf, const uint8_t* end, bool from_store)
      : s_(s), buf_(buf), end_(end), in_store_(from_store), have_(from_store ? s.pending_bytes : 0) {}

  // Makes the first n header bytes readable through data(); false when the
  // chunk ended first (the bytes are then saved for the next chunk).
  bool need(int n) {
    if (in_store_) {
      while (have_ < n && buf_ < end_) s_.header_store[have_++] = *buf_++;
      if (have_ < n) return save_in_store();
      return true;
    }
    if (end_ - buf_ >= n) return true;
    have_ = static_cast<int>(end_ - buf_);
    std::memcpy(s_.header_store, buf_, static_cast<size_t>(have_));
    buf_ = end_;
    in_store_ = true;
    return save_in_store();
  }
  const uint8_t* data() const { return in_store_ ? s_.header_store : buf_; }
  // The header of n bytes (all of them made readable) is done with.
  void consume(int n) {
    if (in_store_) {
      in_store_ = false;  // buf is already past the bytes taken
      have_ = 0;
    } else {
      buf_ += n;
    }
  }
  // Drops the header's first byte (a start code search goes on one further).
  void drop_first() {
    if (in_store_) {
      std::memmove(s_.header_store, s_.header_store + 1, static_cast<size_t>(--have_));
      if (have_ == 0) in_store_ = false;
    } else {
      ++buf_;
    }
  }

private:
  bool save_in_store() {
    s_.pes_state = PES_HEADER;
    s_.pending_bytes = have_;
    return false;
  }
  psvideo_state_rec& s_;
  const uint8_t*& buf_;
  const uint8_t* end_;
  bool in_store_;
  int have_;
};

// The time stamp of a video PES goes with its payload to the decoder, that
// of an audio PES to the splitter.
void note_pts(bool video, uint32_t pts) {
  if (video) {
    video_decode_pts(pts);
  } else {
    audio_split_note_pts(pts);
  }
}

// Length of a video or MPEG audio PES header; 0 when the chunk ended
// inside it.
int pes_header_length(header_reader& h, bool video) {
  if (!h.need(7)) return 0;
  if ((h.data()[6] & 0xC0) == 0x80) {
    if (!h.need(9)) return 0;
    const int len = 9 + h.data()[8];
    if (!h.need(len)) return 0;
    if ((h.data()[7] & 0x80) && len >= 14) note_pts(video, pes_time_stamp(h.data() + 9));
    return len;
  }
  int len = 7;
  while (h.data()[len - 1] == 0xFF) {
    ++len;
    if (!h.need(len)) return 0;
    if (len > 23) {
      std::fputs("too much stuffing\n", stderr);
      break;
    }
  }
  if ((h.data()[len - 1] & 0xC0) == 0x40) {
    len += 2;
    if (!h.need(len)) return 0;
  }
  const int marker = len - 1;
  const int nibble = h.data()[marker] >> 4;
  len += nibble == 2 ? 4 : nibble == 3 ? 9 : 0;
  if (!h.need(len)) return 0;
  if (h.data()[marker] & 0x20) note_pts(video, pes_time_stamp(h.data() + marker));
  return len;
}

void pass_video(const uint8_t* from, const uint8_t* to) {
  if (psv().play_mode != PSVIDEO_PLAY_NO_VIDEO && to > from) video_decode(from, to);
}

void pass_audio(const uint8_t* from, const uint8_t* to) {
  if (to <= from) return;
  // The splitter gets a copy of its own.
  std::vector<uint8_t> copy(from, to);
  mpa_frame_split(copy.data(), static_cast<int>(copy.size()));
}

void pass_ac3(const uint8_t* start6, const uint8_t* from, const uint8_t* to) {
  std::vector<uint8_t> copy;
  copy.reserve(static_cast<size_t>(to - from) + 6);
  if (start6) copy.insert(copy.end(), start6, start6 + 6);
  copy.insert(copy.end(), from, to);
  ac3_pes_split(copy.data(), static_cast<int>(copy.size()));
}

void fatal_stream_error(int status, const char* text) {
  psvideo_status(status);
  psvideo_error_box(text);
  psv().stream_failed = true;
}

// Payload of a video or audio PES (bytes owed by the packet).
// Returns true when the chunk is used up.
bool take_payload(const uint8_t*& buf, const uint8_t* end, int bytes, bool video) {
  psvideo_state_rec& s = psv();
  const int pid = video ? s.video_pid : s.audio_pid;
  if (pid != 0 || bytes > end - buf) {
    video ? pass_video(buf, end) : pass_audio(buf, end);
    s.pes_state = video ? PES_VIDEO_DATA : PES_AUDIO_DATA;
    s.pending_bytes = bytes - static_cast<int>(end - buf);
    return true;
  }
  if (bytes > 0) {
    video ? pass_video(buf, buf + bytes) : pass_audio(buf, buf + bytes);
    buf += bytes;
  }
  return false;
}

// Continues a payload owed by the previous chunk; true when the chunk is
// used up.
bool continue_payload(const uint8_t*& buf, const uint8_t* end) {
  psvideo_state_rec& s = psv();
  const int state = s.pes_state;
  const bool ts = s.video_pid != 0 || s.audio_pid != 0;
  const int pid = state == PES_VIDEO_DATA ? s.video_pid : s.audio_pid;
  const int avail = static_cast<int>(end - buf);
  const bool all = state == PES_SKIP ? (ts || s.pending_bytes > avail) : (pid != 0 || s.pending_bytes > avail);
  const int n = all ? avail : std::max(0, s.pending_bytes);
  switch (state) {
    case PES_VIDEO_DATA: pass_video(buf, buf + n); break;
    case PES_AUDIO_DATA: pass_audio(buf, buf + n); break;
    case PES_AC3_DATA: pass_ac3(nullptr, buf, buf + n); break;
    default: break;
  }
  s.pending_bytes -= n;
  buf += n;
  return all;
}

enum step_result { STEP_GO_ON, STEP_RETURN, STEP_PROGRAM_END };

// The byte after a pack start code: an MPEG-2 or an MPEG-1 pack header.
bool is_pack_start(uint8_t b4) { return (b4 & 0xC0) == 0x40 || (b4 & 0xF0) == 0x20; }

// Reads one header at buf (or completes the one in header_store) and acts
// on it.
step_result pes_step(const uint8_t*& buf, const uint8_t* end, bool from_store, bool ts) {
  psvideo_state_rec& s = psv();
  header_reader h(s, buf, end, from_store);
  for (;;) {
    if (!h.need(4)) return STEP_RETURN;
    const uint8_t* p = h.data();
    if (p[0] == 0 && p[1] == 0 && p[2] == 1 && !s.seek_pack) break;
    if (p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xBA) {
      if (!h.need(5)) return STEP_RETURN;
      if (is_pack_start(h.data()[4])) break;
    }
    if (ts) {
      s.pes_state = PES_SKIP;
      return STEP_RETURN;
    }
    s.seek_pack = s.packs_seen;
    h.drop_first();
  }
  const int id = h.data()[3];
  if (ts && !((id >= 0xE0 && id <= 0xEF) || (id >= 0xC0 && id <= 0xDF) || id == 0xBD)) {
    fatal_stream_error(PSVIDEO_STATUS_TS_ANALYSIS, "MPEG2 TS流分析错误，应用退出");
    return STEP_RETURN;
  }
  if (id == 0xB9) {
    h.consume(4);
    return STEP_PROGRAM_END;
  }
  if (id == 0xBA) {
    if (!h.need(12)) return STEP_RETURN;
    const uint8_t b4 = h.data()[4];
    if ((b4 & 0xC0) == 0x40) {
      if (!h.need(14)) return STEP_RETURN;
      const int len = 14 + (h.data()[13] & 7);
      if (!h.need(len)) return STEP_RETURN;
      h.consume(len);
    } else if ((b4 & 0xF0) == 0x20) {
      h.consume(12);
    } else {
      fatal_stream_error(PSVIDEO_STATUS_PACK_HEADER, "AC3分析错误，应用退出");
      return STEP_RETURN;
    }
    s.packs_seen = true;
    s.seek_pack = false;
    return STEP_GO_ON;
  }
  if ((id >= 0xE0 && id <= 0xEF) || (id >= 0xC0 && id <= 0xDF)) {
    const bool video = id >= 0xE0;
    const int hlen = pes_header_length(h, video);
    if (hlen == 0) return STEP_RETURN;
    const int bytes = 6 + read_be16(h.data() + 4) - hlen;
    h.consume(hlen);
    return take_payload(buf, end, bytes, video) ? STEP_RETURN : STEP_GO_ON;
  }
  if (id == 0xBD) {
    if (!h.need(6)) return STEP_RETURN;
    uint8_t start6[6];
    std::memcpy(start6, h.data(), 6);
    const int bytes = read_be16(start6 + 4);
    h.consume(6);
    if (s.audio_pid != 0 || bytes > end - buf) {
      pass_ac3(start6, buf, end);
      s.pes_state = PES_AC3_DATA;
      s.pending_bytes = bytes - static_cast<int>(end - buf);
      return STEP_RETURN;
    }
    if (bytes > 0) {
      pass_ac3(start6, buf, buf + bytes);
      buf += bytes;
    }
    return STEP_GO_ON;
  }
  if (id < 0xB9) {
    h.consume(4);
    return STEP_GO_ON;
  }
  if (!h.need(6)) return STEP_RETURN;
  const int skip = read_be16(h.data() + 4);
  h.consume(6);
  if (skip > end - buf) {
    s.pes_state = PES_SKIP;
    s.pending_bytes = skip - static_cast<int>(end - buf);
    return STEP_RETURN;
  }
  buf += skip;
  return STEP_GO_ON;
}

// ---- transport streams --------------------------------------------------------

// Offset of a packet's payload; beyond the packet when the adaptation
// field leaves none.
int payload_offset(const uint8_t* packet) { return (packet[3] & 0x20) ? 5 + packet[4] : 4; }

// Start of a PAT or PMT section in the packet (the table_id byte), or -1
// when the section header would lie outside the packet.
int section_start(const uint8_t* packet) {
  const int p = (packet[3] & 0x20) ? packet[4] + 1 : packet[4];
  return 5 + p + 3 <= TS_PACKET ? 5 + p : -1;
}

void read_pat(const uint8_t* packet) {
  psvideo_state_rec& s = psv();
  const int at = section_start(packet);
  if (at < 0 || packet[at] != 0) return;
  const int section_length = ((packet[at + 1] & 0x0F) << 8) | packet[at + 2];
  const int table_bytes = section_length - 9;
  if (table_bytes < 0 || table_bytes >= 180) return;
  s.program_count = 0;
  // Entries are read only as far as the packet holds them.
  const int first = at + 8;
  const int entries = std::min(table_bytes / 4, (TS_PACKET - first) / 4);
  for (int i = 0; i < entries && s.program_count < PSVIDEO_MAX_PROGRAMS; ++i) {
    const uint8_t* e = packet + first + 4 * i;
    if (read_be16(e) != 0) s.programs[s.program_count++] = read_be16(e + 2) & 0x1FFF;
  }
  if (s.program_count > 0 && s.pmt_pid == 0) {
    s.pmt_pid = s.programs[0];
    s.program_try = 0;
  }
}

// True when the PMT gave a video PID.
bool read_pmt(const uint8_t* packet) {
  psvideo_state_rec& s = psv();
  const int at = section_start(packet);
  if (at < 0 || packet[at] != 2 || at + 12 > TS_PACKET) return false;
  const int section_length = ((packet[at + 1] & 0x0F) << 8) | packet[at + 2];
  const int info_length = ((packet[at + 10] & 0x0F) << 8) | packet[at + 11];
  int pos = at + 12 + info_length;
  int remaining = section_length - info_length - 9;
  s.video_pid = 0;
  s.audio_pid = 0;
  bool found = false;
  // The loop stays inside the section (less its CRC) and inside the packet.
  while (remaining > 4 && pos + 5 <= TS_PACKET) {
    const int type = packet[pos];
    const int pid = read_be16(packet + pos + 1) & 0x1FFF;
    const int es_info = read_be16(packet + pos + 3) & 0x0FFF;
    if (type == 1 || type == 2) {
      s.video_pid = pid;
      if (pid != 0) {
        s.stream_mode = PSVIDEO_TS_KNOWN_PIDS;
        found = true;
      }
    } else if (type == 3) {
      s.audio_pid = pid;
    }
    remaining -= 5 + es_info;
    pos += 5 + es_info;
  }
  if (!found && s.program_try + 1 < s.program_count) s.pmt_pid = s.programs[++s.program_try];
  return found;
}

void ts_video_packet(const uint8_t* packet) {
  const int off = payload_offset(packet);
  if (off > TS_PACKET) return;
  if (packet[3] & 0x10) pes_demux(packet + off, packet + TS_PACKET, (packet[1] & 0x40) ? 1 : 0);
}

int transport_packets(const uint8_t* data, int len, int mode) {
  psvideo_state_rec& s = psv();
  const int n = len / TS_PACKET;
  for (int i = 0; i < n && !s.stream_failed; ++i) {
    const uint8_t* packet = data + i * TS_PACKET;
    if (packet[0] != 0x47) return -2;
    const int pid = ((packet[1] & 0x1F) << 8) | packet[2];
    if (mode == PSVIDEO_TS_KNOWN_PIDS) {
      if (pid == s.video_pid) {
        ts_video_packet(packet);
      } else if (pid == s.audio_pid && s.audio_available) {
        ts_audio_gather(packet);
      }
      continue;
    }
    if (mode == PSVIDEO_TS_FIND_PAT && pid == 0) {
      read_pat(packet);
    } else if (pid == s.pmt_pid && s.pmt_pid != 0 && read_pmt(packet)) {
      // The packets after the table are the stream's first: its first
      // sequence header is among them (a stream of few pictures has no
      // other), so the rest of the chunk goes on with the PIDs found.
      mode = PSVIDEO_TS_KNOWN_PIDS;
    }
  }
  return 0;
}

}  // namespace

int pes_demux(const uint8_t* buf, const uint8_t* end, int payload_start) {
  psvideo_state_rec& s = psv();
  const bool ts = s.video_pid != 0 || s.audio_pid != 0;
  bool from_store = false;
  if (!payload_start) {
    switch (s.pes_state) {
      case PES_HEADER: from_store = s.pending_bytes > 0; break;
      case PES_VIDEO_DATA:
      case PES_SKIP:
      case PES_AUDIO_DATA:
      case PES_AC3_DATA:
        if (continue_payload(buf, end)) return 0;
        break;
    }
  }
  for (bool first = true;; first = false) {
    if (s.stream_failed) return 0;
    if (ts && !first) {
      s.pes_state = PES_SKIP;
      return 0;
    }
    if (!from_store && buf >= end) {
      s.pes_state = PES_HEADER;
      s.pending_bytes = 0;
      return 0;
    }
    const step_result r = pes_step(buf, end, from_store, ts);
    from_store = false;
    if (r == STEP_PROGRAM_END) return 1;
    if (r == STEP_RETURN) return 0;
  }
}

void ts_audio_gather(const uint8_t* packet) {
  psvideo_state_rec& s = psv();
  if (!(packet[3] & 0x10)) return;
  const int off = payload_offset(packet);
  if (off >= TS_PACKET) return;
  const int bytes = TS_PACKET - off;
  if (packet[1] & 0x40) {
    if (s.ts_audio_active) {
      const uint8_t* g = s.ts_audio_buf;
      const int fill = s.ts_audio_fill;
      const int total = fill >= 6 ? read_be16(g + 4) + 6 : 0;
      if (total > 6 && total < PSVIDEO_TS_AUDIO_BYTES && fill >= 9) {
        int h;
        if ((g[6] & 0x80) && g[6] != 0xFF) {
          h = 9 + g[8];
          if ((g[7] & 0x80) && h >= 14 && fill >= 14) audio_split_note_pts(pes_time_stamp(g + 9));
        } else {
          h = 6;
          while (h < fill && g[h] == 0xFF && h - 6 < 255) ++h;
          if (h < fill && (g[h] >> 4) >= 4 && (g[h] >> 4) <= 7) h += 2;
          if (h < fill) {
            const int nibble = g[h] >> 4;
            h += nibble == 2 ? 5 : nibble == 3 ? 10 : nibble == 0 ? 1 : 0;
          }
        }
        // Only what was gathered is passed on, however long the packet says it is.
        const int stop = std::min(total, fill);
        if (stop - h > 0) mpa_frame_split(s.ts_audio_buf + h, stop - h);
      }
    }
    s.ts_audio_active = 1;
    std::memcpy(s.ts_audio_buf, packet + off, static_cast<size_t>(bytes));
    s.ts_audio_fill = bytes;
    return;
  }
  if (!s.ts_audio_active) return;
  if (s.ts_audio_fill + bytes <= PSVIDEO_TS_AUDIO_BYTES) {
    std::memcpy(s.ts_audio_buf + s.ts_audio_fill, packet + off, static_cast<size_t>(bytes));
    s.ts_audio_fill += bytes;
  } else {
    s.ts_audio_fill = 0;
    s.ts_audio_active = 0;
  }
}

void demux_clear_pes_state() {
  psvideo_state_rec& s = psv();
  s.pes_state = PES_SKIP;
  s.pending_bytes = 0;
  s.packs_seen = false;
  s.seek_pack = false;
}

void demux_resync() {
  psvideo_state_rec& s = psv();
  s.pes_state = PES_SKIP;
  s.pending_bytes = 0;
  s.seek_pack = s.packs_seen;
}

void demux_clear_audio_gathering() {
  psvideo_state_rec& s = psv();
  s.ts_audio_fill = 0;
  s.ts_audio_active = 0;
}

int demux_chunk(const uint8_t* data, int len) {
  psvideo_state_rec& s = psv();
  if (len < 0 || len > PSVIDEO_CHUNK_MAX) return -1;
  if (s.stream_failed) return -1;
  std::memcpy(s.chunk, data, static_cast<size_t>(len));
  const uint8_t* chunk = s.chunk;
  switch (s.stream_mode) {
    case PSVIDEO_TS_KNOWN_PIDS:
    case PSVIDEO_TS_FIND_PAT: return transport_packets(chunk, len, s.stream_mode);
    case PSVIDEO_TS_FIND_PMT:
      if (s.pmt_pid == 0) return -1;
      return transport_packets(chunk, len, s.stream_mode);
    case PSVIDEO_PROGRAM:
    case PSVIDEO_PROGRAM_AC3:
    case PSVIDEO_PES:
      s.video_pid = s.audio_pid = 0;
      pes_demux(chunk, chunk + len, 0);
      return 0;
    case PSVIDEO_VIDEO_ES:
      s.video_pid = s.audio_pid = 0;
      if (len > 0) video_decode(chunk, chunk + len);
      return 0;
    case PSVIDEO_MPA_ES: mpa_frame_split(chunk, len); return 0;
    case PSVIDEO_AC3_ES: ac3_es_split(chunk, len); return 0;
    default: return -1;
  }
}
