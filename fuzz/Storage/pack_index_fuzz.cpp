// Any bytes as a pack: mounting reads nothing outside them, and every entry it offers opens and reads whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Storage/SSSFileStorage.h"

namespace {

// The pack's bytes as a file; a read past their end fails.
class CBytesFile : public Storage::IStorageFile {
public:
  CBytesFile(const std::uint8_t *data, std::size_t size) : m_Data(data), m_Size(static_cast<unsigned int>(size)) {}
  unsigned int GetSize() override { return m_Size; }
  int Read(void *destination, unsigned int count) override {
    // The position is compared first because Seek accepts any value, and past the end m_Size -
    // m_Position would wrap to a huge unsigned number. With size 10 and position 8, a count of 3
    // exceeds the 2 bytes left, so the read fails and the position stays at 8.
    if (m_Position > m_Size || count > m_Size - m_Position) return 0;
    if (count != 0) std::memcpy(destination, m_Data + m_Position, count);
    m_Position += count;
    return 1;
  }
  unsigned int Tell() override { return m_Position; }
  void Seek(unsigned int position) override { m_Position = position; }
  const void *GetData(unsigned int count) override {
    return m_Position <= m_Size && count <= m_Size - m_Position ? m_Data + m_Position : nullptr;
  }
  void ReleaseData() override {}

private:
  const std::uint8_t *m_Data;
  unsigned int m_Size;
  unsigned int m_Position = 0;
};

// Answers every name with the same bytes and counts the files still open, which lets the target
// see whether the pack keeps or gives back its file. Each Open makes a new object with its own
// position; Close must get it back, as it deletes it.
class CBytesStorage : public Storage::IStorage {
public:
  CBytesStorage(const std::uint8_t *data, std::size_t size) : m_Data(data), m_Size(size) {}
  Storage::IStorageFile *Open(const std::string &) override {
    ++m_Open;
    return new CBytesFile(m_Data, m_Size);
  }
  void Close(Storage::IStorageFile *file) override {
    --m_Open;
    delete file;
  }
  bool FindFiles(const std::string &, std::vector<std::string> *) override { return false; }
  int OpenCount() const { return m_Open; }

private:
  const std::uint8_t *m_Data;
  std::size_t m_Size;
  int m_Open = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  CBytesStorage disk(data, size);
  {
    // The inner scope destroys the pack while the disk it was mounted on still exists, so the last
    // count is taken after the pack's cleanup.
    Storage::CSSSFileStorage pack;
    const bool mounted = pack.Mount(&disk, "pack");
    // A mounted pack holds exactly one file open, and a failed mount must have closed whatever it
    // opened.
    if (disk.OpenCount() != (mounted ? 1 : 0)) std::abort();
    std::vector<std::string> keys;
    pack.FindFiles(".*", &keys);
    if (!mounted && !keys.empty()) std::abort();
    for (const std::string &key : keys) {
      Storage::IStorageFile *file = pack.Open(key);
      if (file == nullptr) std::abort();
      std::string bytes(file->GetSize(), '\0');
      if (file->GetSize() > size) std::abort();
      if (!bytes.empty() && !file->Read(bytes.data(), file->GetSize())) std::abort();
      // The entry has been read to its end, so even one more byte must be refused rather than
      // taken from whatever follows it in the pack.
      if (file->Read(bytes.data(), 1)) std::abort();
      pack.Close(file);
    }
  }
  if (disk.OpenCount() != 0) std::abort();
  return 0;
}
