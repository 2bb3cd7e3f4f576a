// Reads arbitrary bytes as a registry hive. A hive that parses must survive a write unchanged in everything else
// (written back and read again from a copy); one that does not parse must refuse the write and stay as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "windows.h"

namespace {

std::string g_dir, g_copyDir;

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Everything below a key as one text: names, types and data, in enumeration order.
void Dump(HKEY key, int depth, std::string *out) {
  if (depth > 64) return;
  for (DWORD i = 0;; ++i) {
    char name[16384];
    DWORD nameLength = sizeof(name), type = 0, size = 0;
    if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::string data(size, '\0');
    nameLength = sizeof(name);
    if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE *>(data.data()), &size) !=
        ERROR_SUCCESS)
      abort();
    *out += std::string(name, nameLength) + "=" + std::to_string(type) + ":" + data + "\n";
  }
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nameLength = sizeof(name);
    if (RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY child;
    if (RegOpenKeyExA(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS) abort();
    *out += "[" + std::string(name) + "\n";
    Dump(child, depth + 1, out);
    *out += "]\n";
    RegCloseKey(child);
  }
}

std::string DumpRoot(const std::string &dir) {
  setenv("FERNMOOR_REGISTRY_DIR", dir.c_str(), 1);
  std::string out;
  Dump(HKEY_CURRENT_USER, 0, &out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (g_dir.empty()) {
    char pattern[] = "/tmp/fernmoor-hive-fuzz-XXXXXX";
    char copyPattern[] = "/tmp/fernmoor-hive-fuzz-copy-XXXXXX";
    if (!mkdtemp(pattern) || !mkdtemp(copyPattern)) abort();
    g_dir = pattern;
    g_copyDir = copyPattern;
  }
  const std::string hive = g_dir + "/current_user.reg";
  const std::string input(reinterpret_cast<const char *>(data), size);
  WriteFile(hive, input);
  setenv("FERNMOOR_REGISTRY_DIR", g_dir.c_str(), 1);

  HKEY key;
  const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &key);
  const LONG written =
      RegSetValueExA(HKEY_CURRENT_USER, "fuzz marker", 0, REG_BINARY, reinterpret_cast<const BYTE *>("\x01"), 1);
  if (opened != ERROR_SUCCESS) {
    if (opened != ERROR_BADDB || written != ERROR_BADDB) abort();
    if (ReadFile(hive) != input) abort();  // a bad hive is never overwritten
    return 0;
  }
  if (written != ERROR_SUCCESS) abort();
  const std::string before = DumpRoot(g_dir);
  WriteFile(g_copyDir + "/current_user.reg", ReadFile(hive));
  if (DumpRoot(g_copyDir) != before) abort();  // what was written reads back the same
  return 0;
}
