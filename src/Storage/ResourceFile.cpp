#include "Engine/Storage/ResourceFile.h"

#include <cstring>

namespace Storage {

CResourceFile::~CResourceFile() {
  if (m_Resource != nullptr) FreeResource(m_Resource);
}

int CResourceFile::Read(void *destination, unsigned int count) {
  // Never past the resource: a read that does not fit fails as a whole.
  if (!HasBytes(count)) return 0;
  if (count != 0) std::memcpy(destination, m_Data + m_Position, count);
  m_Position += count;
  return 1;
}

const void *CResourceFile::GetData(unsigned int count) {
  if (!HasBytes(count)) return nullptr;
  return m_Data + m_Position;
}

}  // namespace Storage
