// The files of one disk directory.
#pragma once

#include <string>

#include "Engine/Storage/Storage.h"

namespace Storage {

class CDiskStorage : public IStorage {
public:
  // The directory, given a trailing backslash unless it has one. An empty text leaves the storage without files.
  void SetDirectory(const std::string &directory);

  // Opens only plain files inside the directory: an absolute name or one that climbs out ("..") is refused.
  IStorageFile *Open(const std::string &name) override;
  void Close(IStorageFile *file) override;
  // False when the directory cannot be listed; "." and ".." are entries like any other.
  bool FindFiles(const std::string &pattern, std::vector<std::string> *names) override;
  // Seconds since 1970 of the file in the directory; 0 when it has none.
  unsigned int GetFileTime(const std::string &name) override;

private:
  std::string m_Directory;
};

}  // namespace Storage
