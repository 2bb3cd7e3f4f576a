// Converts arbitrary bytes in each code page: sizes from the size query match the conversion, and valid UTF-8
// comes back unchanged from a round trip.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const char *bytes = reinterpret_cast<const char *>(data);
  const int length = static_cast<int>(size);
  for (UINT codePage : {static_cast<UINT>(CP_UTF8), 1251u, 1252u}) {
    const int needed = MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
    if (needed <= 0) abort();
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    if (MultiByteToWideChar(codePage, 0, bytes, length, wide.data(), needed) != needed) abort();
    if (needed > 1 && MultiByteToWideChar(codePage, 0, bytes, length, wide.data(), needed - 1) != 0) abort();
    const int back = WideCharToMultiByte(codePage, 0, wide.data(), needed, nullptr, 0, nullptr, nullptr);
    if (back <= 0) abort();
    std::string out(static_cast<size_t>(back), '\0');
    if (WideCharToMultiByte(codePage, 0, wide.data(), needed, out.data(), back, nullptr, nullptr) != back) abort();
    const bool valid = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, length, nullptr, 0) > 0;
    if (codePage == CP_UTF8 && valid && out != std::string(bytes, size)) abort();
  }
  return 0;
}
