#include "Engine/Storage/MainStorage.h"

namespace Storage {

CMainStorage::CMainStorage() { AddStorage(&m_Resources, false); }

CMainStorage *CMainStorage::Instance() {
  // Never destroyed: files may be closed through it while the process ends.
  static CMainStorage *const instance = new CMainStorage;
  return instance;
}

}  // namespace Storage
