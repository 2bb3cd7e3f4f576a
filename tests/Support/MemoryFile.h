// A storage file over a string: reads stop at its end and return what they copied.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "Engine/Storage/StorageFile.h"

class MemoryFile : public Storage::IStorageFile {
public:
  explicit MemoryFile(std::string data) : m_Data(std::move(data)) {}
  unsigned int GetSize() override { return unsigned(m_Data.size()); }
  int Read(void *destination, unsigned int count) override {
    // The count is clamped to the bytes left: with 10 held and the position at 8, a read of 5
    // copies 2 and returns 2, and at the end it returns 0. The subtraction cannot wrap, because
    // Read and Seek both keep m_Position within the size.
    unsigned n = std::min<unsigned>(count, unsigned(m_Data.size()) - m_Position);
    std::memcpy(destination, m_Data.data() + m_Position, n);
    m_Position += n;
    return int(n);
  }
  unsigned int Tell() override { return m_Position; }
  void Seek(unsigned int position) override { m_Position = std::min<unsigned>(position, unsigned(m_Data.size())); }
  const void *GetData(unsigned int) override { return m_Data.data(); }
  void ReleaseData() override {}

private:
  std::string m_Data;
  unsigned m_Position = 0;
};
