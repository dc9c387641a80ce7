// The pictures held for the sound clock (see picture_clock.h).
#include "picture_clock.h"

#include "engine_frame.h"
#include "pcm_queue.h"
#include "shared/playback_state.h"

#include "video/video_output.h"

#include "platform/kernel.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Enough for the deepest queue (1.3 s) with a file's interleaving around
// it, and a bound on what a damaged file can make us hold.
constexpr std::size_t MAX_HELD = 240;
constexpr std::size_t MAX_HELD_BYTES = 32u << 20;

// A stamped time further than this from the clock's count is a jump in the
// sound (MPEG audio frames last 24-36 ms, AC-3 frames 32 ms), and the most
// jumps waiting for the device to reach them.
constexpr long RESTAMP_MS = 50;
constexpr std::size_t MAX_LATER = 16;

std::function<void(long)> g_on_shown;

}  // namespace

void sound_clock::sound_at(long ms) {
  if (anchored) return;
  anchored = true;
  anchor_bytes = pcm_queue_written();
  anchor_ms = ms;
}

void sound_clock::sound_stamped(long ms) {
  if (!anchored) {
    sound_at(ms);
    return;
  }
  const int bytes_per_second = pcm_queue_bytes_per_second();
  if (bytes_per_second <= 0) return;
  const std::int64_t written = pcm_queue_written();
  const anchor& last = later_.empty() ? anchor{anchor_bytes, anchor_ms} : later_.back();
  const long counted = last.ms + long((written - last.bytes) * 1000 / bytes_per_second);
  if (std::abs(ms - counted) <= RESTAMP_MS) return;
  if (later_.size() >= MAX_LATER) later_.pop_front();  // a stream whose stamps jump about
  later_.push_back({written, ms});
}

void sound_clock::take_up_heard() const {
  const std::int64_t heard = pcm_queue_heard();
  while (!later_.empty() && later_.front().bytes <= heard) {
    anchor_bytes = later_.front().bytes;
    anchor_ms = later_.front().ms;
    later_.pop_front();
  }
}

bool sound_clock::heard_ms(long& ms) const {
  const int bytes_per_second = pcm_queue_bytes_per_second();
  if (!anchored || bytes_per_second <= 0) return false;
  take_up_heard();
  ms = anchor_ms + long((pcm_queue_heard() - anchor_bytes) * 1000 / bytes_per_second);
  return true;
}

bool sound_clock::reached(long ms) const {
  long now = 0;
  if (!heard_ms(now) || pcm_queue_heard() >= pcm_queue_sent()) return true;
  return ms <= now;
}

void note_picture_shown(long ms) {
  if (g_on_shown) g_on_shown(ms);
}

bool timed_pictures::show_front() {
  held h = std::move(held_.front());
  held_.pop_front();
  held_bytes_ -= h.data.size();
  if (!show_(h.data)) failed_ = true;
  note_picture_shown(h.ms);
  return !failed_;
}

bool timed_pictures::show_due() {
  while (!held_.empty() && !failed_ && g_play_running == 1 && g_play_paused == 0) {
    if (!clock_.reached(held_.front().ms)) break;
    if (!show_front()) break;
  }
  return !failed_;
}

bool timed_pictures::push(long ms, const unsigned char* data, std::size_t bytes) {
  held_.push_back({ms, std::vector<unsigned char>(data, data + bytes)});
  held_bytes_ += bytes;
  // Too much held: the sound is far behind in the file; wait for it.
  while (!failed_ && g_play_running == 1 && (held_.size() > MAX_HELD || held_bytes_ > MAX_HELD_BYTES)) {
    if (g_play_paused == 0 && !show_due()) break;
    if (held_.size() <= MAX_HELD && held_bytes_ <= MAX_HELD_BYTES) break;
    pump_thread_messages();
    Sleep(2);
  }
  return show_due();
}

bool timed_pictures::drain() {
  while (!held_.empty() && !failed_ && g_play_running == 1) {
    if (g_play_paused == 1) {
      pump_thread_messages();
      Sleep(10);
      continue;
    }
    long now = 0;
    const bool clocked = clock_.heard_ms(now);
    if (clocked && pcm_queue_heard() < pcm_queue_sent()) {
      if (!show_due()) break;
      pump_thread_messages();
      Sleep(2);
      continue;
    }
    // The sound has ended: the last pictures keep their own times.
    const long at = held_.front().ms;
    if (!show_front()) break;
    if (!held_.empty()) Sleep(DWORD(std::clamp(held_.front().ms - at, 0L, 1000L)));
    pump_thread_messages();
  }
  return !failed_;
}

bool present_held_frame(const std::vector<unsigned char>& frame) {
  return frame.empty() || video_present_frame(frame.data()) == 0;
}

std::size_t shown_frame_bytes(std::size_t have) {
  return std::min(have,
                  std::size_t(std::max(g_video_desc.width, 0)) * std::size_t(std::max(g_video_desc.height, 0)) * 2);
}

namespace picture_clock_test {
void on_shown(std::function<void(long ms)> observer) { g_on_shown = std::move(observer); }
}  // namespace picture_clock_test
