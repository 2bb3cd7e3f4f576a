// The process-wide chain of storages, with the program's own resources as its first member.
#pragma once

#include "Engine/Storage/MetaStorage.h"
#include "Engine/Storage/ResourceStorage.h"

namespace Storage {

class CMainStorage : public CMetaStorage {
public:
  // Made on first use and kept for the life of the process.
  static CMainStorage *Instance();

  CMainStorage();

private:
  CResourceStorage m_Resources;
};

}  // namespace Storage
