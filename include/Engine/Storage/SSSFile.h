// One entry of a pack, held whole in memory.
#pragma once

#include <memory>

#include "Engine/Storage/StorageFile.h"

namespace Storage {

class CSSSFile : public IStorageFile {
public:
  CSSSFile(std::unique_ptr<unsigned char[]> content, unsigned int length)
      : m_Content(std::move(content)), m_Length(length) {}
  CSSSFile(const CSSSFile &) = delete;
  CSSSFile &operator=(const CSSSFile &) = delete;

  unsigned int GetSize() override { return m_Length; }
  // Fails, moving nothing, when fewer than `count` bytes are left.
  int Read(void *destination, unsigned int count) override;
  unsigned int Tell() override { return m_Position; }
  void Seek(unsigned int position) override { m_Position = position; }
  // The content at the position; null when fewer than `count` bytes are left.
  const void *GetData(unsigned int count) override;
  void ReleaseData() override {}

private:
  bool HasBytes(unsigned int count) const { return m_Position <= m_Length && count <= m_Length - m_Position; }

  std::unique_ptr<unsigned char[]> m_Content;
  unsigned int m_Length;
  unsigned int m_Position = 0;
};

}  // namespace Storage
