/*
 * Checks the wave and Ogg readers on sound data that is intact, cut short, damaged or missing. The
 * wave tests build RIFF files byte by byte with the Put helpers, PcmFmt and Wave, write them to a
 * temporary directory and open them from there, so one field can be wrong at a time. The Ogg tests
 * start from real files, compare against DecodeOgg as the reference, and cut or flip bytes to
 * cause damage. Both readers share one contract: Open comes first, Read reports how many bytes it
 * delivered, a count of 0 with S_OK means the end, and Reset goes back to the start.
 */
#include <cstring>
#include <memory>

#include "Engine/Sound/OggSoundRead.h"
#include "Engine/Sound/WaveSoundRead.h"
#include "SoundTestSupport.h"

namespace sound_test {
namespace {

// Low byte first, as RIFF stores its numbers: 0xFFFE becomes FE FF.
void PutU16(std::vector<char> &v, unsigned x) {
  v.push_back(static_cast<char>(x & 0xFF));
  v.push_back(static_cast<char>((x >> 8) & 0xFF));
}
void PutU32(std::vector<char> &v, unsigned long x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<char>((x >> (8 * i)) & 0xFF));
}
// Copies exactly four characters; the string's terminating zero must not get into the file.
void PutId(std::vector<char> &v, const char *id) { v.insert(v.end(), id, id + 4); }

// A RIFF/WAVE file with the given "fmt " chunk body and data bytes.
std::vector<char> Wave(const std::vector<char> &fmt, const std::vector<char> &data, bool withData = true) {
  // The body is built first because the RIFF size has to be known before it is written. That size
  // counts "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size itself.
  std::vector<char> body;
  PutId(body, "WAVE");
  PutId(body, "fmt ");
  PutU32(body, fmt.size());
  body.insert(body.end(), fmt.begin(), fmt.end());
  // RIFF chunks start at even offsets; the pad byte is not counted in the chunk's own size.
  if (fmt.size() & 1) body.push_back(0);
  if (withData) {
    PutId(body, "data");
    PutU32(body, data.size());
    body.insert(body.end(), data.begin(), data.end());
  }
  std::vector<char> file;
  PutId(file, "RIFF");
  PutU32(file, body.size());
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// The 16 bytes of a PCMWAVEFORMAT, without a cbSize, which callers append when they need one. The
// defaults give 44100 * 2 * 16 / 8 = 176400 bytes per second and a block of 4 bytes.
std::vector<char> PcmFmt(unsigned tag, unsigned channels = 2, unsigned long rate = 44100, unsigned bits = 16) {
  std::vector<char> f;
  PutU16(f, tag);
  PutU16(f, channels);
  PutU32(f, rate);
  PutU32(f, rate * channels * bits / 8);
  PutU16(f, channels * bits / 8);
  PutU16(f, bits);
  return f;
}

class WaveReader : public SoundTest {
 protected:
  std::string Write(const char *name, const std::vector<char> &bytes) {
    const auto path = dir / name;
    WriteFile(path, bytes);
    return path.string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir = TempDir();
};

TEST_F(WaveReader, PcmFormatGivesNoExtraBytesEvenFromALongerChunk) {
  // The chunk grows to 20 bytes: it announces 22 extra bytes but holds 2, so a reader that
  // believed cbSize for PCM would run into the data chunk.
  std::vector<char> fmt = PcmFmt(1);
  PutU16(fmt, 22);  // a cbSize that a PCM header must not take
  PutU16(fmt, 0);
  const std::string path = Write("long-fmt.wav", Wave(fmt, {1, 2, 3, 4}));
  CWaveSoundRead reader;
  ASSERT_EQ(reader.Open(0, path.c_str()), S_OK);
  WAVEFORMATEX format{};
  reader.GetFormat(&format);
  EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(format.nChannels, 2);
  EXPECT_EQ(format.nSamplesPerSec, 44100u);
  EXPECT_EQ(format.cbSize, 0);
  EXPECT_EQ(reader.GetSize(), 4u);
  EXPECT_EQ(reader.GetRemainingSamples(), 0u);
}

TEST_F(WaveReader, ExtendedFormatKeepsItsExtraBytes) {
  std::vector<char> fmt = PcmFmt(0xFFFE);
  // Here cbSize is true: six extra bytes follow, the chunk is 16 + 2 + 6 = 24 bytes long, and the
  // data chunk behind it must still be found.
  PutU16(fmt, 6);
  fmt.insert(fmt.end(), {9, 8, 7, 6, 5, 4});
  const std::string path = Write("extensible.wav", Wave(fmt, {1, 2, 3, 4, 5, 6, 7, 8}));
  CWaveSoundRead reader;
  ASSERT_EQ(reader.Open(0, path.c_str()), S_OK);
  WAVEFORMATEX format{};
  reader.GetFormat(&format);
  EXPECT_EQ(format.wFormatTag, 0xFFFE);
  EXPECT_EQ(format.cbSize, 6);
  EXPECT_EQ(reader.GetSize(), 8u);
}

// Each broken file fails Open with its own log line and E_FAIL.
TEST_F(WaveReader, BrokenFilesFailWithTheirMessage) {
  std::vector<char> shortFmt = PcmFmt(1);
  // Two bytes less than the 16 a PCMWAVEFORMAT needs.
  shortFmt.resize(14);
  // The tag must differ from 1, since for PCM the extra bytes are not read and the cut would go
  // unnoticed.
  std::vector<char> truncatedExtra = PcmFmt(3);
  PutU16(truncatedExtra, 200);  // more extra bytes than the file holds
  std::vector<char> notWave = Wave(PcmFmt(1), {1, 2});
  // Offset 8 holds the form type, after "RIFF" and the size.
  std::memcpy(notWave.data() + 8, "AVI ", 4);
  std::vector<char> noFmt;
  PutId(noFmt, "RIFF");
  // 12 bytes: "WAVE", then the id and size of an empty chunk. The RIFF frame itself is valid, so
  // it is the search for "fmt " that fails.
  PutU32(noFmt, 12);
  PutId(noFmt, "WAVE");
  PutId(noFmt, "junk");
  PutU32(noFmt, 0);
  struct Case {
    const char *name;
    std::vector<char> bytes;
    const char *message;
  };
  const Case cases[] = {
      {"short-fmt.wav", Wave(shortFmt, {1, 2}), "ReadMMIO error: ckIn.cksize < size of PCMWAVEFORMAT"},
      {"truncated-extra.wav", Wave(truncatedExtra, {}, false), "ReadMMIO error: mmioRead returned != size of cbExtraBytes"},
      {"avi.wav", notWave, "ReadMMIO error: not RIFF/WAVE format"},
      {"no-fmt.wav", noFmt, "ReadMMIO error: mmioDescend (MMIO_FINDCHUNK) returned 109"},
      {"no-data.wav", Wave(PcmFmt(1), {}, false), "WaveStartDataRead error: mmioDescend returned 109"},
      {"empty.wav", {}, "ReadMMIO error: mmioDescend returned 109"},
  };
  // No two cases expect the same message, so a line logged by one case cannot satisfy another.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    CWaveSoundRead reader;
    EXPECT_EQ(reader.Open(0, path.c_str()), E_FAIL);
    EXPECT_TRUE(Logged(c.message)) << LogText();
  }
  CWaveSoundRead missing;
  EXPECT_EQ(missing.Open(0, (dir / "missing.wav").c_str()), E_FAIL);
  EXPECT_TRUE(Logged("  WaveOpenFile error: mmioOpen returned NULL\n"));
  WAVEFORMATEX format{};
  // A value that GetFormat has to overwrite: after a failed Open it gives a zeroed format instead
  // of leaving the caller's fields alone.
  format.nChannels = 7;
  missing.GetFormat(&format);
  EXPECT_EQ(format.nChannels, 0);
}

TEST_F(WaveReader, ReadPastTheEndGivesWhatIsLeft) {
  std::vector<char> data(10);
  for (int i = 0; i < 10; ++i) data[i] = static_cast<char>(i + 1);
  const std::string path = Write("ten.wav", Wave(PcmFmt(1), data));
  CWaveSoundRead reader;
  ASSERT_EQ(reader.Open(0, path.c_str()), S_OK);
  BYTE out[16] = {};
  UINT read = 99;
  // Reads count bytes, not whole frames: 6 is no multiple of the 4-byte block. GetSize then gives
  // what is left, 10 - 6 = 4.
  ASSERT_EQ(reader.Read(6, out, &read), S_OK);
  EXPECT_EQ(read, 6u);
  EXPECT_EQ(reader.GetSize(), 4u);
  ASSERT_EQ(reader.Read(16, out + 6, &read), S_OK);
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(std::vector<char>(out, out + 10), data);
  // At the end Read still succeeds, so callers have to stop on the zero count and not on an error.
  ASSERT_EQ(reader.Read(16, out, &read), S_OK);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(reader.GetSize(), 0u);
  ASSERT_EQ(reader.Reset(), S_OK);
  EXPECT_EQ(reader.GetSize(), 10u);
}

TEST_F(WaveReader, ResourceComesBeforeAFileOfTheSameName) {
  // A file named like the packed resource, in the working directory, with other content.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  Write("RAMP.WAV", Wave(PcmFmt(1, 1, 8000), {1, 2}));
  CWaveSoundRead reader;
  const HRESULT hr = reader.Open(0, "RAMP.WAV");
  // Restored before the first ASSERT: a failing one returns at once and would leave the process
  // inside a directory that TearDown removes.
  std::filesystem::current_path(cwd);
  ASSERT_EQ(hr, S_OK);
  WAVEFORMATEX format{};
  reader.GetFormat(&format);
  EXPECT_EQ(format.nSamplesPerSec, 44100u);  // the resource's, not the file's 8000
  const std::vector<char> file = ReadFile(SoundPath("ramp_stereo_44k.wav"));
  // The plain header takes 44 bytes: 12 for RIFF and "WAVE", 24 for the "fmt " chunk, 8 for the
  // data chunk's id and size.
  ASSERT_EQ(reader.GetSize(), file.size() - 44);
  std::vector<BYTE> pcm(reader.GetSize());
  UINT read = 0;
  ASSERT_EQ(reader.Read(static_cast<UINT>(pcm.size()), pcm.data(), &read), S_OK);
  EXPECT_EQ(0, std::memcmp(pcm.data(), file.data() + 44, pcm.size()));
}

// Collects samples in blocks of step bytes until a read delivers nothing. A failed read that
// reports 0 bytes also ends the loop, but is recorded by the EXPECT; ASSERT cannot be used in a
// function that returns a value. The step should be even, as each sample takes two bytes.
std::vector<std::int16_t> ReadAll(CSoundRead &reader, UINT step) {
  std::vector<std::int16_t> pcm;
  std::vector<BYTE> block(step);
  for (;;) {
    UINT read = 0;
    EXPECT_EQ(reader.Read(step, block.data(), &read), S_OK);
    if (read == 0) break;
    const auto *s = reinterpret_cast<const std::int16_t *>(block.data());
    pcm.insert(pcm.end(), s, s + read / 2);
  }
  return pcm;
}

using OggReader = SoundTest;

TEST_F(OggReader, DecodesAResourceAndAFileAlike) {
  const std::vector<std::int16_t> reference = DecodeOgg(SoundPath("tone_mono_44k.ogg"));
  ASSERT_FALSE(reference.empty());
  COggSoundRead resource, file;
  ASSERT_EQ(resource.Open(0, "tone.ogg"), S_OK);  // resource names compare without case
  ASSERT_EQ(file.Open(0, SoundPath("tone_mono_44k.ogg").c_str()), S_OK);
  for (COggSoundRead *reader : {&resource, &file}) {
    WAVEFORMATEX format{};
    reader->GetFormat(&format);
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    EXPECT_EQ(format.nBlockAlign, 2);
    EXPECT_EQ(format.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(reader->GetSize(), reference.size() * 2);
    EXPECT_EQ(reader->GetRemainingSamples(), reference.size());
    EXPECT_EQ(ReadAll(*reader, 10000), reference);
    EXPECT_EQ(reader->GetRemainingSamples(), 0u);
    UINT read = 7;
    BYTE byte = 0;
    EXPECT_EQ(reader->Read(1, &byte, &read), S_OK);
    EXPECT_EQ(read, 0u);
  }
}

TEST_F(OggReader, ResetStartsAgainAtTheFirstSample) {
  COggSoundRead reader;
  ASSERT_EQ(reader.Open(0, "MUSIC.OGG"), S_OK);
  std::vector<BYTE> first(50000), again(50000);
  UINT read = 0;
  ASSERT_EQ(reader.Read(50000, first.data(), &read), S_OK);
  ASSERT_EQ(read, 50000u);
  // Moves on to byte 100000 and fills the second buffer with later sound, so the match below has
  // to come from reading after Reset.
  ASSERT_EQ(reader.Read(50000, again.data(), &read), S_OK);
  ASSERT_EQ(reader.Reset(), S_OK);
  ASSERT_EQ(reader.Read(50000, again.data(), &read), S_OK);
  EXPECT_EQ(first, again);
}

TEST_F(OggReader, OpenFailuresAreLogged) {
  const auto dir = TempDir();
  WriteFile(dir / "garbage.ogg", std::vector<char>(300, 'x'));
  COggSoundRead reader;
  EXPECT_EQ(reader.Open(0, ""), E_FAIL);
  EXPECT_TRUE(Logged("  CCOggSoundRead::Open error: fopen call failed\n"));
  EXPECT_EQ(reader.Open(0, (dir / "missing.ogg").c_str()), E_FAIL);
  EXPECT_EQ(reader.Open(0, (dir / "garbage.ogg").c_str()), E_FAIL);
  EXPECT_TRUE(Logged("  CCOggSoundRead::Open error: ov_open returned -132\n")) << LogText();
  UINT read = 5;
  BYTE b[4];
  EXPECT_EQ(reader.Read(4, b, &read), E_FAIL);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(reader.GetRemainingSamples(), 0u);
  std::filesystem::remove_all(dir);
}

// Offsets of the Ogg pages in a file.
std::vector<std::size_t> Pages(const std::vector<char> &bytes) {
  // Finds pages by their capture pattern alone, so the same four bytes inside packet data would
  // count too. Writing the bound as i + 4 <= size avoids an unsigned wrap for inputs shorter than
  // 4 bytes.
  std::vector<std::size_t> pages;
  for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, "OggS", 4) == 0) pages.push_back(i);
  return pages;
}

TEST_F(OggReader, AHoleIsAGapNotTheEnd) {
  const std::vector<char> whole = ReadFile(SoundPath("music_stereo_44k.ogg"));
  const auto pages = Pages(whole);
  ASSERT_GE(pages.size(), 8u);
  // Without one page from the middle the decoder reports a hole; what follows it still plays.
  std::vector<char> holed(whole.begin(), whole.begin() + static_cast<long>(pages[4]));
  // Goes on at page 5, so exactly the bytes from pages[4] up to pages[5] are gone.
  holed.insert(holed.end(), whole.begin() + static_cast<long>(pages[5]), whole.end());
  const auto dir = TempDir();
  WriteFile(dir / "holed.ogg", holed);
  COggSoundRead reader;
  ASSERT_EQ(reader.Open(0, (dir / "holed.ogg").c_str()), S_OK);
  const auto pcm = ReadAll(reader, COggSoundRead::DECODE_STEP * 4);
  const auto reference = DecodeOgg(SoundPath("music_stereo_44k.ogg"));
  // More than three quarters shows that decoding went on behind the hole; less than the whole
  // shows that the page is really missing.
  EXPECT_GT(pcm.size(), reference.size() * 3 / 4);
  EXPECT_LT(pcm.size(), reference.size());
  std::filesystem::remove_all(dir);
}

TEST_F(OggReader, CorruptDataIsAnErrorOrAShortReadNeverAnOverrun) {
  std::vector<char> bytes = ReadFile(SoundPath("music_stereo_44k.ogg"));
  const auto pages = Pages(bytes);
  ASSERT_GT(pages.size(), 4u);
  // Flips bits in every seventh byte from the fourth page on and leaves the first three pages as
  // they were.
  for (std::size_t i = pages[3]; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  const auto dir = TempDir();
  WriteFile(dir / "corrupt.ogg", bytes);
  COggSoundRead reader;
  // Open may already refuse the file; only when it succeeds is there a read to check.
  if (reader.Open(0, (dir / "corrupt.ogg").c_str()) == S_OK) {
    std::vector<BYTE> block(reader.GetSize() + 16);
    UINT read = 0;
    const HRESULT hr = reader.Read(reader.GetSize(), block.data(), &read);
    EXPECT_TRUE(hr == S_OK || hr == E_FAIL);
    EXPECT_LE(read, reader.GetSize());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sound_test
