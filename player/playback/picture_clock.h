// Pictures in step with the sound: an engine that reads its file in order
// meets a picture while the sound of the same moment is still ahead of the
// device by the whole queue (up to a second). The picture's coded data is
// held here with its time and shown (decoded and presented) once the
// device has played the sound up to that time; the engine meanwhile goes
// on reading, so the queue stays full.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

// The sound clock: which time (in the engine's unit, milliseconds) the
// sound written at one point of the queue belongs to.
struct sound_clock {
  bool anchored = false;
  // Taken over from the later anchors as the device plays (heard_ms).
  mutable std::int64_t anchor_bytes = 0;  // queue bytes written when...
  mutable long anchor_ms = 0;             // ...the sound of this time began
  // The sound about to be written belongs to `ms`; the first call after
  // start or `reset` fixes the clock.
  void sound_at(long ms);
  // The same for a stream whose sound carries its own times (MPEG time
  // stamps, FLV tags, MP4 samples), given with each piece of it: where a time differs from the
  // clock's count by more than a frame or two (sound lost in a damaged
  // stretch, a hole in the stream), the clock counts from it for the sound
  // written from there on; the sound before keeps its times.
  void sound_stamped(long ms);
  void reset() {
    anchored = false;
    later_.clear();
  }
  // The time the device has played up to; before any sound, none.
  bool heard_ms(long& ms) const;
  // Whether the picture of time `ms` is to be shown now: the device has
  // played up to it, or there is nothing to wait for (no sound yet, or all
  // that was sent has played: the sound has ended or is late in the file).
  bool reached(long ms) const;
  // The time display's position: what the device has played, or `read_ms`
  // (the time of what the engine reads) before any sound.
  long played_ms(long read_ms) const {
    long ms = 0;
    return heard_ms(ms) ? ms : read_ms;
  }

private:
  struct anchor {
    std::int64_t bytes;
    long ms;
  };
  // Anchors set by sound_stamped whose sound the device has not all
  // reached yet, oldest first; they take over as it plays.
  mutable std::deque<anchor> later_;
  void take_up_heard() const;
};

// Tells the test observer that the picture of time `ms` is shown.
void note_picture_shown(long ms);

class timed_pictures {
public:
  // `show` decodes and presents one picture's data; false ends playback.
  using show_fn = std::function<bool(const std::vector<unsigned char>&)>;
  timed_pictures(const sound_clock& clock, show_fn show) : clock_(clock), show_(std::move(show)) {}

  // Holds a picture of time `ms`; returns false when a show failed.
  bool push(long ms, const unsigned char* data, std::size_t bytes);
  // Shows every picture whose time the device has reached, or all held
  // ones when the device has played everything sent (the sound has ended or
  // is late in the file). False after a failed show.
  bool show_due();
  // Shows the held pictures at their times until none is left, while the
  // playback runs (after the sound's end, at the last ones' pace).
  bool drain();
  void clear() { held_.clear(); }
  bool empty() const { return held_.empty(); }

private:
  struct held {
    long ms;
    std::vector<unsigned char> data;
  };
  bool show_front();
  const sound_clock& clock_;
  show_fn show_;
  std::deque<held> held_;
  std::size_t held_bytes_ = 0;
  bool failed_ = false;
};

// For the engines that show packed 4:2:2 frames in the player's video
// window: a held frame presented (false when the window cannot show it),
// and the bytes of a frame of the window's picture size (at most `have`).
bool present_held_frame(const std::vector<unsigned char>& frame);
std::size_t shown_frame_bytes(std::size_t have);

namespace picture_clock_test {
// Called on the engine's thread after each held picture is shown, with its time.
void on_shown(std::function<void(long ms)> observer);
}  // namespace picture_clock_test
