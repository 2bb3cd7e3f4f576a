// An open file of a storage.
#pragma once

namespace Storage {

class IStorageFile {
public:
  // Size of the whole file in bytes.
  virtual unsigned int GetSize() = 0;
  // Nonzero when `count` bytes were copied from the current position; the position advances.
  virtual int Read(void *destination, unsigned int count) = 0;
  virtual unsigned int Tell() = 0;
  // Absolute position from the start of the file.
  virtual void Seek(unsigned int position) = 0;
  // `count` bytes from the current position, valid until ReleaseData, the next GetData or the file's end;
  // the position does not move. Null when the file holds fewer bytes there.
  virtual const void *GetData(unsigned int count) = 0;
  virtual void ReleaseData() = 0;
  virtual ~IStorageFile() = default;
};

}  // namespace Storage
