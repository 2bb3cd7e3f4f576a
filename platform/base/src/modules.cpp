#include "winbase.h"

HMODULE GetModuleHandleA(LPCSTR) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}
DWORD GetModuleFileNameA(HMODULE, LPSTR, DWORD) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return 0;
}
HMODULE LoadLibraryA(LPCSTR) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}
BOOL FreeLibrary(HMODULE) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
FARPROC GetProcAddress(HMODULE, LPCSTR) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}
HRSRC FindResourceA(HMODULE, LPCSTR, LPCSTR) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}
HGLOBAL LoadResource(HMODULE, HRSRC) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}
LPVOID LockResource(HGLOBAL) { return nullptr; }
DWORD SizeofResource(HMODULE, HRSRC) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return 0;
}
BOOL FreeResource(HGLOBAL) { return FALSE; }
BOOL EnumResourceTypesA(HMODULE, ENUMRESTYPEPROCA, LONG_PTR) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
BOOL EnumResourceNamesA(HMODULE, LPCSTR, ENUMRESNAMEPROCA, LONG_PTR) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
