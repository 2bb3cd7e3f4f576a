/*
 * Feeds a storage file to the protobuf parser one buffer at a time. The delivered and remaining
 * counts move in opposite directions, so their sum stays the file size, and the file's own
 * position moves with them. The file is borrowed: ParseSceneFile closes it once the stream is
 * gone.
 */
#include "Engine/Scene/StorageFileInputStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Engine/Storage/StorageFile.h"

namespace {
constexpr std::align_val_t BufferAlignment{32};
}

// Memory from the aligned operator new[] must be released by the delete that takes the same
// alignment, which a default deleter would not do.
void StorageFileInputStream::AlignedFree::operator()(unsigned char* p) const {
  ::operator delete[](p, BufferAlignment);
}

StorageFileInputStream::StorageFileInputStream(Storage::IStorageFile* file)
    : m_File(file),
      m_Buffer(static_cast<unsigned char*>(::operator new[](BufferSize, BufferAlignment))),
      m_Remaining(file ? file->GetSize() : 0) {
  std::memset(m_Buffer.get(), 0, BufferSize);
}

StorageFileInputStream::~StorageFileInputStream() = default;

bool StorageFileInputStream::Next(const void** data, int* size) {
  if (m_Remaining == 0 || !m_File) return false;
  const uint32_t count = std::min(BufferSize, m_Remaining);
  // A read that fails must not hand out the buffer's old bytes as the file's.
  if (m_File->Read(m_Buffer.get(), count) == 0) return false;
  *data = m_Buffer.get();
  *size = static_cast<int>(count);
  m_Delivered += count;
  m_Remaining -= count;
  return true;
}

void StorageFileInputStream::BackUp(int count) {
  if (count <= 0 || !m_File) return;
  // Limited to what was handed out, so the unsigned count cannot wrap below zero.
  const uint32_t back = std::min(static_cast<uint32_t>(count), m_Delivered);
  m_File->Seek(m_File->Tell() - back);
  m_Delivered -= back;
  m_Remaining += back;
}

bool StorageFileInputStream::Skip(int count) {
  // Skipping exactly to the end is a skip like any other.
  if (count < 0 || static_cast<uint32_t>(count) > m_Remaining || !m_File) return false;
  const uint32_t forward = static_cast<uint32_t>(count);
  m_File->Seek(m_File->Tell() + forward);
  m_Delivered += forward;
  m_Remaining -= forward;
  return true;
}

int64_t StorageFileInputStream::ByteCount() const { return m_Delivered; }
