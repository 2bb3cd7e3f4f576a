// The RT_RCDATA resources of one module, looked up by name without regard to letter case.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "Engine/Storage/Storage.h"

namespace Storage {

class CResourceStorage : public IStorage {
public:
  // A null module is the program's own executable.
  explicit CResourceStorage(HMODULE module = nullptr) : m_Module(module) {}

  IStorageFile *Open(const std::string &name) override;
  void Close(IStorageFile *file) override;
  // Searches the names of every resource of every type, numbers as decimal text; the list is made once.
  bool FindFiles(const std::string &pattern, std::vector<std::string> *names) override;

private:
  HMODULE m_Module;
  std::vector<std::string> m_Names;
};

}  // namespace Storage
