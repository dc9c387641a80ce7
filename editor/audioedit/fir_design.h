// The FIR design of the audio filter effects (kinds 20 band-pass, 21
// low-pass, 22 high-pass, 23 band-stop): a Hamming-windowed ideal response
// of an odd number of taps, symmetric about its centre, and how a filter
// effect's record turns into design inputs.
//
// The design makes nominal + 1 taps (nominal is even). Every tap of the
// design is kept: a filter record stores the designed count in its fifth
// word and that many doubles in its extra block, and the players apply the
// stored count. Records that hold the nominal count of taps still play with
// what they hold.
#pragma once

#include <vector>

// The nominal tap count of a tap-count index (the filter dialog's combo):
// 0 -> 4, 1 -> 8 ... 6 -> 256, any other value 512.
int fir_nominal_taps(int index);

// The band edges of a filter as fractions of the Nyquist frequency (1.0).
struct fir_edges {
  double fl = 0.0;
  double fh = 0.0;
};
// The edges of a filter effect: fl = 2 x low / rate, fh = 2 x high / rate;
// low-pass sets fl to 0, high-pass fh to 1, band-stop swaps them so that fl
// is the upper edge. A rate below 1 gives edges of 0.
fir_edges fir_edges_of(int kind, int low_hz, int high_hz, int rate);

// The highest edge a design takes: an edge at or above Nyquist (a cut-off
// slider above half the sample rate) is pulled just below it.
inline constexpr double FIR_EDGE_LIMIT = 0.999;

// The filter kind that the edges alone describe (what the filter dialog
// designs): fl 0 and fh below 1 low-pass; fl above 0 and fh 1 high-pass;
// fl below fh band-pass; else band-stop.
int fir_kind_of_edges(double fl, double fh);

// Designs a filter of `kind` into taps (resized to the designed count):
// nominal made odd (N + 1 when even), Hamming-windowed; low- and high-pass
// normalised to unit gain at DC and at Nyquist, band-stop to unit gain at
// DC. Edges above FIR_EDGE_LIMIT are clamped to it first. When the edges
// still describe no filter of the kind (a band whose edges cross), the taps
// pass the sound unchanged (1 at the centre). Returns the designed count, or
// -1 for a nominal count below 1 or above 512, or when memory runs out.
int design_fir(std::vector<double>& taps, int nominal, double fl, double fh, int kind);
