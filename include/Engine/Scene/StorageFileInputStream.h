#pragma once
// Hands a storage file to the protobuf reader in chunks of one fixed buffer.
#include <cstdint>
#include <memory>

#include <google/protobuf/io/zero_copy_stream.h>

namespace Storage {
class IStorageFile;
}

class StorageFileInputStream : public google::protobuf::io::ZeroCopyInputStream {
public:
  static constexpr uint32_t BufferSize = 10485760;

  // The file is borrowed: whoever opened it closes it.
  explicit StorageFileInputStream(Storage::IStorageFile* file);
  ~StorageFileInputStream() override;
  StorageFileInputStream(const StorageFileInputStream&) = delete;
  StorageFileInputStream& operator=(const StorageFileInputStream&) = delete;

  bool Next(const void** data, int* size) override;
  void BackUp(int count) override;
  bool Skip(int count) override;
  int64_t ByteCount() const override;

private:
  struct AlignedFree {
    void operator()(unsigned char* p) const;
  };

  Storage::IStorageFile* m_File;
  std::unique_ptr<unsigned char, AlignedFree> m_Buffer;
  uint32_t m_Delivered = 0;
  uint32_t m_Remaining = 0;
};
