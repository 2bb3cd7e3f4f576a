// Decoders of audio files for the DirectShow graph: Ogg Vorbis and PCM wave, to 16-bit samples (internal).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "wintypes.h"

namespace fernmoor::audio {

class FileDecoder {
 public:
  virtual ~FileDecoder() = default;
  virtual WORD Channels() const = 0;
  virtual DWORD Rate() const = 0;
  virtual std::uint64_t TotalFrames() const = 0;
  // Decodes up to frames frames of interleaved 16-bit samples; 0 at the end, -1 on corrupt data.
  virtual long Read(std::int16_t *out, long frames) = 0;
  virtual bool Seek(std::uint64_t frame) = 0;
};

// Opens a file by its leading bytes; the result tells why it failed (missing file, unknown or corrupt format).
HRESULT OpenFileDecoder(const std::string &path, std::unique_ptr<FileDecoder> &decoder);

}  // namespace fernmoor::audio
