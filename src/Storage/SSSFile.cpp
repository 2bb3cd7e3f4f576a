/*
 * Serves reads from a block held in memory: Read copies bytes and moves the position on, while
 * GetData gives a pointer and leaves the position alone.
 */
#include "Engine/Storage/SSSFile.h"

#include <cstring>

namespace Storage {

int CSSSFile::Read(void *destination, unsigned int count) {
  if (!HasBytes(count)) return 0;
  if (count != 0) std::memcpy(destination, m_Content.get() + m_Position, count);
  m_Position += count;
  return 1;
}

const void *CSSSFile::GetData(unsigned int count) {
  if (!HasBytes(count)) return nullptr;
  return m_Content.get() + m_Position;
}

}  // namespace Storage
