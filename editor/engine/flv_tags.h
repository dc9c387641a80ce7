// The tags of an FLV file after its 9-byte header. Every tag is written
// after the size of the tag before it (0 for the first), so the file's
// pictures and its sound share one chain; the sound's tags are stamped by
// the sound's own clock (the PCM bytes of the MP3 frames tagged before),
// not by the pictures'.
#pragma once

#include <cstdint>
#include <cstdio>

class flv_tag_chain {
public:
  // The 15 bytes before a video tag's data: the previous tag's size, type
  // 9, the data size and the timestamp (stream id 0). The caller adds the
  // frame-type byte where the codec has one.
  void video_head(unsigned char* head, int data_size, int time) const;
  // Records the tag just written (its size without the size field).
  void tag_written(int tag_size) { prev_tag_size_ = tag_size; }
  // One audio tag per MP3 frame of an encoded block, into stream; a write
  // that fails sets g_output_write_error.
  void put_sound(std::FILE* stream, const unsigned char* data, int n, int out_rate, int out_channels);
  // The size of the last tag, which closes the file (readers lose that tag without it).
  int prev_tag_size() const { return prev_tag_size_; }

private:
  void put_sound_frame(std::FILE* stream, const unsigned char* data, int n, int frame_pcm_bytes, int out_rate,
                       int out_channels);

  int prev_tag_size_ = 0;
  long long sound_bytes_ = 0;
};
