// COM start-up per thread and a table of in-process classes.
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>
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

HRESULT CoCreateGuid(GUID *guid) {
  if (!guid) return E_INVALIDARG;
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return E_FAIL;
    }
    got += static_cast<size_t>(n);
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  guid->Data1 = (static_cast<DWORD>(bytes[0]) << 24) | (static_cast<DWORD>(bytes[1]) << 16) |
                (static_cast<DWORD>(bytes[2]) << 8) | bytes[3];
  guid->Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
  guid->Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
  std::memcpy(guid->Data4, bytes + 8, 8);
  return S_OK;
}

HRESULT CoInitializeSecurity(LPVOID, LONG, LPVOID, LPVOID, DWORD, DWORD, LPVOID, DWORD, LPVOID) {
  static std::atomic<bool> done{false};
  return done.exchange(true) ? RPC_E_TOO_LATE : S_OK;
}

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
