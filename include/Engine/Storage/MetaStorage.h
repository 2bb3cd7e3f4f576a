// An ordered chain of borrowed storages; the first member that has a name answers.
#pragma once

#include <map>
#include <vector>

#include "Engine/Storage/Storage.h"

namespace Storage {

class CMetaStorage : public IStorage {
public:
  CMetaStorage() = default;
  CMetaStorage(const CMetaStorage &) = delete;
  CMetaStorage &operator=(const CMetaStorage &) = delete;

  IStorageFile *Open(const std::string &name) override;
  // Closes a file that this chain handed out; any other file is left alone.
  void Close(IStorageFile *file) override;
  // Asks every member; names found in several members appear several times.
  bool FindFiles(const std::string &pattern, std::vector<std::string> *names) override;
  unsigned int GetFileTime(const std::string &name) override;

  // Inserts before all members or appends. The storage is not owned and must outlive its membership.
  void AddStorage(IStorage *storage, bool atFront);
  // Closes the files still open from the storage, then removes its first occurrence.
  void RemoveStorage(IStorage *storage);

private:
  std::vector<IStorage *> m_Storages;
  std::map<IStorageFile *, IStorage *> m_Owners;
};

}  // namespace Storage
