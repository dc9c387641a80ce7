// A unit's source for the video editing window's tests: 40 frames with
// grey thumbnails, 60 sound packets, and units cut from them. zlib stands in
// for the compression library the window binds by name.
#pragma once

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "videoedit/video_edit_data.h"

namespace video_edit_fixture {

inline int z_compress(unsigned char* out, unsigned long* out_len, const unsigned char* in, unsigned long in_len) {
  uLongf len = *out_len;
  const int rc = ::compress(out, &len, in, in_len);
  *out_len = len;
  return rc == Z_OK ? 0 : -1;
}

inline int z_uncompress(unsigned char* out, unsigned long* out_len, const unsigned char* in, unsigned long in_len) {
  uLongf len = *out_len;
  const int rc = ::uncompress(out, &len, in, in_len);
  *out_len = len;
  return rc == Z_OK ? 0 : -1;
}

inline std::vector<std::uint8_t> pack(const std::vector<std::uint8_t>& raw) {
  uLongf len = compressBound(raw.size());
  std::vector<std::uint8_t> out(len);
  compress(out.data(), &len, raw.data(), raw.size());
  out.resize(len);
  return out;
}

// A source of 40 frames at 40 ms (every tenth a key frame) whose thumbnails
// are grey pictures of level 10 + frame, and 60 sound packets at 26 ms.
struct source_fixture {
  std::vector<std::vector<std::uint8_t>> packed_thumbs;
  std::vector<vidx_entry_rec> frames;
  std::vector<std::vector<std::uint8_t>> payloads;
  std::vector<std::int16_t> levels;
  std::vector<aidx_entry_rec> packets;

  source_fixture() {
    for (int i = 0; i < 40; ++i)
      packed_thumbs.push_back(pack(std::vector<std::uint8_t>(TIMELINE_THUMB_BYTES, static_cast<std::uint8_t>(10 + i))));
    packed_thumbs[7] = pack({1, 2, 3});  // decompresses to 3 bytes: no thumbnail
    frames.resize(40);
    for (int i = 0; i < 40; ++i) {
      vidx_entry_rec& e = frames[static_cast<std::size_t>(i)];
      std::memset(&e, 0, sizeof e);
      e.frame_type = i % 10 == 0 ? 1 : 2;
      e.time_ms = 1000 + 40 * i;
      e.thumb_len = static_cast<std::int32_t>(packed_thumbs[static_cast<std::size_t>(i)].size());
      e.thumb = packed_thumbs[static_cast<std::size_t>(i)].data();
    }
    levels = {300, 500};
    payloads.assign(60, pack(std::vector<std::uint8_t>(4608, 0)));
    packets.resize(60);
    for (int i = 0; i < 60; ++i) {
      aidx_entry_rec& p = packets[static_cast<std::size_t>(i)];
      std::memset(&p, 0, sizeof p);
      p.time_ms = 1000 + 26 * i;
      p.length = 417;
      p.data_len = static_cast<std::int32_t>(payloads[static_cast<std::size_t>(i)].size());
      p.data = payloads[static_cast<std::size_t>(i)].data();
      p.level_count = 1;
      p.levels_left = &levels[0];
      p.levels_right = &levels[1];
    }
  }
  video_edit_source source() const {
    return {frames.data(), static_cast<int>(frames.size()), packets.data(), static_cast<int>(packets.size())};
  }
};

inline veffect_rec effect(int kind, int start, int end) {
  veffect_rec e;
  std::memset(&e, 0, sizeof e);
  e.kind = kind;
  e.start_frame = start;
  e.end_frame = end;
  e.pv_w = 192;
  e.pv_h = 128;
  return e;
}

// A unit over frames 10 .. 29 and packets 5 .. 34 holding `effects` (each
// record's extra block is malloc'ed here and owned by the unit).
inline unit_rec make_unit(std::vector<veffect_rec> effects) {
  unit_rec unit;
  std::memset(&unit, 0, sizeof unit);
  unit.video_start = 10;
  unit.video_end = 30;
  unit.audio_start = 5;
  unit.audio_end = 35;
  unit.audio_start_ms = 1130;
  unit.audio_end_ms = 1910;
  unit.veffect_count = static_cast<int>(effects.size());
  if (effects.empty()) return unit;
  unit.veffects = static_cast<veffect_rec*>(std::calloc(effects.size(), sizeof(veffect_rec)));
  for (std::size_t i = 0; i < effects.size(); ++i) unit.veffects[i] = effects[i];
  return unit;
}

struct unit_holder {
  unit_rec unit;
  explicit unit_holder(std::vector<veffect_rec> effects) : unit(make_unit(std::move(effects))) {}
  ~unit_holder() { unit_release_effects(unit); }
};

inline std::vector<std::uint8_t> unpack(const std::vector<std::uint8_t>& packed) {
  std::vector<std::uint8_t> raw(TIMELINE_THUMB_BYTES);
  uLongf len = raw.size();
  if (packed.empty() || uncompress(raw.data(), &len, packed.data(), packed.size()) != Z_OK) return {};
  raw.resize(len);
  return raw;
}

}  // namespace video_edit_fixture
