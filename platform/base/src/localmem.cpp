// Local memory blocks over the C heap.
#include <cstdlib>
#include <cstring>

#include "winbase.h"

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
  void *block = std::malloc(bytes ? bytes : 1);
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (flags & LMEM_ZEROINIT) std::memset(block, 0, bytes);
  return block;
}

LPVOID LocalLock(HLOCAL memory) {
  if (!memory) SetLastError(ERROR_INVALID_HANDLE);
  return memory;
}

BOOL LocalUnlock(HLOCAL) {
  SetLastError(NO_ERROR);  // fixed blocks have no lock count
  return FALSE;
}

HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
