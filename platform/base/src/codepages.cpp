#include "winnls.h"

int MultiByteToWideChar(UINT, DWORD, LPCCH, int, LPWSTR, int) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return 0;
}
int WideCharToMultiByte(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return 0;
}
UINT GetACP() { return CP_UTF8; }
UINT GetOEMCP() { return CP_UTF8; }
