// Czarvpcmchange: one PCM conversion stream (sample rate, channel count and
// sample width) plus stateless PCM helpers and two families of PCM filters.
// The class is the library's only export; every member is public because the
// editor and tools reach the resampler's design routines directly.
#pragma once

#include <cstdio>

#include "platform/afx.h"
#include "platform/wintypes.h"

// What a filter design is asked for; zero (or the largest double for span and
// offset) means "choose", and RS_parFilt settles every such value.
struct Fspec_T {
  void* reserved_a;
  void* reserved_b;
  int subfilter_count;
  double delay;   // output: delay of the prototype, in prototype samples
  double cutoff;  // relative to the input rate (0.5 = half the input rate)
  double gain;
  double alpha;  // Kaiser window parameter
  int taps;
  double span;
  double offset;
};

// A prototype low-pass split into polyphase sub-filters. Row
// subfilter_count is row 0 again, one input sample later.
struct Fpoly_T {
  float** coefs;
  int* skips;    // leading zero taps removed per sub-filter
  int* lengths;  // taps kept per sub-filter
  int max_length;
  int subfilter_count;
};

// A time position: input sample, sub-sample phase and fraction of a phase.
struct Tval_T {
  int sample;
  int phase;
  double fraction;
  int phases;
};

// One cascade of up to 10 one-pole RC stages for up to 2 channels; state
// index = channel + 2 * kind + 4 * stage (kind 0 high-pass, 1 low-pass).
struct rc_section_rec {
  double output_state[40];
  double previous_input[40];
  double stage_count;
  double gain;
  double resistance;
  double capacitance;
  double time_step;
  double leak;
};

// One biquad slot: coefficients and histories of one channel.
struct biquad_slot_rec {
  float a0, a1, a2;
  float b1, b2;
  float x0, x1, x2;
  float y1, y2;
};

// The stream's interpolation filter blended once per phase (private to the
// library).
struct phase_table_rec;

class ZARV_CLASS_EXPORT Czarvpcmchange : public CObject {
public:
  Czarvpcmchange();
  virtual ~Czarvpcmchange();

  // Streaming conversion.
  int pcm_init(double ratio, int delay, int channels, int bits);
  void pcm_setch(int channels);
  void pcm_setbit(int bits);
  int pcm_change(unsigned char* in, int in_bytes, unsigned char* out, int out_capacity, bool full_blocks);
  int pcm_close();

  // Stateless routines.
  int pcm_getch(unsigned char* src, unsigned char* dst, int len, int channels, int channel, int bits);
  int pcm_chchange(unsigned char* src, unsigned char* dst, int len, int from_channels, int to_channels, int bits);
  int pcm_bitchange(unsigned char* src, unsigned char* dst, int len, int from_bits, int to_bits);
  int pcm_combine(unsigned char* a, unsigned char* b, int len, int bits);

  // RC cascades.
  int set_filter(int stages, int low_hz, int high_hz, int rate, int scale);
  int bandfilter_data(unsigned char* pcm, int len, int channels, int bits);
  int highpass_data(unsigned char* pcm, int len, int channels, int bits);
  int lowpass_data(unsigned char* pcm, int len, int channels, int bits);

  // Biquad banks.
  int set_low_filter(int cutoff_hz, float resonance, int rate, int slots);
  int set_high_filter(int cutoff_hz, float resonance, int rate, int slots);
  int low_filter_data(unsigned char* pcm, int len, int channels, int bits);
  int high_filter_data(unsigned char* pcm, int len, int channels, int bits);
  int low_data(float* samples, int n, int slot);
  int high_data(float* samples, int n, int slot);

  // Resampler: filter design.
  void RSintFilt(double ratio, double delay, Fspec_T* spec, Fpoly_T* poly, double* filter_delay, FILE* log);
  void RS_parFilt(double ratio, double delay, Fspec_T* in, Fspec_T* out);
  void RSKaiserLPF(float* h, int n, double fc, double alpha, double gain, double offset, double span);
  void RS_polyphase(const float* h, int n, int count, Fpoly_T* poly);
  double RSKattenXalpha(double att_db);
  double RSKalphaXatt(double alpha);
  double RSKalphaXD(double alpha);
  double FIxKaiser(double x, double alpha);
  double FNbessI0(double x);
  double FNsinc(double x);

  // Resampler: ratio and time.
  void RSratio(double ratio, int count, LONG* phases, double* step, LONG max_phases, LONG max_step, FILE* log);
  void MSratio(double x, LONG* num, LONG* den, double tol, LONG max_num, LONG max_den);
  void RSexpTime(double t, LONG phases, Tval_T* out);
  void RSincTime(Tval_T* t, double step);
  LONG FNgcd(LONG a, LONG b);
  int MSiCeil(int a, int b);

  // Resampler: streaming.
  void RSinterp(const float* x, int nx, float* y, int ny, double step, const Tval_T* t, const Fpoly_T* poly);
  static float RS_conv(const float* x, const float* h, int n);
  int RSrefresh(LONG start, float* const window, int n);
  void VRfShift(float* x, int n, int shift);

  // Allocation helpers.
  float** MAfAllocMat(int rows, int cols);
  void* UTmalloc(int size);
  void* UTrealloc(void* p, int size);
  void UTfree(void* p);

  // Stream state, in the order the stream keeps it.
  Fspec_T filter_spec;
  rc_section_rec band_high;
  rc_section_rec band_low;
  Fpoly_T poly;
  double filter_delay;
  double start_time;
  int window_start;
  int window_end;
  float* work;       // owned: the one work allocation
  float* window;     // interleaved input window
  float* output;     // interleaved output of one block
  float* ch_window;  // one channel's window
  float* ch_output;  // one channel's output
  Tval_T time;
  double step;
  int last_tap;
  int window_length;
  int block_frames;
  int phases;
  float* fifo;  // the oldest input sample not yet in the window, inside fifo_storage
  int fifo_fill;
  int fifo_capacity;
  int in_channels;
  int in_bits;
  int out_channels;
  int out_bits;
  int band_high_hz;
  int band_low_hz;
  int band_rate;
  biquad_slot_rec lowpass[3];
  biquad_slot_rec highpass[3];
  // owned: for a rational ratio, one filter per phase the stream reaches;
  // null when the stream interpolates through the sub-filters themselves
  phase_table_rec* phase_table;
  // owned: the FIFO's room for fifo_capacity samples. Taking input only
  // moves fifo forward; what is left moves back when new input needs room.
  float* fifo_storage;
};
