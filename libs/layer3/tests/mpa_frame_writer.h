// Hand-built MPEG audio frames for the features no encoder at hand writes
// (Layer III mixed blocks, every block-type sequence, intensity stereo of
// MPEG-2, spectra that reach the top of the band; Layer I with CRC and
// padding): a bit writer and a Layer III frame writer that Huffman-codes
// given quantised spectra with tables and region splits chosen at random,
// and a Layer I frame writer.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

namespace mpa_test {

class bit_writer {
public:
  // Starts with `bytes` zero bytes and grows as needed.
  explicit bit_writer(size_t bytes) : data_(bytes, 0) {}
  void put(uint32_t value, int bits);
  size_t position() const { return pos_; }
  std::vector<unsigned char>& data() { return data_; }

private:
  std::vector<unsigned char> data_;
  size_t pos_ = 0;
};

// The protection word of a frame: CRC-16 (polynomial 0x8005, start 0xFFFF)
// over header bytes 2 and 3 and the `bits` bits after the CRC field.
uint16_t frame_crc(const std::vector<unsigned char>& frame, int bits);

// One granule of one channel, as the stream carries it.
struct l3_granule {
  int block_type = 0;  // 0 normal; 1 start, 2 short, 3 stop (window switching)
  bool mixed = false;  // with block type 2: the lowest two subbands long
  int global_gain = 140;
  int scalefac_scale = 0;
  int preflag = 0;  // MPEG-1 only; MPEG-2 sets it by its scale factor table
  int subblock_gain[3] = {};
  int count1_table = 0;
  // Scale factor widths: MPEG-1 the index into the slen table; MPEG-2 one
  // width per partition of the table `sf_table` (0-2, or 3-5 for the
  // intensity-coded second channel, whose intensity_scale is `is_scale`).
  int scalefac_compress = 0;
  int sf_table = 0;
  int slen[4] = {};
  int is_scale = 0;
  // Scale factors in stream order (long bands, then band-major window
  // triples), and the quantised lines in stream order (short bands window
  // by window).
  int scalefac[39] = {};
  int values[576] = {};
};

struct l3_frame {
  int version = 1;  // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
  int samplerate_index = 0;
  int bitrate_index = 14;
  int mode = 0;  // 0 stereo, 1 joint, 2 dual, 3 single channel
  int mode_extension = 0;
  bool crc = false;
  int scfsi[2][4] = {};  // MPEG-1 granule 1 reuses these groups of granule 0
  l3_granule gr[2][2];   // [granule][channel]
};

// The frame with its main data in the frame itself (main_data_begin 0);
// empty when the coded granules do not fit.
std::vector<unsigned char> write_l3_frame(const l3_frame& frame, std::mt19937& rng);

// Scale factor widths in stream order of one granule and channel, with
// the scfsi groups of granule 1 left out (they are not sent).
std::vector<int> scalefac_widths(const l3_frame& frame, int gr, int ch);

// Where a line of frequency order lies in stream order: short bands hold
// their three windows one after the other.
int stream_index(const l3_frame& frame, const l3_granule& g, int line);

// One Layer I frame: the allocations as given, scale factors and samples
// drawn at random.
struct l1_frame {
  bool mpeg2;          // 22050 Hz at 256 kbit/s, else 384 kbit/s
  int mode;            // 0 stereo, 1 joint, 2 dual, 3 single channel
  int mode_extension;  // joint stereo bound 4 (ext + 1)
  int alloc[2][32];    // 0: none, 1-14: alloc + 1 bits per sample, 15: not allowed
  bool crc = false;
  bool padding = false;
  int loudest_scale = 10;    // smallest scale factor index (0 is full scale)
  int samplerate_index = 0;  // of MPEG-1: 44100, 48000, 32000 Hz
};

// Whether the allocations' samples fit into the frame.
bool l1_frame_fits(const l1_frame& frame);
// The frame bit by bit; subbands from `silent_from` on carry zero samples.
std::vector<unsigned char> write_l1_frame(const l1_frame& frame, std::mt19937& rng, int silent_from = 32);

}  // namespace mpa_test
