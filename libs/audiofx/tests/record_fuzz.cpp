// Fuzz target: a configuration record edited byte by byte from the defaults,
// loaded at one of the formats and run over a few blocks of sound. Input:
// byte 0 picks the format and whether every effect is on; then groups of
// three bytes (offset low, offset high, value) edit the record.
#include "engine.h"
#include "random.h"

#include <cmath>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace audiofx;
  if (size < 1) return 0;
  static const int RATES[] = {11025, 22050, 44100, 48000};
  const int rate = RATES[data[0] & 3];
  const int channels = (data[0] >> 2 & 1) + 1;
  fx_srand(1);
  engine_state& e = engine();
  e.params = mix_params{};
  engine_init(e, rate, channels, 0);

  zarvmix_param_rec rec{};
  engine_get(e, rec);
  if (data[0] & 8) {
    const int enables[] = {0, 208, 220, 236, 260, 284, 308, 332, 352, 384, 400, 424, 448, 468, 480, 492};
    for (int offset : enables) rec.bytes[offset] = 1;
  }
  for (std::size_t i = 1; i + 2 < size; i += 3)
    rec.bytes[(data[i] | data[i + 1] << 8) % ZARVMIX_PARAM_BYTES] = data[i + 2];
  engine_set(e, rec);

  const int frames = (data[0] & 16) ? 1 : 256;
  std::vector<std::int16_t> block(std::size_t(frames) * channels);
  for (int k = 0; k < 2; ++k) {
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = static_cast<std::int16_t>(30000 * std::sin(0.03 * double(i + k * block.size())) + (i % 7) * 300);
    engine_change(e, block.data(), static_cast<int>(block.size() * 2));
  }
  return 0;
}
