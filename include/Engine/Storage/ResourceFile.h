// A view of one resource of the program, read in place.
#pragma once

#include <windows.h>

#include "Engine/Storage/StorageFile.h"

namespace Storage {

class CResourceFile : public IStorageFile {
public:
  CResourceFile(const unsigned char *data, unsigned int size, HGLOBAL resource)
      : m_Data(data), m_Size(size), m_Resource(resource) {}
  CResourceFile(const CResourceFile &) = delete;
  CResourceFile &operator=(const CResourceFile &) = delete;

  unsigned int GetSize() override { return m_Size; }
  // Fails, moving nothing, when fewer than `count` bytes are left.
  int Read(void *destination, unsigned int count) override;
  unsigned int Tell() override { return m_Position; }
  void Seek(unsigned int position) override { m_Position = position; }
  // A pointer into the resource; nothing is copied.
  const void *GetData(unsigned int count) override;
  void ReleaseData() override {}
  ~CResourceFile() override;

private:
  bool HasBytes(unsigned int count) const { return m_Position <= m_Size && count <= m_Size - m_Position; }

  const unsigned char *m_Data;
  unsigned int m_Position = 0;
  unsigned int m_Size;
  HGLOBAL m_Resource;
};

}  // namespace Storage
