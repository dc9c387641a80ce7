// The pictures of a run of a source's video entries, each entry with its
// own picture. An H.264 decoder with B-pictures gives its pictures some
// packets late and in presentation order: the reader feeds the entries
// after the one asked for until that entry's picture has come, and drains
// the decoder where the source's entries end. The entries after a run's
// end are read as far as its last pictures need them. The n-th picture
// out of the decoder belongs to the n-th picture entry fed (a run starts
// at a key frame), so that each entry's place in time shows the picture
// that is presented there. A decoder that gives each packet's picture at
// once (H.263, VP6, H.264 without B-pictures) gives the same pictures as
// decoding entry by entry.
//
// The entries come from a video index (offset and length of each entry's
// data in the source) or from the tag chain of an FLV file.
#pragma once

#include "engine/playback_source.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

// Which entry each picture of a decoder that reorders belongs to: the
// pictures come in the order of the picture entries given, each that of
// the earliest given whose picture has not come.
class picture_owners {
public:
  void given(int entry) { waiting_.push_back(entry); }
  // A picture came: the entry it belongs to, -1 when none waits.
  int came();
  bool waits(int entry) const;
  bool empty() const { return waiting_.empty(); }
  void clear() { waiting_.clear(); }

private:
  std::deque<int> waiting_;
};

// The data of entry k could not be read.
constexpr int FRAME_UNREADABLE = -2;

class frame_reader {
public:
  // As video_decoder::start; the configuration is kept for a fresh start
  // at a seek.
  bool start(int codec, const std::uint8_t* avc_config, int avc_config_len);
  void stop();
  // A run over the index entries [0, count) of the source `file`, from
  // entry `first` (a key frame, or the first entry) on. A decoder that was
  // fed before starts afresh.
  void begin(std::FILE* file, const vidx_entry_rec* entries, int count, int first);
  // A run over the video tags of an FLV file from the tag at `position`
  // (its previous tag size field), the first tag numbered `first` and each
  // one after it one more.
  void begin_tags(std::FILE* file, long long position, int first);
  // The picture of entry k, the entries asked for in increasing order from
  // the run's first: as video_decoder::decode, the bytes written into out,
  // negative for no picture; FRAME_UNREADABLE when k's data cannot be read.
  int picture(int k, unsigned char* out, int capacity, bool yuy2 = false);

  void parameter_sets(const unsigned char* sets, int length) { decoder_.parameter_sets(sets, length); }
  bool picture_size(int& width, int& height) const { return decoder_.picture_size(width, height); }
  int codec() const { return decoder_.codec(); }

private:
  // Feeds the next entry, or drains the decoder when none is left: the
  // picture's bytes (owner names its entry), 0 for none, -1 when nothing
  // is left to give.
  int step(unsigned char* out, int capacity, bool yuy2, int& owner);
  // The next entry's data into packet_ (length 0 for a tag without data);
  // false at the end of the entries or when it cannot be read.
  bool read_next(int& length);
  bool read_next_tag(int& length);
  void restart_if_fed();

  video_decoder decoder_;
  std::vector<std::uint8_t> config_;
  std::FILE* file_ = nullptr;
  const vidx_entry_rec* entries_ = nullptr;
  int count_ = 0;
  long long tag_position_ = -1;  // the tag walk's next tag; -1 for index entries
  int next_ = 0;                 // the next entry to feed
  bool ended_ = false;           // no entry left to feed: the decoder drains
  int unreadable_ = -1;          // the entry whose data could not be read
  bool fed_ = false;
  picture_owners owners_;
  std::vector<unsigned char> packet_;
};
