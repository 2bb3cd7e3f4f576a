/*
 * Serves the entries of a pack, itself a file opened from another storage, as separate files.
 * Mount opens the pack and has ReadIndex build m_Entries from the index at its start; Open then
 * looks a key up there and copies the content into a buffer that the new CSSSFile owns. In the
 * pack, each entry's offset leads to a 32-bit length followed by the content. Open moves the
 * position of the one shared pack file.
 */
#include "Engine/Storage/SSSFileStorage.h"

#include <cstring>
#include <memory>

#include "Engine/Storage/SSSFile.h"
#include "Engine/Utils/Log.h"
#include "NamePattern.h"

namespace Storage {

namespace {

// Reads little-endian numbers and length-prefixed texts out of the index block, never past its end.
class IndexReader {
public:
  IndexReader(const unsigned char *data, std::size_t size) : m_Data(data), m_Size(size) {}

  bool U16(std::uint16_t &value) {
    // Comparing the bytes left, rather than adding to the position, cannot overflow, since
    // m_Position stays at or below m_Size.
    if (m_Size - m_Position < 2) return false;
    value = static_cast<std::uint16_t>(m_Data[m_Position] | (m_Data[m_Position + 1] << 8));
    m_Position += 2;
    return true;
  }
  bool U32(std::uint32_t &value) {
    if (m_Size - m_Position < 4) return false;
    value = 0;
    // Goes from the last byte to the first: 01 02 00 00 gives 0x0201, which is 513.
    for (int i = 3; i >= 0; --i) value = (value << 8) | m_Data[m_Position + static_cast<std::size_t>(i)];
    m_Position += 4;
    return true;
  }
  bool Text(std::string &text) {
    std::uint16_t length = 0;
    if (!U16(length) || m_Size - m_Position < length) return false;
    text.assign(reinterpret_cast<const char *>(m_Data + m_Position), length);
    m_Position += length;
    return true;
  }

private:
  const unsigned char *m_Data;
  std::size_t m_Size;
  std::size_t m_Position = 0;
};

const char *CategoryOf(const std::string &tag) {
  if (tag == "GO") return "object";
  if (tag == "C") return "camera";
  if (tag == "L") return "light";
  if (tag == "M") return "material";
  if (tag == "Env") return "environment";
  return nullptr;
}

// Reads a 32-bit little-endian number at the position of the file.
bool ReadU32(IStorageFile &file, std::uint32_t position, std::uint32_t &value) {
  unsigned char bytes[4];
  const unsigned int size = file.GetSize();
  // The position is tested first so that the subtraction cannot wrap. With a size of 10, position
  // 7 leaves 3 bytes and is refused.
  if (position > size || size - position < 4) return false;
  file.Seek(position);
  if (!file.Read(bytes, 4)) return false;
  value = static_cast<std::uint32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)) |
          (static_cast<std::uint32_t>(bytes[3]) << 24);
  return true;
}

}  // namespace

CSSSFileStorage::~CSSSFileStorage() { Unmount(); }

// The name "Lamp" with the tag "L" gives the key "Lamp+light"; a tag outside the table leaves the
// name as it is.
std::string CSSSFileStorage::KeyOf(const std::string &name, const std::string &tag) {
  const char *category = CategoryOf(tag);
  return category == nullptr ? name : name + "+" + category;
}

void CSSSFileStorage::Unmount() {
  // The pack goes back to the storage that opened it, so that storage must live until the unmount.
  if (m_Pack != nullptr) m_Storage->Close(m_Pack);
  m_Pack = nullptr;
  m_Storage = nullptr;
  m_Entries.clear();
}

bool CSSSFileStorage::Mount(IStorage *storage, const std::string &packName) {
  Unmount();
  if (storage == nullptr) return false;
  IStorageFile *pack = storage->Open(packName);
  if (pack == nullptr) return false;
  // Both members are set before ReadIndex, which reads through m_Pack, and let Unmount close the
  // pack if the index is refused.
  m_Storage = storage;
  m_Pack = pack;
  if (ReadIndex()) return true;
  CLog::Print("FAILED to read the index of the pack \"%s\": it does not fit the pack\n", packName.c_str());
  Unmount();
  return false;
}

bool CSSSFileStorage::ReadIndex() {
  const unsigned int start = m_Pack->Tell();
  std::uint32_t indexSize = 0;
  if (!ReadU32(*m_Pack, start, indexSize)) return false;
  const unsigned int packSize = m_Pack->GetSize();
  const unsigned int blockStart = start + 4;
  // ReadU32 has already proved that the four bytes of the size word exist, so this difference
  // cannot wrap.
  if (indexSize > packSize - blockStart) return false;
  std::unique_ptr<unsigned char[]> block(new unsigned char[indexSize == 0 ? 1 : indexSize]);
  if (indexSize != 0 && !m_Pack->Read(block.get(), indexSize)) return false;

  IndexReader reader(block.get(), indexSize);
  std::uint16_t count = 0;
  if (!reader.U16(count)) return false;
  // Entries gather in a local map and reach m_Entries when all have passed, so a bad index leaves
  // no partial list.
  std::map<std::string, Entry> entries;
  for (std::uint16_t i = 0; i < count; ++i) {
    Entry entry;
    if (!reader.Text(entry.name) || !reader.Text(entry.tag) || !reader.U32(entry.offset) ||
        !reader.U32(entry.second))
      return false;
    // The entry's length word and content must lie inside the pack.
    std::uint32_t length = 0;
    if (!ReadU32(*m_Pack, entry.offset, length) || length > packSize - entry.offset - 4) return false;
    // Of two entries with the same key, the later one replaces the earlier.
    entries[KeyOf(entry.name, entry.tag)] = std::move(entry);
  }
  m_Entries = std::move(entries);
  return true;
}

IStorageFile *CSSSFileStorage::Open(const std::string &key) {
  const auto found = m_Entries.find(key);
  if (found == m_Entries.end() || m_Pack == nullptr) return nullptr;
  const std::uint32_t offset = found->second.offset;
  std::uint32_t length = 0;
  if (!ReadU32(*m_Pack, offset, length) || length > m_Pack->GetSize() - offset - 4) return nullptr;
  std::unique_ptr<unsigned char[]> content(new unsigned char[length == 0 ? 1 : length]);
  // ReadU32 left the position just behind the length word, where the content starts.
  if (length != 0 && !m_Pack->Read(content.get(), length)) return nullptr;
  return new CSSSFile(std::move(content), length);
}

void CSSSFileStorage::Close(IStorageFile *file) { delete file; }

bool CSSSFileStorage::FindFiles(const std::string &pattern, std::vector<std::string> *keys) {
  const auto expression = CompileNamePattern(pattern);
  if (!expression) return false;
  bool found = false;
  for (const auto &entry : m_Entries) {
    if (!std::regex_match(entry.first, *expression)) continue;
    // Without a list to fill, the first match answers the question.
    if (keys == nullptr) return true;
    keys->push_back(entry.first);
    found = true;
  }
  return found;
}

}  // namespace Storage
