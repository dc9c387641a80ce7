// The tests' sound card: plays into memory at real-time pace (or a multiple
// of it) and keeps every byte of queued sound that was played.
#include "wave_backend.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform_detail {
namespace {

std::mutex record_mutex;
bool sink_on = false;
double sink_speed = 1.0;
std::string recorded;

class recording_backend : public wave_backend {
public:
  recording_backend(const WAVEFORMATEX& format, wave_pull pull, double speed) : pull_(std::move(pull)) {
    // 10 ms periods, whole frames.
    const std::size_t align = format.nBlockAlign ? format.nBlockAlign : 1;
    period_bytes_ = std::max<std::size_t>(align, format.nSamplesPerSec / 100 * align);
    period_ = std::chrono::microseconds(static_cast<long>(10000 / (speed > 0 ? speed : 1.0)));
    thread_ = std::thread([this] { run(); });
  }
  ~recording_backend() override { stop(); }

  void stop() override {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }

private:
  void run() {
    std::vector<BYTE> period(period_bytes_);
    auto next = std::chrono::steady_clock::now();
    while (running_) {
      {
        // Pulling marks finished blocks done; the lock keeps a reader who saw
        // WHDR_DONE from looking before their last bytes are recorded.
        std::lock_guard lock(record_mutex);
        const std::size_t sound = pull_(period.data(), period.size());
        recorded.append(reinterpret_cast<const char*>(period.data()), sound);
      }
      next += period_;
      std::this_thread::sleep_until(next);
    }
  }

  wave_pull pull_;
  std::size_t period_bytes_ = 0;
  std::chrono::microseconds period_{10000};
  std::atomic<bool> running_{true};
  std::thread thread_;
};

}  // namespace

bool recording_sink_on() {
  std::lock_guard lock(record_mutex);
  return sink_on;
}

std::unique_ptr<wave_backend> open_recording_backend(const WAVEFORMATEX& format, wave_pull pull) {
  double speed;
  {
    std::lock_guard lock(record_mutex);
    speed = sink_speed;
  }
  return std::make_unique<recording_backend>(format, std::move(pull), speed);
}

}  // namespace platform_detail

namespace waveout_test {

void use_recording_sink(bool on, double speed) {
  std::lock_guard lock(platform_detail::record_mutex);
  platform_detail::sink_on = on;
  platform_detail::sink_speed = speed;
  platform_detail::recorded.clear();
}

std::string played() {
  std::lock_guard lock(platform_detail::record_mutex);
  return platform_detail::recorded;
}

}  // namespace waveout_test
