// A flat set of named files that are opened, read and closed through it.
#pragma once

#include <string>
#include <vector>

#include "Engine/Storage/StorageFile.h"

namespace Storage {

class IStorage {
public:
  // A new file owned by this storage, or null when it has no such file.
  virtual IStorageFile *Open(const std::string &name) = 0;
  // Destroys a file that this storage opened.
  virtual void Close(IStorageFile *file) = 0;
  // Names that the ECMAScript pattern matches as a whole, letter case ignored, appended to `names`
  // (which may be null to only ask whether any matches).
  virtual bool FindFiles(const std::string &pattern, std::vector<std::string> *names) = 0;
  // Last-modification time stamp; 0 when unknown.
  virtual unsigned int GetFileTime(const std::string &name);
  virtual ~IStorage() = default;
};

}  // namespace Storage
