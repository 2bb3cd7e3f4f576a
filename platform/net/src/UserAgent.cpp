/*
 * Every call fails: E_INVALIDARG for a null size, otherwise E_FAIL.
 */
#include "urlmon.h"

HRESULT ObtainUserAgentString(DWORD, LPSTR, DWORD *size) { return size == nullptr ? E_INVALIDARG : E_FAIL; }
