// RIFF/WAVE data read through the multimedia file functions.
#pragma once

#include "Engine/Sound/SoundRead.h"
#include "mmio.h"

class CWaveSoundRead : public CSoundRead {
public:
  CWaveSoundRead() = default;
  CWaveSoundRead(const CWaveSoundRead &) = delete;
  CWaveSoundRead &operator=(const CWaveSoundRead &) = delete;
  ~CWaveSoundRead() override;

  HRESULT Open(WORD resourceId, const char *name) override;
  HRESULT Reset() override;
  HRESULT Read(UINT size, BYTE *buffer, UINT *bytesRead) override;
  HRESULT Close() override;
  // The bytes left in the data chunk.
  UINT GetSize() override;
  WAVEFORMATEX *GetFormat(WAVEFORMATEX *format) override;
  // A wave reader is always "at the end" for the streaming code.
  UINT GetRemainingSamples() override { return 0; }

private:
  HRESULT ReadMMIO();
  void FreeFormat();

  WAVEFORMATEX *m_pwfx = nullptr;  // header and its extra bytes
  HMMIO m_hmmio = nullptr;
  MMCKINFO m_ckIn{};      // the "data" chunk; its size counts the bytes not yet read
  MMCKINFO m_ckInRiff{};  // the "RIFF" chunk of form "WAVE"
};
