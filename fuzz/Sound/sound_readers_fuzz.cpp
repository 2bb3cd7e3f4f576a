// Wave and Ogg bytes through the readers (as a file, the way the player opens playlist entries) and through MMIO on
// memory (the way it opens its resources): every outcome is a result code, never a read outside the data.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Sound/OggSoundRead.h"
#include "Engine/Sound/WaveSoundRead.h"
#include "mmio.h"

namespace {

// One scratch file for the run, removed at its end.
struct Scratch {
  std::string path = "/tmp/fernmoor-sound-fuzz-" + std::to_string(::getpid()) + ".bin";
  ~Scratch() { std::remove(path.c_str()); }
};

const std::string &ScratchFile() {
  static const Scratch scratch;
  return scratch.path;
}

void ReadAll(CSoundRead &reader) {
  WAVEFORMATEX format{};
  reader.GetFormat(&format);
  std::vector<BYTE> block(8192);
  for (int i = 0; i < 64; ++i) {
    UINT read = 0;
    if (FAILED(reader.Read(static_cast<UINT>(block.size()), block.data(), &read)) || read == 0) break;
    if (read > block.size()) __builtin_trap();
  }
  reader.GetRemainingSamples();
  reader.Reset();
  UINT read = 0;
  reader.Read(100, block.data(), &read);
}

// The chunk walk of a wave file over MMIO on memory.
void WalkMemory(const std::uint8_t *data, std::size_t size) {
  if (size == 0 || size > 0x7fffffff) return;
  std::vector<char> copy(data, data + size);
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.cchBuffer = static_cast<LONG>(copy.size());
  info.pchBuffer = copy.data();
  HMMIO h = mmioOpen(nullptr, &info, MMIO_READWRITE);
  if (!h) return;
  MMCKINFO riff{};
  if (mmioDescend(h, &riff, nullptr, 0) == 0) {
    MMCKINFO chunk{};
    while (mmioDescend(h, &chunk, &riff, 0) == 0) {
      char buffer[64];
      mmioRead(h, buffer, sizeof buffer);
      if (mmioAscend(h, &chunk, 0) != 0) break;
    }
  }
  mmioClose(h, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  WalkMemory(data, size);
  std::FILE *f = std::fopen(ScratchFile().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  {
    CWaveSoundRead wave;
    if (SUCCEEDED(wave.Open(0, ScratchFile().c_str()))) ReadAll(wave);
  }
  {
    COggSoundRead ogg;
    if (SUCCEEDED(ogg.Open(0, ScratchFile().c_str()))) ReadAll(ogg);
  }
  return 0;
}
