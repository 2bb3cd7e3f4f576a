/*
 * Checks reading RIFF data through the mmio calls, both from memory and from disk. MakeWave builds
 * a wave image, which is opened in place or written to a temporary file, and ReadDataThroughBuffer
 * walks its chunks and copies the samples out. The remaining tests use damaged sizes, a cut
 * header, seeks out of range, bad pointers and failing opens, and expect the matching error.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mmio.h"
#include "mmreg.h"

namespace {

// Writes the low byte first, as RIFF needs, whatever the byte order of the machine.
void PutU32(std::vector<char> &v, DWORD x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<char>((x >> (8 * i)) & 0xFF));
}
// Copies exactly four characters without the terminator, so short ids need their trailing space,
// as in "fmt ".
void PutId(std::vector<char> &v, const char *id) { v.insert(v.end(), id, id + 4); }

// RIFF/WAVE with a 16-byte "fmt " chunk, an odd-sized "junk" chunk (padded) and a "data" chunk.
std::vector<char> MakeWave(const std::vector<char> &samples) {
  // The body is built first because the RIFF header needs its size. That size counts the form type
  // but not the 8 header bytes.
  std::vector<char> body;
  PutId(body, "WAVE");
  PutId(body, "fmt ");
  PutU32(body, 16);
  const unsigned char fmt[16] = {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0};
  body.insert(body.end(), fmt, fmt + 16);
  PutId(body, "junk");
  // The size leaves out the pad byte written after it. A reader that skips 3 bytes instead of 4
  // misses the "data" chunk.
  PutU32(body, 3);
  body.insert(body.end(), {'a', 'b', 'c', 0});
  PutId(body, "data");
  PutU32(body, static_cast<DWORD>(samples.size()));
  // No pad byte is added here, so callers pass an even number of samples bytes.
  body.insert(body.end(), samples.begin(), samples.end());
  std::vector<char> file;
  PutId(file, "RIFF");
  PutU32(file, static_cast<DWORD>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// The handle works directly on the caller's bytes, so the vector must outlive it and must not be
// resized while it is open.
HMMIO OpenMemory(std::vector<char> &bytes) {
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.cchBuffer = static_cast<LONG>(bytes.size());
  info.pchBuffer = bytes.data();
  return mmioOpen(nullptr, &info, MMIO_READWRITE);
}

std::filesystem::path TempDir() {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The test name and process id keep tests that run at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() /
             ("fernmoor-mmio-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Walks RIFF -> fmt -> data the way a wave reader does and returns the data bytes read through the I/O buffer.
std::vector<char> ReadDataThroughBuffer(HMMIO h) {
  MMCKINFO riff{};
  // Without a parent or a search flag this takes the chunk at the current position and stops
  // behind the form type.
  EXPECT_EQ(mmioDescend(h, &riff, nullptr, 0), 0u);
  EXPECT_EQ(riff.ckid, FOURCC_RIFF);
  EXPECT_EQ(riff.fccType, mmioFOURCC('W', 'A', 'V', 'E'));
  MMCKINFO fmt{};
  fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
  EXPECT_EQ(mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK), 0u);
  EXPECT_EQ(fmt.cksize, 16u);
  PCMWAVEFORMAT pcm{};
  EXPECT_EQ(mmioRead(h, reinterpret_cast<HPSTR>(&pcm), sizeof pcm), static_cast<LONG>(sizeof pcm));
  EXPECT_EQ(pcm.wf.nSamplesPerSec, 44100u);
  EXPECT_EQ(mmioAscend(h, &fmt, 0), 0u);
  // Goes back to the first chunk inside RIFF: dwDataOffset points at the form type, and 4 more
  // bytes skip it, here 8 + 4 = 12. The search for "data" then has to pass both "fmt " and the
  // padded chunk.
  EXPECT_EQ(mmioSeek(h, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET), static_cast<LONG>(riff.dwDataOffset + 4));
  MMCKINFO data{};
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  EXPECT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), 0u);
  std::vector<char> out;
  MMIOINFO info{};
  EXPECT_EQ(mmioGetInfo(h, &info, 0), 0u);
  for (DWORD i = 0; i < data.cksize; ++i) {
    // The bytes from pchNext up to pchEndRead are ready to read. When they run out, mmioAdvance
    // refills the buffer; if it brings nothing new the data has ended early, and the loop stops
    // instead of reading past the buffer.
    if (info.pchNext == info.pchEndRead) {
      EXPECT_EQ(mmioAdvance(h, &info, MMIO_READ), 0u);
      if (info.pchNext == info.pchEndRead) break;
    }
    out.push_back(*info.pchNext++);
  }
  // Hands the moved pchNext back, so the handle knows how far the data was read.
  EXPECT_EQ(mmioSetInfo(h, &info, 0), 0u);
  return out;
}

TEST(Mmio, WalksWaveChunksInMemory) {
  std::vector<char> samples = {1, 2, 3, 4, 5, 6};
  std::vector<char> bytes = MakeWave(samples);
  HMMIO h = OpenMemory(bytes);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ReadDataThroughBuffer(h), samples);
  EXPECT_EQ(mmioClose(h, 0), 0u);
}

TEST(Mmio, ReadsLargeFileAcrossBufferRefills) {
  // More than the default 8 KB buffer holds, so the read loop needs several refills.
  std::vector<char> samples(20000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(i * 7);
  const std::vector<char> bytes = MakeWave(samples);
  const auto path = TempDir() / "big.wav";
  {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes the bytes to disk before mmioOpen reads the file.
    std::fclose(f);
  }
  // mmioOpen takes a non-const pointer, so it gets a string of its own.
  std::string name = path.string();
  HMMIO h = mmioOpen(name.data(), nullptr, MMIO_ALLOCBUF | MMIO_READ);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ReadDataThroughBuffer(h), samples);
  EXPECT_EQ(mmioClose(h, 0), 0u);
  std::filesystem::remove_all(path.parent_path());
}

TEST(Mmio, MissingFileAndBadMemoryFailToOpen) {
  MMIOINFO info{};
  char missing[] = "/nonexistent/dir/none.wav";
  EXPECT_EQ(mmioOpen(missing, &info, MMIO_READ), nullptr);
  EXPECT_EQ(info.wErrorRet, static_cast<UINT>(MMIOERR_FILENOTFOUND));
  MMIOINFO mem{};
  // A memory file without a buffer or a size cannot be opened.
  mem.fccIOProc = FOURCC_MEM;
  EXPECT_EQ(mmioOpen(nullptr, &mem, MMIO_READ), nullptr);
  char name[] = "x.wav";
  EXPECT_EQ(mmioOpen(name, nullptr, MMIO_WRITE), nullptr);
}

// Each case damages one chunk size; descending to the damaged chunk must fail instead of reading past the data.
TEST(Mmio, ChunkSizesAreChecked) {
  struct Case {
    const char *what;
    std::size_t offset;  // of the size field to overwrite
    DWORD size;
    // True when the first descend must already fail, false when RIFF opens and a chunk inside it
    // is refused.
    bool riffFails;
  };
  const std::vector<char> good = MakeWave({1, 2, 3, 4});
  // The image ends with the 4-byte size field and the 4 sample bytes, so the field starts 8 bytes
  // before the end.
  const std::size_t dataSizeField = good.size() - 4 - 4;
  const Case cases[] = {
      {"RIFF bigger than the data", 4, 0xFFFFFFF0u, true},
      {"RIFF too small for its form type", 4, 2, true},
      {"fmt bigger than RIFF", 16, 0x10000, false},
      {"data bigger than RIFF", dataSizeField, 5000, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh copy, so damage does not add up.
    std::vector<char> bytes = good;
    for (int i = 0; i < 4; ++i) bytes[c.offset + i] = static_cast<char>((c.size >> (8 * i)) & 0xFF);
    HMMIO h = OpenMemory(bytes);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff{};
    const MMRESULT r = mmioDescend(h, &riff, nullptr, 0);
    if (c.riffFails) {
      EXPECT_EQ(r, static_cast<MMRESULT>(MMIOERR_CHUNKNOTFOUND));
    } else {
      ASSERT_EQ(r, 0u);
      MMCKINFO fmt{};
      fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
      MMCKINFO data{};
      data.ckid = mmioFOURCC('d', 'a', 't', 'a');
      const MMRESULT f = mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK);
      // "data" is looked for only if "fmt " was found, after ascending out of it. Otherwise the
      // error from "fmt " is the result, so one check serves both cases.
      const MMRESULT d = f == 0 ? (mmioAscend(h, &fmt, 0), mmioDescend(h, &data, &riff, MMIO_FINDCHUNK)) : f;
      EXPECT_EQ(d, static_cast<MMRESULT>(MMIOERR_CHUNKNOTFOUND));
    }
    mmioClose(h, 0);
  }
}

TEST(Mmio, TruncatedHeaderIsNotAChunk) {
  // Six bytes are less than a chunk header, which takes 4 for the id and 4 for the size.
  std::vector<char> bytes = {'R', 'I', 'F', 'F', 4, 0};
  HMMIO h = OpenMemory(bytes);
  ASSERT_NE(h, nullptr);
  MMCKINFO riff{};
  EXPECT_EQ(mmioDescend(h, &riff, nullptr, 0), static_cast<MMRESULT>(MMIOERR_CHUNKNOTFOUND));
  mmioClose(h, 0);
}

TEST(Mmio, SeekStaysInsideTheData) {
  std::vector<char> bytes = MakeWave({1, 2});
  HMMIO h = OpenMemory(bytes);
  ASSERT_NE(h, nullptr);
  const LONG size = static_cast<LONG>(bytes.size());
  // The end itself is a valid position; one byte beyond it or before the start gives -1.
  EXPECT_EQ(mmioSeek(h, 0, SEEK_END), size);
  EXPECT_EQ(mmioSeek(h, 1, SEEK_CUR), -1);
  EXPECT_EQ(mmioSeek(h, -1, SEEK_SET), -1);
  EXPECT_EQ(mmioSeek(h, 8, SEEK_SET), 8);
  EXPECT_EQ(mmioSeek(h, 4, SEEK_CUR), 12);
  char c = 0;
  EXPECT_EQ(mmioRead(h, &c, 1), 1);
  // Offset 12 follows the RIFF header and the form type, so the byte there begins "fmt ".
  EXPECT_EQ(c, 'f');
  mmioClose(h, 0);
}

TEST(Mmio, SetInfoRefusesPointersOutsideTheBuffer) {
  std::vector<char> bytes = MakeWave({1, 2});
  HMMIO h = OpenMemory(bytes);
  ASSERT_NE(h, nullptr);
  MMIOINFO info{};
  ASSERT_EQ(mmioGetInfo(h, &info, 0), 0u);
  // pchNext may equal pchEndRead, which means an empty buffer. One further is the first value to
  // be refused, by mmioSetInfo and mmioAdvance alike.
  info.pchNext = info.pchEndRead + 1;
  EXPECT_EQ(mmioSetInfo(h, &info, 0), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
  EXPECT_EQ(mmioAdvance(h, &info, MMIO_READ), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
  EXPECT_EQ(mmioClose(h, 0), 0u);
  // Closing a handle a second time must give an error.
  EXPECT_EQ(mmioClose(h, 0), static_cast<MMRESULT>(MMSYSERR_INVALHANDLE));
}

}  // namespace
