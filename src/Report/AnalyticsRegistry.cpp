// The machine's analytics values: the opt-out, the client id and the session count, REG_SZ under
// HKEY_LOCAL_MACHINE "Software\Veltmark" in the 64-bit view.
#include <cstdio>
#include <cstdlib>

#include <objbase.h>
#include <windows.h>

#include "Engine/Report/GoogleAnalytics4.h"
#include "Engine/Utils/RegistryHelpers.h"

namespace {

const char *const kKey = "Software\\Veltmark";

REGSAM View() { return IsWow64() ? KEY_WOW64_64KEY : 0; }

// The text of a REG_SZ value; false when the key or value is missing or of another type.
bool ReadText(const char *name, std::string &text) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ | View(), &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  bool ok = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ;
  if (ok) {
    std::string data(size, '\0');
    ok = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(data.data()), &size) == ERROR_SUCCESS &&
         type == REG_SZ;
    if (ok) {
      data.resize(size);
      while (!data.empty() && data.back() == '\0') data.pop_back();
      text = data;
    }
  }
  RegCloseKey(key);
  return ok;
}

// Stored without a terminating NUL in the size.
bool WriteText(const char *name, const std::string &text) {
  HKEY key = nullptr;
  char className[] = "";
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, className, 0, KEY_SET_VALUE | View(), nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const bool ok = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.data()),
                                 static_cast<DWORD>(text.size())) == ERROR_SUCCESS;
  RegFlushKey(key);
  RegCloseKey(key);
  return ok;
}

}  // namespace

bool IsAnalyticsDisabled() {
  std::string ignored;
  return ReadText("DisableAnalytics", ignored);
}

std::pair<std::string, bool> GetAnalyticsClientId() {
  std::string id;
  if (ReadText("ClientGuid", id)) return {id, false};
  GUID guid{};
  if (FAILED(CoCreateGuid(&guid))) return {"", false};
  char text[40];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  if (!WriteText("ClientGuid", text)) return {"", false};
  return {text, true};
}

int NextAnalyticsSessionCount() {
  std::string stored;
  int count = 1;
  if (ReadText("SessionCount", stored) && GoogleAnalytics4::IsNumber(stored)) {
    // A count beyond a 32-bit integer starts again at 1.
    const unsigned long long value = stored.size() <= 10 ? std::strtoull(stored.c_str(), nullptr, 10) : 0;
    count = value > 0 && value < 2147483647ULL ? static_cast<int>(value) + 1 : 1;
  }
  WriteText("SessionCount", std::to_string(count));
  return count;
}
