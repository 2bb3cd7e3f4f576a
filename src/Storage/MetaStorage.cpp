/*
 * Presents several storages as one, asking them in list order, so the first that has a file wins.
 * It remembers which storage opened each file, to close it through the same one.
 */
#include "Engine/Storage/MetaStorage.h"

#include <algorithm>

namespace Storage {

IStorageFile *CMetaStorage::Open(const std::string &name) {
  for (IStorage *storage : m_Storages) {
    IStorageFile *file = storage->Open(name);
    if (file == nullptr) continue;
    m_Owners[file] = storage;
    return file;
  }
  return nullptr;
}

void CMetaStorage::Close(IStorageFile *file) {
  const auto owner = m_Owners.find(file);
  // Files not opened here, or already closed, are ignored.
  if (owner == m_Owners.end()) return;
  IStorage *storage = owner->second;
  // Forgotten before closing, since the address may be reused for a later file.
  m_Owners.erase(owner);
  storage->Close(file);
}

bool CMetaStorage::FindFiles(const std::string &pattern, std::vector<std::string> *names) {
  bool found = false;
  // Every storage adds its names, so a name can appear twice.
  for (IStorage *storage : m_Storages)
    if (storage->FindFiles(pattern, names)) found = true;
  return found;
}

unsigned int CMetaStorage::GetFileTime(const std::string &name) {
  for (IStorage *storage : m_Storages) {
    const unsigned int time = storage->GetFileTime(name);
    // Zero means no time found, so the next storage is asked.
    if (time != 0) return time;
  }
  return 0;
}

void CMetaStorage::AddStorage(IStorage *storage, bool atFront) {
  if (storage == nullptr) return;
  if (atFront)
    m_Storages.insert(m_Storages.begin(), storage);
  else
    m_Storages.push_back(storage);
}

void CMetaStorage::RemoveStorage(IStorage *storage) {
  // Files still open from this storage are closed first, while it can still be called.
  for (auto owner = m_Owners.begin(); owner != m_Owners.end();) {
    if (owner->second == storage) {
      storage->Close(owner->first);
      owner = m_Owners.erase(owner);
    } else {
      ++owner;
    }
  }
  const auto member = std::find(m_Storages.begin(), m_Storages.end(), storage);
  if (member != m_Storages.end()) m_Storages.erase(member);
}

}  // namespace Storage
