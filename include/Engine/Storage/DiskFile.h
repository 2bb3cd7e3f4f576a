// A file on disk, read through a C stream.
#pragma once

#include <cstdio>
#include <memory>

#include "Engine/Storage/StorageFile.h"

namespace Storage {

class CDiskFile : public IStorageFile {
public:
  // Takes over an open stream.
  explicit CDiskFile(std::FILE *file) : m_File(file) {}
  CDiskFile(const CDiskFile &) = delete;
  CDiskFile &operator=(const CDiskFile &) = delete;

  unsigned int GetSize() override;
  int Read(void *destination, unsigned int count) override;
  unsigned int Tell() override;
  void Seek(unsigned int position) override;
  const void *GetData(unsigned int count) override;
  void ReleaseData() override;
  ~CDiskFile() override;

private:
  std::FILE *m_File;
  std::unique_ptr<unsigned char[]> m_Data;
};

}  // namespace Storage
