// Writes the MIDI reader's fuzz seeds into the folder given: a type 0 and a
// type 1 song and one whose track breaks off inside a SysEx.
#include "../midi_song.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

bool write(const std::string& path, const midi_song::bytes& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  midi_song::bytes broken = midi_song::type0_song();
  broken.resize(broken.size() - 20);
  const bool ok = write(folder + "/type0.mid", midi_song::type0_song()) &&
                  write(folder + "/type1.mid", midi_song::type1_song()) && write(folder + "/broken.mid", broken);
  return ok ? 0 : 1;
}
