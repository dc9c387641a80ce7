// Reads GIF87a/GIF89a pictures for the picture overlays: the logical screen,
// the global colour table and the frames one after the other, either all
// decoded when the file is opened (preloaded) or one at a time on request
// (streamed, the file stays open).
//
// A damaged file is refused: open fails or next_frame returns none. That
// covers unknown blocks, LZW codes beyond the next free code, a frame that
// reaches outside the logical screen, a file without frames and a file cut
// off inside a frame (frames complete before the cut are still read).
#pragma once

#include <cstdint>
#include <fstream>
#include <vector>

struct gif_frame_rec {
  std::uint16_t left = 0, top = 0, width = 0, height = 0;
  std::int32_t has_local_table = 0;
  std::int32_t interlaced = 0;
  std::int32_t sorted = 0;
  std::int32_t local_table_size = 0;      // entries, set even without a table
  std::vector<std::uint8_t> local_table;  // local_table_size x 3 bytes (red, green, blue)
  std::vector<std::uint8_t> pixels;       // width x height indexes, in stored row order
  std::int32_t control_present = 0;       // a graphic control extension preceded the frame
  std::int32_t disposal = 0;
  std::int32_t user_input = 0;
  std::int32_t transparent = 0;
  std::uint32_t delay = 0;  // hundredths of a second
  std::int32_t transparent_index = 0;
};

struct gif_screen_rec {
  std::int32_t frame_count;
  std::uint16_t width;
  std::uint16_t height;
};

class Cgifreader : public std::ifstream {
public:
  // The largest frame (in pixels) the reader decodes.
  static constexpr std::size_t MAX_FRAME_PIXELS = std::size_t{1} << 26;

  Cgifreader(const char* path, bool preload);
  ~Cgifreader() override;
  Cgifreader(const Cgifreader&) = delete;
  Cgifreader& operator=(const Cgifreader&) = delete;

  bool open(const char* path, bool preload);
  const gif_screen_rec* frame_count() const { return &screen; }
  // Preloaded: the current frame, then the next (wrapping). Streamed: the
  // next frame decoded from the file, the first again after the last.
  gif_frame_rec* next_frame();
  void close();
  bool is_ready() const { return opened; }

  // Header fields, read by the users directly.
  int global_table_flag = 0;
  int colour_resolution = 0;
  int sort_flag = 0;
  int global_table_size = 0;
  int background_index = 0;
  int aspect = 0;
  const std::uint8_t* global_table = nullptr;  // points into global_table_buffer, or none
  char version[4] = {};
  std::uint8_t global_table_buffer[768] = {};

private:
  enum class block { frame, trailer, invalid, truncated };
  struct control_values {
    bool present = false;
    int packed = 0;
    int delay = 0;
    int index = 0;
  };

  bool get(int& byte);
  bool skip_sub_blocks();
  block next_block(gif_frame_rec* frame);  // frame null: count only
  bool read_descriptor(gif_frame_rec& frame, int& packed);
  bool decode_image(gif_frame_rec& frame);
  int count_frames();
  bool load_all_frames();
  void reset_state();

  bool opened = false;
  bool preloaded = false;
  std::streampos first_block{};
  std::vector<gif_frame_rec> frames;
  std::size_t current = 0;
  int streamed_index = 0;  // frames delivered since the last rewind
  gif_screen_rec screen{0, 0, 0};
  gif_frame_rec streamed;
  control_values pending;
};
