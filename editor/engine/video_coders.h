// The video encoders that several output types share, each with its own
// picture planes: Sorenson H.263 (FLV, SWF), plain H.263 (AVI, MP4, 3GP),
// MPEG-4 through xvidcore and H.264 (AVI, MP4). A coder is opened by its
// writer when the output opens and closed when it ends.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class Crgbimage;

// One coded picture. The bytes are not cleared when made: the encoders
// overwrite what they use, and clearing a picture-sized buffer for every
// frame costs about as much as converting the picture.
struct coded_picture {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t capacity = 0;
  int n = 0;  // coded bytes; 0 or less: the encoder gave nothing
  bool key = false;
};

// Sorenson H.263 through sh263en: 4:2:0 planes, V before U.
class sorenson_coder {
public:
  ~sorenson_coder() { close(); }
  void open(int width, int height);
  coded_picture encode(const Crgbimage& picture, bool key);
  void close();

private:
  int width_ = 0, height_ = 0;
  bool open_ = false;
  std::vector<int> yuv_;
};

// The video codec (VCODEC) of an AVI, MP4 or 3GP output: H.263 through
// the front end, MPEG-4 through xvidcore or H.264 through zarvx264encode.
class codec_coder {
public:
  explicit codec_coder(int video_codec) : codec_(video_codec) {}
  ~codec_coder() { close(); }
  codec_coder(const codec_coder&) = delete;
  codec_coder& operator=(const codec_coder&) = delete;

  // The H.263 planes are made for any size; the encoder starts only for a
  // picture that is not empty. 0, or -1 when it cannot start.
  int open(int width, int height, double frame_rate);
  // key: the picture spacing's choice, which only H.263 follows (the
  // others place key pictures themselves). avi_stream: H.264 in the
  // encoder's AVI form, else its MP4 form.
  coded_picture encode(const Crgbimage& picture, bool key, bool avi_stream);
  void close();
  int codec() const { return codec_; }

private:
  coded_picture encode_h263(bool key);
  coded_picture encode_xvid(const Crgbimage& picture);
  coded_picture encode_h264(const Crgbimage& picture, bool avi_stream);

  int codec_;
  int width_ = 0, height_ = 0;
  bool open_ = false;
  std::vector<int> yuv_;
  void* xvid_ = nullptr;
};

// Binds the MPEG-4 and the H.264 encoder libraries (AVI and MP4): 0, else
// -2 when the first or -1 when the second cannot be bound, with the status
// text set.
int load_video_encoder_libraries(std::string& status_text);
void free_video_encoder_libraries();
