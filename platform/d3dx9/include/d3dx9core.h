// D3DX core: the buffer object that carries shader bytecode, error texts and saved files.
#pragma once

#include "windows.h"

// Result codes of the D3DX functions (facility 0x876, as the Direct3D codes).
#define D3DXERR_CANNOTMODIFYINDEXBUFFER MAKE_HRESULT(1, 0x876, 2900)
#define D3DXERR_INVALIDMESH MAKE_HRESULT(1, 0x876, 2901)
#define D3DXERR_CANNOTATTRSORT MAKE_HRESULT(1, 0x876, 2902)
#define D3DXERR_SKINNINGNOTSUPPORTED MAKE_HRESULT(1, 0x876, 2903)
#define D3DXERR_TOOMANYINFLUENCES MAKE_HRESULT(1, 0x876, 2904)
#define D3DXERR_INVALIDDATA MAKE_HRESULT(1, 0x876, 2905)
#define D3DXERR_LOADEDMESHASNODATA MAKE_HRESULT(1, 0x876, 2906)
#define D3DXERR_DUPLICATENAMEDFRAGMENT MAKE_HRESULT(1, 0x876, 2907)
#define D3DXERR_CANNOTREMOVELASTITEM MAKE_HRESULT(1, 0x876, 2908)

typedef struct ID3DXBuffer *LPD3DXBUFFER;

// {8BA5FB08-5195-40E2-AC58-0D989C3A0102}
extern const IID IID_ID3DXBuffer;

struct ID3DXBuffer : public IUnknown {
  virtual LPVOID GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};

// A zero-filled buffer of NumBytes bytes with a reference count of one.
HRESULT WINAPI D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER *ppBuffer);
