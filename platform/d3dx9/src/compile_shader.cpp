/*
 * Turns down HLSL compile requests: the outputs are cleared, then a message naming the entry point
 * and profile goes to ppErrorMsgs.
 */
#include <cstring>
#include <string>

#include "d3dx9shader.h"

HRESULT WINAPI D3DXCompileShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO *, LPD3DXINCLUDE,
                                 LPCSTR pFunctionName, LPCSTR pProfile, DWORD, LPD3DXBUFFER *ppShader,
                                 LPD3DXBUFFER *ppErrorMsgs, LPD3DXCONSTANTTABLE *ppConstantTable) {
  if (ppShader) *ppShader = nullptr;
  if (ppErrorMsgs) *ppErrorMsgs = nullptr;
  if (ppConstantTable) *ppConstantTable = nullptr;
  if (!pSrcData && SrcDataLen) return D3DERR_INVALIDCALL;
  std::string text = "(1,1): error X3000: HLSL compiler not available (entry ";
  text += pFunctionName ? pFunctionName : "main";
  text += ", profile ";
  text += pProfile ? pProfile : "";
  text += ")\n";
  // The size counts the terminating zero, so the message reads as a C string. If no buffer can be
  // made the pointer stays null and the result is the same.
  if (ppErrorMsgs && SUCCEEDED(D3DXCreateBuffer(DWORD(text.size() + 1), ppErrorMsgs)))
    std::memcpy((*ppErrorMsgs)->GetBufferPointer(), text.c_str(), text.size() + 1);
  return D3DXERR_INVALIDDATA;
}
