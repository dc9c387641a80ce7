// The play time of a Standard MIDI File from its tempo map: every track is
// walked for its Set Tempo events and its last event, without playing it.
#pragma once

// Seconds from the start to the last event of the longest track; 0 for
// data that is no readable song. A Set Tempo of 0 is ignored, as the
// player ignores it.
double midi_song_seconds(const unsigned char* song, int size);
