// A pack that starts with an index of named, categorised entries, each offered as a file. A key is the entry's
// name followed by "+" and its category ("GO" object, "C" camera, "L" light, "M" material, "Env" environment), or
// the name alone for any other tag; a later entry of the same key replaces an earlier one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Storage/Storage.h"

namespace Storage {

class CSSSFileStorage : public IStorage {
public:
  struct Entry {
    std::string name;
    std::string tag;
    std::uint32_t offset = 0;
    std::uint32_t second = 0;  // stored with the entry, used by nothing
  };

  CSSSFileStorage() = default;
  CSSSFileStorage(const CSSSFileStorage &) = delete;
  CSSSFileStorage &operator=(const CSSSFileStorage &) = delete;
  ~CSSSFileStorage() override;

  // Opens the pack through the storage and reads its index. A pack mounted before is closed first. False when the
  // pack does not open, or when its index does not fit the pack (it is then closed again, with an error line).
  bool Mount(IStorage *storage, const std::string &packName);

  // The entry of exactly that key, or null (also when its content does not fit the pack).
  IStorageFile *Open(const std::string &key) override;
  void Close(IStorageFile *file) override;
  // Keys in key order, matched like the other storages' names.
  bool FindFiles(const std::string &pattern, std::vector<std::string> *keys) override;

  // The key an entry is stored under.
  static std::string KeyOf(const std::string &name, const std::string &tag);

private:
  bool ReadIndex();
  void Unmount();

  IStorage *m_Storage = nullptr;
  IStorageFile *m_Pack = nullptr;
  std::map<std::string, Entry> m_Entries;
};

}  // namespace Storage
