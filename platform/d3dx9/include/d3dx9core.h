// D3DX core: the buffer object that carries shader bytecode, error texts and saved files.
#pragma once

#include "windows.h"

typedef struct ID3DXBuffer *LPD3DXBUFFER;

// {8BA5FB08-5195-40E2-AC58-0D989C3A0102}
extern const IID IID_ID3DXBuffer;

struct ID3DXBuffer : public IUnknown {
  virtual LPVOID GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};

// A zero-filled buffer of NumBytes bytes with a reference count of one.
HRESULT WINAPI D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER *ppBuffer);
