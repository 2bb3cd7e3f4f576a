#include "Engine/Utils/RegistryHelpers.h"

#include <cstring>
#include <vector>

namespace {
REGSAM ViewFlag(bool use64BitView) { return (use64BitView && IsWow64()) ? KEY_WOW64_64KEY : 0; }

template <class Proc>
Proc LookUp(HMODULE module, const char *name) {
  // Through the generic function type, which any function pointer may be cast to and from.
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
}  // namespace

bool IsWow64() {
  HMODULE kernel = GetModuleHandleA("kernel32");
  if (kernel == nullptr) return false;
  typedef void(WINAPI * GetNativeSystemInfoProc)(LPSYSTEM_INFO);
  typedef BOOL(WINAPI * IsWow64ProcessProc)(HANDLE, PBOOL);
  auto getNativeSystemInfo = LookUp<GetNativeSystemInfoProc>(kernel, "GetNativeSystemInfo");
  auto isWow64Process = LookUp<IsWow64ProcessProc>(kernel, "IsWow64Process");
  if (getNativeSystemInfo == nullptr || isWow64Process == nullptr) return false;
  BOOL wow64 = FALSE;
  if (!isWow64Process(GetCurrentProcess(), &wow64)) return false;
  return wow64 != FALSE;
}

HRESULT ReadRegistryString(HKEY root, const char *subKey, const char *valueName, std::string &text,
                           bool use64BitView) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey, 0, KEY_READ | ViewFlag(use64BitView), &key) != ERROR_SUCCESS) return E_FAIL;

  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) {
    RegCloseKey(key);
    return E_FAIL;
  }
  std::vector<char> data(size + 1, '\0');
  if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    RegCloseKey(key);
    return E_FAIL;
  }
  if (RegCloseKey(key) != ERROR_SUCCESS) return E_FAIL;

  // Up to the first zero byte, never past what the registry returned.
  if (size != 0) text.assign(data.data(), strnlen(data.data(), size));
  return S_OK;
}

HRESULT WriteRegistryString(HKEY root, const char *subKey, const char *valueName, const std::string &text,
                            bool use64BitView) {
  HKEY key = nullptr;
  char emptyClass[] = "";
  if (RegCreateKeyExA(root, subKey, 0, emptyClass, 0, KEY_SET_VALUE | ViewFlag(use64BitView), nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return E_FAIL;
  const DWORD size = static_cast<DWORD>(std::strlen(text.c_str()) + 1);
  if (RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()), size) !=
      ERROR_SUCCESS) {
    RegCloseKey(key);
    return E_FAIL;
  }
  RegFlushKey(key);
  RegCloseKey(key);
  return S_OK;
}
