// COM start-up per thread and a table of in-process classes.
#include <mutex>
#include <utility>
#include <vector>

#include "objbase.h"

namespace {

thread_local int t_comInits = 0;

std::mutex &ClassesLock() {
  static std::mutex lock;
  return lock;
}
std::vector<std::pair<CLSID, FernmoorClassFactory>> &Classes() {
  static std::vector<std::pair<CLSID, FernmoorClassFactory>> classes;
  return classes;
}

}  // namespace

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID, DWORD) { return t_comInits++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (t_comInits > 0) --t_comInits;
}

void FernmoorRegisterClass(REFCLSID clsid, FernmoorClassFactory factory) {
  std::lock_guard<std::mutex> guard(ClassesLock());
  for (auto &entry : Classes()) {
    if (entry.first == clsid) {
      entry.second = factory;
      return;
    }
  }
  Classes().emplace_back(clsid, factory);
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID *object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (t_comInits == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  FernmoorClassFactory factory = nullptr;
  {
    std::lock_guard<std::mutex> guard(ClassesLock());
    for (const auto &entry : Classes())
      if (entry.first == clsid) factory = entry.second;
  }
  if (!factory) return REGDB_E_CLASSNOTREG;
  return factory(iid, object);
}
