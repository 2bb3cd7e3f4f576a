// File bytes through the DirectShow graph's own decoders (its RIFF walk for wave, Ogg Vorbis): open, decode to
// the end, seek and decode again. Every outcome is a result code, never a read outside the data.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "file_decoder.h"
#include "winerror.h"

namespace {

// One scratch file for the run, removed at its end.
struct Scratch {
  std::string path = "/tmp/fernmoor-decoder-fuzz-" + std::to_string(::getpid()) + ".bin";
  ~Scratch() { std::remove(path.c_str()); }
};

void Decode(fernmoor::audio::FileDecoder &decoder, std::vector<std::int16_t> &block, long frames) {
  for (int i = 0; i < 64; ++i) {
    const long read = decoder.Read(block.data(), frames);
    if (read <= 0) return;
    if (read > frames) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const Scratch scratch;
  std::FILE *f = std::fopen(scratch.path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::unique_ptr<fernmoor::audio::FileDecoder> decoder;
  if (FAILED(fernmoor::audio::OpenFileDecoder(scratch.path, decoder))) return 0;
  if (!decoder) std::abort();
  const WORD channels = decoder->Channels();
  if (channels == 0) return 0;
  const long frames = 1024;
  std::vector<std::int16_t> block(static_cast<std::size_t>(frames) * channels);
  Decode(*decoder, block, frames);
  const std::uint64_t total = decoder->TotalFrames();
  if (decoder->Seek(total / 2)) Decode(*decoder, block, frames);
  decoder->Seek(total + 1);
  if (decoder->Seek(0)) Decode(*decoder, block, 7);
  return 0;
}
