// Ogg Vorbis through libvorbisfile, PCM wave through our MMIO functions.
#include "file_decoder.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "dshow.h"
#include "mmio.h"
#include "mmreg.h"

namespace fernmoor::audio {
namespace {

// Turns Ogg Vorbis and PCM wave files into interleaved 16-bit frames behind the FileDecoder
// interface. OpenFileDecoder picks a class by the file's first four bytes, and that class's Open
// must succeed before the object is handed out, since it sets the format fields that Read and Seek
// compute with. Each decoder holds one position, which Read advances and Seek moves, and takes no
// lock of its own. Rate and channel count are passed on unconverted.
class OggFileDecoder final : public FileDecoder {
 public:
  ~OggFileDecoder() override {
    if (m_open) ov_clear(&m_file);  // closes the FILE through the callbacks
  }
  HRESULT Open(std::FILE *file) {
    // Open takes over the FILE whatever the outcome: a failed ov_open_callbacks leaves closing to
    // its caller, hence the fclose, and after a success m_open makes the destructor do it, even
    // when the format is refused below.
    if (ov_open_callbacks(file, &m_file, nullptr, 0, OV_CALLBACKS_DEFAULT) < 0) {
      std::fclose(file);
      return VFW_E_INVALID_FILE_FORMAT;
    }
    m_open = true;
    const vorbis_info *info = ov_info(&m_file, -1);
    const ogg_int64_t total = ov_pcm_total(&m_file, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || total < 0)
      return VFW_E_UNSUPPORTED_STREAM;
    m_channels = static_cast<WORD>(info->channels);
    m_rate = static_cast<DWORD>(info->rate);
    m_total = static_cast<std::uint64_t>(total);
    return S_OK;
  }
  WORD Channels() const override { return m_channels; }
  DWORD Rate() const override { return m_rate; }
  std::uint64_t TotalFrames() const override { return m_total; }
  long Read(std::int16_t *out, long frames) override {
    // Counted in bytes, as ov_read does: 512 stereo frames are 512 * 2 * 2 = 2048.
    const long wanted = frames * m_channels * 2;
    long done = 0;
    int holes = 0;
    while (done < wanted) {
      int section = 0;
      // One call may return far less than was asked for, so the loop repeats until the request is
      // full. The arguments 0, 2, 1 select little-endian, 16-bit, signed samples.
      const long n = ov_read(&m_file, reinterpret_cast<char *>(out) + done, static_cast<int>(wanted - done), 0, 2, 1,
                             &section);
      if (n == OV_HOLE && ++holes < 64) continue;  // a gap in the data: go on with what follows
      // The 64th hole within one call lands here too, which bounds the skipping. Frames already
      // decoded are still returned; -1 means that this call produced none.
      if (n < 0) return done > 0 ? done / (m_channels * 2) : -1;
      if (n == 0) break;
      done += n;
    }
    return done / (m_channels * 2);
  }
  bool Seek(std::uint64_t frame) override { return ov_pcm_seek(&m_file, static_cast<ogg_int64_t>(frame)) == 0; }

 private:
  OggVorbis_File m_file{};
  bool m_open = false;
  WORD m_channels = 0;
  DWORD m_rate = 0;
  std::uint64_t m_total = 0;
};

class WaveFileDecoder final : public FileDecoder {
 public:
  ~WaveFileDecoder() override {
    if (m_mmio) mmioClose(m_mmio, 0);
  }
  HRESULT Open(const std::string &path) {
    std::string name = path;
    m_mmio = mmioOpen(name.data(), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (!m_mmio) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    MMCKINFO riff{};
    // Without a find flag mmioDescend accepts whatever chunk comes first, so id and form type are
    // checked here.
    if (mmioDescend(m_mmio, &riff, nullptr, 0) != 0 || riff.ckid != FOURCC_RIFF ||
        riff.fccType != mmioFOURCC('W', 'A', 'V', 'E'))
      return VFW_E_INVALID_FILE_FORMAT;
    MMCKINFO fmt{};
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    PCMWAVEFORMAT pcm{};
    if (mmioDescend(m_mmio, &fmt, &riff, MMIO_FINDCHUNK) != 0 || fmt.cksize < sizeof pcm ||
        mmioRead(m_mmio, reinterpret_cast<HPSTR>(&pcm), sizeof pcm) != static_cast<LONG>(sizeof pcm) ||
        mmioAscend(m_mmio, &fmt, 0) != 0)
      return VFW_E_INVALID_FILE_FORMAT;
    // The block size must agree with the other fields (stereo 16-bit: 2 * 16 / 8 = 4), as Read and
    // Seek convert between bytes and frames with it. The check also rules out a zero divisor.
    if (pcm.wf.wFormatTag != WAVE_FORMAT_PCM || (pcm.wf.nChannels != 1 && pcm.wf.nChannels != 2) ||
        (pcm.wBitsPerSample != 8 && pcm.wBitsPerSample != 16) || pcm.wf.nSamplesPerSec == 0 ||
        pcm.wf.nBlockAlign != pcm.wf.nChannels * pcm.wBitsPerSample / 8)
      return VFW_E_UNSUPPORTED_STREAM;
    // Back to the first chunk after the form type (8 + 4 = 12 for a RIFF chunk at the file's
    // start), so the data chunk is found even if it precedes the format chunk.
    if (mmioSeek(m_mmio, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET) < 0) return VFW_E_INVALID_FILE_FORMAT;
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(m_mmio, &data, &riff, MMIO_FINDCHUNK) != 0) return VFW_E_INVALID_FILE_FORMAT;
    m_channels = pcm.wf.nChannels;
    m_rate = pcm.wf.nSamplesPerSec;
    m_bits = pcm.wBitsPerSample;
    m_align = pcm.wf.nBlockAlign;
    m_dataOffset = data.dwDataOffset;
    // A trailing partial frame is dropped: 10 bytes at 4 per frame give 2 frames.
    m_total = data.cksize / m_align;
    return S_OK;
  }
  WORD Channels() const override { return m_channels; }
  DWORD Rate() const override { return m_rate; }
  std::uint64_t TotalFrames() const override { return m_total; }
  long Read(std::int16_t *out, long frames) override {
    // Cannot wrap: Seek refuses frames past m_total and Read advances by no more than what is
    // left. The limit also keeps chunks that follow the samples from being decoded as sound.
    const std::uint64_t left = m_total - m_frame;
    const long n = static_cast<long>(std::min<std::uint64_t>(left, static_cast<std::uint64_t>(frames)));
    if (n <= 0) return 0;
    m_bytes.resize(static_cast<std::size_t>(n) * m_align);
    const LONG got = mmioRead(m_mmio, reinterpret_cast<HPSTR>(m_bytes.data()), static_cast<LONG>(m_bytes.size()));
    if (got < 0) return -1;
    const long whole = got / m_align;
    const long samples = whole * m_channels;
    if (m_bits == 16) {
      std::memcpy(out, m_bytes.data(), static_cast<std::size_t>(samples) * 2);
    } else {
      // 8-bit wave samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
      // becomes 32512.
      for (long i = 0; i < samples; ++i) out[i] = static_cast<std::int16_t>((m_bytes[i] - 128) << 8);
    }
    m_frame += static_cast<std::uint64_t>(whole);
    return whole;
  }
  bool Seek(std::uint64_t frame) override {
    // The end itself is a valid target; the next Read then returns 0.
    if (frame > m_total) return false;
    if (mmioSeek(m_mmio, static_cast<LONG>(m_dataOffset + frame * m_align), SEEK_SET) < 0) return false;
    m_frame = frame;
    return true;
  }

 private:
  HMMIO m_mmio = nullptr;
  WORD m_channels = 0, m_bits = 0, m_align = 1;
  DWORD m_rate = 0, m_dataOffset = 0;
  std::uint64_t m_total = 0, m_frame = 0;
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace

// The caller's decoder is assigned on success alone and keeps its old value on failure.
HRESULT OpenFileDecoder(const std::string &path, std::unique_ptr<FileDecoder> &decoder) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  char magic[4] = {};
  const std::size_t got = std::fread(magic, 1, 4, file);
  if (got == 4 && std::memcmp(magic, "OggS", 4) == 0) {
    std::rewind(file);
    auto ogg = std::make_unique<OggFileDecoder>();
    const HRESULT hr = ogg->Open(file);
    if (FAILED(hr)) return hr;
    decoder = std::move(ogg);
    return S_OK;
  }
  // The wave decoder opens the path again through MMIO, so this handle is finished with.
  std::fclose(file);
  if (got == 4 && std::memcmp(magic, "RIFF", 4) == 0) {
    auto wave = std::make_unique<WaveFileDecoder>();
    const HRESULT hr = wave->Open(path);
    if (FAILED(hr)) return hr;
    decoder = std::move(wave);
    return S_OK;
  }
  return VFW_E_UNSUPPORTED_STREAM;
}

}  // namespace fernmoor::audio
