/*
 * Checks how a stream hands out the bytes of a storage file in chunks, with a file held in memory
 * as its source. Each test builds the file, gives the stream its address, and then compares the
 * bytes, counts and ByteCount that come back with known contents. The stream works through that
 * pointer, so the file is declared first and destroyed last.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Scene/StorageFileInputStream.h"
#include "Engine/Storage/StorageFile.h"

namespace {

// A file in memory whose reads can be made to fail.
class MemoryFile final : public Storage::IStorageFile {
public:
  explicit MemoryFile(std::vector<unsigned char> bytes) : m_Bytes(std::move(bytes)) {}
  unsigned int GetSize() override { return static_cast<unsigned int>(m_Bytes.size()); }
  int Read(void* destination, unsigned int count) override {
    // Counted before the failure check, so refused reads count too; a count of 0 means Read was
    // not called at all.
    ++reads;
    // All or nothing: a request reaching past the end copies no bytes and leaves the position
    // alone. A caller must ask for no more than remains.
    if (failReads || m_Position + count > m_Bytes.size()) return 0;
    std::memcpy(destination, m_Bytes.data() + m_Position, count);
    m_Position += count;
    return 1;
  }
  unsigned int Tell() override { return m_Position; }
  void Seek(unsigned int position) override { m_Position = position; }
  const void* GetData(unsigned int) override { return nullptr; }
  void ReleaseData() override {}

  bool failReads = false;
  int reads = 0;

private:
  std::vector<unsigned char> m_Bytes;
  unsigned int m_Position = 0;
};

std::vector<unsigned char> Counting(size_t size) {
  std::vector<unsigned char> bytes(size);
  // i * 7 alone repeats every 256 bytes. The i / 251 term breaks that: byte 0 is 0, but byte 256
  // is 1792 + 1, stored as 1, so data from a wrong offset shows up.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
  return bytes;
}

}  // namespace

TEST(StorageFileInputStream, DeliversTheFileInBufferSizedChunks) {
  // Five bytes over one buffer force a second, short chunk.
  const size_t size = StorageFileInputStream::BufferSize + 5;
  const auto bytes = Counting(size);
  MemoryFile file(bytes);
  StorageFileInputStream stream(&file);

  const void* data = nullptr;
  int count = 0;
  ASSERT_TRUE(stream.Next(&data, &count));
  ASSERT_EQ(count, static_cast<int>(StorageFileInputStream::BufferSize));
  EXPECT_EQ(std::memcmp(data, bytes.data(), count), 0);
  ASSERT_TRUE(stream.Next(&data, &count));
  ASSERT_EQ(count, 5);
  EXPECT_EQ(std::memcmp(data, bytes.data() + StorageFileInputStream::BufferSize, 5), 0);
  EXPECT_EQ(stream.ByteCount(), static_cast<int64_t>(size));
  EXPECT_FALSE(stream.Next(&data, &count));
}

TEST(StorageFileInputStream, BackUpGivesTheSameBytesAgain) {
  const auto bytes = Counting(100);
  MemoryFile file(bytes);
  StorageFileInputStream stream(&file);
  const void* data = nullptr;
  int count = 0;
  ASSERT_TRUE(stream.Next(&data, &count));
  ASSERT_EQ(count, 100);
  stream.BackUp(30);
  EXPECT_EQ(stream.ByteCount(), 70);
  ASSERT_TRUE(stream.Next(&data, &count));
  ASSERT_EQ(count, 30);
  EXPECT_EQ(std::memcmp(data, bytes.data() + 70, 30), 0);
  EXPECT_EQ(stream.ByteCount(), 100);
}

TEST(StorageFileInputStream, SkipUpToTheEndButNotPastIt) {
  const auto bytes = Counting(64);
  MemoryFile file(bytes);
  StorageFileInputStream stream(&file);

  EXPECT_TRUE(stream.Skip(10));
  EXPECT_EQ(stream.ByteCount(), 10);
  // 10 already passed plus 55 makes 65, against a size of 64.
  EXPECT_FALSE(stream.Skip(55)) << "one byte more than remains";
  EXPECT_FALSE(stream.Skip(-1));
  EXPECT_EQ(stream.ByteCount(), 10) << "a refused skip moves nothing";

  const void* data = nullptr;
  int count = 0;
  ASSERT_TRUE(stream.Next(&data, &count));
  EXPECT_EQ(count, 54);
  EXPECT_EQ(static_cast<const unsigned char*>(data)[0], bytes[10]);
  // Hands back all 54 bytes, so the position is 10 again and the next skip has something to pass
  // over.
  stream.BackUp(54);

  EXPECT_TRUE(stream.Skip(54)) << "exactly the bytes that remain";
  EXPECT_EQ(stream.ByteCount(), 64);
  EXPECT_FALSE(stream.Next(&data, &count));
}

TEST(StorageFileInputStream, AFailedReadEndsTheStreamInsteadOfGivingStaleBytes) {
  MemoryFile file(Counting(32));
  // Set before the stream exists, so its very first read fails.
  file.failReads = true;
  StorageFileInputStream stream(&file);
  const void* data = nullptr;
  int count = 0;
  EXPECT_FALSE(stream.Next(&data, &count));
  EXPECT_EQ(stream.ByteCount(), 0);
}

TEST(StorageFileInputStream, AnEmptyFileHasNothingToGive) {
  MemoryFile file({});
  StorageFileInputStream stream(&file);
  const void* data = nullptr;
  int count = 0;
  EXPECT_FALSE(stream.Next(&data, &count));
  EXPECT_EQ(file.reads, 0);
  EXPECT_TRUE(stream.Skip(0));
}
