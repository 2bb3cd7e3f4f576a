/*
 * Reads wave sounds from a program resource or a disk file through the Windows multimedia I/O
 * calls. Open finds the source, ReadMMIO checks the header and copies the format, and Reset enters
 * the data chunk, after which Read hands out its bytes. m_ckInRiff is kept from opening so that
 * Reset can rewind at any time while the handle is open. m_ckIn.cksize counts down as bytes are
 * read, so GetSize gives the full size only right after Open or Reset.
 */
#include "Engine/Sound/WaveSoundRead.h"

#include <cstring>

#include "Engine/Utils/Log.h"

CWaveSoundRead::~CWaveSoundRead() {
  Close();
  FreeFormat();
}

void CWaveSoundRead::FreeFormat() {
  // The format was allocated as a byte array, because its length varies, and has to be deleted as
  // one.
  delete[] reinterpret_cast<BYTE *>(m_pwfx);
  m_pwfx = nullptr;
}

HRESULT CWaveSoundRead::Open(WORD resourceId, const char *name) {
  FreeFormat();
  Close();  // a reader opened again lets go of its earlier handle
  // A nonzero id takes precedence over the name, and a resource found by name over a file of that
  // name.
  HRSRC resource = FindResourceA(nullptr, resourceId ? MAKEINTRESOURCEA(resourceId) : name, RT_RCDATA);
  if (resource) {
    HGLOBAL loaded = LoadResource(nullptr, resource);
    MMIOINFO memory{};
    // The resource is read in place from memory, without a file or a copy.
    memory.fccIOProc = FOURCC_MEM;
    memory.cchBuffer = static_cast<LONG>(SizeofResource(nullptr, resource));
    memory.pchBuffer = static_cast<HPSTR>(LockResource(loaded));
    m_hmmio = mmioOpen(nullptr, &memory, MMIO_READWRITE);
  } else if (name) {
    // MMIO_ALLOCBUF provides the I/O buffer that Read copies from directly.
    m_hmmio = mmioOpen(const_cast<LPSTR>(name), nullptr, MMIO_ALLOCBUF | MMIO_READ);
  }
  if (!m_hmmio) {
    CLog::Print("  WaveOpenFile error: mmioOpen returned NULL\n");
    return E_FAIL;
  }
  const HRESULT hr = ReadMMIO();
  if (FAILED(hr)) {
    Close();
    return hr;
  }
  return Reset();
}

HRESULT CWaveSoundRead::ReadMMIO() {
  // Descends into the outermost chunk without searching, so the RIFF header must come first.
  MMRESULT result = mmioDescend(m_hmmio, &m_ckInRiff, nullptr, 0);
  if (result != 0) {
    CLog::Print("  ReadMMIO error: mmioDescend returned %x\n", result);
    return E_FAIL;
  }
  if (m_ckInRiff.ckid != FOURCC_RIFF || m_ckInRiff.fccType != mmioFOURCC('W', 'A', 'V', 'E')) {
    CLog::Print("  ReadMMIO error: not RIFF/WAVE format\n");
    return E_FAIL;
  }
  MMCKINFO ckIn{};
  ckIn.ckid = mmioFOURCC('f', 'm', 't', ' ');
  // The search skips any chunks that stand before the format chunk.
  result = mmioDescend(m_hmmio, &ckIn, &m_ckInRiff, MMIO_FINDCHUNK);
  if (result != 0) {
    CLog::Print("  ReadMMIO error: mmioDescend (MMIO_FINDCHUNK) returned %x\n", result);
    return E_FAIL;
  }
  if (ckIn.cksize < sizeof(PCMWAVEFORMAT)) {
    CLog::Print("  ReadMMIO error: ckIn.cksize < size of PCMWAVEFORMAT\n");
    return E_FAIL;
  }
  PCMWAVEFORMAT pcm{};
  if (mmioRead(m_hmmio, reinterpret_cast<HPSTR>(&pcm), sizeof pcm) != static_cast<LONG>(sizeof pcm)) {
    CLog::Print("  ReadMMIO error: mmioRead returned != size of PCMWAVEFORMAT\n");
    return E_FAIL;
  }
  if (pcm.wf.wFormatTag == WAVE_FORMAT_PCM) {
    // A PCM header ends before cbSize: it fills 16 of the 18 bytes, and the last field is set by
    // hand.
    m_pwfx = reinterpret_cast<WAVEFORMATEX *>(new BYTE[sizeof(WAVEFORMATEX)]);
    std::memcpy(m_pwfx, &pcm, sizeof pcm);
    m_pwfx->cbSize = 0;
  } else {
    WORD extraBytes = 0;
    if (mmioRead(m_hmmio, reinterpret_cast<HPSTR>(&extraBytes), sizeof extraBytes) !=
        static_cast<LONG>(sizeof extraBytes)) {
      CLog::Print("  ReadMMIO error: mmioRead returned != size of WORD\n");
      return E_FAIL;
    }
    // Other formats carry extra bytes right after the structure: 32 of them make an allocation of
    // 50 bytes.
    m_pwfx = reinterpret_cast<WAVEFORMATEX *>(new BYTE[sizeof(WAVEFORMATEX) + extraBytes]);
    std::memcpy(m_pwfx, &pcm, sizeof pcm);
    m_pwfx->cbSize = extraBytes;
    if (mmioRead(m_hmmio, reinterpret_cast<HPSTR>(m_pwfx) + sizeof(WAVEFORMATEX), extraBytes) != extraBytes) {
      CLog::Print("  ReadMMIO error: mmioRead returned != size of cbExtraBytes\n");
      // A half-read format is dropped, so GetFormat cannot hand it out.
      FreeFormat();
      return E_FAIL;
    }
  }
  result = mmioAscend(m_hmmio, &ckIn, 0);
  if (result != 0) {
    CLog::Print("  ReadMMIO error: mmioAscend returned %x\n", result);
    FreeFormat();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CWaveSoundRead::Reset() {
  // Goes back to the first chunk inside the RIFF chunk, just past the WAVE tag. With the RIFF
  // header at the start of the file that is 8 + 4 = byte 12.
  if (mmioSeek(m_hmmio, static_cast<LONG>(m_ckInRiff.dwDataOffset + sizeof(FOURCC)), SEEK_SET) == -1) {
    CLog::Print("  WaveStartDataRead error: mmioSeek returned -1\n");
    return E_FAIL;
  }
  m_ckIn.ckid = mmioFOURCC('d', 'a', 't', 'a');
  // Descending also refills m_ckIn.cksize with the full data size, which Read had counted down.
  const MMRESULT result = mmioDescend(m_hmmio, &m_ckIn, &m_ckInRiff, MMIO_FINDCHUNK);
  if (result != 0) {
    CLog::Print("  WaveStartDataRead error: mmioDescend returned %x\n", result);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CWaveSoundRead::Read(UINT size, BYTE *buffer, UINT *bytesRead) {
  *bytesRead = 0;
  MMIOINFO info{};
  MMRESULT result = mmioGetInfo(m_hmmio, &info, 0);
  if (result != 0) {
    CLog::Print("  WaveReadFile error: mmioGetInfo returned %x\n", result);
    return E_FAIL;
  }
  // A request is cut to what is left in the data chunk; at its end this is 0, and the call
  // succeeds with no bytes read.
  const UINT n = size < m_ckIn.cksize ? size : m_ckIn.cksize;
  m_ckIn.cksize -= n;
  for (UINT i = 0; i < n; ++i) {
    if (info.pchNext == info.pchEndRead) {
      result = mmioAdvance(m_hmmio, &info, MMIO_READ);
      if (result != 0) {
        CLog::Print("  WaveReadFile error: mmioAdvance returned %x\n", result);
        return E_FAIL;
      }
      // Still nothing after refilling: the file is shorter than its header claims.
      if (info.pchNext == info.pchEndRead) {
        CLog::Print("  WaveReadFile error: mmioinfoIn.pchNext == mmioinfoIn.pchEndRead\n");
        return E_FAIL;
      }
    }
    // Whole runs of the I/O buffer at a time.
    UINT run = static_cast<UINT>(info.pchEndRead - info.pchNext);
    if (run > n - i) run = n - i;
    std::memcpy(buffer + i, info.pchNext, run);
    info.pchNext += run;
    // The loop's own increment adds the last byte. For 10000 bytes with 6000 buffered, i goes from
    // 0 to 5999, then 6000, and the second run takes 4000.
    i += run - 1;
  }
  // Hands the moved buffer position back; otherwise the next Read would begin at the old place.
  result = mmioSetInfo(m_hmmio, &info, 0);
  if (result != 0) {
    CLog::Print("  WaveReadFile error: mmioSetInfo returned %x\n", result);
    return E_FAIL;
  }
  *bytesRead = n;
  return S_OK;
}

HRESULT CWaveSoundRead::Close() {
  // May be called repeatedly. The format outlives the handle until the next Open or the
  // destructor.
  if (m_hmmio) mmioClose(m_hmmio, 0);
  m_hmmio = nullptr;
  return S_OK;
}

UINT CWaveSoundRead::GetSize() { return m_ckIn.cksize; }

// Without a loaded format the result is all zeros. Extra bytes behind the structure are not
// copied.
WAVEFORMATEX *CWaveSoundRead::GetFormat(WAVEFORMATEX *format) {
  if (m_pwfx) std::memcpy(format, m_pwfx, sizeof(WAVEFORMATEX));
  else std::memset(format, 0, sizeof(WAVEFORMATEX));
  return format;
}
