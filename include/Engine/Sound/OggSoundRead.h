// Ogg Vorbis decoded through libvorbisfile, straight from the mapped resource memory or from a file.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdio>

#include "Engine/Sound/SoundRead.h"

class COggSoundRead : public CSoundRead {
public:
  // The most one decoder call delivers.
  static constexpr UINT DECODE_STEP = 4096;

  COggSoundRead();
  COggSoundRead(const COggSoundRead &) = delete;
  COggSoundRead &operator=(const COggSoundRead &) = delete;
  ~COggSoundRead() override;

  HRESULT Open(WORD resourceId, const char *name) override;
  HRESULT Reset() override;
  HRESULT Read(UINT size, BYTE *buffer, UINT *bytesRead) override;
  HRESULT Close() override;
  UINT GetSize() override { return m_TotalBytes; }
  WAVEFORMATEX *GetFormat(WAVEFORMATEX *format) override;
  UINT GetRemainingSamples() override;

  // Seconds decoded so far and of the whole stream (0 without an open stream).
  double GetTimePosition();
  double GetTimeTotal();

  // The memory source: a resource's bytes and the read position in them.
  struct MemorySource {
    const unsigned char *data;
    DWORD size;
    DWORD position;
  };

private:
  OggVorbis_File m_Decoder;
  ov_callbacks m_Callbacks;
  MemorySource m_Source;
  UINT m_TotalBytes;
  WAVEFORMATEX m_Format;
  HGLOBAL m_Resource;
  std::FILE *m_File;
  bool m_DecoderOpen;
};
