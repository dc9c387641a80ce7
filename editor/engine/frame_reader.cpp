/*
 * Feeds a source's video entries to a decoder and matches what comes out to the entry it belongs
 * to. picture() repeats step() until the entry asked for has its picture; step() takes packets
 * from read_next(), which follows the index or the tag chain, and drains the decoder once reading
 * has ended. start() comes first, then begin() or begin_tags() for a run; the restart these two
 * share resets the end, unreadable and owner state.
 */
#include "engine/frame_reader.h"

#include "project/project_tables.h"

#include "bytes/byte_order.h"

#include <algorithm>

int picture_owners::came() {
  if (waiting_.empty()) return -1;
  const int entry = waiting_.front();
  waiting_.pop_front();
  return entry;
}

bool picture_owners::waits(int entry) const {
  return std::find(waiting_.begin(), waiting_.end(), entry) != waiting_.end();
}

bool frame_reader::start(int codec, const std::uint8_t* avc_config, int avc_config_len) {
  if (avc_config != nullptr && avc_config_len > 0)
    config_.assign(avc_config, avc_config + avc_config_len);
  else
    config_.clear();
  fed_ = false;
  return decoder_.start(codec, config_.data(), static_cast<int>(config_.size()));
}

void frame_reader::stop() {
  decoder_.stop();
  owners_.clear();
  fed_ = false;
}

void frame_reader::restart_if_fed() {
  // What the decoder holds belongs to the run before.
  if (fed_) {
    const int codec = decoder_.codec();
    decoder_.stop();
    decoder_.start(codec, config_.data(), static_cast<int>(config_.size()));
  }
  fed_ = false;
  owners_.clear();
  ended_ = false;
  unreadable_ = -1;
}

void frame_reader::begin(std::FILE* file, const vidx_entry_rec* entries, int count, int first) {
  restart_if_fed();
  file_ = file;
  entries_ = entries;
  count_ = entries ? std::max(count, 0) : 0;
  // -1 selects the index route in read_next(); begin_tags() sets a position instead.
  tag_position_ = -1;
  next_ = std::max(first, 0);
}

void frame_reader::begin_tags(std::FILE* file, long long position, int first) {
  restart_if_fed();
  file_ = file;
  entries_ = nullptr;
  count_ = 0;
  tag_position_ = position;
  next_ = first;
}

bool frame_reader::read_next_tag(int& length) {
  constexpr int TAG_HEADER_BYTES = 15;  // previous tag size, type, size, time, stream id
  unsigned char h[TAG_HEADER_BYTES];
  for (;;) {
    // fseek takes a long, 32 bits on Windows, so a position past 2 GB ends the walk.
    if (tag_position_ < 0 || tag_position_ > 0x7FFFFFFF ||
        std::fseek(file_, static_cast<long>(tag_position_), SEEK_SET) != 0 ||
        std::fread(h, 1, TAG_HEADER_BYTES, file_) != TAG_HEADER_BYTES)
      return false;
    const int size = static_cast<int>(read_be24(h + 5));
    const long long data = tag_position_ + TAG_HEADER_BYTES;
    // Moves on before the type is checked, so tags that are not video are stepped over: from 9, a
    // tag of 100 data bytes leads to 9 + 15 + 100 = 124.
    tag_position_ = data + size;
    if (h[4] != 9) continue;
    // The data behind the codec byte, as the index entries give it.
    length = std::max(size - 1, 0);
    return read_packet(file_, static_cast<long>(data + 1), length, packet_, PACKET_LIMIT);
  }
}

bool frame_reader::read_next(int& length) {
  length = 0;
  if (file_ == nullptr) return false;
  if (tag_position_ >= 0) return read_next_tag(length);
  if (next_ >= count_) return false;
  const vidx_entry_rec& e = entries_[next_];
  length = e.length;
  return e.offset >= 0 && read_packet(file_, e.offset, e.length, packet_, PACKET_LIMIT);
}

int frame_reader::step(unsigned char* out, int capacity, bool yuy2, int& owner) {
  const bool reorders = decoder_.codec() == FLVCODEC_H264;
  while (!ended_) {
    const int entry = next_;
    int length = 0;
    if (!read_next(length)) {
      ended_ = true;
      // Running off the index is a plain end; in a tag walk the end of the file is marked
      // unreadable too.
      if (file_ != nullptr && (tag_position_ >= 0 || entry < count_)) unreadable_ = entry;
      break;
    }
    ++next_;
    // Only H.264 picture data (AVC packet type 1) gives a picture; the
    // configuration and the end of the sequence are not fed.
    if (reorders && (length <= 4 || packet_[0] != 1)) return 0;
    if (length <= 0) return 0;
    // Noted before decoding, as the packet may complete a picture at once. If entries 5, 6 and 7
    // are fed and the first picture comes out after 7, it belongs to 5.
    if (reorders) owners_.given(entry);
    fed_ = true;
    const int n = decoder_.decode(packet_.data(), length, out, capacity, yuy2);
    if (n <= 0) return 0;
    owner = reorders ? owners_.came() : entry;
    return n;
  }
  // Owners are noted for H.264 alone, so other codecs end here without draining.
  if (owners_.empty()) return -1;
  const int n = decoder_.drain(out, capacity, yuy2);
  if (n <= 0) {
    owners_.clear();
    return -1;
  }
  owner = owners_.came();
  return n;
}

int frame_reader::picture(int k, unsigned char* out, int capacity, bool yuy2) {
  for (;;) {
    // Fed already: its picture came (and went to an earlier call), or it has none.
    if (k < next_ && !owners_.waits(k)) return k == unreadable_ ? FRAME_UNREADABLE : -1;
    int owner = -1;
    const int n = step(out, capacity, yuy2, owner);
    if (n < 0) return k == unreadable_ ? FRAME_UNREADABLE : -1;
    // A picture owned by another entry is dropped, as the next one overwrites out; k must
    // therefore rise from call to call.
    if (n > 0 && owner == k) return n;
  }
}
