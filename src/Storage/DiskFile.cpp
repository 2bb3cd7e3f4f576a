/*
 * Serves an open C stream as a storage file and closes it on destruction; GetSize and GetData put
 * the read position back afterwards.
 */
#include "Engine/Storage/DiskFile.h"

namespace Storage {

CDiskFile::~CDiskFile() {
  if (m_File != nullptr) std::fclose(m_File);
}

unsigned int CDiskFile::GetSize() {
  const long position = std::ftell(m_File);
  std::fseek(m_File, 0, SEEK_END);
  const long size = std::ftell(m_File);
  std::fseek(m_File, position, SEEK_SET);
  return size < 0 ? 0 : static_cast<unsigned int>(size);
}

int CDiskFile::Read(void *destination, unsigned int count) {
  // fread returns 0 for an empty item, which would look like a failure.
  if (count == 0) return 1;
  // Reads one item of count bytes, so a partial read fails as a whole.
  return std::fread(destination, count, 1, m_File) == 1 ? 1 : 0;
}

unsigned int CDiskFile::Tell() {
  const long position = std::ftell(m_File);
  return position < 0 ? 0 : static_cast<unsigned int>(position);
}

void CDiskFile::Seek(unsigned int position) { std::fseek(m_File, static_cast<long>(position), SEEK_SET); }

const void *CDiskFile::GetData(unsigned int count) {
  // Invalidates the pointer from an earlier call; one byte is the minimum, so an empty request
  // still gets a valid pointer.
  m_Data.reset(new unsigned char[count == 0 ? 1 : count]);
  const long position = std::ftell(m_File);
  const std::size_t got = count == 0 ? 0 : std::fread(m_Data.get(), 1, count, m_File);
  std::fseek(m_File, position, SEEK_SET);
  // A short read would hand out bytes that were never read.
  if (got != count) {
    m_Data.reset();
    return nullptr;
  }
  return m_Data.get();
}

void CDiskFile::ReleaseData() { m_Data.reset(); }

}  // namespace Storage
