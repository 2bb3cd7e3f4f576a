/*
 * Decodes Ogg Vorbis audio to 16-bit PCM from an embedded resource or a file. Open picks the
 * source, starts the vorbisfile decoder on it and derives the wave format; Read then delivers PCM,
 * Reset returns to the start and Close lets go of decoder and source. For a resource, the Memory
 * callbacks let the decoder treat m_Source like a file. m_DecoderOpen tells whether m_Decoder may
 * be used.
 */
#include "Engine/Sound/OggSoundRead.h"

#include <cstring>

#include "Engine/Utils/Log.h"

namespace {

using Source = COggSoundRead::MemorySource;

size_t MemoryRead(void *destination, size_t elementSize, size_t count, void *source) {
  auto *s = static_cast<Source *>(source);
  const size_t left = s->size - s->position;
  size_t bytes = elementSize * count;
  // Dividing back reveals a wrapped product: with a 32-bit size_t, 2 * 0x80000001 gives 2, and 2 /
  // 2 is not the count asked for.
  if (elementSize != 0 && bytes / elementSize != count) bytes = left;  // an overflowing request takes what is left
  // With 10 bytes left, a request for 16 copies 10, and the next one returns 0, which the decoder
  // takes as the end of the data. vorbisfile asks with elementSize 1, so bytes and items are the
  // same number.
  if (bytes > left) bytes = left;
  std::memcpy(destination, s->data + s->position, bytes);
  s->position += static_cast<DWORD>(bytes);
  return bytes;
}

int MemorySeek(void *source, ogg_int64_t offset, int origin) {
  auto *s = static_cast<Source *>(source);
  ogg_int64_t target = s->position;
  if (origin == SEEK_SET) target = offset;
  else if (origin == SEEK_END) target = static_cast<ogg_int64_t>(s->size) + offset;
  else if (origin == SEEK_CUR) target = static_cast<ogg_int64_t>(s->position) + offset;
  // Targets outside the data are moved to its nearest end: with 100 bytes, SEEK_END with -30 gives
  // 70 and SEEK_SET with 150 gives 100. This keeps the subtraction in MemoryRead from going below
  // zero.
  if (target < 0) target = 0;
  if (target > s->size) target = s->size;
  s->position = static_cast<DWORD>(target);
  return static_cast<int>(s->position);
}

// Nothing to free here, as m_Source is a member and COggSoundRead::Close releases the resource.
int MemoryClose(void *) { return 0; }

long MemoryTell(void *source) { return static_cast<long>(static_cast<Source *>(source)->position); }

}  // namespace

COggSoundRead::COggSoundRead()
    : m_Decoder(), m_Callbacks(), m_Source(), m_TotalBytes(0), m_Format(), m_Resource(nullptr), m_File(nullptr),
      m_DecoderOpen(false) {}

COggSoundRead::~COggSoundRead() { Close(); }

HRESULT COggSoundRead::Open(WORD resourceId, const char *name) {
  // Allows an object to be opened again; without it the previous decoder and resource would be
  // lost.
  Close();
  // A nonzero resourceId takes the place of name in this lookup. If no resource matches, name is
  // opened as a file, even when an id was given.
  HRSRC resource = FindResourceA(nullptr, resourceId ? MAKEINTRESOURCEA(resourceId) : name, RT_RCDATA);
  if (resource) {
    // Stays set when a step below fails; the next Close, from Open or the destructor, frees it.
    m_Resource = LoadResource(nullptr, resource);
    const DWORD size = SizeofResource(nullptr, resource);
    const void *data = m_Resource ? LockResource(m_Resource) : nullptr;
    if (!data) {
      CLog::Print("  CCOggSoundRead::LockResource error: returned NULL\n");
      return E_FAIL;
    }
    m_Source = {static_cast<const unsigned char *>(data), size, 0};
    m_Callbacks = {&MemoryRead, &MemorySeek, &MemoryClose, &MemoryTell};
    // The decoder keeps the address of m_Source, so the object must not move while it is open.
    const int result = ov_open_callbacks(&m_Source, &m_Decoder, nullptr, 0, m_Callbacks);
    if (result < 0) {
      CLog::Print("  CCOggSoundRead::Open error: ov_open_callbacks returned %i\n", result);
      return E_FAIL;
    }
  } else {
    m_File = (name && *name) ? std::fopen(name, "rb") : nullptr;
    if (!m_File) {
      CLog::Print("  CCOggSoundRead::Open error: fopen call failed\n");
      return E_FAIL;
    }
    const int result = ov_open(m_File, &m_Decoder, nullptr, 0);
    if (result < 0) {
      CLog::Print("  CCOggSoundRead::Open error: ov_open returned %i\n", result);
      std::fclose(m_File);  // a failed ov_open leaves the file to its caller
      m_File = nullptr;
      return E_FAIL;
    }
  }
  m_DecoderOpen = true;
  const vorbis_info *info = ov_info(&m_Decoder, -1);
  m_Format = WAVEFORMATEX{};
  m_Format.wFormatTag = WAVE_FORMAT_PCM;
  m_Format.nChannels = static_cast<WORD>(info ? info->channels : 0);
  m_Format.nSamplesPerSec = static_cast<DWORD>(info ? info->rate : 0);
  m_Format.wBitsPerSample = 16;
  // Two bytes per sample and channel: stereo at 44100 Hz gives 4 bytes per frame and 176400 bytes
  // per second.
  m_Format.nBlockAlign = static_cast<WORD>(m_Format.nChannels * 2);
  m_Format.nAvgBytesPerSec = m_Format.nBlockAlign * m_Format.nSamplesPerSec;
  m_Format.cbSize = 0;
  const ogg_int64_t frames = ov_pcm_total(&m_Decoder, -1);
  // Size of the whole decoded sound: 441000 stereo frames of 4 bytes make 1764000. A source that
  // cannot seek has a negative total, which becomes 0.
  m_TotalBytes = frames > 0 ? static_cast<UINT>(frames * m_Format.nBlockAlign) : 0;
  return S_OK;
}

HRESULT COggSoundRead::Reset() {
  m_Source.position = 0;
  if (m_File) std::fseek(m_File, 0, SEEK_SET);
  // Also drops what the decoder has buffered; moving the source alone would leave the decoder at
  // its old place.
  if (m_DecoderOpen) ov_raw_seek(&m_Decoder, 0);
  return S_OK;
}

HRESULT COggSoundRead::Read(UINT size, BYTE *buffer, UINT *bytesRead) {
  *bytesRead = 0;
  if (!m_DecoderOpen) {
    CLog::Print("  COggSoundRead::Read error: error in the stream\n");
    return E_FAIL;
  }
  UINT wanted = size;
  int holes = 0;
  // One ov_read may deliver far less than asked, so the loop goes on until the buffer is full. At
  // the end of the stream the result is S_OK with a smaller count: 6000 bytes left for a request
  // of 10000 set *bytesRead to 6000.
  while (wanted > 0) {
    int section = 0;
    // The arguments 0, 2 and 1 ask for little-endian, two-byte, signed samples, which is what
    // m_Format announces.
    const long n = ov_read(&m_Decoder, reinterpret_cast<char *>(buffer), static_cast<int>(wanted < DECODE_STEP ? wanted : DECODE_STEP),
                           0, 2, 1, &section);
    if (n > 0) {
      buffer += n;
      *bytesRead += static_cast<UINT>(n);
      wanted -= static_cast<UINT>(n);
      // Only holes in a row count: decoded data resets the number, and the 1000th without any data
      // between ends the call with E_FAIL.
      holes = 0;
      continue;
    }
    if (n == 0) return S_OK;
    // A hole is a gap in the data, not its end: decoding goes on behind it.
    if (n == OV_HOLE && ++holes < 1000) continue;
    CLog::Print("  COggSoundRead::Read error: error in the stream\n");
    return E_FAIL;
  }
  return S_OK;
}

HRESULT COggSoundRead::Close() {
  if (m_DecoderOpen) ov_clear(&m_Decoder);  // for a file this closes it too, through ov_open's callbacks
  m_DecoderOpen = false;
  // Just forgotten here, because either ov_clear has closed the file or Open did so when ov_open
  // failed.
  m_File = nullptr;
  if (m_Resource) FreeResource(m_Resource);
  m_Resource = nullptr;
  m_Source = MemorySource{};
  return S_OK;
}

WAVEFORMATEX *COggSoundRead::GetFormat(WAVEFORMATEX *format) {
  // Close does not clear m_Format, so this is the format of the last successful Open, or all zeros
  // before one.
  std::memcpy(format, &m_Format, sizeof(WAVEFORMATEX));
  return format;
}

UINT COggSoundRead::GetRemainingSamples() {
  if (!m_DecoderOpen) return 0;
  // Counted per channel: 1000 stereo frames left give 1000, not 2000. An error code from
  // ov_pcm_total makes the difference negative and the result 0.
  const ogg_int64_t left = ov_pcm_total(&m_Decoder, -1) - ov_pcm_tell(&m_Decoder);
  return left > 0 ? static_cast<UINT>(left) : 0;
}

double COggSoundRead::GetTimePosition() { return m_DecoderOpen ? ov_time_tell(&m_Decoder) : 0.0; }

double COggSoundRead::GetTimeTotal() { return m_DecoderOpen ? ov_time_total(&m_Decoder, -1) : 0.0; }
