// Runs a fuzz target (LLVMFuzzerTestOneInput) without libFuzzer: every file
// given on the command line, then seeded random mutations of them for a
// bounded number of rounds. Deterministic, so a failure repeats; the same
// target links with clang's -fsanitize=fuzzer for open-ended fuzzing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

static std::vector<std::uint8_t> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

static void mutate(std::vector<std::uint8_t>& d, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    switch (rng() % 5) {
      case 0:  // flip a byte
        if (!d.empty()) d[rng() % d.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // a random byte
        if (!d.empty()) d[rng() % d.size()] = static_cast<std::uint8_t>(rng());
        break;
      case 2:  // truncate
        if (!d.empty()) d.resize(rng() % d.size());
        break;
      case 3:  // an extreme value
        if (d.size() >= 4) {
          std::size_t at = rng() % (d.size() - 3);
          std::uint8_t v = (rng() & 1) ? 0xFF : 0x00;
          for (int i = 0; i < 4; ++i) d[at + i] = v;
        }
        break;
      default:  // duplicate a slice
        if (!d.empty() && d.size() < (1u << 22)) {
          std::size_t at = rng() % d.size();
          std::size_t len = 1 + rng() % std::min<std::size_t>(64, d.size() - at);
          d.insert(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at),
                   d.begin() + static_cast<long>(at + len));
        }
        break;
    }
  }
}

int main(int argc, char** argv) {
  int rounds = 2000;
  if (const char* r = std::getenv("ZARV_FUZZ_ROUNDS")) rounds = std::atoi(r);
  std::vector<std::vector<std::uint8_t>> seeds;
  for (int i = 1; i < argc; ++i) seeds.push_back(read_file(argv[i]));
  if (seeds.empty()) seeds.push_back({});
  for (auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  std::mt19937 rng(12345);
  for (int i = 0; i < rounds; ++i) {
    std::vector<std::uint8_t> d = seeds[static_cast<std::size_t>(i) % seeds.size()];
    mutate(d, rng);
    LLVMFuzzerTestOneInput(d.data(), d.size());
  }
  std::printf("fuzz: %zu seeds, %d mutations, no crash\n", seeds.size(), rounds);
  return 0;
}
