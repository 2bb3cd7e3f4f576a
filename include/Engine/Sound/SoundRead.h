// Reads stored sound data as 16-bit PCM for DirectSound buffers: from a resource of the program or a file on disk.
#pragma once

#include <windows.h>

#include "mmreg.h"

class CSoundRead {
public:
  virtual ~CSoundRead() = default;
  // Looks for an RCDATA resource (by id when it is non-zero, else by name) and, without one, opens the named file.
  virtual HRESULT Open(WORD resourceId, const char *name) = 0;
  // Positions at the first sample.
  virtual HRESULT Reset() = 0;
  virtual HRESULT Read(UINT size, BYTE *buffer, UINT *bytesRead) = 0;
  virtual HRESULT Close() = 0;
  // Bytes of PCM data.
  virtual UINT GetSize() = 0;
  // Copies the 18-byte format header (without extra bytes) and returns the same pointer.
  virtual WAVEFORMATEX *GetFormat(WAVEFORMATEX *format) = 0;
  // Sample frames that decoding has not delivered yet.
  virtual UINT GetRemainingSamples() = 0;
};
