// The render device calls the D3DX texture loaders, which the stand-in does not have yet. These weak
// fallbacks let the effect tests link until they are there; a real definition replaces them.
#include <d3dx9.h>

__attribute__((weak)) HRESULT WINAPI D3DXCreateTexture(IDirect3DDevice9 *, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                                       IDirect3DTexture9 **) {
  return E_NOTIMPL;
}
__attribute__((weak)) HRESULT WINAPI D3DXCreateTextureFromFileExA(IDirect3DDevice9 *, LPCSTR, UINT, UINT, UINT, DWORD,
                                                                  D3DFORMAT, D3DPOOL, DWORD, DWORD, D3DCOLOR,
                                                                  D3DXIMAGE_INFO *, PALETTEENTRY *,
                                                                  IDirect3DTexture9 **) {
  return E_NOTIMPL;
}
__attribute__((weak)) HRESULT WINAPI D3DXCreateTextureFromResourceExA(IDirect3DDevice9 *, HMODULE, LPCSTR, UINT, UINT,
                                                                      UINT, DWORD, D3DFORMAT, D3DPOOL, DWORD, DWORD,
                                                                      D3DCOLOR, D3DXIMAGE_INFO *, PALETTEENTRY *,
                                                                      IDirect3DTexture9 **) {
  return E_NOTIMPL;
}
